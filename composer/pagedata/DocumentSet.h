// What a job prints: its documents in the order added, and a count that
// grows by one with every Add. The set owns a copy of every document it
// holds. It is copied once by the job and walked by the composers, each
// walk with a fresh iterator.
#pragma once

#include <cstdint>

#include "composer/common/SingleLinkedList.h"
#include "composer/pagedata/IDocument.h"
#include "composer/pagedata/ListIterator.h"

namespace VelmoraPDLComposer {
namespace PageData {

// Walks the documents of a DocumentSet; made by DocumentSet::CreateIterator
// and given back with DeleteIterator.
class DocumentSetIterator final : public ListIterator<IDocument*> {
  public:
    using ListIterator<IDocument*>::ListIterator;
};

class DocumentSet {
  public:
    DocumentSet();
    // Copies every document with its CopyAlloc and takes over the count.
    DocumentSet(const DocumentSet& other);
    // Deep; nothing happens on self-assignment.
    DocumentSet& operator=(const DocumentSet& other);
    ~DocumentSet();

    // Appends a copy of `document` and counts it; false, with the set
    // unchanged, when memory ran out.
    bool Add(const IDocument& document);
    uint32_t GetTotalPageCnt() const { return m_nTotalPageCnt; }
    // A new iterator at the first document, or null when memory ran out. It
    // borrows the set: use it only while the set is unchanged.
    DocumentSetIterator* CreateIterator() const;
    // Releases every document; the count is 0 afterwards.
    void RemoveAll();

    // A heap copy (null when memory ran out), and its release. ReleaseAlloc
    // deletes this object: call it only on a heap set, and only on non-null
    // pointers.
    DocumentSet* CopyAlloc() const;
    void ReleaseAlloc();

  private:
    // Appends copies of every document of `other`; answers how many.
    uint32_t CopyDocumentsOf(const DocumentSet& other);

    Common::Util::LinkedList::SingleLinkedList<IDocument*> m_listDocuments;  // owned documents
    uint32_t m_nTotalPageCnt;                                                // one per Add
};

// Destroys an iterator made by CreateIterator; null is accepted.
void DeleteIterator(DocumentSetIterator* iterator);

}  // namespace PageData
}  // namespace VelmoraPDLComposer
