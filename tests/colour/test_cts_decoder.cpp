// CTS file reading through the C interface: both byte orders, every table
// kind, signatures, UCS overrides, and files refused for each kind of damage.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "colour/CCTSDecoder.h"
#include "colour/VCMSCTSInterface.h"
#include "cts_builder.h"

namespace {

using vpc_test::CtsBuilder;
using vpc_test::CtsPayload;
using vpc_test::PutU16;
using vpc_test::PutU32;
using vpc_test::TempFile;
namespace cts = vpc_test::cts;

// The decoder hands tables out in the host's byte order, so expected bytes are serialised with
// this flag whatever order the file was written in.
constexpr bool kHostBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// A handle and the tables taken from it, released on scope exit.
class Handle {
  public:
    // The C interface takes mutable pointers, hence no const here. A failed creation leaves m_h
    // null rather than throwing, so callers check Open() before they ask for tables.
    Handle(char* cts, char* ucs, unsigned char* image = nullptr)
        : m_h(VCMS_CreateCTSHandle(cts, ucs, image)) {}
    ~Handle() {
        // Tables go back before the handle they came from. The handle release also runs after a
        // failed open, passing null, which the last test pins as returning 0.
        for (unsigned char* t : m_tables) VCMS_ReleaseCTSTable(t);
        VCMS_ReleaseCTSHandle(m_h);
    }
    bool Open() const { return m_h != nullptr; }
    // The table's bytes, or nothing when there is none.
    std::vector<uint8_t> Table(unsigned id, std::vector<uint8_t> sig = {}) {
        // The signature is taken by value because the interface wants a mutable pointer. An empty
        // one passes length 0, and data() may then be null.
        unsigned char* t = VCMS_GetCTSService(m_h, id, reinterpret_cast<signed char*>(sig.data()),
                                              static_cast<int>(sig.size()));
        // An empty vector is how the tests recognise "no table", so a refused lookup needs no
        // separate flag.
        if (t == nullptr) return {};
        m_tables.push_back(t);
        // The size is asked of the table pointer itself, not of the handle. The bytes are copied
        // so that the result stays usable after the table is released.
        return std::vector<uint8_t>(t, t + VCMS_GetCTSTableSize(t));
    }

