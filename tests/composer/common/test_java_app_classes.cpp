// The app stand-in must offer every class and field, with the signature,
// that the library's Java readers and callbacks look up; a typo here would
// only show later as a reader silently finding nothing.
#include <gtest/gtest.h>

#include <string>

#include "jvm_fixture.h"

namespace {

// JNI type signatures in the form that GetFieldID expects: one letter for a primitive type, and
// for a class its full name, with slashes, between L and a semicolon.
constexpr const char kI[] = "I";
constexpr const char kZ[] = "Z";
constexpr const char kS[] = "Ljava/lang/String;";
constexpr const char kList[] = "Ljava/util/ArrayList;";

// One instance field to look up. JNI matches the name and the declared type together, so a field
// that exists with another type counts as missing.
struct FieldCase {
    const char* cls;  // below com/vlm/print/lumeryx/
    const char* field;
    const char* signature;
};

// directionUpAndRight is the only boolean here. The other flags, such as requiredIDEncryption, are
// int, and asking for them with Z would find nothing. pdlTypeInfo is declared with the interface,
// so its signature names IPDLTypeInfo and not one of the classes that implement it.
const FieldCase kFields[] = {
    {"pagedata/PageSet", "datas", kList},
    {"pagedata/Page", "listPrintedData", kList},
    {"pagedata/Page", "copies", kI},
    {"pagedata/FileImageData", "outputMode", kI},
    {"pagedata/FileImageData", "cropping", kI},
    {"pagedata/FileImageData", "rotate", kI},
    {"pagedata/FileImageData", "rotatedCropAreaX", kI},
    {"pagedata/FileImageData", "rotatedCropAreaY", kI},
    {"pagedata/FileImageData", "rotatedCropAreaWidth", kI},
    {"pagedata/FileImageData", "rotatedCropAreaHeight", kI},
    {"pagedata/FileImageData", "fileFullPath", kS},
    {"pagedata/DirectPrintDocSet", "datas", kList},
    {"pagedata/DirectPrintDoc", "startRangePageNo", kI},
    {"pagedata/DirectPrintDoc", "endRangePageNo", kI},
    {"pagedata/DirectPrintDoc", "directPrintType", kI},
    {"pagedata/DirectPrintDoc", "fileFullPath", kS},
    {"printoptionattribute/PrintOptionAttributeSet", "datas", kList},
    {"printoptionattribute/Chromaticity", "chromaticityType", kI},
    {"printoptionattribute/Copies", "noCopies", kI},
    {"printoptionattribute/Orientation", "orientationType", kI},
    {"printoptionattribute/MediaInfo", "mediaSizeID", kI},
    {"printoptionattribute/MediaInfo", "mediaTypeID", kI},
    {"printoptionattribute/MediaInfo", "width", kI},
    {"printoptionattribute/MediaInfo", "height", kI},
    {"printoptionattribute/MediaInfo", "marginLeft", kI},
    {"printoptionattribute/MediaInfo", "marginTop", kI},
    {"printoptionattribute/MediaInfo", "marginRight", kI},
    {"printoptionattribute/MediaInfo", "marginBottom", kI},
    {"printoptionattribute/Resolution", "resolutionX", kI},
    {"printoptionattribute/Resolution", "resolutionY", kI},
    {"printoptionattribute/TempFolder", "folderPath", kS},
    {"printoptionattribute/TempFolder", "prefixString", kS},
    {"printoptionattribute/Duplex", "duplexValue", kI},
    {"printoptionattribute/JobName", "jobName", kS},
    {"printoptionattribute/ConfidentialPrint", "userID", kS},
    {"printoptionattribute/ConfidentialPrint", "password", kS},
    {"printoptionattribute/ManufacturerType", "manufacturerType", kI},
    {"printoptionattribute/NUP", "valueNUP", kI},
    {"printoptionattribute/NUP", "marginNUP", kI},
    {"printoptionattribute/NUP", "directionUpAndRight", kZ},
    {"printoptionattribute/ImageSize", "frameWidth", kI},
    {"printoptionattribute/ImageSize", "frameHeight", kI},
    {"printoptionattribute/ImageSize", "frameMargin", kI},
    {"printoptionattribute/JobAccounting", "userID", kS},
    {"printoptionattribute/JobAccounting", "password", kS},
    {"printoptionattribute/JobAccounting", "idOnly", kI},
    {"printoptionattribute/JobAccounting", "groupPermission", kI},
    {"printoptionattribute/JobAccounting", "requiredIDEncryption", kI},
    {"printoptionattribute/JobAccounting", "requiredPWEncryption", kI},
    {"printoptionattribute/ColorScaleMode", "scaleMode", kI},
    {"printoptionattribute/SecurePrint", "id", kS},
    {"printoptionattribute/DocumentQuality", "documentQualityValue", kI},
    {"printoptionattribute/Collate", "collateType", kI},
    {"printoptionattribute/PDLType", "pdlType", kI},
    {"printoptionattribute/PDLType", "pdlTypeInfo",
     "Lcom/vlm/print/lumeryx/printoptionattribute/IPDLTypeInfo;"},
    {"printoptionattribute/PCL6TypeInfo", "pcl6CompressionType", kI},
    {"printoptionattribute/VPLTypeInfo", "ctsFilePath", kS},
    {"printoptionattribute/VPLTypeInfo", "vplVersion", kI},
    {"printoptionattribute/VPLTypeInfo", "compressionType", kI},
    {"printoptionattribute/VPLTypeInfo", "widthAlignType", kI},
    {"printoptionattribute/FAXTypeInfo", "strFolderPath", kS},
    {"printoptionattribute/FAXTypeInfo", "strPrefix", kS},
    {"printoptionattribute/FAXTypeInfo", "faxQualityType", kI},
};

class JavaAppClassesTest : public vpc_test::JvmTest {
  protected:
    // Answers a local reference that the caller deletes, or null when the class cannot be loaded.
    // FindClass leaves an exception pending in that case, and it is cleared here because most JNI
    // functions must not be called while one is pending.
    jclass Find(const std::string& name) {
        jclass cls = env->FindClass(("com/vlm/print/lumeryx/" + name).c_str());
        if (cls == nullptr) env->ExceptionClear();
        return cls;
    }
};

TEST_F(JavaAppClassesTest, EveryFieldTheReadersUseExists) {
    for (const FieldCase& c : kFields) {
        jclass cls = Find(c.cls);
        // This has to stop the test, because GetFieldID must not be given a null class. A missing
        // field is only an EXPECT, so a single run can list several of them.
        ASSERT_NE(nullptr, cls) << c.cls;
        jfieldID id = env->GetFieldID(cls, c.field, c.signature);
        // A failed look-up throws NoSuchFieldError in the JVM; left pending, it would upset the
        // JNI calls of the next rows.
        if (id == nullptr) env->ExceptionClear();
        EXPECT_NE(nullptr, id) << c.cls << "." << c.field << " " << c.signature;
        // The loop runs over far more rows than the 16 local references that JNI guarantees room
        // for, so each one is given back before the next look-up.
        env->DeleteLocalRef(cls);
    }
}

TEST_F(JavaAppClassesTest, CallbacksAndTypeInfoInterface) {
    struct MethodCase {
        const char* cls;
        const char* method;
        // The parameter types stand in the brackets and the result type after them: ([BI)Z takes a
        // byte array and an int and returns a boolean, and (II)V takes two ints and returns
        // nothing.
        const char* signature;
    } methods[] = {
        {"io/IVPSOutputStream", "open", "()Z"},       {"io/IVPSOutputStream", "write", "([BI)Z"},
        {"io/IVPSOutputStream", "isConnect", "()Z"},  {"io/IVPSOutputStream", "close", "()Z"},
        {"PrintingStatusMonitor", "Notify", "(II)V"},
    };
    for (const MethodCase& m : methods) {
        jclass cls = Find(m.cls);
        ASSERT_NE(nullptr, cls) << m.cls;
        // Method look-up is as strict as field look-up: a changed parameter or result type makes
        // it fail even if the name is right.
        jmethodID id = env->GetMethodID(cls, m.method, m.signature);
        if (id == nullptr) env->ExceptionClear();
        EXPECT_NE(nullptr, id) << m.cls << "." << m.method << m.signature;
        env->DeleteLocalRef(cls);
    }
    // Kept for the whole loop below and deleted only at the end of the test, unlike the class
    // references made inside the loops.
    jclass typeInfo = Find("printoptionattribute/IPDLTypeInfo");
    ASSERT_NE(nullptr, typeInfo);
    for (const char* name : {"PCL6TypeInfo", "VPLTypeInfo", "FAXTypeInfo"}) {
        jclass cls = Find(std::string("printoptionattribute/") + name);
        ASSERT_NE(nullptr, cls) << name;
        // The order of the arguments matters: the question is whether the first class can be cast
        // to the second. Swapped, it would ask whether every IPDLTypeInfo is, say, a PCL6TypeInfo.
        // A class that fails here could not be stored in the pdlTypeInfo field.
        EXPECT_TRUE(env->IsAssignableFrom(cls, typeInfo)) << name;
        env->DeleteLocalRef(cls);
    }
    // The recording stand-ins are what the tests pass for the app's objects.
    jclass stream = Find("io/IVPSOutputStream");
    for (const char* name : {"io/RecordingOutputStream", "io/FileVPSOutputStream"}) {
        jclass cls = Find(name);
        ASSERT_NE(nullptr, cls) << name;
        EXPECT_TRUE(env->IsAssignableFrom(cls, stream)) << name;
        env->DeleteLocalRef(cls);
    }
    env->DeleteLocalRef(stream);
    env->DeleteLocalRef(typeInfo);
}

}  // namespace
