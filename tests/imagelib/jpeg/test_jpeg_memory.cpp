// The memory layer and backing store under the library itself, and the
// error jump they raise through: blocks laid end to end in the store's
// stream, the limit, refusals with the library's temporary-file codes, and
// nested arming.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>

#include "imagelib/jpeg/JPEGErrorMgr.h"
#include "imagelib/jpeg/JPEGMemory.h"
#include "imagelib/jpeg/JPEGSource.h"
#include "tests/imagelib/jpeg/jpeg_fixtures.h"

using namespace LumImgLib;
using namespace jpeg_test;

namespace {

// A library decompressor with our error manager, reading `jpeg`.
struct Decompressor {
    jpeg_decompress_struct d;
    JPEGErrorMgr err;
    TestStream input;
    JPEGBackingStore store;
    std::vector<uint8_t> rows;                                      // all rows once decoded
    std::map<backing_store_info*, JPEGBackingStore::Block> opened;  // the store's blocks once started
    bool useStore = false;
    unsigned limit = 0;

    explicit Decompressor(const std::vector<uint8_t>& jpeg = {}) : input(jpeg) {
        std::memset(&d, 0, sizeof d);
        std::memset(&err, 0, sizeof err);
        SetJPEGErrorMgr(common(), err);
        EXPECT_EQ(run(+[](void* p) { jpeg_create_decompress(&static_cast<Decompressor*>(p)->d); }), StatusOk);
    }
    ~Decompressor() { jpeg_destroy_decompress(&d); }
    j_common_ptr common() { return reinterpret_cast<j_common_ptr>(&d); }
    Status run(void (*op)(void*)) { return GuardedJPEGCall(err, op, this); }
    Status run(void (*op)(void*), void* context) { return GuardedJPEGCall(err, op, context); }

    // Header, start (which absorbs a progressive file) and every row.
    Status decode() {
        return run(+[](void* p) {
            Decompressor& s = *static_cast<Decompressor*>(p);
            SetJPEGSource(&s.d, &s.input);
            jpeg_read_header(&s.d, TRUE);
            if (s.useStore) {
                SetJPEGBackingStore(s.common(), s.store, s.limit);
            } else {
                SetJPEGNullBackingStore(s.common());
            }
            jpeg_start_decompress(&s.d);
            s.opened = s.store.blocks;
            const size_t stride = size_t(s.d.output_width) * s.d.output_components;
            s.rows.resize(stride * s.d.output_height);
            while (s.d.output_scanline < s.d.output_height) {
                JSAMPROW row = s.rows.data() + s.d.output_scanline * stride;
                jpeg_read_scanlines(&s.d, &row, 1);
            }
            jpeg_finish_decompress(&s.d);
        });
    }
};

}  // namespace

TEST(JPEGMemory, BlocksAreLaidEndToEndInTheStoreStream) {
    const std::vector<uint8_t> jpeg = Encode(PhotoLike(640, 480, 3, 3), [] {
        EncodeOptions o;
        o.progressive = true;
        return o;
    }());
    Decompressor free(jpeg);
    ASSERT_EQ(free.decode(), StatusOk);

    Decompressor limited(jpeg);
    TestStream* tmp = new TestStream();
    limited.store.stream = SharedPtr<IOStream>(tmp);
    limited.useStore = true;
    limited.limit = 64000;
    ASSERT_EQ(limited.decode(), StatusOk);
    EXPECT_TRUE(limited.rows == free.rows);

    // One coefficient array per component, 128 bytes a block: Y 80 x 60
    // blocks, Cb and Cr 40 x 30.
    std::vector<JPEGBackingStore::Block> blocks;
    for (const auto& entry : limited.opened) blocks.push_back(entry.second);
    std::sort(blocks.begin(), blocks.end());
    ASSERT_EQ(blocks.size(), 3u);
    uint64_t next = 0;
    std::vector<uint64_t> sizes;
    for (const JPEGBackingStore::Block& b : blocks) {
        EXPECT_EQ(b.offset, next);
        next += b.size;
        sizes.push_back(b.size);
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<uint64_t>{153600, 153600, 614400}));
    EXPECT_EQ(limited.store.nextOffset, next);
    EXPECT_GT(tmp->writes, 3u);
    EXPECT_GT(tmp->getSize(), 64000u);
    EXPECT_LE(tmp->getSize(), next);

    // Finishing the image closed every block.
    EXPECT_TRUE(limited.store.blocks.empty());
    EXPECT_EQ(limited.store.nextOffset, next);
}

