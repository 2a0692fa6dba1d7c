/*
 * Feeds libjpeg its compressed input through the five hooks that SetJPEGSource installs. The
 * library calls the init hook once before reading, then the fill hook whenever the buffer runs
 * dry; the skip hook drains and refills the same buffer. The startOfFile flag links them: set at
 * init and cleared by the first fill, it tells an empty input from one that ends early.
 */
#include "imagelib/jpeg/JPEGSource.h"

#include "imagelib/jpeg/JPEGErrorMgr.h"
#include "imagelib/jpeg/JPEGStreamCalls.h"

namespace LumImgLib {

namespace {

constexpr uint32_t kInputBufferSize = 4096;

JpegSourceMgr* SourceOf(j_decompress_ptr info) {
    // Valid because `pub` is the first member, so both pointers hold the same address.
    return reinterpret_cast<JpegSourceMgr*>(info->src);
}

void JpegInitSource(j_decompress_ptr info) {
    SourceOf(info)->startOfFile = true;
}

boolean JpegFillInputBuffer(j_decompress_ptr info) {
    JpegSourceMgr* src = SourceOf(info);
    uint32_t got = 0;
    if (!CallbackRead(*src->stream, src->buffer, kInputBufferSize, got))
        RaiseJPEGError(reinterpret_cast<j_common_ptr>(info), JERR_FILE_READ);
    if (got == 0) {
        if (src->startOfFile) RaiseJPEGError(reinterpret_cast<j_common_ptr>(info), JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        // Repeated at every further fill, so a skip beyond the end still finishes, two bytes at a
        // time.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        got = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = got;
    src->startOfFile = false;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    JpegSourceMgr* src = SourceOf(info);
    // Skipping 5000 with 1000 buffered leaves 4000; one full refill of 4096 then leaves 96 unread.
    while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
        count -= static_cast<long>(src->pub.bytes_in_buffer);
        (void)JpegFillInputBuffer(info);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void JpegTermSource(j_decompress_ptr) {}

}  // namespace

void SetJPEGSource(jpeg_decompress_struct* info, IOStream* stream) {
    if (info->src == nullptr) {
        j_common_ptr common = reinterpret_cast<j_common_ptr>(info);
        JpegSourceMgr* src = static_cast<JpegSourceMgr*>(
            (*info->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(JpegSourceMgr)));
        src->buffer =
            static_cast<JOCTET*>((*info->mem->alloc_small)(common, JPOOL_PERMANENT, kInputBufferSize));
        info->src = &src->pub;
    }
    JpegSourceMgr* src = SourceOf(info);
    src->pub.init_source = JpegInitSource;
    src->pub.fill_input_buffer = JpegFillInputBuffer;
    src->pub.skip_input_data = JpegSkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = JpegTermSource;
    // An empty buffer makes the library's first read call the fill hook.
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    src->stream = stream;
}

}  // namespace LumImgLib
