// libjpeg's system memory layer, supplied by the image library: memory from
// the C heap, a per-object limit (the library's own max_memory_to_use), and
// a backing store that keeps the library's virtual arrays in an IOStream
// instead of temporary files.
//
// When every function of the layer is defined here, the static libjpeg's own
// jmemnobs member is not linked; this file's object is pulled in by the
// codecs, which call SetJPEGNullBackingStore / SetJPEGBackingStore. The
// definitions are hidden: they serve only the libjpeg linked into the same
// module, never the system's shared libjpeg that libtiff loads.
//
// Blocks are laid end to end in the store's stream, at 64-bit offsets; a
// block that would end beyond what a stream can address (32-bit positions)
// is refused when the library opens it, instead of wrapping onto earlier
// blocks.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "imagelib/core/SharedPtr.h"
#include "imagelib/io/IOStream.h"
#include "imagelib/jpeg/JPEGLib.h"

extern "C" {

// The library's backing-store record (jmemsys.h, which is not installed):
// its three operations, then the fields of the temporary-file layer, which
// this layer leaves unused. The library embeds it in each virtual array.
typedef struct backing_store_struct* backing_store_ptr;
typedef struct backing_store_struct {
    void (*read_backing_store)(j_common_ptr cinfo, backing_store_ptr info, void* buffer_address,
                               long file_offset, long byte_count);
    void (*write_backing_store)(j_common_ptr cinfo, backing_store_ptr info, void* buffer_address,
                                long file_offset, long byte_count);
    void (*close_backing_store)(j_common_ptr cinfo, backing_store_ptr info);
    FILE* temp_file;
    char temp_name[64];
} backing_store_info;

}  // extern "C"

namespace LumImgLib {

// The client data of a library object that may use a backing store.
struct JPEGBackingStore {
    // {offset, size} of one block in `stream`, in bytes.
    typedef std::pair<uint64_t, uint64_t> Block;

    JPEGBackingStore() : nextOffset(0), owner(nullptr) {}

    SharedPtr<IOStream> stream;                   // holds every block
    std::map<backing_store_info*, Block> blocks;  // by the library's record, compared as a pointer
    uint64_t nextOffset;                          // where the next block starts; only grows
    // The library object SetJPEGBackingStore attached the store to. The
    // layer uses a store only when the object's client_data points at a
    // store attached to that very object.
    const jpeg_common_struct* owner;
};

// No limit and no store: the library is told all the memory it asks for is
// available, so it never opens a backing store.
void SetJPEGNullBackingStore(jpeg_common_struct* info);
// The library may hold `limit` bytes; virtual arrays beyond that go to `store`.
void SetJPEGBackingStore(jpeg_common_struct* info, JPEGBackingStore& store, unsigned limit);

// The record operations jpeg_open_backing_store installs. A block that is
// not the store's, a request outside the block, or a stream failure raises
// the library error 66 (read), 68 (write) or 67 (seek).
void JpegBackingStoreRead(j_common_ptr info, backing_store_ptr record, void* buffer, long fileOffset,
                          long byteCount);
void JpegBackingStoreWrite(j_common_ptr info, backing_store_ptr record, void* buffer, long fileOffset,
                           long byteCount);
void JpegBackingStoreClose(j_common_ptr info, backing_store_ptr record);

}  // namespace LumImgLib

// The layer itself, with the library's names and signatures. Hidden: the
// shared library and executables never export them.
#define LUM_JPEG_LAYER __attribute__((visibility("hidden")))
extern "C" {
LUM_JPEG_LAYER void* jpeg_get_small(j_common_ptr cinfo, size_t sizeofobject);
LUM_JPEG_LAYER void jpeg_free_small(j_common_ptr cinfo, void* object, size_t sizeofobject);
LUM_JPEG_LAYER void* jpeg_get_large(j_common_ptr cinfo, size_t sizeofobject);
LUM_JPEG_LAYER void jpeg_free_large(j_common_ptr cinfo, void* object, size_t sizeofobject);
// max_bytes_needed without a limit; otherwise what is left of the limit, and
// 0 once the limit is used up (the result type is unsigned).
LUM_JPEG_LAYER size_t jpeg_mem_available(j_common_ptr cinfo, size_t min_bytes_needed, size_t max_bytes_needed,
                                         size_t already_allocated);
LUM_JPEG_LAYER void jpeg_open_backing_store(j_common_ptr cinfo, backing_store_ptr info,
                                            long total_bytes_needed);
LUM_JPEG_LAYER long jpeg_mem_init(j_common_ptr cinfo);
LUM_JPEG_LAYER void jpeg_mem_term(j_common_ptr cinfo);
}
