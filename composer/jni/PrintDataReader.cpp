// The page data readers: a page set of image files becomes one Page per
// Java page, holding the page's FileImageData elements; a direct-print
// document set becomes one DirectPrintDoc per document.
#include <android/log.h>

#include <cstdint>

#include "composer/common/JniException.h"
#include "composer/common/NativeLog.h"
#include "composer/common/VPCTypes.h"
#include "composer/common/VPC_String.h"
#include "composer/jni/JavaDataReaders.h"
#include "composer/jni/JavaFieldAccess.h"
#include "composer/pagedata/DirectPrintDoc.h"
#include "composer/pagedata/FileImageData.h"
#include "composer/pagedata/Page.h"

namespace VelmoraPDLComposer {
namespace JNI {

namespace {

using Common::Util::DescribeAndClearException;
using Common::Util::VPC_String;
using PageData::DirectPrintDoc;
using PageData::DocumentSet;
using PageData::FileImageData;
using PageData::ImageData;
using PageData::Page;

constexpr const char kListSignature[] = "Ljava/util/ArrayList;";
constexpr const char kFileImageDataClass[] = "com/vlm/print/lumeryx/pagedata/FileImageData";
// The page-set reader's own log tag.
constexpr const char kPageSetLogTag[] = "libqen-PDLComposer";

// The list in field `name` of `object`; false (logged) when the field is
// missing or holds no list.
bool ReadListField(JNIEnv* env, jobject object, const char* name, LocalRef<jobject>& list) {
    JavaFields fields(env, object);
    list.Reset(fields.Object(name, kListSignature));
    if (fields.Ok() && list) return true;
    VPC_LOGE("ERROR : no list in the field %s\n", name);
    return false;
}

// One image element of a page.
bool ReadFileImageData(JNIEnv* env, jobject element, jclass imageClass, Page& page) {
    JavaFields f(env, element, imageClass);
    f.Int("outputMode");  // read, not used
    const bool cropping = f.Int("cropping") == 1;
    const auto rotate = static_cast<ImageData::Enum_ImageRotateMode>(f.Int("rotate"));
    VPC_AREA crop{0, 0, 0, 0};
    if (cropping) {
        crop.x = f.Int("rotatedCropAreaX");
        crop.y = f.Int("rotatedCropAreaY");
        crop.width = f.Int("rotatedCropAreaWidth");
        crop.height = f.Int("rotatedCropAreaHeight");
    }
    JavaText path;
    f.String("fileFullPath", path);
    if (!f.Ok()) return false;
    const VPC_String nativePath(path.c_str());
    if (cropping) return page.Add(FileImageData(nativePath, crop, rotate));
    return page.Add(FileImageData(nativePath, rotate));
}

// One page object: every element of its list that is an image.
bool ReadPage(JNIEnv* env, jobject pageObject, jclass imageClass, DocumentSet& documents) {
    LocalRef<jobject> items(env, nullptr);
    if (!ReadListField(env, pageObject, "listPrintedData", items)) return false;
    JavaFields pageFields(env, pageObject);
    pageFields.Int("copies");  // read, not used
    if (!pageFields.Ok()) return false;
    JavaList list(env, items.get());
    if (!list.Ok()) return false;
    Page page;
    const jint count = list.Count();
    for (jint i = 0; i < count; ++i) {
        LocalRef<jobject> item(env, list.Element(i));
        // Null first: IsInstanceOf answers true for null.
        if (!item || !env->IsInstanceOf(item.get(), imageClass)) continue;
        if (!ReadFileImageData(env, item.get(), imageClass, page)) return false;
    }
    // A page without images is still a page of the job.
    return documents.Add(page);
}

// One direct-print document object, read without a class test.
bool ReadDirectPrintDoc(JNIEnv* env, jobject docObject, DocumentSet& documents) {
    JavaFields f(env, docObject);
    const jint start = f.Int("startRangePageNo");
    const jint end = f.Int("endRangePageNo");
    const jint type = f.Int("directPrintType");
    JavaText path;
    f.String("fileFullPath", path);
    if (!f.Ok()) return false;
    const DirectPrintDoc doc(VPC_String(path.c_str()),
                             static_cast<DirectPrintDoc::Enum_DirectPrintType>(type),
                             static_cast<uint32_t>(start), static_cast<uint32_t>(end));
    return documents.Add(doc);
}

// Walks the "datas" list of `set`, handing each non-null element to `read`.
template <typename ReadElement>
bool ReadDatas(JNIEnv* env, jobject set, ReadElement read) {
    LocalRef<jobject> datas(env, nullptr);
    if (!ReadListField(env, set, "datas", datas)) return false;
    JavaList list(env, datas.get());
    if (!list.Ok()) return false;
    const jint count = list.Count();
    for (jint i = 0; i < count; ++i) {
        LocalRef<jobject> element(env, list.Element(i));
        if (!element) continue;
        if (!read(element.get())) {
            VPC_LOGE("ERROR : document %d cannot be read\n", static_cast<int>(i));
            return false;
        }
    }
    return true;
}

}  // namespace

bool ReadPrintData(JNIEnv* env, jobject pageSet, DocumentSet& documents) {
    if (env == nullptr || pageSet == nullptr) return false;
    LocalRef<jclass> imageClass(env, env->FindClass(kFileImageDataClass));
    if (!imageClass) {
        DescribeAndClearException(env);
        __android_log_print(ANDROID_LOG_ERROR, kPageSetLogTag, "ERROR : Can't find the imageData class\n");
        return false;
    }
    return ReadDatas(env, pageSet,
                     [&](jobject page) { return ReadPage(env, page, imageClass.get(), documents); });
}

bool ReadDirectPrintData(JNIEnv* env, jobject directPrintDocSet, DocumentSet& documents) {
    if (env == nullptr || directPrintDocSet == nullptr) return false;
    return ReadDatas(env, directPrintDocSet,
                     [&](jobject doc) { return ReadDirectPrintDoc(env, doc, documents); });
}

}  // namespace JNI
}  // namespace VelmoraPDLComposer

extern "C" void GetPrintData(JNIEnv* env, jobject, jobject pageSet,
                             VelmoraPDLComposer::PageData::DocumentSet* documents) {
    if (env == nullptr || documents == nullptr) return;
    VelmoraPDLComposer::JNI::ReadPrintData(env, pageSet, *documents);
}

extern "C" void GetDirectPrintData(JNIEnv* env, jobject, jobject directPrintDocSet,
                                   VelmoraPDLComposer::PageData::DocumentSet* documents) {
    if (env == nullptr || documents == nullptr) return;
    VelmoraPDLComposer::JNI::ReadDirectPrintData(env, directPrintDocSet, *documents);
}
