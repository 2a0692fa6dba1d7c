// One document of a job: a Page of images (type 0) or a document file that
// goes to the printer unchanged (type 1). The composers read the public type
// field to tell the two apart before they cast. A document set owns copies
// made with CopyAlloc and gives them back with ReleaseAlloc, which deletes
// the object itself; call it only on heap objects, and only on non-null
// pointers.
#pragma once

#include <cstdint>

namespace VelmoraPDLComposer {
namespace PageData {

class IDocument {
  public:
    enum Enum_DocumentType : int32_t {
        DOCUMENT_TYPE_PAGE = 0,
        DOCUMENT_TYPE_DIRECTPRINT = 1,
    };

    virtual ~IDocument() = default;

    // A new heap copy of the same class (null when memory ran out).
    virtual IDocument* CopyAlloc() const = 0;
    // Deletes this heap object.
    virtual void ReleaseAlloc() = 0;

    int32_t m_nDocumentType;  // an Enum_DocumentType, set by the constructors

  protected:
    explicit IDocument(Enum_DocumentType type) : m_nDocumentType(type) {}
    IDocument(const IDocument&) = default;
    IDocument& operator=(const IDocument&) = default;
};

}  // namespace PageData
}  // namespace VelmoraPDLComposer
