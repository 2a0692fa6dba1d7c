#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "composer/options/PrintOptionAttributes.h"

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using VelmoraPDLComposer::VPC_MARGIN;
using VelmoraPDLComposer::VPC_SIZE;

namespace {

// Releases a heap option the way the option set does.
struct Releaser {
    void operator()(IPrintOptionAttribute* option) const { option->ReleaseAlloc(); }
};
using Owned = std::unique_ptr<IPrintOptionAttribute, Releaser>;

struct IntCase {
    int input;
    int expected;
};

// Runs every case through the int constructor of T and compares GetValue.
template <typename T>
void ExpectIntMapping(const std::vector<IntCase>& cases) {
    for (const IntCase& c : cases) {
        T option(c.input);
        EXPECT_EQ(c.expected, static_cast<int>(option.GetValue())) << "from " << c.input;
    }
}

TEST(OptionAttributeTest, IntConstructorsMapOntoKnownValues) {
    ExpectIntMapping<Chromaticity>({{0, 0}, {1, 1}, {5, 1}, {-1, 1}});
    ExpectIntMapping<Orientation>({{1, 1}, {2, 2}, {0, 1}, {3, 1}, {-2, 1}});
    ExpectIntMapping<Duplex>({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}});
    ExpectIntMapping<Collate>({{1, 1}, {2, 2}, {3, 3}, {0, 1}, {4, 1}});
    ExpectIntMapping<DocumentQuality>({{0, 0}, {1, 1}, {2, 0}, {-1, 0}});
    ExpectIntMapping<ColorScaleMode>({{0, 0}, {1, 1}, {2, 0}, {-1, 0}});
}

TEST(OptionAttributeTest, NupFromIntKeepsOnlyKnownCounts) {
    const std::vector<IntCase> cases = {{1, 1}, {2, 2}, {3, 1},   {4, 4}, {5, 1},
                                        {6, 6}, {9, 9}, {16, 16}, {0, 1}, {-4, 1}};
    for (const IntCase& c : cases) {
        NUP nup(c.input, 7u, 1);
        EXPECT_EQ(c.expected, static_cast<int>(nup.GetNUP())) << "from " << c.input;
        EXPECT_EQ(c.expected, nup.GetNUPIntegerValue()) << "from " << c.input;
        EXPECT_EQ(7u, nup.GetNUPMargin());
        EXPECT_EQ(1, nup.IsDirectionUpAndRight());
        EXPECT_EQ(Layout::LAYOUTTYPE_NUP, nup.GetLayoutType());
    }
    // The enum constructor stores what it is given; the plain count still
    // answers 1 for a value outside the known ones.
    NUP odd(static_cast<NUP::Enum_NUP>(3), 0u, 0);
    EXPECT_EQ(3, static_cast<int>(odd.GetNUP()));
    EXPECT_EQ(1, odd.GetNUPIntegerValue());
}

// Every option files itself under its kind's number; a wrong number would
// put it in another option's slot.
TEST(OptionAttributeTest, EveryClassCarriesItsKind) {
    VPLTypeInfo vpl("/c.cts", 3, 1, 1);
    std::vector<std::pair<Owned, int>> table;
    auto add = [&table](const IPrintOptionAttribute& option, int kind) {
        table.emplace_back(Owned(option.CopyAlloc()), kind);
    };
    add(Chromaticity(1), 0);
    add(Layout(Layout::LAYOUTTYPE_NUP), 1);
    add(NUP(2, 0u, 0), 1);
    add(ImageSize(100, 200, 5), 1);
    add(Media(), 4);
    add(Copies(2), 5);
    add(Orientation(2), 6);
    add(Resolution(600, 600), 7);
    add(Duplex(1), 8);
    add(PDLType(PDLType::PDLTYPE_VPL, vpl), 9);
    add(TempFolder("/tmp", "p"), 10);
    add(JobName("job"), 11);
    add(ManufacturerType(static_cast<ManufacturerType::Enum_ManufacturerType>(3)), 12);
    add(ConfidentialPrint("id", "pw"), 13);
    add(JobAccounting("id", 0), 14);
    add(Collate(2), 15);
    add(DocumentQuality(1), 16);
    add(ColorScaleMode(1), 17);
    add(SecurePrint("sid"), 18);
    add(UserName("user"), 19);
    for (const auto& entry : table) {
        ASSERT_NE(nullptr, entry.first);
        EXPECT_EQ(entry.second, entry.first->GetAttributeType());
    }
}

