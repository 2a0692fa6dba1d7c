#include "imagelib/jpeg/JPEGErrorMgr.h"

#include <cstring>
#include <string>

#include "imagelib/core/Log.h"

namespace LumImgLib {

namespace {

// Formats the library's current message and logs it. Called from inside the
// library (warnings, and error_exit before it jumps), so nothing may escape.
void JPEGOutputMessage(j_common_ptr info) {
    char buffer[JMSG_LENGTH_MAX];
    std::memset(buffer, 0, sizeof buffer);
    (*info->err->format_message)(info, buffer);
    try {
        LogDebug("JPEGOutputMessage", buffer);
    } catch (...) {
        // A message that cannot be logged is dropped.
    }
}

// Never returns to the library: the message is logged, its code kept, and
// control goes back to the operation that armed the jump buffer.
void JpegErrorExit(j_common_ptr info) {
    (*info->err->output_message)(info);
    JPEGErrorMgr* mgr = reinterpret_cast<JPEGErrorMgr*>(info->err);
    mgr->lastError = info->err->msg_code;
    std::longjmp(mgr->jumpBuffer, 1);
}

}  // namespace

// `pub` is the first field, so the library's err pointer is the manager's address.
static_assert(offsetof(JPEGErrorMgr, pub) == 0, "pub must lead the manager");

void SetJPEGErrorMgr(jpeg_common_struct* info, JPEGErrorMgr& mgr) {
    info->err = jpeg_std_error(&mgr.pub);
    mgr.pub.error_exit = JpegErrorExit;
    mgr.pub.output_message = JPEGOutputMessage;
    mgr.lastError = 0;
}

Status TranslateJPEGError(int code) {
    switch (code) {
        case JERR_FILE_READ:
        case JERR_FILE_WRITE:
        case JERR_INPUT_EMPTY:
        case JERR_INPUT_EOF:
        case JERR_TFILE_CREATE:
        case JERR_TFILE_READ:
        case JERR_TFILE_SEEK:
        case JERR_TFILE_WRITE:
            return StatusIOError;
        default:
            return StatusUnknownError;
    }
}

bool IsTemporaryFileError(int code) {
    return code == JERR_TFILE_CREATE || code == JERR_TFILE_READ || code == JERR_TFILE_SEEK ||
           code == JERR_TFILE_WRITE;
}

Status GuardedJPEGCall(JPEGErrorMgr& mgr, void (*op)(void* context), void* context) {
    jmp_buf outer;
    std::memcpy(&outer, &mgr.jumpBuffer, sizeof(jmp_buf));
    if (setjmp(mgr.jumpBuffer) != 0) {
        std::memcpy(&mgr.jumpBuffer, &outer, sizeof(jmp_buf));
        return TranslateJPEGError(mgr.lastError);
    }
    op(context);
    std::memcpy(&mgr.jumpBuffer, &outer, sizeof(jmp_buf));
    return StatusOk;
}

void RaiseJPEGError(jpeg_common_struct* info, int code, const char* text) {
    std::strncpy(info->err->msg_parm.s, text, JMSG_STR_PARM_MAX - 1);
    info->err->msg_parm.s[JMSG_STR_PARM_MAX - 1] = '\0';
    info->err->msg_code = code;
    (*info->err->error_exit)(info);
}

}  // namespace LumImgLib
