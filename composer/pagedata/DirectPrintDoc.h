// A document file that goes to the printer as it is, wrapped only in PJL:
// its path, the page range to print and the application's code for its
// language (which names the PJL language the printer enters).
#pragma once

#include <cstdint>

#include "composer/common/VPC_String.h"
#include "composer/pagedata/IDocument.h"

namespace VelmoraPDLComposer {
namespace PageData {

class DirectPrintDoc : public IDocument {
  public:
    enum Enum_DirectPrintType : int32_t {
        DIRECTPRINT_TYPE_PDF = 0,
        DIRECTPRINT_TYPE_TIFF = 1,
        DIRECTPRINT_TYPE_JPEG = 2,
        DIRECTPRINT_TYPE_BMP = 3,
        DIRECTPRINT_TYPE_PNG = 4,
    };

    // Empty path, pages 0 to 0, type 0.
    DirectPrintDoc();
    DirectPrintDoc(const Common::Util::VPC_String& path, Enum_DirectPrintType type, uint32_t startPage,
                   uint32_t endPage);
    ~DirectPrintDoc() override = default;
    DirectPrintDoc* CopyAlloc() const override;
    void ReleaseAlloc() override;

    void SetDirectPrintDoc(const Common::Util::VPC_String& path, Enum_DirectPrintType type,
                           uint32_t startPage, uint32_t endPage);
    const Common::Util::VPC_String& GetFileFullPath() const { return m_strFileFullPath; }
    void SetFileFullPath(const Common::Util::VPC_String& path) { m_strFileFullPath = path; }
    uint32_t GetStartRangePageNo() const { return m_nStartRangePageNo; }
    uint32_t GetEndRangePageNo() const { return m_nEndRangePageNo; }
    Enum_DirectPrintType GetDirectPrintType() const { return m_nDirectPrintType; }

  private:
    Common::Util::VPC_String m_strFileFullPath;
    uint32_t m_nStartRangePageNo;  // first page of the range
    uint32_t m_nEndRangePageNo;    // last page of the range
    Enum_DirectPrintType m_nDirectPrintType;
};

}  // namespace PageData
}  // namespace VelmoraPDLComposer
