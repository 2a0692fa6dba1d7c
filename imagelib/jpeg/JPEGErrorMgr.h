// The error manager shared by the JPEG decoder and encoder, and the one place
// where the library's error exits are caught.
//
// libjpeg reports a fatal error by calling error_exit, which must not return.
// Ours records the message code and longjmps to the jump buffer that the
// running codec operation armed through GuardedJPEGCall. Nothing between the
// setjmp and the library call may own a destructor: the operation passed to
// GuardedJPEGCall keeps its working values in the codec's state record and
// never holds C++ objects in its own frame, and the library callbacks only
// raise errors outside their try blocks.
#pragma once

#include <csetjmp>

#include "imagelib/core/Status.h"
#include "imagelib/jpeg/JPEGLib.h"

namespace LumImgLib {

struct JPEGErrorMgr {
    jpeg_error_mgr pub;  // the library's manager; error_exit and output_message are ours
    jmp_buf jumpBuffer;  // where an error exit returns: the innermost running GuardedJPEGCall
    int lastError;       // library message code of the last error exit
};

// Makes `mgr` the object's error manager: the library's standard one with
// our error_exit (record the code, jump) and output_message (log at DEBUG).
void SetJPEGErrorMgr(jpeg_common_struct* info, JPEGErrorMgr& mgr);

// 4 (I/O error) for the library's file and temporary-file codes, 1 for every other code.
Status TranslateJPEGError(int code);
// True for the library's temporary-file codes (65 to 68): the backing store failed.
bool IsTemporaryFileError(int code);

// Runs op(context) with mgr's jump buffer armed. An error exit inside comes
// back here and the call answers TranslateJPEGError(lastError); otherwise Ok.
// The previous arming is saved and restored on both paths, so an operation
// that calls another guarded operation is still the target of the next
// error exit once the inner one has returned.
Status GuardedJPEGCall(JPEGErrorMgr& mgr, void (*op)(void* context), void* context);

// Raises library error `code` on `info` through its error manager; never
// returns when the manager is ours. `text` fills the message's string
// parameter (the temporary-file messages print one), so the message never
// formats a stale parameter.
void RaiseJPEGError(jpeg_common_struct* info, int code, const char* text = "");

}  // namespace LumImgLib
