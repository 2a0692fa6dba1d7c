#include "imagelib/jpeg/JPEGMemory.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "imagelib/jpeg/JPEGErrorMgr.h"
#include "imagelib/jpeg/JPEGPackedArray.h"
#include "imagelib/jpeg/JPEGStreamCalls.h"
#include "imagelib/jpeg/JPEGTiledArray.h"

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
    const uint64_t size = it->second.size;
    if (uint64_t(fileOffset) > size || uint64_t(byteCount) > size - uint64_t(fileOffset)) return nullptr;
    return &it->second;
}

// The shape of the arrays of `bytes`, when the store's shapes give them
// one row size and layout; else null, and the block is laid out as given.
const JPEGArrayShape* ShapeOf(const JPEGBackingStore& store, uint64_t bytes) {
    const JPEGArrayShape* found = nullptr;
    for (const JPEGArrayShape& shape : store.shapes) {
        if (shape.bytes != bytes || shape.rowBytes == 0) continue;
        if (found != nullptr && (found->rowBytes != shape.rowBytes || found->tileBytes != shape.tileBytes ||
                                 found->packed != shape.packed)) {
            return nullptr;
        }
        found = &shape;
    }
    return found;
}

// The layout by columns of a block of `size` bytes at `offset`, or null;
// `room` becomes the stream bytes the block takes here (none for a packed
// one, which appends its chunks at the end of the stream as it is written).
std::shared_ptr<JPEGColumnArray> ColumnsFor(JPEGBackingStore& store, uint64_t offset, uint64_t size,
                                            uint64_t& room) {
    room = size;
    const JPEGArrayShape* shape = ShapeOf(store, size);
    if (shape == nullptr || shape->tileBytes == 0) return nullptr;
    const uint64_t rows = size / shape->rowBytes;
    if (!shape->packed) {
        return std::make_shared<JPEGTiledArray>(offset, rows, shape->rowBytes, shape->tileBytes,
                                                store.arrayBufferBytes);
    }
    room = 0;
    return std::make_shared<JPEGPackedArray>(rows, shape->rowBytes, shape->tileBytes, store.arrayBufferBytes,
                                             &store.nextOffset);
}

// The bytes of each row of a tiled block the current pass needs: what the
// arrays of its size need (all of them together).
void PassBytes(const JPEGBackingStore& store, const JPEGBackingStore::Block& block, uint64_t& first,
               uint64_t& end) {
    first = 0;
    end = block.rowBytes;
    bool found = false;
    for (const JPEGArrayShape& shape : store.shapes) {
        if (shape.bytes != block.size || shape.rowBytes != block.rowBytes) continue;
        first = found ? std::min(first, shape.passFirst) : shape.passFirst;
        end = found ? std::max(end, shape.passEnd) : shape.passEnd;
        found = true;
    }
    if (!found || first >= end) {
        first = 0;
        end = block.rowBytes;
    }
}

// Whole rows of a tiled block: [firstRow, firstRow + rows).
bool TiledRows(const JPEGBackingStore::Block& block, long fileOffset, long byteCount, uint64_t& firstRow,
               uint64_t& rows) {
    if (uint64_t(fileOffset) % block.rowBytes != 0 || uint64_t(byteCount) % block.rowBytes != 0) return false;
    firstRow = uint64_t(fileOffset) / block.rowBytes;
    rows = uint64_t(byteCount) / block.rowBytes;
    return true;
}

// Enters the block of `record` in the store, laid out by columns when its
// size is that of an announced array. Null, or the text of the failure;
// nothing is left to destroy when the caller then raises the error.
const char* OpenBlock(JPEGBackingStore& store, backing_store_ptr record, uint64_t size) {
    try {
        uint64_t room = 0;
        std::shared_ptr<JPEGColumnArray> columns = ColumnsFor(store, store.nextOffset, size, room);
        if (store.nextOffset > kStreamLimit || room > kStreamLimit - store.nextOffset)
            return "(backing store too large)";
        store.blocks.emplace(record, JPEGBackingStore::Block{store.nextOffset, size,
                                                             columns ? columns->rowBytes() : 0, columns});
        store.nextOffset += room;
        return nullptr;
    } catch (...) {
        return "(out of memory)";
    }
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
    if (block->rowBytes != 0) {
        uint64_t firstRow = 0, rows = 0;
        const int code =
            TiledRows(*block, fileOffset, byteCount, firstRow, rows)
                ? block->columns->write(*store->stream, static_cast<const uint8_t*>(buffer), firstRow, rows)
                : JERR_TFILE_WRITE;
        if (code != 0) RaiseJPEGError(info, code);
        return;
    }
    if (!CallbackSeekTo(*store->stream, block->offset + uint64_t(fileOffset))) {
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
    if (block->rowBytes != 0) {
        uint64_t firstRow = 0, rows = 0, first = 0, end = 0;
        int code = JERR_TFILE_READ;
        if (TiledRows(*block, fileOffset, byteCount, firstRow, rows)) {
            PassBytes(*store, *block, first, end);
            code = block->columns->read(*store->stream, static_cast<uint8_t*>(buffer), firstRow, rows, first,
                                        end);
        }
        if (code != 0) RaiseJPEGError(info, code);
        return;
    }
    if (!CallbackSeekTo(*store->stream, block->offset + uint64_t(fileOffset))) {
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

bool RefreshPassColumns(JPEGBackingStore& store) {
    if (!store.stream) return true;
    for (auto& entry : store.blocks) {
        const JPEGBackingStore::Block& block = entry.second;
        if (!block.columns) continue;
        uint64_t first = 0, end = 0;
        PassBytes(store, block, first, end);
        if (block.columns->refresh(*store.stream, first, end) != 0) return false;
    }
    return true;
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
    const char* failure = total_bytes_needed < 0 ? "(backing store too large)"
                                                 : OpenBlock(*store, info, uint64_t(total_bytes_needed));
    if (failure != nullptr) {
        RaiseJPEGError(cinfo, JERR_TFILE_CREATE, failure);
        return;
    }
    info->read_backing_store = JpegBackingStoreRead;
    info->write_backing_store = JpegBackingStoreWrite;
    info->close_backing_store = JpegBackingStoreClose;
}

extern "C" long jpeg_mem_init(j_common_ptr) {
    return 0;
}

extern "C" void jpeg_mem_term(j_common_ptr) {}