// CopyAlloc must make an object of the most derived class, or the set would
// slice an NUP into a bare Layout.
TEST(OptionAttributeTest, CopyAllocKeepsTheMostDerivedClass) {
    NUP nup(NUP::NUP_4, 12u, 1);
    Owned nupCopy(static_cast<const IPrintOptionAttribute&>(nup).CopyAlloc());
    auto* asNup = dynamic_cast<NUP*>(nupCopy.get());
    ASSERT_NE(nullptr, asNup);
    EXPECT_EQ(NUP::NUP_4, asNup->GetNUP());
    EXPECT_EQ(12u, asNup->GetNUPMargin());

    ImageSize size(1000, 1500, 20);
    Owned sizeCopy(static_cast<const IPrintOptionAttribute&>(size).CopyAlloc());
    auto* asSize = dynamic_cast<ImageSize*>(sizeCopy.get());
    ASSERT_NE(nullptr, asSize);
    EXPECT_EQ(Layout::LAYOUTTYPE_IMAGESIZE, asSize->GetLayoutType());
    EXPECT_EQ(1000u, asSize->GetFrameWidth());
    EXPECT_EQ(1500u, asSize->GetFrameHeight());
    EXPECT_EQ(20u, asSize->GetFrameMargin());
}

TEST(MediaTest, DefaultIsA4WithAFixedPrintableArea) {
    Media media;
    EXPECT_EQ(9, media.GetPaperSizeID());
    EXPECT_EQ(0, media.GetPaperTypeID());
    EXPECT_EQ(2480, media.GetMediaWidth());
    EXPECT_EQ(3507, media.GetMediaHeight());
    EXPECT_EQ(50, media.GetMarginTop());
    EXPECT_EQ(50, media.GetMarginLeft());
    EXPECT_EQ(50, media.GetMarginBottom());
    EXPECT_EQ(50, media.GetMarginRight());
    EXPECT_EQ(0, media.IsEnvelopType());
    EXPECT_EQ(2380, media.GetPrintableAreaWidth());
    EXPECT_EQ(3407, media.GetPrintableAreaHeight());
}

TEST(MediaTest, ConstructorsKeepFieldsAndIgnoreMarginsForThePrintableArea) {
    const VPC_SIZE size = {2550, 3300};
    const VPC_MARGIN margin = {10, 20, 30, 40};  // top, left, bottom, right
    const Media byEnum(Media::MEDIASIZE_LETTER, size, margin, 0);
    const Media byInt(20, size, margin, 1);
    const Media typedEnum(Media::MEDIASIZE_LEGAL, Media::MEDIATYPE_THICK, size, margin, 0);
    const Media typedInt(5, 10, size, margin, 0);

    EXPECT_EQ(1, byEnum.GetPaperSizeID());
    EXPECT_EQ(0, byEnum.GetPaperTypeID());
    EXPECT_EQ(20, byInt.GetPaperSizeID());
    EXPECT_EQ(0, byInt.GetPaperTypeID());
    EXPECT_EQ(1, byInt.IsEnvelopType());
    for (const Media* m : {&typedEnum, &typedInt}) {
        EXPECT_EQ(5, m->GetPaperSizeID());
        EXPECT_EQ(10, m->GetPaperTypeID());
    }
    EXPECT_EQ(10, byEnum.GetMarginTop());
    EXPECT_EQ(20, byEnum.GetMarginLeft());
    EXPECT_EQ(30, byEnum.GetMarginBottom());
    EXPECT_EQ(40, byEnum.GetMarginRight());
    EXPECT_EQ(2450, byEnum.GetPrintableAreaWidth());
    EXPECT_EQ(3200, byEnum.GetPrintableAreaHeight());

    Media changed(byEnum);
    changed.SetPaperSize({1000, 2000});
    EXPECT_EQ(900, changed.GetPrintableAreaWidth());
    EXPECT_EQ(2550, byEnum.GetMediaWidth());  // the source is untouched
    changed.SetValues(Media::MEDIASIZE_A3, Media::MEDIATYPE_CARD, size, {1, 2, 3, 4}, 1);
    EXPECT_EQ(8, changed.GetPaperSizeID());
    EXPECT_EQ(4, changed.GetPaperTypeID());
    EXPECT_EQ(4, changed.GetMarginRight());
    EXPECT_EQ(1, changed.IsEnvelopType());
}