  private:
    void* m_h;
    std::vector<unsigned char*> m_tables;
};

struct TableCase {
    const char* name;
    unsigned id;
    // Kept as typed values rather than bytes, so one payload can be serialised in either byte
    // order for the file and for the expectation.
    CtsPayload payload;
};

// One table of every kind, each long enough for its full conversion.
std::vector<TableCase> EveryKind() {
    // Headers and data agree in size: the first case has 2 x 2 x 2 x 3 = 24 values after three
    // header words. In the "new form" case the header counts add up by width: 2 + 1 = 3 32-bit
    // words, 3 + 2 = 5 16-bit words and 5 + 4 = 9 bytes. The last case is 29 bytes, one more than
    // the 28-byte header, which is enough for the header words to be converted.
    return {
        {"old 3D, 16-bit values", 0, CtsPayload().U16(2).U16(3).U16(2).U16s(2 * 2 * 2 * 3)},
        {"old 3D, 8-bit values", 0, CtsPayload().U16(2).U16(1).U16(1).Bytes(8)},
        {"old 1D, 16-bit entries", 1, CtsPayload().U16(5).U16(2).U16s(5)},
        {"old 1D, 8-bit entries", 1, CtsPayload().U16(6).U16(1).Bytes(6)},
        {"old dither", 2, CtsPayload().U16(4).U16(2).Bytes(8)},
        {"extension 1001", 1001, CtsPayload().U16(0x1234).Bytes(30)},
        {"extension 1002", 1002, CtsPayload().U16(0x1234).Bytes(17050)},
        {"extension 1003", 1003, CtsPayload().U16(0x1234).Bytes(201482)},
        {"new form", 7,
         CtsPayload().U32(9).U32(2).U32(1).U32(3).U32(2).U32(5).U32(4).U32s(3).U16s(5).Bytes(9)},
        {"new form with counts larger than the table", 6, CtsPayload().U32s(7).U8(0)},
    };
}

TEST(CTSDecoder, EveryKindDecodesIdenticallyFromBothByteOrdersAndFromAnImage) {
    for (TableCase& c : EveryKind()) {
        SCOPED_TRACE(c.name);
        // One expectation serves both file orders: a file in host order must come through
        // unchanged, and one in the other order must be swapped word by word while byte data stays
        // put.
        const std::vector<uint8_t> expected = c.payload.Serialise(kHostBigEndian);
        for (bool bigEndian : {false, true}) {
            std::vector<uint8_t> file = CtsBuilder().BigEndian(bigEndian).Add(c.id, {}, c.payload).Build();
            TempFile f(file);
            Handle fromFile(f.CPath(), nullptr);
            ASSERT_TRUE(fromFile.Open());
            EXPECT_EQ(fromFile.Table(c.id), expected) << (bigEndian ? "big" : "little") << "-endian file";

            // The path is null so that the image must be what is read; with a path given, a
            // refused image would fall back to the file and hide the failure.
            Handle fromImage(nullptr, nullptr, file.data());
            ASSERT_TRUE(fromImage.Open());
            EXPECT_EQ(fromImage.Table(c.id), expected) << (bigEndian ? "big" : "little") << "-endian image";
        }
    }
}

TEST(CTSDecoder, TablesShorterThanTheirHeaderPromiseAreHandedOutWithTheirTrueSize) {
    struct Short {
        const char* name;
        unsigned id;
        CtsPayload payload;
        size_t convertedWords16;  // leading 16-bit words expected converted
        size_t convertedWords32;  // leading 32-bit words expected converted
    };
    // Each payload is smaller than its header claims. "Old 1D missing entries" promises 4 + 100 x
    // 2 = 204 bytes but holds 10. "New form without room for its header" asks for 2 x 4 + 2 = 10
    // bytes of data, which seems to fit in 36 until the 28 header bytes are added, giving 38.
    const Short cases[] = {
        // 2 x 2 x 2 x 1 16-bit values need 6 + 16 bytes; 4 + 16 was once enough,
        // and converting then wrote past the table's end.
        {"old 3D at the 4-byte header minimum", 0, CtsPayload().U16(2).U16(1).U16(2).U16s(7), 3, 0},
        {"old 3D missing its values", 0, CtsPayload().U16(17).U16(4).U16(2).U16s(3), 3, 0},
        {"old 1D missing entries", 1, CtsPayload().U16(100).U16(2).U16s(3), 2, 0},
        // Sizes that leave out the 28-byte header.
        {"new form without room for its header", 7,
         CtsPayload().U32(0).U32(2).U32(0).U32(1).U32(0).U32(0).U32(0).U32s(2), 0, 7},
        // 4 x 0x40000000 wraps to 0 in 32 bits.
        {"new form whose counts wrap 32 bits", 7,
         CtsPayload().U32(0).U32(0x40000000).U32(0).U32(0).U32(0).U32(0).U32(0).U32s(4), 0, 7},
        {"new form, 28 bytes", 7, CtsPayload().U32s(7), 0, 0},
        {"extension 1002 too short", 1002, CtsPayload().U16(0x1234).Bytes(100), 0, 0},
    };
    for (const Short& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> little = c.payload.Serialise(false);
        const std::vector<uint8_t> big = c.payload.Serialise(true);
        // Stored big-endian, so on a little-endian host a converted word matches the little
        // serialisation and an untouched one still matches the big.
        TempFile f(CtsBuilder().BigEndian(true).Add(c.id, {}, c.payload).Build());
        Handle h(f.CPath(), nullptr);
        ASSERT_TRUE(h.Open());
        std::vector<uint8_t> got = h.Table(c.id);
        // Must be an ASSERT: the loop below indexes both serialisations by the size of the table
        // received.
        ASSERT_EQ(got.size(), big.size());
        // The header words are converted, the rest is left as stored.
        const size_t converted = 2 * c.convertedWords16 + 4 * c.convertedWords32;
        // For "old 1D missing entries" converted is 2 x 2 = 4, so bytes 0 to 3 are compared with
        // the little form and bytes 4 to 9 with the big one. A row with both counts 0 expects the
        // table exactly as stored.
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i], i < converted ? little[i] : big[i]) << "byte " << i;
        }
    }
}