TEST(JPEGMemory, MemoryAvailableHonoursTheLimit) {
    Decompressor x;
    j_common_ptr c = x.common();
    SetJPEGNullBackingStore(c);
    EXPECT_EQ(jpeg_mem_available(c, 10, 123456789, 99999999), 123456789u);
    SetJPEGBackingStore(c, x.store, 1000);
    EXPECT_EQ(jpeg_mem_available(c, 10, 5000, 400), 600u);
    // Past the limit there is nothing to spare; a negative amount would wrap
    // into "all of it" in the library's unsigned result.
    EXPECT_EQ(jpeg_mem_available(c, 10, 5000, 4000), 0u);
    EXPECT_EQ(jpeg_mem_init(c), 0);
}

namespace {

// One record operation of the store, run under the jump.
struct StoreCall {
    Decompressor x;
    TestStream* stream = new TestStream();
    backing_store_info first{};
    backing_store_info second{};
    backing_store_info third{};
    backing_store_info* record = &first;
    long offset = 0;
    long count = 0;
    long total = 0;
    uint8_t buffer[256] = {};

    StoreCall() {
        x.store.stream = SharedPtr<IOStream>(stream);
        SetJPEGBackingStore(x.common(), x.store, 1);
    }

    static StoreCall& of(void* p) { return *static_cast<StoreCall*>(p); }
    Status open(backing_store_info* r, long bytes) {
        record = r;
        total = bytes;
        return x.run(
            +[](void* p) {
                StoreCall& s = of(p);
                jpeg_open_backing_store(s.x.common(), s.record, s.total);
            },
            this);
    }
    Status write(backing_store_info* r, long off, long n) {
        record = r;
        offset = off;
        count = n;
        return x.run(
            +[](void* p) {
                StoreCall& s = of(p);
                (*s.record->write_backing_store)(s.x.common(), s.record, s.buffer, s.offset, s.count);
            },
            this);
    }
    Status read(backing_store_info* r, long off, long n) {
        record = r;
        offset = off;
        count = n;
        return x.run(
            +[](void* p) {
                StoreCall& s = of(p);
                JpegBackingStoreRead(s.x.common(), s.record, s.buffer, s.offset, s.count);
            },
            this);
    }
};

}  // namespace

