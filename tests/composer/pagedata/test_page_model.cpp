#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "composer/pagedata/BufferImageData.h"
#include "composer/pagedata/DirectPrintDoc.h"
#include "composer/pagedata/DocumentSet.h"
#include "composer/pagedata/FileImageData.h"
#include "composer/pagedata/Page.h"

using namespace VelmoraPDLComposer::PageData;
using VelmoraPDLComposer::Common::Util::VPC_String;

namespace {

// The file paths of a page's images, in order, read through an iterator.
std::vector<std::string> PathsOf(const Page& page) {
    std::vector<std::string> paths;
    PageIterator* it = page.CreateIterator();
    while (it->HasNext()) {
        auto* image = static_cast<ImageData*>(it->Next());
        paths.push_back(image->GetIDString().GetString());
    }
    DeleteIterator(it);
    return paths;
}

// The documents of a set as short descriptions: "page:<paths>" or "doc:<path>".
std::vector<std::string> Describe(const DocumentSet& set) {
    std::vector<std::string> out;
    DocumentSetIterator* it = set.CreateIterator();
    while (it->HasNext()) {
        IDocument* doc = it->Next();
        if (doc->m_nDocumentType == IDocument::DOCUMENT_TYPE_PAGE) {
            std::string text = "page:";
            for (const std::string& p : PathsOf(*static_cast<Page*>(doc))) text += p + ",";
            out.push_back(text);
        } else {
            out.push_back(std::string("doc:") +
                          static_cast<DirectPrintDoc*>(doc)->GetFileFullPath().GetString());
        }
    }
    DeleteIterator(it);
    return out;
}

Page PageOf(std::initializer_list<const char*> paths) {
    Page page;
    for (const char* p : paths) page.Add(FileImageData(VPC_String(p), ImageData::IMAGE_ROTATE_0));
    return page;
}

TEST(PageTest, HoldsCopiesInOrderAndOutlivesItsSource) {
    std::string path = "/sdcard/a.jpg";
    auto* source = new Page;
    EXPECT_EQ(IDocument::DOCUMENT_TYPE_PAGE, source->m_nDocumentType);
    FileImageData first(VPC_String(path.c_str()), ImageData::IMAGE_ROTATE_90);
    EXPECT_TRUE(source->Add(first));
    EXPECT_TRUE(source->Add(FileImageData(VPC_String("/sdcard/b.png"), ImageData::IMAGE_ROTATE_0)));
    first.SetFileFullPath(VPC_String("/changed"));  // the page holds its own copy
    EXPECT_EQ(2u, source->GetPageDataCount());

    Page byConstructor(*source);
    Page* byCopyAlloc = source->CopyAlloc();
    delete source;
    path.assign(path.size(), 'x');

    const std::vector<std::string> expected = {"/sdcard/a.jpg", "/sdcard/b.png"};
    EXPECT_EQ(expected, PathsOf(byConstructor));
    ASSERT_NE(nullptr, byCopyAlloc);
    EXPECT_EQ(expected, PathsOf(*byCopyAlloc));
    EXPECT_EQ(2u, byCopyAlloc->GetPageDataCount());
    byCopyAlloc->ReleaseAlloc();

    static_assert(!std::is_copy_assignable_v<Page>, "assignment would share owned page data");
}

TEST(PageTest, IteratorsWalkIndependentlyAndStopAtTheEnd) {
    const Page page = PageOf({"/1", "/2", "/3"});
    PageIterator* a = page.CreateIterator();
    PageIterator* b = page.CreateIterator();
    a->Next();
    PageIterator copied(*a);  // continues from a's position
    a->Next();
    EXPECT_STREQ("/3", static_cast<ImageData*>(a->Next())->GetIDString().GetString());
    EXPECT_STREQ("/1", static_cast<ImageData*>(b->Next())->GetIDString().GetString());
    EXPECT_STREQ("/2", static_cast<ImageData*>(copied.Next())->GetIDString().GetString());
    EXPECT_FALSE(a->HasNext());
    EXPECT_EQ(nullptr, a->Next());  // past the end: null, no dereference
    EXPECT_EQ(nullptr, a->Next());
    copied = *b;  // assignment copies the position
    EXPECT_STREQ("/2", static_cast<ImageData*>(copied.Next())->GetIDString().GetString());
    DeleteIterator(a);
    DeleteIterator(b);
    DeleteIterator(static_cast<PageIterator*>(nullptr));

    const Page empty;
    PageIterator* none = empty.CreateIterator();
    EXPECT_FALSE(none->HasNext());
    EXPECT_EQ(nullptr, none->Next());
    EXPECT_EQ(0u, empty.GetPageDataCount());
    DeleteIterator(none);
}

TEST(DirectPrintDocTest, FieldsAndCopies) {
    DirectPrintDoc blank;
    EXPECT_EQ(IDocument::DOCUMENT_TYPE_DIRECTPRINT, blank.m_nDocumentType);
    EXPECT_EQ(0u, blank.GetFileFullPath().GetLength());
    EXPECT_EQ(0u, blank.GetStartRangePageNo());
    EXPECT_EQ(0u, blank.GetEndRangePageNo());
    EXPECT_EQ(0, blank.GetDirectPrintType());

    auto* doc =
        new DirectPrintDoc(VPC_String("/sdcard/a.pdf"), DirectPrintDoc::DIRECTPRINT_TYPE_PNG, 2, 0xFFFFFFFFu);
    DirectPrintDoc* copy = doc->CopyAlloc();
    doc->ReleaseAlloc();
    ASSERT_NE(nullptr, copy);
    EXPECT_STREQ("/sdcard/a.pdf", copy->GetFileFullPath().GetString());
    EXPECT_EQ(DirectPrintDoc::DIRECTPRINT_TYPE_PNG, copy->GetDirectPrintType());
    EXPECT_EQ(2u, copy->GetStartRangePageNo());
    EXPECT_EQ(0xFFFFFFFFu, copy->GetEndRangePageNo());  // -1 from the application survives as all ones
    copy->SetDirectPrintDoc(VPC_String("/b.tif"), DirectPrintDoc::DIRECTPRINT_TYPE_TIFF, 1, 3);
    EXPECT_STREQ("/b.tif", copy->GetFileFullPath().GetString());
    EXPECT_EQ(1, copy->GetDirectPrintType());
    EXPECT_EQ(3u, copy->GetEndRangePageNo());
    copy->ReleaseAlloc();
}

TEST(DocumentSetTest, EmptySetIteratesNothing) {
    DocumentSet set;
    EXPECT_EQ(0u, set.GetTotalPageCnt());
    DocumentSetIterator* it = set.CreateIterator();
    EXPECT_FALSE(it->HasNext());
    EXPECT_EQ(nullptr, it->Next());
    DeleteIterator(it);
    DeleteIterator(static_cast<DocumentSetIterator*>(nullptr));
}

TEST(DocumentSetTest, CountsOnePerAddAndRemoveAllEmpties) {
    DocumentSet set;
    set.Add(Page());  // an empty page counts too
    set.Add(PageOf({"/a", "/b"}));
    set.Add(DirectPrintDoc(VPC_String("/c.pdf"), DirectPrintDoc::DIRECTPRINT_TYPE_PDF, 1, 1));
    EXPECT_EQ(3u, set.GetTotalPageCnt());
    EXPECT_EQ((std::vector<std::string>{"page:", "page:/a,/b,", "doc:/c.pdf"}), Describe(set));
    set.RemoveAll();
    EXPECT_EQ(0u, set.GetTotalPageCnt());
    EXPECT_TRUE(Describe(set).empty());
    set.Add(PageOf({"/d"}));  // usable again
    EXPECT_EQ(1u, set.GetTotalPageCnt());
}

TEST(DocumentSetTest, CopiesAreDeepAndOutliveTheSource) {
    auto* source = new DocumentSet;
    source->Add(PageOf({"/a", "/b"}));
    source->Add(DirectPrintDoc(VPC_String("/c.pdf"), DirectPrintDoc::DIRECTPRINT_TYPE_PDF, 1, 2));
    const std::vector<std::string> expected = {"page:/a,/b,", "doc:/c.pdf"};

    DocumentSet byConstructor(*source);
    DocumentSet* byCopyAlloc = source->CopyAlloc();
    DocumentSet byAssignment;
    byAssignment.Add(PageOf({"/old"}));  // released by the assignment
    byAssignment = *source;
    source->ReleaseAlloc();

    const DocumentSet* copies[] = {&byConstructor, byCopyAlloc, &byAssignment};
    for (const DocumentSet* copy : copies) {
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(2u, copy->GetTotalPageCnt());
        EXPECT_EQ(expected, Describe(*copy));
    }
    byCopyAlloc->ReleaseAlloc();
}

TEST(DocumentSetTest, SelfAssignmentKeepsTheSet) {
    DocumentSet set;
    set.Add(PageOf({"/a"}));
    set.Add(PageOf({"/b"}));
    DocumentSet& alias = set;
    set = alias;
    EXPECT_EQ(2u, set.GetTotalPageCnt());
    EXPECT_EQ((std::vector<std::string>{"page:/a,", "page:/b,"}), Describe(set));
}

TEST(DocumentSetTest, IteratorsAreIndependent) {
    DocumentSet set;
    set.Add(PageOf({"/a"}));
    set.Add(PageOf({"/b"}));
    DocumentSetIterator* first = set.CreateIterator();
    DocumentSetIterator* second = set.CreateIterator();
    IDocument* a = first->Next();
    IDocument* b = first->Next();
    EXPECT_NE(a, b);
    EXPECT_EQ(a, second->Next());
    DocumentSetIterator copied(*second);
    EXPECT_EQ(b, copied.Next());
    EXPECT_TRUE(second->HasNext());
    EXPECT_FALSE(copied.HasNext());
    EXPECT_EQ(nullptr, first->Next());
    DeleteIterator(first);
    DeleteIterator(second);
}

// A page can hold any kind of image data; the copy keeps each kind.
TEST(PageTest, KeepsTheKindOfEveryImage) {
    static const unsigned char pixels[12] = {};
    Page page;
    page.Add(FileImageData(VPC_String("/a.jpg"), ImageData::IMAGE_ROTATE_0));
    page.Add(BufferImageData(pixels, sizeof pixels, 2, 2, BufferImageData::COLORSPACE_RGB,
                             ImageData::IMAGE_ROTATE_0));
    Page copy(page);
    PageIterator* it = copy.CreateIterator();
    std::vector<int> kinds;
    while (it->HasNext()) {
        IPageData* data = it->Next();
        EXPECT_EQ(IPageData::PAGEDATA_TYPE_IMAGE, data->GetPageDataType());
        kinds.push_back(static_cast<ImageData*>(data)->GetImageDataType());
    }
    DeleteIterator(it);
    EXPECT_EQ((std::vector<int>{1, 2}), kinds);
}

}  // namespace
