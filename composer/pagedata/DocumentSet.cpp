#include "composer/pagedata/DocumentSet.h"

#include <new>

namespace VelmoraPDLComposer {
namespace PageData {

using Common::Util::LinkedList::ListNode;

DocumentSet::DocumentSet() : m_nTotalPageCnt(0) {}

DocumentSet::DocumentSet(const DocumentSet& other) : m_nTotalPageCnt(0) {
    CopyDocumentsOf(other);
    m_nTotalPageCnt = other.m_nTotalPageCnt;
}

DocumentSet& DocumentSet::operator=(const DocumentSet& other) {
    if (this == &other) return *this;
    RemoveAll();
    m_nTotalPageCnt = CopyDocumentsOf(other);
    return *this;
}

DocumentSet::~DocumentSet() {
    RemoveAll();
}

uint32_t DocumentSet::CopyDocumentsOf(const DocumentSet& other) {
    uint32_t copied = 0;
    for (ListNode<IDocument*>* node = other.m_listDocuments.GetHead(); node != nullptr;
         node = node->GetNext()) {
        if (node->GetValue() == nullptr) continue;
        IDocument* copy = node->GetValue()->CopyAlloc();
        if (copy == nullptr) continue;
        if (!m_listDocuments.InsertNode(copy, nullptr)) {
            copy->ReleaseAlloc();
            continue;
        }
        ++copied;
    }
    return copied;
}

bool DocumentSet::Add(const IDocument& document) {
    IDocument* copy = document.CopyAlloc();
    if (copy == nullptr) return false;
    if (!m_listDocuments.InsertNode(copy, nullptr)) {
        copy->ReleaseAlloc();
        return false;
    }
    ++m_nTotalPageCnt;
    return true;
}

DocumentSetIterator* DocumentSet::CreateIterator() const {
    return new (std::nothrow) DocumentSetIterator(m_listDocuments.GetHead());
}

void DocumentSet::RemoveAll() {
    for (ListNode<IDocument*>* node = m_listDocuments.GetHead(); node != nullptr; node = node->GetNext()) {
        if (node->GetValue() != nullptr) node->GetValue()->ReleaseAlloc();
    }
    m_listDocuments.RemoveAll();
    m_nTotalPageCnt = 0;
}

DocumentSet* DocumentSet::CopyAlloc() const {
    return new (std::nothrow) DocumentSet(*this);
}
void DocumentSet::ReleaseAlloc() {
    delete this;
}

void DeleteIterator(DocumentSetIterator* iterator) {
    delete iterator;
}

}  // namespace PageData
}  // namespace VelmoraPDLComposer