TEST(CTSDecoder, Version1ReadsItsTagListInsideTheHeader) {
    CtsPayload payload = CtsPayload().U16(3).U16(2).U16s(3);
    for (bool bigEndian : {false, true}) {
        TempFile f(CtsBuilder().Version("0001").BigEndian(bigEndian).Add(1, {}, payload).Build());
        Handle h(f.CPath(), nullptr);
        ASSERT_TRUE(h.Open());
        // The same table is expected from both orders, so the tag list must be found and its
        // fields read correctly whichever way the file is stored.
        EXPECT_EQ(h.Table(1), payload.Serialise(kHostBigEndian));
    }
}

TEST(CTSDecoder, EntrySizeIsStoredFromVersion3On) {
    const std::vector<uint8_t> sig = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::vector<uint8_t> tenthDiffers = sig;
    // Index 10 lies beyond the first 8 signature bytes but within 12, so this change shows which
    // length was compared. The signatures hold no zeros, which would act as wildcards and hide a
    // mismatch.
    tenthDiffers[10] = 99;
    CtsPayload payload = CtsPayload().U16(1).U16(1).Bytes(1);

    // Version 3 with 24-byte entries: 12 signature bytes, all compared.
    TempFile v3(CtsBuilder().Version("0003").EntrySize(24).Add(1, sig, payload).Build());
    // An entry spends 12 bytes on things other than its signature, so 24-byte entries leave 12
    // signature bytes and 20-byte entries leave 8.
    Handle h3(v3.CPath(), nullptr);
    ASSERT_TRUE(h3.Open());
    EXPECT_FALSE(h3.Table(1, sig).empty());
    EXPECT_TRUE(h3.Table(1, tenthDiffers).empty());

    // Version 2 stores 24 but lays out 20-byte entries: 8 signature bytes.
    TempFile v2(CtsBuilder().Version("0002").EntrySize(24).Add(1, sig, payload).Build());
    Handle h2(v2.CPath(), nullptr);
    ASSERT_TRUE(h2.Open());
    // Found despite the changed byte, because it falls outside the 8 bytes compared. Had the
    // stored 24 been believed, the entry would have been read with the wrong layout.
    EXPECT_FALSE(h2.Table(1, tenthDiffers).empty());
}