TEST(JPEGMemory, RecordOperationsStayInsideTheirBlocks) {
    StoreCall s;
    ASSERT_EQ(s.open(&s.first, 100), StatusOk);
    ASSERT_EQ(s.open(&s.second, 50), StatusOk);
    ASSERT_EQ(s.open(&s.third, 20), StatusOk);  // never written
    EXPECT_EQ(s.x.store.blocks[&s.second], (JPEGBackingStore::Block{100, 50, 0, nullptr}));
    for (int i = 0; i < 50; ++i) s.buffer[i] = uint8_t(i + 1);
    ASSERT_EQ(s.write(&s.second, 0, 50), StatusOk);
    EXPECT_EQ(s.stream->getSize(), 150u);  // written at its offset, the gap zero-filled
    std::fill(s.buffer, s.buffer + 50, 0);
    ASSERT_EQ(s.read(&s.second, 10, 40), StatusOk);
    EXPECT_EQ(s.buffer[0], 11);
    EXPECT_EQ(s.buffer[39], 50);

    struct Case {
        const char* name;
        bool write;
        backing_store_info* record;
        long offset, count;
        int code;
    } cases[] = {
        {"read past the block end", false, &s.second, 10, 41, JERR_TFILE_READ},
        {"write past the block end", true, &s.first, 99, 2, JERR_TFILE_WRITE},
        {"negative offset", false, &s.first, -1, 1, JERR_TFILE_READ},
        {"read beyond the written data", false, &s.third, 0, 20, JERR_TFILE_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Status st =
            c.write ? s.write(c.record, c.offset, c.count) : s.read(c.record, c.offset, c.count);
        EXPECT_EQ(st, StatusIOError);
        EXPECT_EQ(s.x.err.lastError, c.code);
    }
    s.stream->failSeek = s.stream->seeks + 1;
    EXPECT_EQ(s.read(&s.second, 0, 1), StatusIOError);
    EXPECT_EQ(s.x.err.lastError, JERR_TFILE_SEEK);

    JpegBackingStoreClose(s.x.common(), &s.second);
    EXPECT_EQ(s.x.store.blocks.count(&s.second), 0u);
    EXPECT_EQ(s.read(&s.second, 0, 1), StatusIOError);  // closed: no longer the store's
    EXPECT_EQ(s.x.err.lastError, JERR_TFILE_READ);
}

TEST(JPEGMemory, OpensBlocksOnlyInItsOwnStoreAndWithinTheStreamRange) {
    // Blocks lie end to end in a stream of 32-bit offsets: none may end
    // past 4 GiB. Where long is 64 bits wide one block can ask for more;
    // where it is 32 bits wide a block is at most 2 GiB - 1 bytes, and two
    // of them leave one byte.
    StoreCall s;
    if (sizeof(long) > 4) {
        const long beyond = static_cast<long>(std::numeric_limits<uint32_t>::max());
        EXPECT_EQ(s.open(&s.first, beyond + 1), StatusIOError);
        EXPECT_EQ(s.x.err.lastError, JERR_TFILE_CREATE);
        ASSERT_EQ(s.open(&s.first, beyond - 10), StatusOk);
        EXPECT_EQ(s.open(&s.second, 11), StatusIOError);  // would end past 4 GiB
        EXPECT_EQ(s.open(&s.second, 10), StatusOk);
    } else {
        ASSERT_EQ(s.open(&s.first, std::numeric_limits<long>::max()), StatusOk);
        ASSERT_EQ(s.open(&s.second, std::numeric_limits<long>::max()), StatusOk);
        EXPECT_EQ(s.open(&s.third, 2), StatusIOError);  // would end past 4 GiB
        EXPECT_EQ(s.x.err.lastError, JERR_TFILE_CREATE);
        EXPECT_EQ(s.open(&s.third, 1), StatusOk);
    }
    EXPECT_EQ(s.open(&s.second, -1), StatusIOError);

    // Client data that is not a store attached to this object.
    JPEGBackingStore other;
    other.stream = SharedPtr<IOStream>(new TestStream());
    int foreign[64] = {};
    for (void* data :
         {static_cast<void*>(nullptr), static_cast<void*>(foreign), static_cast<void*>(&other)}) {
        StoreCall t;
        t.x.d.client_data = data;
        EXPECT_EQ(t.open(&t.first, 10), StatusIOError);
        EXPECT_EQ(t.x.err.lastError, JERR_TFILE_CREATE);
    }
}

namespace {
struct Nesting {
    Decompressor x;
    std::string trace;  // appended in place: no temporaries live in a guarded frame
    Status inner = StatusOk;
    static Nesting& of(void* p) { return *static_cast<Nesting*>(p); }
};
}  // namespace

// An operation that arms the jump and calls other guarded operations is the
// target of an error exit raised after they returned.
TEST(JPEGErrorMgr, JumpIsRearmedAfterNestedArming) {
    Nesting n;
    const Status outer = n.x.run(
        +[](void* p) {
            Nesting& s = Nesting::of(p);
            s.trace += "outer;";
            (void)s.x.run(
                +[](void* q) { Nesting::of(q).trace += "inner ok;"; }, &s);
            s.inner = s.x.run(
                +[](void* q) {
                    Nesting::of(q).trace += "inner fails;";
                    RaiseJPEGError(Nesting::of(q).x.common(), JERR_BAD_STATE);
                    Nesting::of(q).trace += "not reached;";
                },
                &s);
            s.trace += "outer goes on;";
            RaiseJPEGError(s.x.common(), JERR_FILE_READ);
            s.trace += "not reached;";
        },
        &n);
    EXPECT_EQ(n.inner, StatusUnknownError);
    EXPECT_EQ(outer, StatusIOError);
    EXPECT_EQ(n.trace, "outer;inner ok;inner fails;outer goes on;");
    // Still armed correctly for the next call.
    EXPECT_EQ(n.x.run(
                  +[](void* p) { RaiseJPEGError(Nesting::of(p).x.common(), JERR_TFILE_SEEK); }, &n),
              StatusIOError);
}

TEST(JPEGErrorMgr, TranslatesIOCodesOnly) {
    for (int code :
         std::initializer_list<int>{JERR_FILE_READ, JERR_FILE_WRITE, JERR_INPUT_EMPTY, JERR_INPUT_EOF,
                                    JERR_TFILE_CREATE, JERR_TFILE_READ, JERR_TFILE_SEEK, JERR_TFILE_WRITE})
        EXPECT_EQ(TranslateJPEGError(code), StatusIOError) << code;
    for (int code : std::initializer_list<int>{0, JERR_OUT_OF_MEMORY, JERR_CONVERSION_NOTIMPL,
                                               JERR_NO_BACKING_STORE, 9999})
        EXPECT_EQ(TranslateJPEGError(code), StatusUnknownError) << code;
}
