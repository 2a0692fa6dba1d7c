// The print options reader: the application's option objects, each of one
// of eighteen classes, become the options of a PrintOptionSet. Where the
// application's number means something narrower than the option's int
// constructor would make of it (colour only for 1, portrait only for 1,
// FAX fine quality only for 1), the reader chooses the value itself.
// Names and credentials are made from every byte of their Java strings, so
// that a U+0000 inside one reaches the PJL header's checks (a credential
// holding it is refused, a name has it blanked) instead of ending the text
// there.
#include <cstdint>

#include "composer/common/JniException.h"
#include "composer/common/NativeLog.h"
#include "composer/common/VPC_String.h"
#include "composer/jni/JavaDataReaders.h"
#include "composer/jni/JavaFieldAccess.h"
#include "composer/options/PrintOptionAttributes.h"

namespace VelmoraPDLComposer {
namespace JNI {

namespace {

using namespace PrintOptionAttribute;
using Common::Util::VPC_String;

constexpr const char kListSignature[] = "Ljava/util/ArrayList;";
constexpr const char kTypeInfoSignature[] = "Lcom/vlm/print/lumeryx/printoptionattribute/IPDLTypeInfo;";

// What the walk does after an element.
enum class Step {
    kNext,       // go on with the next element
    kEndOfList,  // stop, keeping what was read
    kFailed,     // stop: the options cannot be read
};

using OptionReader = Step (*)(JNIEnv* env, JavaFields& fields, PrintOptionSet& set);

// Adds `option` once every field it was made from has been read.
Step Add(const JavaFields& fields, PrintOptionSet& set, const IPrintOptionAttribute& option) {
    if (!fields.Ok()) return Step::kFailed;
    return set.Add(option) ? Step::kNext : Step::kFailed;
}

Step ReadChromaticity(JNIEnv*, JavaFields& f, PrintOptionSet& set) {
    const bool colour = f.Int("chromaticityType") == 1;
    return Add(
        f, set,
        Chromaticity(colour ? Chromaticity::CHROMATICITY_COLOR : Chromaticity::CHROMATICITY_MONOCHROME));
}

Step ReadCopies(JNIEnv*, JavaFields& f, PrintOptionSet& set) {
    // The low 16 bits, as the printer's copy count is 16-bit.
    return Add(f, set, Copies(static_cast<uint16_t>(static_cast<uint32_t>(f.Int("noCopies")) & 0xFFFFu)));
}

Step ReadOrientation(JNIEnv*, JavaFields& f, PrintOptionSet& set) {
    const bool portrait = f.Int("orientationType") == 1;
    return Add(
        f, set,
        Orientation(portrait ? Orientation::ORIENTATION_PORTRAIT : Orientation::ORIENTATION_LANDSCAPE));
}

Step ReadMediaInfo(JNIEnv*, JavaFields& f, PrintOptionSet& set) {
    const jint sizeID = f.Int("mediaSizeID");
    const jint typeID = f.Int("mediaTypeID");
    const VPC_SIZE size{f.Int("width"), f.Int("height")};
    // The margin record is filled in its declared order (top, left, bottom,
    // right) from the Java margins in theirs (left, top, right, bottom), as
    // the application and the printers have always paired them.
    VPC_MARGIN margin;
    margin.top = f.Int("marginLeft");
    margin.left = f.Int("marginTop");
    margin.bottom = f.Int("marginRight");
    margin.right = f.Int("marginBottom");
    return Add(f, set, Media(static_cast<int>(sizeID), static_cast<int>(typeID), size, margin, 0));
}

Step ReadResolution(JNIEnv*, JavaFields& f, PrintOptionSet& set) {
    const jint x = f.Int("resolutionX");
    const jint y = f.Int("resolutionY");
    return Add(f, set, Resolution(static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
}

Step ReadTempFolder(JNIEnv*, JavaFields& f, PrintOptionSet& set) {
    JavaText path, prefix;
    f.String("folderPath", path);
    f.String("prefixString", prefix);
    return Add(f, set, TempFolder(path.c_str(), prefix.c_str()));
}

Step ReadDuplex(JNIEnv*, JavaFields& f, PrintOptionSet& set) {
    return Add(f, set, Duplex(static_cast<int>(f.Int("duplexValue"))));
}

Step ReadJobName(JNIEnv*, JavaFields& f, PrintOptionSet& set) {
    JavaText name;
    f.String("jobName", name);
    return Add(f, set, JobName(name.Whole()));
}

Step ReadConfidentialPrint(JNIEnv*, JavaFields& f, PrintOptionSet& set) {
    JavaText id, password;
    f.String("userID", id);
    f.String("password", password);
    return Add(f, set, ConfidentialPrint(id.Whole(), password.Whole()));
}

Step ReadManufacturerType(JNIEnv*, JavaFields& f, PrintOptionSet& set) {
    const auto type = static_cast<ManufacturerType::Enum_ManufacturerType>(f.Int("manufacturerType"));
    return Add(f, set, ManufacturerType(type));
}

Step ReadNUP(JNIEnv*, JavaFields& f, PrintOptionSet& set) {
    const jint count = f.Int("valueNUP");
    const jint margin = f.Int("marginNUP");
    const bool upAndRight = f.Boolean("directionUpAndRight");
    return Add(f, set, NUP(static_cast<int>(count), static_cast<uint32_t>(margin), upAndRight ? 1 : 0));
}

Step ReadImageSize(JNIEnv*, JavaFields& f, PrintOptionSet& set) {
    const jint width = f.Int("frameWidth");
    const jint height = f.Int("frameHeight");
    const jint margin = f.Int("frameMargin");
    return Add(f, set,
               ImageSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                         static_cast<uint32_t>(margin)));
}

Step ReadJobAccounting(JNIEnv*, JavaFields& f, PrintOptionSet& set) {
    JavaText id, password;
    f.String("userID", id);
    f.String("password", password);
    const bool idOnly = f.Int("idOnly") == 1;
    const int group = f.Int("groupPermission") == 1 ? 1 : 0;
    f.Int("requiredIDEncryption");  // read, not used: an ID-only ID is always sent encrypted
    const int pwEncryption = f.Int("requiredPWEncryption") == 1 ? 1 : 0;
    if (idOnly) return Add(f, set, JobAccounting(id.Whole(), group));
    return Add(f, set, JobAccounting(id.Whole(), password.Whole(), group, pwEncryption));
}

Step ReadColorScaleMode(JNIEnv*, JavaFields& f, PrintOptionSet& set) {
    return Add(f, set, ColorScaleMode(static_cast<int>(f.Int("scaleMode"))));
}

Step ReadSecurePrint(JNIEnv*, JavaFields& f, PrintOptionSet& set) {
    JavaText id;
    f.String("id", id);
    return Add(f, set, SecurePrint(id.Whole()));
}

Step ReadDocumentQuality(JNIEnv*, JavaFields& f, PrintOptionSet& set) {
    return Add(f, set, DocumentQuality(static_cast<int>(f.Int("documentQualityValue"))));
}

Step ReadCollate(JNIEnv*, JavaFields& f, PrintOptionSet& set) {
    return Add(f, set, Collate(static_cast<int>(f.Int("collateType"))));
}

// The type info of PDL types 1, 2 and 5, its fields read from its own class.
Step AddPDLTypeWithInfo(JNIEnv* env, jint type, jobject info, const JavaFields& option, PrintOptionSet& set) {
    JavaFields f(env, info);
    switch (type) {
        case PDLType::PDLTYPE_PCL6: {
            const auto compression =
                static_cast<PCL6TypeInfo::Enum_CompressionType>(f.Int("pcl6CompressionType"));
            if (!f.Ok()) return Step::kFailed;
            return Add(option, set, PDLType(PDLType::PDLTYPE_PCL6, PCL6TypeInfo(compression)));
        }
        case PDLType::PDLTYPE_VPL: {
            JavaText ctsPath;
            f.String("ctsFilePath", ctsPath);
            const jint version = f.Int("vplVersion");
            const jint compression = f.Int("compressionType");
            const jint widthAlign = f.Int("widthAlignType");
            if (!f.Ok()) return Step::kFailed;
            const VPLTypeInfo vpl(ctsPath.c_str(), static_cast<int>(version), static_cast<int>(compression),
                                  static_cast<int>(widthAlign));
            return Add(option, set, PDLType(PDLType::PDLTYPE_VPL, vpl));
        }
        default: {  // FAX
            JavaText folder, prefix;
            f.String("strFolderPath", folder);
            f.String("strPrefix", prefix);
            const bool fine = f.Int("faxQualityType") == 1;
            if (!f.Ok()) return Step::kFailed;
            const FAXTypeInfo fax(fine ? FAXTypeInfo::QUALITYTYPE_FINE : FAXTypeInfo::QUALITYTYPE_STANDARD,
                                  VPC_String(folder.c_str()), VPC_String(prefix.c_str()));
            return Add(option, set, PDLType(PDLType::PDLTYPE_FAX, fax));
        }
    }
}

Step ReadPDLType(JNIEnv* env, JavaFields& f, PrintOptionSet& set) {
    const jint type = f.Int("pdlType");
    if (!f.Ok()) return Step::kFailed;
    switch (type) {
        case PDLType::PDLTYPE_DIRECTPRINT:
        case PDLType::PDLTYPE_PCL3GUI:
            return Add(f, set, PDLType(static_cast<PDLType::Enum_PDLType>(type)));
        case PDLType::PDLTYPE_PCL6:
        case PDLType::PDLTYPE_VPL:
        case PDLType::PDLTYPE_FAX:
            break;
        default:
            return Step::kNext;  // a language the library does not know adds nothing
    }
    LocalRef<jobject> info(env, f.Object("pdlTypeInfo", kTypeInfoSignature));
    if (!f.Ok()) return Step::kFailed;
    // Without its settings the language cannot be composed; nothing after it
    // in the list is read either.
    if (!info) return Step::kEndOfList;
    return AddPDLTypeWithInfo(env, type, info.get(), f, set);
}

struct OptionClass {
    const char* name;
    OptionReader read;
};

// In the order the elements are tested against them.
constexpr OptionClass kOptionClasses[] = {
    {"com/vlm/print/lumeryx/printoptionattribute/Chromaticity", ReadChromaticity},
    {"com/vlm/print/lumeryx/printoptionattribute/Copies", ReadCopies},
    {"com/vlm/print/lumeryx/printoptionattribute/Orientation", ReadOrientation},
    {"com/vlm/print/lumeryx/printoptionattribute/MediaInfo", ReadMediaInfo},
    {"com/vlm/print/lumeryx/printoptionattribute/Resolution", ReadResolution},
    {"com/vlm/print/lumeryx/printoptionattribute/TempFolder", ReadTempFolder},
    {"com/vlm/print/lumeryx/printoptionattribute/Duplex", ReadDuplex},
    {"com/vlm/print/lumeryx/printoptionattribute/JobName", ReadJobName},
    {"com/vlm/print/lumeryx/printoptionattribute/ConfidentialPrint", ReadConfidentialPrint},
    {"com/vlm/print/lumeryx/printoptionattribute/ManufacturerType", ReadManufacturerType},
    {"com/vlm/print/lumeryx/printoptionattribute/NUP", ReadNUP},
    {"com/vlm/print/lumeryx/printoptionattribute/ImageSize", ReadImageSize},
    {"com/vlm/print/lumeryx/printoptionattribute/JobAccounting", ReadJobAccounting},
    {"com/vlm/print/lumeryx/printoptionattribute/ColorScaleMode", ReadColorScaleMode},
    {"com/vlm/print/lumeryx/printoptionattribute/SecurePrint", ReadSecurePrint},
    {"com/vlm/print/lumeryx/printoptionattribute/DocumentQuality", ReadDocumentQuality},
    {"com/vlm/print/lumeryx/printoptionattribute/Collate", ReadCollate},
    {"com/vlm/print/lumeryx/printoptionattribute/PDLType", ReadPDLType},
};
constexpr int kOptionClassCount = static_cast<int>(sizeof(kOptionClasses) / sizeof(kOptionClasses[0]));
// Local references alive at once while one element is read: the list, the
// element, its type info and that one's class, a string and its bytes,
// and the string class.
constexpr int kElementLocalRefs = 16;

// The eighteen classes, looked up once per read and released with it.
class OptionClasses {
  public:
    explicit OptionClasses(JNIEnv* env) : m_env(env) {
        for (int i = 0; i < kOptionClassCount; ++i)
            m_classes[i] = FindClassOrNull(env, kOptionClasses[i].name);
    }
    ~OptionClasses() {
        for (jclass cls : m_classes)
            if (cls != nullptr) m_env->DeleteLocalRef(cls);
    }
    OptionClasses(const OptionClasses&) = delete;
    OptionClasses& operator=(const OptionClasses&) = delete;

    bool AllFound() const {
        for (jclass cls : m_classes)
            if (cls == nullptr) return false;
        return true;
    }
    jclass operator[](int i) const { return m_classes[i]; }

  private:
    JNIEnv* m_env;
    jclass m_classes[kOptionClassCount];
};

// The element's option, when it is of one of the classes.
Step ReadOption(JNIEnv* env, const OptionClasses& classes, jobject element, PrintOptionSet& set) {
    for (int i = 0; i < kOptionClassCount; ++i) {
        if (!env->IsInstanceOf(element, classes[i])) continue;
        JavaFields fields(env, element, classes[i]);
        return kOptionClasses[i].read(env, fields, set);
    }
    return Step::kNext;
}

}  // namespace

bool ReadPrintAttributes(JNIEnv* env, jobject options, PrintOptionSet& set) {
    if (env == nullptr) return false;
    if (options == nullptr) {
        VPC_LOGE("ERROR : the print options are null\n");
        return false;
    }
    // The eighteen classes stay referenced for the whole walk, beside the
    // few references each element needs.
    if (env->EnsureLocalCapacity(kOptionClassCount + kElementLocalRefs) != 0) {
        Common::Util::DescribeAndClearException(env);
        return false;
    }
    OptionClasses classes(env);
    if (!classes.AllFound()) return false;
    JavaFields fields(env, options);
    LocalRef<jobject> datas(env, fields.Object("datas", kListSignature));
    if (!fields.Ok() || !datas) {
        VPC_LOGE("ERROR : the print options have no option list\n");
        return false;
    }
    JavaList list(env, datas.get());
    if (!list.Ok()) return false;
    const jint count = list.Count();
    for (jint i = 0; i < count; ++i) {
        // IsInstanceOf answers true for null, so a null element would pass
        // for the first class tested; it is skipped before any test.
        LocalRef<jobject> element(env, list.Element(i));
        if (!element) continue;
        const Step step = ReadOption(env, classes, element.get(), set);
        if (step == Step::kFailed) {
            VPC_LOGE("ERROR : print option %d cannot be read\n", static_cast<int>(i));
            return false;
        }
        if (step == Step::kEndOfList) break;
    }
    return true;
}

}  // namespace JNI
}  // namespace VelmoraPDLComposer

extern "C" void GetPrintAttributes(JNIEnv* env, jobject, jobject options,
                                   VelmoraPDLComposer::PrintOptionAttribute::PrintOptionSet* optionSet) {
    if (env == nullptr || optionSet == nullptr) return;
    VelmoraPDLComposer::JNI::ReadPrintAttributes(env, options, *optionSet);
}