TEST(CTSDecoder, SignaturesMatchWithZeroAsWildcardOverTheShorterLength) {
    // The mark is the table's last byte and differs per entry, so it tells which of the two
    // entries with id 6 was chosen.
    auto table = [](uint8_t mark) { return CtsPayload().U16(1).U16(1).U8(mark); };
    TempFile f(CtsBuilder()
                   .Add(5, {0, 0, 0, 0, 0, 0, 0, 0}, table(0xA0))
                   .Add(6, {1, 0, 3, 4, 5, 6, 7, 8}, table(0xB0))
                   .Add(6, {1, 2, 3, 9, 0, 0, 0, 0}, table(0xB1))
                   .Build());
    Handle h(f.CPath(), nullptr);
    ASSERT_TRUE(h.Open());
    struct Ask {
        const char* name;
        unsigned id;
        std::vector<uint8_t> sig;
        int expectedMark;  // last byte of the table found, -1 for none
    };
    // In the "first matching entry wins" row, the first id 6 entry passes on 1, on its wildcard
    // and on 3, then fails on 4 against 9, so the search moves on to the second. The {1, 2, 3, 7}
    // request compares four bytes and fails at the last one for both entries.
    const Ask asks[] = {
        {"all-zero entry matches anything", 5, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, 0xA0},
        {"zero entry byte matches any request byte", 6, {1, 77, 3, 4, 5, 6, 7, 8}, 0xB0},
        {"12-byte request compares 8 bytes of 20-byte entries",
         6,
         {1, 2, 3, 4, 5, 6, 7, 8, 50, 51, 52, 53},
         0xB0},
        {"first matching entry wins; later ones are tried", 6, {1, 2, 3, 9, 0, 0, 0, 0}, 0xB1},
        {"an empty request matches the first entry of the id", 6, {}, 0xB0},
        {"no entry matches", 6, {1, 2, 3, 7}, -1},
        {"unknown id", 99, {}, -1},
    };
    for (const Ask& a : asks) {
        SCOPED_TRACE(a.name);
        std::vector<uint8_t> t = h.Table(a.id, a.sig);
        // The empty check comes first because back() on an empty vector is undefined. Marks are 0
        // to 255, so -1 cannot be mistaken for one.
        EXPECT_EQ(t.empty() ? -1 : t.back(), a.expectedMark);
    }
}

TEST(CTSDecoder, UCSTableOverridesOnlyAnEntryWithTheSameSignature) {
    const std::vector<uint8_t> sig = {1, 2, 3, 4, 5, 6, 7, 8};
    // All values are 16-bit words, so a table converted by the wrong file's byte order would not
    // compare equal.
    auto table = [](uint8_t mark) { return CtsPayload().U16(2).U16(2).U16(0x1122).U16(mark); };
    TempFile cts(
        CtsBuilder().Add(1, sig, table(0xC0)).Add(2, sig, table(0xC1)).Add(3, {}, table(0xC2)).Build());
    std::vector<uint8_t> differing = sig;
    differing[7] = 0;  // still matches the request, but is not the CTS entry's signature
    for (bool ucsBigEndian : {false, true}) {
        SCOPED_TRACE(ucsBigEndian ? "big-endian UCS" : "little-endian UCS");
        TempFile ucs(CtsBuilder()
                         .BigEndian(ucsBigEndian)
                         .FileKind(2)
                         .Add(1, sig, table(0xD0))
                         .Add(2, differing, table(0xD1))
                         .Build());
        Handle h(cts.CPath(), ucs.CPath());
        ASSERT_TRUE(h.Open());
        // Each file is converted by its own byte-order mark.
        EXPECT_EQ(h.Table(1, sig), table(0xD0).Serialise(kHostBigEndian));
        // The UCS entry for id 2 would satisfy the request through its zero byte, but overriding
        // needs the same signature bytes as the CTS entry, so the CTS table stays.
        EXPECT_EQ(h.Table(2, sig), table(0xC1).Serialise(kHostBigEndian));
        // Id 3 has no UCS entry, so the CTS table is used.
        EXPECT_EQ(h.Table(3, sig), table(0xC2).Serialise(kHostBigEndian));
    }

    // A UCS file must be of kind 2; a bad or missing one is ignored.
    TempFile notUcs(CtsBuilder().FileKind(1).Add(1, sig, table(0xD0)).Build());
    // Built from the name of an existing temporary file, and kept in a std::string because the
    // interface needs a mutable path.
    std::string missing = cts.Path() + ".missing";
    for (char* ucsPath : {notUcs.CPath(), &missing[0]}) {
        Handle h(cts.CPath(), ucsPath);
        ASSERT_TRUE(h.Open());
        EXPECT_EQ(h.Table(1, sig), table(0xC0).Serialise(kHostBigEndian));
    }
}

