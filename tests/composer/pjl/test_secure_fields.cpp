// The secure-print fields: golden keys against the table read from the
// settings file, encrypted fields decrypted by OpenSSL.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "composer/pjl/SecurePrintFields.h"
#include "composer/pjl/SecurePrintSettings.h"
#include "secure_witness.h"

namespace {

using namespace VelmoraPDLComposer::PDLComposer;

TEST(SecurePrintSettings, LibraryHoldsTheConfiguredTableAndMarker) {
    const std::vector<vpc_test::KeyRow> table = vpc_test::LoadKeySeedTable();
    ASSERT_EQ(table.size(), kKeySeedRowCount);
    bool same = true;
    for (uint32_t i = 0; i < kKeySeedRowCount; ++i)
        same = same && std::memcmp(table[i].data(), tbl_streamingkeyseed[i], kKeySeedRowSize) == 0;
    EXPECT_TRUE(same);
    EXPECT_TRUE(std::string(SecureReleaseMarker) == vpc_test::SecureReleaseMarkerText());
    EXPECT_EQ(std::strlen(SecureReleaseMarker), kSecureReleaseMarkerLength);
}

TEST(GoldenKey, IsEveryRowXorTheKeyRow) {
    const std::vector<vpc_test::KeyRow> table = vpc_test::LoadKeySeedTable();
    ASSERT_EQ(table.size(), kKeySeedRowCount);
    for (uint32_t i = 0; i < kKeySeedRowCount; ++i) {
        char out[kSecureFieldBufferSize];
        ASSERT_TRUE(MakeGoldenKeyString(i, out, sizeof out)) << i;
        EXPECT_TRUE(out == vpc_test::GoldenKeyHex(table, i)) << "row " << i;
    }
    char out[kSecureFieldBufferSize];
    std::memset(out, 'x', sizeof out);
    ASSERT_TRUE(MakeGoldenKeyString(0, out, sizeof out));
    EXPECT_EQ(std::string(out), std::string(32, '0'));  // row 0 XOR itself
}

TEST(GoldenKey, RefusesBadArgumentsAndLeavesTheBufferEmpty) {
    struct Case {
        uint32_t index;
        unsigned long size;
    } cases[] = {{100, 128}, {0xFFFFFFFFu, 128}, {5, 32}, {5, 1}};
    for (const Case& c : cases) {
        char out[128];
        std::memset(out, 'x', sizeof out);
        EXPECT_FALSE(MakeGoldenKeyString(c.index, out, c.size)) << c.index << " " << c.size;
        EXPECT_EQ(out[0], '\0');
    }
    EXPECT_FALSE(MakeGoldenKeyString(1, nullptr, 128));
    char exact[33];
    EXPECT_TRUE(MakeGoldenKeyString(1, exact, sizeof exact));
    EXPECT_EQ(std::strlen(exact), 32u);
}

TEST(EncryptedField, DecryptsWithOpenSSLToLengthTextAndZeros) {
    const std::vector<vpc_test::KeyRow> table = vpc_test::LoadKeySeedTable();
    ASSERT_EQ(table.size(), kKeySeedRowCount);
    const std::string texts[] = {"", "abc", "user@example.com", std::string(43, 'Z'), "caf\xC3\xA9"};
    for (const std::string& text : texts) {
        char out[kSecureFieldBufferSize];
        ASSERT_TRUE(MakeEncryptedField(text.c_str(), out, sizeof out)) << text;
        const std::string field(out);
        ASSERT_EQ(field.size(), 96u);
        EXPECT_EQ(field.find_first_not_of("0123456789ABCDEF"), std::string::npos) << field;
        std::vector<uint8_t> plain;
        ASSERT_TRUE(vpc_test::DecryptField(field, table[0], &plain)) << text;
        EXPECT_EQ(plain, vpc_test::ExpectedFieldBlock(text)) << text;
    }
    // The length word of "abc" is 3, 0, 0, 0.
    char out[kSecureFieldBufferSize];
    ASSERT_TRUE(MakeEncryptedField("abc", out, sizeof out));
    std::vector<uint8_t> plain;
    ASSERT_TRUE(vpc_test::DecryptField(out, table[0], &plain));
    EXPECT_EQ(std::vector<uint8_t>(plain.begin(), plain.begin() + 4), (std::vector<uint8_t>{3, 0, 0, 0}));
}

TEST(EncryptedField, RefusesWhatDoesNotFitWithoutTouchingPastTheBuffer) {
    const std::string tooLong(44, 'A');
    struct Case {
        const char* plain;
        unsigned long size;
    } cases[] = {{tooLong.c_str(), 128}, {nullptr, 128}, {"abc", 96}, {"abc", 1}};
    for (const Case& c : cases) {
        char out[128];
        std::memset(out, 'x', sizeof out);
        EXPECT_FALSE(MakeEncryptedField(c.plain, out, c.size)) << c.size;
        EXPECT_EQ(out[0], '\0');
        EXPECT_EQ(out[1], 'x');
    }
    EXPECT_FALSE(MakeEncryptedField("abc", nullptr, 128));
    char exact[97];
    EXPECT_TRUE(MakeEncryptedField("abc", exact, sizeof exact));
    EXPECT_FALSE(FitsEncryptedField(tooLong.c_str()));
    EXPECT_TRUE(FitsEncryptedField(std::string(43, 'A').c_str()));
}

TEST(SeedTableIndex, StaysInsideTheTable) {
    for (int i = 0; i < 20; ++i) {
        const int32_t index = DrawSeedTableIndex();
        EXPECT_GE(index, 0);
        EXPECT_LT(index, static_cast<int32_t>(kKeySeedRowCount));
    }
}

}  // namespace
