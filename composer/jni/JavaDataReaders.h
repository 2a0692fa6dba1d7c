// The readers that turn the application's Java objects into the native
// option and page model before a job starts: the print options into a
// PrintOptionSet, a page set of image files or a set of direct-print
// documents into a DocumentSet. They run on the thread of generatePDLData
// with its JNI environment, read the Java objects and never change them.
//
// The exported functions are the library's published readers. The JNI entry
// calls the Read... forms, which answer whether the object could be read
// whole: a missing class or field (logged), a null container, a string that
// cannot be converted, or no memory answers false, and the entry then
// refuses the job rather than print it from partial options or pages. Null
// list elements are skipped; a null String reads as empty.
#pragma once

#include <jni.h>

#include "composer/options/PrintOptionSet.h"
#include "composer/pagedata/DocumentSet.h"

extern "C" {

// Each does nothing when `env` or the native object is null.
void GetPrintAttributes(JNIEnv* env, jobject thiz, jobject options,
                        VelmoraPDLComposer::PrintOptionAttribute::PrintOptionSet* optionSet);
void GetPrintData(JNIEnv* env, jobject thiz, jobject pageSet,
                  VelmoraPDLComposer::PageData::DocumentSet* documents);
void GetDirectPrintData(JNIEnv* env, jobject thiz, jobject directPrintDocSet,
                        VelmoraPDLComposer::PageData::DocumentSet* documents);

}  // extern "C"

namespace VelmoraPDLComposer {
namespace JNI {

// The options list ("datas") of `options`: each element of one of the
// eighteen option classes adds its option, a later one of a kind replacing
// an earlier one; elements of other classes are skipped. A PDL type 1, 2 or
// 5 without its type info ends the walk there.
bool ReadPrintAttributes(JNIEnv* env, jobject options, PrintOptionAttribute::PrintOptionSet& optionSet);
// One Page per page object of the page set, holding a FileImageData for
// each of its elements of that class.
bool ReadPrintData(JNIEnv* env, jobject pageSet, PageData::DocumentSet& documents);
// One DirectPrintDoc per document object of the set.
bool ReadDirectPrintData(JNIEnv* env, jobject directPrintDocSet, PageData::DocumentSet& documents);

}  // namespace JNI
}  // namespace VelmoraPDLComposer
