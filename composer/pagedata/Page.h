// A printed sheet side: the images of one page (one per N-up frame), in
// the order added. The page owns a copy of every page data it holds.
#pragma once

#include <cstdint>

#include "composer/common/SingleLinkedList.h"
#include "composer/pagedata/IDocument.h"
#include "composer/pagedata/IPageData.h"
#include "composer/pagedata/ListIterator.h"

namespace VelmoraPDLComposer {
namespace PageData {

// Walks the page data of a Page; made by Page::CreateIterator and given
// back with DeleteIterator.
class PageIterator final : public ListIterator<IPageData*> {
  public:
    using ListIterator<IPageData*>::ListIterator;
};

class Page : public IDocument {
  public:
    Page();
    // Copies every page data with its CopyAlloc, in order.
    Page(const Page& other);
    // A compiler-made assignment would share the owned page data and free
    // it twice; pages are copied by construction only.
    Page& operator=(const Page&) = delete;
    ~Page() override;
    Page* CopyAlloc() const override;
    void ReleaseAlloc() override;

    // Appends a copy of `data`; false, with the page unchanged, when memory
    // ran out.
    bool Add(const IPageData& data);
    uint32_t GetPageDataCount() const;
    // A new iterator at the first page data, or null when memory ran out.
    // It borrows the page: use it only while the page is unchanged.
    PageIterator* CreateIterator() const;

  private:
    Common::Util::LinkedList::SingleLinkedList<IPageData*> m_listPageData;  // owned page data
};

// Destroys an iterator made by CreateIterator; null is accepted.
void DeleteIterator(PageIterator* iterator);

}  // namespace PageData
}  // namespace VelmoraPDLComposer
