#include "composer/pagedata/DirectPrintDoc.h"

#include <new>

namespace VelmoraPDLComposer {
namespace PageData {

using Common::Util::VPC_String;

DirectPrintDoc::DirectPrintDoc()
    : IDocument(DOCUMENT_TYPE_DIRECTPRINT),
      m_strFileFullPath(),
      m_nStartRangePageNo(0),
      m_nEndRangePageNo(0),
      m_nDirectPrintType(DIRECTPRINT_TYPE_PDF) {}

DirectPrintDoc::DirectPrintDoc(const VPC_String& path, Enum_DirectPrintType type, uint32_t startPage,
                               uint32_t endPage)
    : IDocument(DOCUMENT_TYPE_DIRECTPRINT),
      m_strFileFullPath(path),
      m_nStartRangePageNo(startPage),
      m_nEndRangePageNo(endPage),
      m_nDirectPrintType(type) {}

DirectPrintDoc* DirectPrintDoc::CopyAlloc() const {
    return new (std::nothrow) DirectPrintDoc(*this);
}
void DirectPrintDoc::ReleaseAlloc() {
    delete this;
}

void DirectPrintDoc::SetDirectPrintDoc(const VPC_String& path, Enum_DirectPrintType type, uint32_t startPage,
                                       uint32_t endPage) {
    m_strFileFullPath = path;
    m_nDirectPrintType = type;
    m_nStartRangePageNo = startPage;
    m_nEndRangePageNo = endPage;
}

}  // namespace PageData
}  // namespace VelmoraPDLComposer
