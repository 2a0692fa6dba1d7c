#include "imagelib/jpeg/JPEGMemory.h"

#include <cstdlib>
#include <limits>

#include "imagelib/jpeg/JPEGErrorMgr.h"
#include "imagelib/jpeg/JPEGStreamCalls.h"

namespace LumImgLib {

namespace {

// Positions of an IOStream are 32-bit: the last byte a block may occupy.
constexpr uint64_t kStreamLimit = std::numeric_limits<uint32_t>::max();

// The object's store, or null when its client data is not a store attached
// to this object.
JPEGBackingStore* StoreOf(j_common_ptr info) {
    JPEGBackingStore* store = static_cast<JPEGBackingStore*>(info->client_data);
    if (store == nullptr || store->owner != info) return nullptr;
    return store;
}

// The block of `record`, when the request [fileOffset, fileOffset + byteCount)
// lies inside it; else null. Requests are never clipped.
const JPEGBackingStore::Block* BlockFor(JPEGBackingStore* store, backing_store_ptr record, long fileOffset,
                                        long byteCount) {
    if (store == nullptr || !store->stream || fileOffset < 0 || byteCount < 0) return nullptr;
    const auto it = store->blocks.find(record);
    if (it == store->blocks.end()) return nullptr;
    const uint64_t size = it->second.second;
    if (uint64_t(fileOffset) > size || uint64_t(byteCount) > size - uint64_t(fileOffset)) return nullptr;
    return &it->second;
}

}  // namespace

void SetJPEGNullBackingStore(jpeg_common_struct* info) {
    info->client_data = nullptr;
    info->mem->max_memory_to_use = 0;
}

void SetJPEGBackingStore(jpeg_common_struct* info, JPEGBackingStore& store, unsigned limit) {
    store.owner = info;
    info->client_data = &store;
    info->mem->max_memory_to_use = static_cast<long>(limit);
}

void JpegBackingStoreWrite(j_common_ptr info, backing_store_ptr record, void* buffer, long fileOffset,
                           long byteCount) {
    JPEGBackingStore* store = StoreOf(info);
    const JPEGBackingStore::Block* block = BlockFor(store, record, fileOffset, byteCount);
    if (block == nullptr) {
        RaiseJPEGError(info, JERR_TFILE_WRITE);
        return;
    }
    if (!CallbackSeekTo(*store->stream, block->first + uint64_t(fileOffset))) {
        RaiseJPEGError(info, JERR_TFILE_SEEK);
        return;
    }
    // Blocks end within 32 bits, so the count fits the stream's length type.
    if (!CallbackWrite(*store->stream, buffer, static_cast<uint32_t>(byteCount)))
        RaiseJPEGError(info, JERR_TFILE_WRITE);
}

void JpegBackingStoreRead(j_common_ptr info, backing_store_ptr record, void* buffer, long fileOffset,
                          long byteCount) {
    JPEGBackingStore* store = StoreOf(info);
    const JPEGBackingStore::Block* block = BlockFor(store, record, fileOffset, byteCount);
    if (block == nullptr) {
        RaiseJPEGError(info, JERR_TFILE_READ);
        return;
    }
    if (!CallbackSeekTo(*store->stream, block->first + uint64_t(fileOffset))) {
        RaiseJPEGError(info, JERR_TFILE_SEEK);
        return;
    }
    if (!CallbackReadAll(*store->stream, buffer, static_cast<uint32_t>(byteCount)))
        RaiseJPEGError(info, JERR_TFILE_READ);
}

void JpegBackingStoreClose(j_common_ptr info, backing_store_ptr record) {
    JPEGBackingStore* store = StoreOf(info);
    if (store != nullptr) store->blocks.erase(record);
}

}  // namespace LumImgLib

using namespace LumImgLib;

extern "C" void* jpeg_get_small(j_common_ptr, size_t sizeofobject) {
    return std::malloc(sizeofobject);
}

extern "C" void jpeg_free_small(j_common_ptr, void* object, size_t) {
    std::free(object);
}

extern "C" void* jpeg_get_large(j_common_ptr, size_t sizeofobject) {
    return std::malloc(sizeofobject);
}

extern "C" void jpeg_free_large(j_common_ptr, void* object, size_t) {
    std::free(object);
}

// The library's result type is unsigned: an allocation already past the
// limit is answered 0 (nothing to spare), not a negative amount, which would
// wrap into "everything is available" and lift the limit.
extern "C" size_t jpeg_mem_available(j_common_ptr cinfo, size_t, size_t max_bytes_needed,
                                     size_t already_allocated) {
    const long limit = cinfo->mem->max_memory_to_use;
    if (limit <= 0) return max_bytes_needed;
    if (size_t(limit) <= already_allocated) return 0;
    return size_t(limit) - already_allocated;
}

// Appends a block of `total_bytes_needed` bytes to the object's store. An
// object without a store of its own, or a block that would end beyond a
// stream's 32-bit range, fails as a temporary file that cannot be created.
extern "C" void jpeg_open_backing_store(j_common_ptr cinfo, backing_store_ptr info, long total_bytes_needed) {
    JPEGBackingStore* store = StoreOf(cinfo);
    if (store == nullptr || !store->stream) {
        RaiseJPEGError(cinfo, JERR_TFILE_CREATE, "(no backing store)");
        return;
    }
    if (total_bytes_needed < 0 || store->nextOffset > kStreamLimit ||
        uint64_t(total_bytes_needed) > kStreamLimit - store->nextOffset)
        RaiseJPEGError(cinfo, JERR_TFILE_CREATE, "(backing store too large)");
    try {
        store->blocks.emplace(info, JPEGBackingStore::Block(store->nextOffset, uint64_t(total_bytes_needed)));
    } catch (...) {
        store = nullptr;
    }
    if (store == nullptr) {
        RaiseJPEGError(cinfo, JERR_TFILE_CREATE, "(out of memory)");
        return;
    }
    store->nextOffset += uint64_t(total_bytes_needed);
    info->read_backing_store = JpegBackingStoreRead;
    info->write_backing_store = JpegBackingStoreWrite;
    info->close_backing_store = JpegBackingStoreClose;
}

extern "C" long jpeg_mem_init(j_common_ptr) {
    return 0;
}

extern "C" void jpeg_mem_term(j_common_ptr) {}
