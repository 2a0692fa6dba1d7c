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
// blocks. A block whose size is that of a coefficient array the decoder
// announced is laid out by columns (JPEGColumnArray.h), and an output pass
// reads only the tiles its columns touch: in tiles at fixed places, or
// packed and appended to the stream, each chunk as the library writes it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "imagelib/core/SharedPtr.h"
#include "imagelib/io/IOStream.h"
#include "imagelib/jpeg/JPEGColumnArray.h"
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

// One component's coefficients as the library keeps them in a virtual
// array, how the store lays them out, and the part of its rows the current
// output pass transforms.
struct JPEGArrayShape {
    uint64_t bytes;      // rows x rowBytes: a block of this size is the array's
    uint64_t rowBytes;   // one row of 128-byte blocks
    uint64_t tileBytes;  // laid out in tiles of this width (whole blocks)
    bool packed;         // its rows are packed (each written once, in order)
    uint64_t passFirst;  // the bytes [passFirst, passEnd) of each row the pass needs
    uint64_t passEnd;
};

// The client data of a library object that may use a backing store.
struct JPEGBackingStore {
    struct Block {
        uint64_t offset;    // first byte in `stream`
        uint64_t size;      // bytes of the array
        uint64_t rowBytes;  // laid out by columns, rows of this size; 0: as the library gives it
        std::shared_ptr<JPEGColumnArray> columns;  // that layout, when rowBytes is not 0
        bool operator==(const Block& o) const {
            return offset == o.offset && size == o.size && rowBytes == o.rowBytes;
        }
        bool operator<(const Block& o) const { return offset < o.offset; }
    };

    JPEGBackingStore() : nextOffset(0), owner(nullptr), arrayBufferBytes(0) {}

    SharedPtr<IOStream> stream;                   // holds every block
    std::map<backing_store_info*, Block> blocks;  // by the library's record, compared as a pointer
    uint64_t nextOffset;                          // where the next block starts; only grows
    // The library object SetJPEGBackingStore attached the store to. The
    // layer uses a store only when the object's client_data points at a
    // store attached to that very object.
    const jpeg_common_struct* owner;
    // The coefficient arrays the decoder expects, set before the library
    // opens its blocks. A block whose size only arrays of one row size and
    // layout have is laid out by columns; every other block as given.
    std::vector<JPEGArrayShape> shapes;
    uint64_t arrayBufferBytes;  // the buffer of each block laid out by columns
};

// No limit and no store: the library is told all the memory it asks for is
// available, so it never opens a backing store.
void SetJPEGNullBackingStore(jpeg_common_struct* info);
// The library may hold `limit` bytes; virtual arrays beyond that go to `store`.
void SetJPEGBackingStore(jpeg_common_struct* info, JPEGBackingStore& store, unsigned limit);

// The record operations jpeg_open_backing_store installs. A block that is
// not the store's, a request outside the block (or not of whole rows of a
// tiled block), or a stream failure raises the library error 66 (read), 68
// (write) or 67 (seek).
//
// A read of rows of a tiled block fills only the part of each row the
// shapes of its size need in the current pass.
void JpegBackingStoreRead(j_common_ptr info, backing_store_ptr record, void* buffer, long fileOffset,
                          long byteCount);
void JpegBackingStoreWrite(j_common_ptr info, backing_store_ptr record, void* buffer, long fileOffset,
                           long byteCount);
void JpegBackingStoreClose(j_common_ptr info, backing_store_ptr record);

// After the decoder changed the shapes' pass columns, before the pass reads
// a row: the chunk holding an array's first row, which the library may
// keep in memory from one output pass into the next, gets the new columns
// too. False when the stream fails.
bool RefreshPassColumns(JPEGBackingStore& store);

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