TEST(JobAccountingTest, BothConstructorsSetTheFlags) {
    struct Case {
        const char* password;
        bool idOnly;
    };
    for (const Case& c : {Case{"secret", false}, Case{"", true}, Case{nullptr, true}}) {
        JobAccounting account("user", c.password, 1, 1);
        EXPECT_STREQ("user", account.GetID().GetString());
        EXPECT_EQ(c.idOnly, account.IsIDOnly()) << (c.password ? c.password : "(null)");
        EXPECT_TRUE(account.IsGroupPermission());
        EXPECT_TRUE(account.IsPWEncription());
    }
    JobAccounting idOnly("user", 0);
    EXPECT_TRUE(idOnly.IsIDOnly());
    EXPECT_FALSE(idOnly.IsGroupPermission());
    EXPECT_FALSE(idOnly.IsPWEncription());
    EXPECT_EQ(0u, idOnly.GetPW().GetLength());
}

// Each string option owns its text: the copy must survive the source and
// the buffers it was built from.
TEST(StringOptionTest, CopiesOwnTheirStrings) {
    std::string id = "id-1", pw = "pw-1", path = "/data/tmp", prefix = "job_";
    auto* account = new JobAccounting(id.c_str(), pw.c_str(), 0, 1);
    auto* confidential = new ConfidentialPrint(id.c_str(), pw.c_str());
    auto* folder = new TempFolder(path.c_str(), prefix.c_str());
    auto* job = new JobName("report.pdf");
    auto* user = new UserName("alice");
    auto* secure = new SecurePrint("4711");
    id.assign(id.size(), 'x');
    pw.assign(pw.size(), 'x');
    path.assign(path.size(), 'x');

    Owned accountCopy(account->CopyAlloc());
    Owned confidentialCopy(confidential->CopyAlloc());
    Owned folderCopy(folder->CopyAlloc());
    Owned jobCopy(job->CopyAlloc());
    Owned userCopy(user->CopyAlloc());
    Owned secureCopy(secure->CopyAlloc());
    for (IPrintOptionAttribute* source :
         std::vector<IPrintOptionAttribute*>{account, confidential, folder, job, user, secure}) {
        source->ReleaseAlloc();
    }

    auto* a = static_cast<JobAccounting*>(accountCopy.get());
    EXPECT_STREQ("id-1", a->GetID().GetString());
    EXPECT_STREQ("pw-1", a->GetPW().GetString());
    EXPECT_FALSE(a->IsIDOnly());
    auto* c = static_cast<ConfidentialPrint*>(confidentialCopy.get());
    EXPECT_STREQ("id-1", c->GetID().GetString());
    EXPECT_STREQ("pw-1", c->GetPW().GetString());
    auto* f = static_cast<TempFolder*>(folderCopy.get());
    EXPECT_STREQ("/data/tmp", f->GetTempFolderPath().GetString());
    EXPECT_STREQ("job_", f->GetPrefixString().GetString());
    EXPECT_STREQ("report.pdf", static_cast<JobName*>(jobCopy.get())->GetJobName().GetString());
    EXPECT_STREQ("alice", static_cast<UserName*>(userCopy.get())->GetUserName().GetString());
    EXPECT_STREQ("4711", static_cast<SecurePrint*>(secureCopy.get())->GetID().GetString());

    f->SetTempFolderInfo(VelmoraPDLComposer::Common::Util::VPC_String("/sd"),
                         VelmoraPDLComposer::Common::Util::VPC_String("x"));
    EXPECT_STREQ("/sd", f->GetTempFolderPath().GetString());
    f->SetTempFolderInfo("/a", "b");
    EXPECT_STREQ("b", f->GetPrefixString().GetString());
}

