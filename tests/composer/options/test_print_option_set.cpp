#include <gtest/gtest.h>

#include <type_traits>

#include "composer/options/PrintOptionAttributes.h"

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using Kind = IPrintOptionAttribute::Enum_AttributeType;

namespace {

uint16_t CopiesIn(const PrintOptionSet& set) {
    return static_cast<Copies*>(set.Get(IPrintOptionAttribute::ATTRIBUTETYPE_COPIES))->GetValue();
}

TEST(PrintOptionSetTest, EmptySetAndUnusedKindsAnswerNull) {
    PrintOptionSet set;
    for (int kind = 0; kind < IPrintOptionAttribute::kAttributeTypeCount; ++kind) {
        EXPECT_EQ(nullptr, set.Get(static_cast<Kind>(kind))) << kind;
    }
    set.Add(Chromaticity(1));
    set.Add(Media());
    EXPECT_EQ(nullptr, set.Get(IPrintOptionAttribute::ATTRIBUTETYPE_RESERVED_2));
    EXPECT_EQ(nullptr, set.Get(IPrintOptionAttribute::ATTRIBUTETYPE_RESERVED_3));
    // Numbers outside the table are refused rather than read past the slots.
    EXPECT_EQ(nullptr, set.Get(static_cast<Kind>(20)));
    EXPECT_EQ(nullptr, set.Get(static_cast<Kind>(-1)));
    set.Remove(static_cast<Kind>(1000));
}

TEST(PrintOptionSetTest, AddStoresACopyInTheSlotOfItsKind) {
    PrintOptionSet set;
    Copies copies(2);
    EXPECT_TRUE(set.Add(copies));
    IPrintOptionAttribute* stored = set.Get(IPrintOptionAttribute::ATTRIBUTETYPE_COPIES);
    ASSERT_NE(nullptr, stored);
    EXPECT_NE(&copies, stored);
    copies.SetValue(9);  // the caller's object is not the set's
    EXPECT_EQ(2, CopiesIn(set));

    EXPECT_TRUE(set.Add(Media()));
    EXPECT_TRUE(set.Add(Resolution(600, 1200)));
    auto* res = static_cast<Resolution*>(set.Get(IPrintOptionAttribute::ATTRIBUTETYPE_RESOLUTION));
    ASSERT_NE(nullptr, res);
    EXPECT_EQ(1200u, res->GetYResolution());
    EXPECT_NE(nullptr, set.Get(IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA));
}

TEST(PrintOptionSetTest, AddingAKindAgainReplacesIt) {
    PrintOptionSet set;
    set.Add(Copies(1));
    set.Add(Copies(3));  // the first is released (the leak check sees it)
    EXPECT_EQ(3, CopiesIn(set));

    // NUP and ImageSize share the layout slot: the last one added wins.
    set.Add(NUP(4, 10u, 0));
    set.Add(ImageSize(1000, 1500, 20));
    auto* layout = static_cast<Layout*>(set.Get(IPrintOptionAttribute::ATTRIBUTETYPE_LAYOUT));
    ASSERT_NE(nullptr, layout);
    ASSERT_EQ(Layout::LAYOUTTYPE_IMAGESIZE, layout->GetLayoutType());
    EXPECT_EQ(1500u, static_cast<ImageSize*>(layout)->GetFrameHeight());
    set.Add(NUP(2, 0u, 1));
    layout = static_cast<Layout*>(set.Get(IPrintOptionAttribute::ATTRIBUTETYPE_LAYOUT));
    ASSERT_EQ(Layout::LAYOUTTYPE_NUP, layout->GetLayoutType());
    EXPECT_EQ(2, static_cast<NUP*>(layout)->GetNUPIntegerValue());
}

TEST(PrintOptionSetTest, RemoveAndRemoveAllReleaseOptions) {
    PrintOptionSet set;
    set.Remove(IPrintOptionAttribute::ATTRIBUTETYPE_DUPLEX);  // absent: nothing happens
    set.Add(Duplex(1));
    set.Add(JobName("job"));
    set.Add(PDLType(PDLType::PDLTYPE_VPL, VPLTypeInfo("/c.cts", 3, 1, 1)));
    set.Remove(IPrintOptionAttribute::ATTRIBUTETYPE_DUPLEX);
    EXPECT_EQ(nullptr, set.Get(IPrintOptionAttribute::ATTRIBUTETYPE_DUPLEX));
    EXPECT_NE(nullptr, set.Get(IPrintOptionAttribute::ATTRIBUTETYPE_JOBNAME));
    set.removeAll();
    for (int kind = 0; kind < IPrintOptionAttribute::kAttributeTypeCount; ++kind) {
        EXPECT_EQ(nullptr, set.Get(static_cast<Kind>(kind))) << kind;
    }
    set.Add(Copies(5));  // the set is usable again
    EXPECT_EQ(5, CopiesIn(set));
}

TEST(PrintOptionSetTest, CopyIsDeepAndOutlivesTheSource) {
    auto* source = new PrintOptionSet;
    source->Add(Copies(4));
    source->Add(NUP(9, 3u, 1));
    source->Add(JobAccounting("user", "pw", 1, 0));
    source->Add(PDLType(PDLType::PDLTYPE_VPL, VPLTypeInfo("/etc/c.cts", 2, 2, 2)));
    PrintOptionSet copy(*source);

    for (int kind = 0; kind < IPrintOptionAttribute::kAttributeTypeCount; ++kind) {
        const Kind k = static_cast<Kind>(kind);
        EXPECT_EQ(source->Get(k) == nullptr, copy.Get(k) == nullptr) << kind;
        if (source->Get(k) != nullptr) {
            EXPECT_NE(source->Get(k), copy.Get(k)) << kind;
        }
    }
    copy.Remove(IPrintOptionAttribute::ATTRIBUTETYPE_COPIES);
    EXPECT_EQ(4, CopiesIn(*source));  // removing from the copy leaves the source
    delete source;

    auto* nup = static_cast<NUP*>(copy.Get(IPrintOptionAttribute::ATTRIBUTETYPE_LAYOUT));
    ASSERT_NE(nullptr, nup);
    EXPECT_EQ(9, nup->GetNUPIntegerValue());
    auto* account = static_cast<JobAccounting*>(copy.Get(IPrintOptionAttribute::ATTRIBUTETYPE_JOBACCOUNTING));
    EXPECT_STREQ("pw", account->GetPW().GetString());
    auto* pdl = static_cast<PDLType*>(copy.Get(IPrintOptionAttribute::ATTRIBUTETYPE_PDLTYPE));
    EXPECT_STREQ("/etc/c.cts",
                 static_cast<VPLTypeInfo*>(pdl->GetPDLTypeInfo())->GetCTSFilePath().GetString());

    static_assert(!std::is_copy_assignable_v<PrintOptionSet>, "assignment would share owned options");
}

}  // namespace
