// The settings of the three printer languages that have any: PCL XL (its
// compression), VPL (colour table, language version, compression, band
// width alignment) and FAX (quality and where the page files go). The
// numbers are the application's and are read by the composers as they come.
#pragma once

#include <cstdint>

#include "composer/common/VPC_String.h"
#include "composer/options/HeapCopyable.h"
#include "composer/options/IPDLTypeInfo.h"

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

class PCL6TypeInfo : public HeapCopyable<PCL6TypeInfo, IPDLTypeInfo> {
  public:
    enum Enum_CompressionType : int32_t {
        COMPRESSIONTYPE_DELTAROW = 1,
        COMPRESSIONTYPE_JPEG_BAND = 2,   // one JPEG per band
        COMPRESSIONTYPE_JPEG_IMAGE = 3,  // the whole image as one JPEG
        COMPRESSIONTYPE_RLE = 4,
    };

    explicit PCL6TypeInfo(Enum_CompressionType compressionType);
    ~PCL6TypeInfo() override = default;

    Enum_CompressionType GetCompType() const { return m_nCompressionType; }

  private:
    Enum_CompressionType m_nCompressionType;
};

class VPLTypeInfo : public HeapCopyable<VPLTypeInfo, IPDLTypeInfo> {
  public:
    enum Enum_VPLVersion : int32_t {
        VPLVERSION_1 = 1,
        VPLVERSION_2 = 2,
        VPLVERSION_3 = 3,
    };
    // Which band compression the job asks for; the VPL version decides
    // whether it is offered.
    enum Enum_CompressionType : int32_t {
        COMPRESSIONTYPE_LZW = 1,
        COMPRESSIONTYPE_JBIG_PACKETS = 2,  // JBIG in packets (version 2)
        COMPRESSIONTYPE_JBIG = 3,
        COMPRESSIONTYPE_FRAME_TIFF = 4,  // version 1
    };
    // Any value but the fixed one rounds plane rows up to 256 pixels.
    enum Enum_WidthAlignType : int32_t {
        WIDTHALIGNTYPE_FIXED_620 = 2,  // plane rows of exactly 620 bytes
    };

    VPLTypeInfo(const char* ctsFilePath, Enum_VPLVersion version, Enum_CompressionType compressionType,
                Enum_WidthAlignType widthAlignType);
    VPLTypeInfo(const char* ctsFilePath, int version, int compressionType, int widthAlignType);
    ~VPLTypeInfo() override = default;

    const Common::Util::VPC_String& GetCTSFilePath() const { return m_strCTSFilePath; }
    void SetCTSFilePath(const char* path) { m_strCTSFilePath = path; }
    void SetCTSFilePath(const Common::Util::VPC_String& path) { m_strCTSFilePath = path; }
    Enum_VPLVersion GetVPLVersion() const { return m_nVPLVersion; }
    Enum_CompressionType GetCompType() const { return m_nCompressionType; }
    Enum_WidthAlignType GetWidthAlignType() const { return m_nWidthAlignType; }

  private:
    Common::Util::VPC_String m_strCTSFilePath;  // the printer's colour-table file
    Enum_VPLVersion m_nVPLVersion;
    Enum_CompressionType m_nCompressionType;
    Enum_WidthAlignType m_nWidthAlignType;
};

class FAXTypeInfo : public HeapCopyable<FAXTypeInfo, IPDLTypeInfo> {
  public:
    enum Enum_QualityType : int32_t {
        QUALITYTYPE_STANDARD = 1,  // 98 dpi vertically
        QUALITYTYPE_FINE = 2,      // 196 dpi vertically
    };

    FAXTypeInfo(Enum_QualityType quality, Common::Util::VPC_String folderPath,
                Common::Util::VPC_String prefix);
    ~FAXTypeInfo() override = default;

    Enum_QualityType GetQualityType() const { return m_nQualityType; }
    Common::Util::VPC_String GetFolderPath() const { return m_strFolderPath; }
    Common::Util::VPC_String GetPrefix() const { return m_strPrefix; }

  private:
    Enum_QualityType m_nQualityType;
    Common::Util::VPC_String m_strFolderPath;  // where the page files are written
    Common::Util::VPC_String m_strPrefix;      // page file names: prefix + page number
};

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
