#include "composer/pagedata/Page.h"

#include <new>

namespace VelmoraPDLComposer {
namespace PageData {

using Common::Util::LinkedList::ListNode;

Page::Page() : IDocument(DOCUMENT_TYPE_PAGE) {}

Page::Page(const Page& other) : IDocument(other) {
    for (ListNode<IPageData*>* node = other.m_listPageData.GetHead(); node != nullptr;
         node = node->GetNext()) {
        Add(*node->GetValue());
    }
}

Page::~Page() {
    for (ListNode<IPageData*>* node = m_listPageData.GetHead(); node != nullptr; node = node->GetNext()) {
        node->GetValue()->ReleaseAlloc();
    }
    m_listPageData.RemoveAll();
}

Page* Page::CopyAlloc() const {
    return new (std::nothrow) Page(*this);
}
void Page::ReleaseAlloc() {
    delete this;
}

bool Page::Add(const IPageData& data) {
    IPageData* copy = data.CopyAlloc();
    if (copy == nullptr) return false;
    if (!m_listPageData.InsertNode(copy, nullptr)) {
        copy->ReleaseAlloc();
        return false;
    }
    return true;
}

uint32_t Page::GetPageDataCount() const {
    uint32_t count = 0;
    for (ListNode<IPageData*>* node = m_listPageData.GetHead(); node != nullptr; node = node->GetNext())
        ++count;
    return count;
}

PageIterator* Page::CreateIterator() const {
    return new (std::nothrow) PageIterator(m_listPageData.GetHead());
}

void DeleteIterator(PageIterator* iterator) {
    delete iterator;
}

}  // namespace PageData
}  // namespace VelmoraPDLComposer