TEST(CTSDecoder, DamagedFilesAreRefused) {
    const CtsBuilder builder = CtsBuilder().Add(1, {}, CtsPayload().U16(2).U16(1).Bytes(2));
    const std::vector<uint8_t> good = builder.Build();
    const size_t tagList = builder.TagListOffset();
    struct Damage {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> apply;
        // An image arrives without a length. Cutting or growing the vector leaves the header's
        // stored length as it was, so such damage can be checked through the file form alone.
        bool imageToo;  // the image form is refused as well (its length is taken from its header)
    };
    // Makes the stored length agree with the new size, so that the file is refused for the missing
    // tag list and not for a length mismatch. The builder writes little-endian by default, hence
    // the false here and in the other edits.
    auto setLength = [](std::vector<uint8_t>& f) {
        PutU32(f, cts::kLengthOffset, static_cast<uint32_t>(f.size()), false);
    };
    const Damage damages[] = {
        {"truncated header", [](std::vector<uint8_t>& f) { f.resize(60); }, false},
        {"header and nothing else",
         [&](std::vector<uint8_t>& f) {
             f.resize(cts::kHeaderSize);
             setLength(f);
         },
         true},
        {"wrong magic", [](std::vector<uint8_t>& f) { f[cts::kMagicOffset] = 'V'; }, true},
        {"one byte longer than stored", [](std::vector<uint8_t>& f) { f.push_back(0); }, false},
        {"shorter than stored", [](std::vector<uint8_t>& f) { f.pop_back(); }, false},
        {"version 0", [](std::vector<uint8_t>& f) { std::memcpy(&f[cts::kVersionOffset], "0000", 4); }, true},
        {"version not a number",
         [](std::vector<uint8_t>& f) { std::memcpy(&f[cts::kVersionOffset], "v002", 4); }, true},
        {"file kind 3", [](std::vector<uint8_t>& f) { PutU32(f, cts::kFileKindOffset, 3, false); }, true},
        {"unknown byte-order mark",
         [](std::vector<uint8_t>& f) { PutU16(f, cts::kMarkOffset, 0x1234, false); }, true},
        {"tag list offset past the end",
         [](std::vector<uint8_t>& f) {
             // Two bytes remain at this offset, enough for the entry count but not for the entry
             // size that follows it.
             PutU16(f, cts::kTagListOffsetField, static_cast<uint16_t>(f.size() - 2), false);
         },
         true},
        {"tag list running past the end", [&](std::vector<uint8_t>& f) { PutU16(f, tagList, 40, false); },
         true},
        {"largest tag list", [&](std::vector<uint8_t>& f) { PutU16(f, tagList, 0xFFFF, false); }, true},
        {"entry size below the minimum",
         [&](std::vector<uint8_t>& f) {
             // Version 3 is needed for the stored entry size to be used at all. 11 is one less
             // than the 12 bytes an entry takes with no signature.
             std::memcpy(&f[cts::kVersionOffset], "0003", 4);
             PutU16(f, tagList + 2, 11, false);
         },
         true},
    };
    // Shows that the undamaged file opens, so each refusal below comes from the damage applied.
    TempFile intact(good);
    ASSERT_TRUE(Handle(intact.CPath(), nullptr).Open());
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // Each case starts from a fresh copy, so damages do not add up.
        std::vector<uint8_t> file = good;
        d.apply(file);
        TempFile f(file);
        EXPECT_FALSE(Handle(f.CPath(), nullptr).Open());
        if (d.imageToo) {
            // No path is given, so a refused image has nothing to fall back to.
            EXPECT_FALSE(Handle(nullptr, nullptr, file.data()).Open());
        }
    }
}

