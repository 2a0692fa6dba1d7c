/*
 * Passes libjpeg's compressed output to an IOStream through three callbacks: one run when
 * compression starts, one each time the buffer fills, one from jpeg_finish_compress. They find
 * their state through info->dest, and a failed stream call leaves by the library's error exit, not
 * by a return value.
 */
#include "imagelib/jpeg/JPEGDest.h"

#include "imagelib/jpeg/JPEGErrorMgr.h"
#include "imagelib/jpeg/JPEGStreamCalls.h"

namespace LumImgLib {

namespace {

constexpr uint32_t kOutputBufferSize = 4096;

JpegDestMgr* DestOf(j_compress_ptr info) {
    return reinterpret_cast<JpegDestMgr*>(info->dest);
}

j_common_ptr Common(j_compress_ptr info) {
    return reinterpret_cast<j_common_ptr>(info);
}

void JpegDestInit(j_compress_ptr info) {
    JpegDestMgr* dest = DestOf(info);
    dest->buffer =
        static_cast<JOCTET*>((*info->mem->alloc_small)(Common(info), JPOOL_IMAGE, kOutputBufferSize));
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kOutputBufferSize;
}

boolean JpegDestEmpty(j_compress_ptr info) {
    JpegDestMgr* dest = DestOf(info);
    // Writes the whole buffer whatever free_in_buffer says, since the library need not have
    // updated that field before this call.
    if (!CallbackWrite(*dest->stream, dest->buffer, kOutputBufferSize))
        RaiseJPEGError(Common(info), JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kOutputBufferSize;
    return TRUE;
}

void JpegDestTerm(j_compress_ptr info) {
    JpegDestMgr* dest = DestOf(info);
    // With 4000 bytes still free, 96 are written; with all 4096 free, none are.
    const uint32_t held = kOutputBufferSize - static_cast<uint32_t>(dest->pub.free_in_buffer);
    if (held != 0 && !CallbackWrite(*dest->stream, dest->buffer, held))
        RaiseJPEGError(Common(info), JERR_FILE_WRITE);
    if (!CallbackFlush(*dest->stream)) RaiseJPEGError(Common(info), JERR_FILE_WRITE);
}

}  // namespace

void SetJPEGDest(jpeg_compress_struct* info, IOStream* stream) {
    // Needs a created compressor, whose permanent pool keeps the manager for later images.
    if (info->dest == nullptr) {
        info->dest = static_cast<jpeg_destination_mgr*>(
            (*info->mem->alloc_small)(Common(info), JPOOL_PERMANENT, sizeof(JpegDestMgr)));
        DestOf(info)->buffer = nullptr;
    }
    JpegDestMgr* dest = DestOf(info);
    dest->pub.init_destination = JpegDestInit;
    dest->pub.empty_output_buffer = JpegDestEmpty;
    dest->pub.term_destination = JpegDestTerm;
    dest->stream = stream;
}

}  // namespace LumImgLib