TEST(PDLTypeTest, ConstructorsAndTypeInfoAccessors) {
    PDLType fallback;
    EXPECT_EQ(PDLType::PDLTYPE_VPL, fallback.GetValue());
    EXPECT_EQ(nullptr, fallback.GetPDLTypeInfo());
    PDLType direct(PDLType::PDLTYPE_DIRECTPRINT);
    EXPECT_EQ(3, direct.GetValue());
    EXPECT_EQ(nullptr, direct.GetPDLTypeInfo());

    PCL6TypeInfo pcl(PCL6TypeInfo::COMPRESSIONTYPE_RLE);
    PDLType pcl6(PDLType::PDLTYPE_PCL6, pcl);
    ASSERT_NE(nullptr, pcl6.GetPDLTypeInfo());
    EXPECT_NE(&pcl, pcl6.GetPDLTypeInfo());  // a copy, not the argument
    EXPECT_EQ(4, static_cast<PCL6TypeInfo*>(pcl6.GetPDLTypeInfo())->GetCompType());

    FAXTypeInfo fax(FAXTypeInfo::QUALITYTYPE_FINE, "/sdcard/fax", "page");
    PDLType faxType(PDLType::PDLTYPE_FAX, fax);
    auto* heldFax = static_cast<FAXTypeInfo*>(faxType.GetPDLTypeInfo());
    EXPECT_EQ(2, heldFax->GetQualityType());
    EXPECT_STREQ("/sdcard/fax", heldFax->GetFolderPath().GetString());
    EXPECT_STREQ("page", heldFax->GetPrefix().GetString());

    VPLTypeInfo byEnum("/a.cts", VPLTypeInfo::VPLVERSION_2, VPLTypeInfo::COMPRESSIONTYPE_JBIG_PACKETS,
                       VPLTypeInfo::WIDTHALIGNTYPE_FIXED_620);
    VPLTypeInfo byInt("/b.cts", 3, 4, 1);
    EXPECT_EQ(2, byEnum.GetVPLVersion());
    EXPECT_EQ(2, byEnum.GetCompType());
    EXPECT_EQ(2, byEnum.GetWidthAlignType());
    EXPECT_EQ(3, byInt.GetVPLVersion());
    EXPECT_EQ(4, byInt.GetCompType());
    EXPECT_EQ(1, byInt.GetWidthAlignType());
    byInt.SetCTSFilePath("/c.cts");
    EXPECT_STREQ("/c.cts", byInt.GetCTSFilePath().GetString());
}

TEST(PDLTypeTest, CopySurvivesTheSourceAndOwnsItsTypeInfo) {
    std::string path = "/system/etc/colour.cts";
    auto* source = new PDLType(PDLType::PDLTYPE_VPL, VPLTypeInfo(path.c_str(), 3, 1, 1));
    path.assign(path.size(), 'x');
    PDLType byConstructor(*source);
    Owned byCopyAlloc(source->CopyAlloc());
    IPDLTypeInfo* sourceInfo = source->GetPDLTypeInfo();
    EXPECT_NE(sourceInfo, byConstructor.GetPDLTypeInfo());
    source->ReleaseAlloc();

    const PDLType* copies[] = {&byConstructor, static_cast<const PDLType*>(byCopyAlloc.get())};
    for (const PDLType* copy : copies) {
        auto* vpl = static_cast<VPLTypeInfo*>(copy->GetPDLTypeInfo());
        ASSERT_NE(nullptr, vpl);
        EXPECT_STREQ("/system/etc/colour.cts", vpl->GetCTSFilePath().GetString());
        EXPECT_EQ(3, vpl->GetVPLVersion());
    }
    static_assert(!std::is_copy_assignable_v<PDLType>, "a PDLType owns its type info");
}

TEST(PDLTypeTest, SetPDLTypeInfoReplacesByACopyAndIgnoresItsOwn) {
    PDLType type(PDLType::PDLTYPE_PCL6, PCL6TypeInfo(PCL6TypeInfo::COMPRESSIONTYPE_DELTAROW));
    IPDLTypeInfo* held = type.GetPDLTypeInfo();
    type.SetPDLTypeInfo(*held);  // its own object: nothing happens
    EXPECT_EQ(held, type.GetPDLTypeInfo());
    EXPECT_EQ(1, static_cast<PCL6TypeInfo*>(type.GetPDLTypeInfo())->GetCompType());

    PCL6TypeInfo jpeg(PCL6TypeInfo::COMPRESSIONTYPE_JPEG_IMAGE);
    type.SetPDLTypeInfo(jpeg);  // the old one is released (the leak check sees it)
    ASSERT_NE(nullptr, type.GetPDLTypeInfo());
    EXPECT_NE(&jpeg, type.GetPDLTypeInfo());
    EXPECT_EQ(3, static_cast<PCL6TypeInfo*>(type.GetPDLTypeInfo())->GetCompType());

    PDLType none(PDLType::PDLTYPE_PCL3GUI);
    none.SetPDLTypeInfo(jpeg);
    ASSERT_NE(nullptr, none.GetPDLTypeInfo());
    EXPECT_EQ(3, static_cast<PCL6TypeInfo*>(none.GetPDLTypeInfo())->GetCompType());
}

}  // namespace