TEST(CTSDecoder, EntriesOutsideTheFileGiveNoTable) {
    const CtsBuilder builder = CtsBuilder()
                                   .Add(1, {}, CtsPayload().U16(2).U16(1).Bytes(2))
                                   .Add(2, {}, CtsPayload().U16(2).U16(1).Bytes(2))
                                   .Add(3, {}, CtsPayload().U16(2).U16(1).Bytes(2))
                                   .Add(4, {}, CtsPayload().U16(2).U16(1).Bytes(2))
                                   .Add(5, {}, CtsPayload().U16(2).U16(1).Bytes(2));
    std::vector<uint8_t> file = builder.Build();
    // A 20-byte entry ends with two 32-bit fields, the table's offset and then its size, so the
    // offset starts at byte 12.
    auto offsetAt = [&](size_t i) { return builder.EntryOffset(i) + 20 - 8; };
    PutU32(file, offsetAt(0), 0, false);                                       // offset 0
    PutU32(file, offsetAt(1) + 4, 0, false);                                   // size 0
    PutU32(file, offsetAt(2) + 4, static_cast<uint32_t>(file.size()), false);  // runs past the end
    PutU32(file, offsetAt(3), 0xFFFFFF00u, false);                             // offset + size wraps 32 bits
    // 0xFFFFFF00 + 0x200 is 0x100 in 32 bits, a small value that would hide the overrun if the sum
    // were checked at that width.
    PutU32(file, offsetAt(3) + 4, 0x200, false);
    TempFile f(file);
    // Runs once from the path and once from the image. The cast gives both list elements the same
    // type, which the braced list needs.
    for (unsigned char* image : {static_cast<unsigned char*>(nullptr), file.data()}) {
        Handle h(f.CPath(), nullptr, image);
        ASSERT_TRUE(h.Open());
        for (unsigned id : {1u, 2u, 3u, 4u}) EXPECT_TRUE(h.Table(id).empty()) << "table " << id;
        // A bad entry costs its own table and nothing more: the file still opens, and the intact
        // entry yields 2 + 2 + 2 = 6 bytes.
        EXPECT_EQ(h.Table(5).size(), 6u);
    }
}

TEST(CTSDecoder, ARefusedImageFallsBackToThePath) {
    std::vector<uint8_t> file = CtsBuilder().Add(1, {}, CtsPayload().U16(1).U16(1).U8(7)).Build();
    TempFile f(file);
    std::vector<uint8_t> badImage = file;
    badImage[cts::kMagicOffset] = 'x';
    Handle h(f.CPath(), nullptr, badImage.data());
    ASSERT_TRUE(h.Open());
    EXPECT_EQ(h.Table(1).size(), 5u);

    // A decoder that already holds a file opens again without a path.
    CCTSDecoder decoder;
    ASSERT_EQ(decoder.StartCTSService(f.CPath(), nullptr, nullptr), 1);
    // With no arguments the call succeeds because a file is already held, and the lookup below
    // shows that its tables are still served.
    EXPECT_EQ(decoder.StartCTSService(nullptr, nullptr, nullptr), 1);
    uint32_t size = 0;
    unsigned char* t = decoder.GetCTSService(1, nullptr, 0, &size);
    EXPECT_EQ(size, 5u);
    CCTSDecoder::ReleaseTable(t);
}

TEST(CTSDecoder, NullAndMissingArgumentsAreRefused) {
    // Unlike the reopened decoder above, a new handle holds no file yet, so having neither path
    // nor image is a failure.
    EXPECT_EQ(VCMS_CreateCTSHandle(nullptr, nullptr, nullptr), nullptr);
    char empty[] = "";
    char missing[] = "/nonexistent/vpc/table.cts";
    EXPECT_EQ(VCMS_CreateCTSHandle(empty, nullptr, nullptr), nullptr);
    EXPECT_EQ(VCMS_CreateCTSHandle(missing, nullptr, nullptr), nullptr);
    EXPECT_EQ(VCMS_GetCTSService(nullptr, 1, nullptr, 0), nullptr);
    EXPECT_EQ(VCMS_GetCTSTableSize(nullptr), 0u);
    // The two releases answer null differently: a null table gives 1, a null handle 0.
    EXPECT_EQ(VCMS_ReleaseCTSTable(nullptr), 1);
    EXPECT_EQ(VCMS_ReleaseCTSHandle(nullptr), 0);
}

}  // namespace
