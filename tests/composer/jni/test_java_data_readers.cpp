// The Java data readers against a real VM and the app's classes: options by
// their class, the values the readers map themselves, page sets and
// direct-print sets, and objects that are null, of another class or missing
// a field (read as refused, with no Java exception left pending).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "composer/jni/JavaDataReaders.h"
#include "composer/jni/JavaFieldAccess.h"
#include "composer/options/PrintOptionAttributes.h"
#include "composer/pagedata/DirectPrintDoc.h"
#include "composer/pagedata/FileImageData.h"
#include "composer/pagedata/Page.h"
#include "jvm_fixture.h"
#include "log_capture.h"

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using VelmoraPDLComposer::JNI::ReadDirectPrintData;
using VelmoraPDLComposer::JNI::ReadPrintAttributes;
using VelmoraPDLComposer::JNI::ReadPrintData;
using VelmoraPDLComposer::PageData::DirectPrintDoc;
using VelmoraPDLComposer::PageData::DocumentSet;
using VelmoraPDLComposer::PageData::FileImageData;
using VelmoraPDLComposer::PageData::IDocument;
using VelmoraPDLComposer::PageData::Page;

namespace {

constexpr const char kOptions[] = "com/vlm/print/lumeryx/printoptionattribute/PrintOptionAttributeSet";
constexpr const char kOpt[] = "com/vlm/print/lumeryx/printoptionattribute/";
constexpr const char kTypeInfoSig[] = "Lcom/vlm/print/lumeryx/printoptionattribute/IPDLTypeInfo;";

class JavaDataReadersTest : public vpc_test::JvmTest {
  protected:
    jobject Option(const std::string& name) { return New((std::string(kOpt) + name).c_str()); }
    jobject IntOption(const std::string& name, const char* field, jint value) {
        jobject o = Option(name);
        SetInt(o, field, value);
        return o;
    }
    jobject PdlType(jint type, jobject info) {
        jobject o = IntOption("PDLType", "pdlType", type);
        SetObject(o, "pdlTypeInfo", kTypeInfoSig, info);
        return o;
    }
    // An option set holding `elements` in order (null elements included).
    jobject Options(const std::vector<jobject>& elements) {
        jobject set = New(kOptions);
        for (jobject e : elements) AddToList(set, "datas", e);
        return set;
    }
    bool Read(const std::vector<jobject>& elements, PrintOptionSet& set) {
        return ReadPrintAttributes(env, Options(elements), set);
    }
    template <typename T>
    const T* Get(const PrintOptionSet& set, IPrintOptionAttribute::Enum_AttributeType kind) {
        return static_cast<const T*>(set.Get(kind));
    }
    static std::vector<IDocument*> Documents(const DocumentSet& set) {
        std::vector<IDocument*> docs;
        auto* it = set.CreateIterator();
        while (it->HasNext()) docs.push_back(it->Next());
        VelmoraPDLComposer::PageData::DeleteIterator(it);
        return docs;
    }
    static std::vector<const FileImageData*> Images(const Page& page) {
        std::vector<const FileImageData*> images;
        auto* it = page.CreateIterator();
        while (it->HasNext()) images.push_back(static_cast<const FileImageData*>(it->Next()));
        VelmoraPDLComposer::PageData::DeleteIterator(it);
        return images;
    }
};

TEST_F(JavaDataReadersTest, ValueOptionsAreMappedByTheReadersTable) {
    struct Case {
        const char* cls;
        const char* field;
        jint value;
        IPrintOptionAttribute::Enum_AttributeType kind;
        int expected;
    } cases[] = {
        {"Copies", "noCopies", 65537, IPrintOptionAttribute::ATTRIBUTETYPE_COPIES, 1},
        {"Copies", "noCopies", -1, IPrintOptionAttribute::ATTRIBUTETYPE_COPIES, 65535},
        {"Chromaticity", "chromaticityType", 1, IPrintOptionAttribute::ATTRIBUTETYPE_CHROMATICITY, 1},
        {"Chromaticity", "chromaticityType", 2, IPrintOptionAttribute::ATTRIBUTETYPE_CHROMATICITY, 0},
        {"Orientation", "orientationType", 1, IPrintOptionAttribute::ATTRIBUTETYPE_ORIENTATION, 1},
        {"Orientation", "orientationType", 0, IPrintOptionAttribute::ATTRIBUTETYPE_ORIENTATION, 2},
        {"Orientation", "orientationType", 7, IPrintOptionAttribute::ATTRIBUTETYPE_ORIENTATION, 2},
        {"Duplex", "duplexValue", 2, IPrintOptionAttribute::ATTRIBUTETYPE_DUPLEX, 2},
        {"Collate", "collateType", 3, IPrintOptionAttribute::ATTRIBUTETYPE_COLLATE, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cls << " " << c.value);
        PrintOptionSet set;
        ASSERT_TRUE(Read({IntOption(c.cls, c.field, c.value)}, set));
        const IPrintOptionAttribute* option = set.Get(c.kind);
        ASSERT_NE(nullptr, option);
        int got = -1;
        switch (c.kind) {
            case IPrintOptionAttribute::ATTRIBUTETYPE_COPIES:
                got = static_cast<const Copies*>(option)->GetValue();
                break;
            case IPrintOptionAttribute::ATTRIBUTETYPE_CHROMATICITY:
                got = static_cast<const Chromaticity*>(option)->GetValue();
                break;
            case IPrintOptionAttribute::ATTRIBUTETYPE_ORIENTATION:
                got = static_cast<const Orientation*>(option)->GetValue();
                break;
            case IPrintOptionAttribute::ATTRIBUTETYPE_DUPLEX:
                got = static_cast<const Duplex*>(option)->GetValue();
                break;
            default:
                got = static_cast<const Collate*>(option)->GetValue();
                break;
        }
        EXPECT_EQ(c.expected, got);
    }
}

TEST_F(JavaDataReadersTest, ALaterOptionOfAKindReplacesAnEarlierOne) {
    PrintOptionSet set;
    jobject nup = Option("NUP");
    SetInt(nup, "valueNUP", 4);
    SetInt(nup, "marginNUP", 12);
    SetBoolean(nup, "directionUpAndRight", true);
    ASSERT_TRUE(Read({IntOption("Copies", "noCopies", 2), nullptr, New("java/lang/Object"),
                      IntOption("Copies", "noCopies", 5), nup},
                     set));
    EXPECT_EQ(5, Get<Copies>(set, IPrintOptionAttribute::ATTRIBUTETYPE_COPIES)->GetValue());
    const NUP* layout = Get<NUP>(set, IPrintOptionAttribute::ATTRIBUTETYPE_LAYOUT);
    ASSERT_NE(nullptr, layout);
    EXPECT_EQ(NUP::NUP_4, layout->GetNUP());
    EXPECT_EQ(12u, layout->GetNUPMargin());
    EXPECT_EQ(1, layout->IsDirectionUpAndRight());
}

TEST_F(JavaDataReadersTest, MediaMarginsArePairedInTheRecordsOrder) {
    jobject media = Option("MediaInfo");
    const std::pair<const char*, jint> fields[] = {
        {"mediaSizeID", 9}, {"mediaTypeID", 10}, {"width", 2480},     {"height", 3508},
        {"marginLeft", 10}, {"marginTop", 20},   {"marginRight", 30}, {"marginBottom", 40}};
    for (const auto& f : fields) SetInt(media, f.first, f.second);
    PrintOptionSet set;
    ASSERT_TRUE(Read({media}, set));
    const Media* m = Get<Media>(set, IPrintOptionAttribute::ATTRIBUTETYPE_MEDIA);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(Media::MEDIASIZE_A4, m->GetPaperSizeID());
    EXPECT_EQ(Media::MEDIATYPE_THICK, m->GetPaperTypeID());
    EXPECT_EQ(2480, m->GetMediaWidth());
    EXPECT_EQ(3508, m->GetMediaHeight());
    EXPECT_EQ(10, m->GetMarginTop());
    EXPECT_EQ(20, m->GetMarginLeft());
    EXPECT_EQ(30, m->GetMarginBottom());
    EXPECT_EQ(40, m->GetMarginRight());
    EXPECT_EQ(0, m->IsEnvelopType());
}

TEST_F(JavaDataReadersTest, StringOptionsReadTheDefaultCharsetAndNullAsEmpty) {
    jobject jobName = Option("JobName");
    SetString(jobName, "jobName", "Grüße \u00e9t\u00e9");
    jobject temp = Option("TempFolder");
    SetString(temp, "folderPath", "/tmp/x");  // prefixString stays null
    jobject account = Option("JobAccounting");
    SetString(account, "userID", "u1");
    SetString(account, "password", "pw");
    SetInt(account, "groupPermission", 1);
    SetInt(account, "requiredPWEncryption", 1);
    jobject secure = Option("SecurePrint");  // id stays null
    PrintOptionSet set;
    ASSERT_TRUE(Read({jobName, temp, account, secure}, set));
    EXPECT_STREQ("Grüße \u00e9t\u00e9",
                 Get<JobName>(set, IPrintOptionAttribute::ATTRIBUTETYPE_JOBNAME)->GetJobName().GetString());
    const TempFolder* t = Get<TempFolder>(set, IPrintOptionAttribute::ATTRIBUTETYPE_TEMPFOLDER);
    EXPECT_STREQ("/tmp/x", t->GetTempFolderPath().GetString());
    EXPECT_STREQ("", t->GetPrefixString().GetString());
    const JobAccounting* a = Get<JobAccounting>(set, IPrintOptionAttribute::ATTRIBUTETYPE_JOBACCOUNTING);
    EXPECT_FALSE(a->IsIDOnly());
    EXPECT_STREQ("pw", a->GetPW().GetString());
    EXPECT_TRUE(a->IsGroupPermission());
    EXPECT_TRUE(a->IsPWEncription());
    EXPECT_STREQ(
        "", Get<SecurePrint>(set, IPrintOptionAttribute::ATTRIBUTETYPE_SECUREPRINT)->GetID().GetString());

    // ID only: the password is not taken.
    SetInt(account, "idOnly", 1);
    PrintOptionSet idOnly;
    ASSERT_TRUE(Read({account}, idOnly));
    const JobAccounting* b = Get<JobAccounting>(idOnly, IPrintOptionAttribute::ATTRIBUTETYPE_JOBACCOUNTING);
    EXPECT_TRUE(b->IsIDOnly());
    EXPECT_STREQ("", b->GetPW().GetString());
}

TEST_F(JavaDataReadersTest, AU0000ArrivesAsAZeroByteThatTheTextKeeps) {
    // "ab", U+0000, "cd" (C0 80 is U+0000 in the VM's modified UTF-8): the
    // default character set gives a single zero byte, and the options keep
    // every byte after it.
    const char* text =
        "ab\xC0\x80"
        "cd";
    const std::string bytes("ab\0cd", 5);
    jstring string = env->NewStringUTF(text);
    ASSERT_EQ(5, env->GetStringLength(string));
    uint32_t length = 99;
    char* read = VelmoraPDLComposer::JNI::ReadJavaStringBytes(env, string, length);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(bytes, std::string(read, length));
    std::free(read);

    jobject secure = Option("SecurePrint");
    SetString(secure, "id", text);
    jobject name = Option("JobName");
    SetString(name, "jobName", text);
    jobject account = Option("JobAccounting");
    SetString(account, "userID", text);
    SetString(account, "password", text);
    jobject confidential = Option("ConfidentialPrint");
    SetString(confidential, "userID", text);
    SetString(confidential, "password", text);
    PrintOptionSet set;
    ASSERT_TRUE(Read({secure, name, account, confidential}, set));
    auto whole = [&](const VelmoraPDLComposer::Common::Util::VPC_String& s) {
        return std::string(s.GetString(), s.GetLength());
    };
    EXPECT_EQ(bytes, whole(Get<SecurePrint>(set, IPrintOptionAttribute::ATTRIBUTETYPE_SECUREPRINT)->GetID()));
    EXPECT_EQ(bytes, whole(Get<JobName>(set, IPrintOptionAttribute::ATTRIBUTETYPE_JOBNAME)->GetJobName()));
    const JobAccounting* a = Get<JobAccounting>(set, IPrintOptionAttribute::ATTRIBUTETYPE_JOBACCOUNTING);
    EXPECT_EQ(bytes, whole(a->GetID()));
    EXPECT_EQ(bytes, whole(a->GetPW()));
    const ConfidentialPrint* c =
        Get<ConfidentialPrint>(set, IPrintOptionAttribute::ATTRIBUTETYPE_CONFIDENTIALPRINT);
    EXPECT_EQ(bytes, whole(c->GetID()));
    EXPECT_EQ(bytes, whole(c->GetPW()));
}

TEST_F(JavaDataReadersTest, PdlTypesWithTheirTypeInfo) {
    jobject vpl = Option("VPLTypeInfo");
    SetString(vpl, "ctsFilePath", "/data/p.cts");
    SetInt(vpl, "vplVersion", 3);
    SetInt(vpl, "compressionType", 1);
    SetInt(vpl, "widthAlignType", 2);
    PrintOptionSet vplSet;
    ASSERT_TRUE(Read({PdlType(2, vpl)}, vplSet));
    const PDLType* type = Get<PDLType>(vplSet, IPrintOptionAttribute::ATTRIBUTETYPE_PDLTYPE);
    ASSERT_EQ(PDLType::PDLTYPE_VPL, type->GetValue());
    const auto* vplInfo = static_cast<const VPLTypeInfo*>(type->GetPDLTypeInfo());
    EXPECT_STREQ("/data/p.cts", vplInfo->GetCTSFilePath().GetString());
    EXPECT_EQ(VPLTypeInfo::VPLVERSION_3, vplInfo->GetVPLVersion());
    EXPECT_EQ(VPLTypeInfo::COMPRESSIONTYPE_LZW, vplInfo->GetCompType());
    EXPECT_EQ(VPLTypeInfo::WIDTHALIGNTYPE_FIXED_620, vplInfo->GetWidthAlignType());

    for (jint quality : {0, 1}) {
        jobject fax = Option("FAXTypeInfo");
        SetString(fax, "strFolderPath", "/out");
        SetString(fax, "strPrefix", "page");
        SetInt(fax, "faxQualityType", quality);
        PrintOptionSet faxSet;
        ASSERT_TRUE(Read({PdlType(5, fax)}, faxSet));
        const auto* info = static_cast<const FAXTypeInfo*>(
            Get<PDLType>(faxSet, IPrintOptionAttribute::ATTRIBUTETYPE_PDLTYPE)->GetPDLTypeInfo());
        EXPECT_EQ(quality == 1 ? FAXTypeInfo::QUALITYTYPE_FINE : FAXTypeInfo::QUALITYTYPE_STANDARD,
                  info->GetQualityType());
        EXPECT_STREQ("/out", info->GetFolderPath().GetString());
        EXPECT_STREQ("page", info->GetPrefix().GetString());
    }

    jobject pcl6 = IntOption("PCL6TypeInfo", "pcl6CompressionType", 4);
    PrintOptionSet pclSet;
    ASSERT_TRUE(Read({PdlType(1, pcl6)}, pclSet));
    const auto* pclInfo = static_cast<const PCL6TypeInfo*>(
        Get<PDLType>(pclSet, IPrintOptionAttribute::ATTRIBUTETYPE_PDLTYPE)->GetPDLTypeInfo());
    EXPECT_EQ(PCL6TypeInfo::COMPRESSIONTYPE_RLE, pclInfo->GetCompType());

    // Types without type info, and a type the library does not know.
    PrintOptionSet direct;
    ASSERT_TRUE(Read({PdlType(3, nullptr)}, direct));
    EXPECT_EQ(PDLType::PDLTYPE_DIRECTPRINT,
              Get<PDLType>(direct, IPrintOptionAttribute::ATTRIBUTETYPE_PDLTYPE)->GetValue());
    EXPECT_EQ(nullptr, Get<PDLType>(direct, IPrintOptionAttribute::ATTRIBUTETYPE_PDLTYPE)->GetPDLTypeInfo());
    PrintOptionSet unknown;
    ASSERT_TRUE(Read({PdlType(6, nullptr)}, unknown));
    EXPECT_EQ(nullptr, unknown.Get(IPrintOptionAttribute::ATTRIBUTETYPE_PDLTYPE));
}

TEST_F(JavaDataReadersTest, AMissingTypeInfoEndsTheWalk) {
    PrintOptionSet set;
    ASSERT_TRUE(
        Read({IntOption("Duplex", "duplexValue", 1), PdlType(2, nullptr), IntOption("Copies", "noCopies", 3)},
             set));
    EXPECT_NE(nullptr, set.Get(IPrintOptionAttribute::ATTRIBUTETYPE_DUPLEX));
    EXPECT_EQ(nullptr, set.Get(IPrintOptionAttribute::ATTRIBUTETYPE_PDLTYPE));
    EXPECT_EQ(nullptr, set.Get(IPrintOptionAttribute::ATTRIBUTETYPE_COPIES));
}

TEST_F(JavaDataReadersTest, UnreadableOptionsAreRefusedWithoutAPendingException) {
    vpc_test::LogCapture log;
    // A type info of another language lacks the fields asked for.
    jobject wrongInfo = IntOption("PCL6TypeInfo", "pcl6CompressionType", 1);
    PrintOptionSet set;
    EXPECT_FALSE(Read({PdlType(2, wrongInfo)}, set));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(log.Contains("ctsFilePath"));

    PrintOptionSet other;
    EXPECT_FALSE(ReadPrintAttributes(env, nullptr, other));
    EXPECT_FALSE(ReadPrintAttributes(env, New("java/lang/Object"), other));
    jobject nullList = New(kOptions);
    SetObject(nullList, "datas", "Ljava/util/ArrayList;", nullptr);
    EXPECT_FALSE(ReadPrintAttributes(env, nullList, other));
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(JavaDataReadersTest, PageSetGivesOnePagePerJavaPageWithItsImages) {
    jobject pageSet = New("com/vlm/print/lumeryx/pagedata/PageSet");
    jobject page = New("com/vlm/print/lumeryx/pagedata/Page");
    jobject plain = New("com/vlm/print/lumeryx/pagedata/FileImageData");
    SetString(plain, "fileFullPath", "/img/a.jpg");
    SetInt(plain, "rotate", 90);
    SetInt(plain, "rotatedCropAreaX", 5);  // not read without cropping
    jobject cropped = New("com/vlm/print/lumeryx/pagedata/FileImageData");
    SetString(cropped, "fileFullPath", "/img/b.png");
    SetInt(cropped, "cropping", 1);
    SetInt(cropped, "rotatedCropAreaX", 1);
    SetInt(cropped, "rotatedCropAreaY", 2);
    SetInt(cropped, "rotatedCropAreaWidth", 30);
    SetInt(cropped, "rotatedCropAreaHeight", 40);
    AddToList(page, "listPrintedData", plain);
    AddToList(page, "listPrintedData", New("java/lang/Object"));
    AddToList(page, "listPrintedData", nullptr);
    AddToList(page, "listPrintedData", cropped);
    AddToList(pageSet, "datas", page);
    AddToList(pageSet, "datas", nullptr);
    AddToList(pageSet, "datas", New("com/vlm/print/lumeryx/pagedata/Page"));  // no images: still a page

    DocumentSet documents;
    ASSERT_TRUE(ReadPrintData(env, pageSet, documents));
    std::vector<IDocument*> docs = Documents(documents);
    ASSERT_EQ(2u, docs.size());
    std::vector<const FileImageData*> images = Images(*static_cast<Page*>(docs[0]));
    ASSERT_EQ(2u, images.size());
    EXPECT_STREQ("/img/a.jpg", images[0]->GetFileFullPath().GetString());
    EXPECT_EQ(FileImageData::IMAGE_ROTATE_90, images[0]->GetRotateMode());
    EXPECT_FALSE(images[0]->IsCropping());
    EXPECT_STREQ("/img/b.png", images[1]->GetFileFullPath().GetString());
    ASSERT_TRUE(images[1]->IsCropping());
    const auto area = images[1]->GetRotatedCropArea();
    EXPECT_EQ(1, area.x);
    EXPECT_EQ(2, area.y);
    EXPECT_EQ(30, area.width);
    EXPECT_EQ(40, area.height);
    EXPECT_EQ(0u, static_cast<Page*>(docs[1])->GetPageDataCount());
}

TEST_F(JavaDataReadersTest, DirectPrintDocumentsAndForeignElements) {
    jobject set = New("com/vlm/print/lumeryx/pagedata/DirectPrintDocSet");
    jobject doc = New("com/vlm/print/lumeryx/pagedata/DirectPrintDoc");
    SetInt(doc, "startRangePageNo", 3);
    SetInt(doc, "endRangePageNo", -1);
    SetInt(doc, "directPrintType", 2);
    SetString(doc, "fileFullPath", "/docs/x.jpg");
    AddToList(set, "datas", nullptr);
    AddToList(set, "datas", doc);
    DocumentSet documents;
    ASSERT_TRUE(ReadDirectPrintData(env, set, documents));
    std::vector<IDocument*> docs = Documents(documents);
    ASSERT_EQ(1u, docs.size());
    const auto* d = static_cast<const DirectPrintDoc*>(docs[0]);
    EXPECT_EQ(3u, d->GetStartRangePageNo());
    EXPECT_EQ(0xFFFFFFFFu, d->GetEndRangePageNo());
    EXPECT_EQ(DirectPrintDoc::DIRECTPRINT_TYPE_JPEG, d->GetDirectPrintType());
    EXPECT_STREQ("/docs/x.jpg", d->GetFileFullPath().GetString());

    // A document of another class has none of the fields: refused.
    AddToList(set, "datas", New("java/lang/Object"));
    DocumentSet refused;
    EXPECT_FALSE(ReadDirectPrintData(env, set, refused));
    EXPECT_FALSE(env->ExceptionCheck());
    // A page-set page of another class has no image list.
    jobject pageSet = New("com/vlm/print/lumeryx/pagedata/PageSet");
    AddToList(pageSet, "datas", doc);
    EXPECT_FALSE(ReadPrintData(env, pageSet, refused));
    EXPECT_FALSE(ReadPrintData(env, nullptr, refused));
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(JavaDataReadersTest, ExportedHelpersAnswerEmptyForWhatIsMissing) {
    jobject list = New("java/util/ArrayList");
    EXPECT_EQ(0, getJavaArrayListCount(env, nullptr));
    EXPECT_EQ(0, getJavaArrayListCount(env, New("java/lang/Object")));
    EXPECT_EQ(0, getJavaArrayListCount(env, list));
    EXPECT_EQ(nullptr, getJavaArrayListElement(env, list, 5));  // IndexOutOfBounds, cleared
    EXPECT_FALSE(env->ExceptionCheck());

    jobject copies = IntOption("Copies", "noCopies", 7);
    jclass cls = env->GetObjectClass(copies);
    EXPECT_EQ(7, getIntField(env, cls, copies, "noCopies"));
    setIntField(env, cls, copies, "noCopies", 9);
    EXPECT_EQ(9, GetInt(copies, "noCopies"));
    EXPECT_EQ(0, getIntField(env, cls, copies, "noSuchField"));
    EXPECT_EQ(0, getIntField(env, cls, nullptr, "noCopies"));
    EXPECT_EQ(nullptr, getStringField(env, cls, copies, "noCopies"));  // wrong signature
    EXPECT_FALSE(env->ExceptionCheck());

    EXPECT_EQ(nullptr, getJavaStringBytes(env, nullptr));
    jstring s = newString(env, "abc");
    char* bytes = getJavaStringBytes(env, s);
    ASSERT_NE(nullptr, bytes);
    EXPECT_STREQ("abc", bytes);
    std::free(bytes);
    const jchar* chars = getStringChars(env, s);
    ASSERT_NE(nullptr, chars);
    EXPECT_EQ('b', chars[1]);
    releaseStringChars(env, s, chars);
    EXPECT_EQ(nullptr, getStringChars(env, nullptr));

    // Texts go both ways in the default character set (UTF-8 here); bytes
    // that are not UTF-8 become replacement characters, not a VM failure.
    jstring text = newString(env, "Grüße");
    char* back = getJavaStringBytes(env, text);
    ASSERT_NE(nullptr, back);
    EXPECT_STREQ("Grüße", back);
    std::free(back);
    jstring broken = newString(env, "\xff\xfe!");
    ASSERT_NE(nullptr, broken);
    EXPECT_EQ(3, env->GetStringLength(broken));
    EXPECT_EQ(nullptr, newString(env, nullptr));
}

}  // namespace
