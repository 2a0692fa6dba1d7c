#include "composer/options/PDLTypeInfos.h"

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

using Common::Util::VPC_String;

PCL6TypeInfo::PCL6TypeInfo(Enum_CompressionType compressionType) : m_nCompressionType(compressionType) {}

VPLTypeInfo::VPLTypeInfo(const char* ctsFilePath, Enum_VPLVersion version,
                         Enum_CompressionType compressionType, Enum_WidthAlignType widthAlignType)
    : m_strCTSFilePath(ctsFilePath),
      m_nVPLVersion(version),
      m_nCompressionType(compressionType),
      m_nWidthAlignType(widthAlignType) {}

VPLTypeInfo::VPLTypeInfo(const char* ctsFilePath, int version, int compressionType, int widthAlignType)
    : VPLTypeInfo(ctsFilePath, static_cast<Enum_VPLVersion>(version),
                  static_cast<Enum_CompressionType>(compressionType),
                  static_cast<Enum_WidthAlignType>(widthAlignType)) {}

FAXTypeInfo::FAXTypeInfo(Enum_QualityType quality, VPC_String folderPath, VPC_String prefix)
    : m_nQualityType(quality), m_strFolderPath(folderPath), m_strPrefix(prefix) {}

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
