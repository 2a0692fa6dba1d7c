// The AES cipher, block-mode engine and wrappers against the FIPS-197
// appendix A and C vectors, the NIST SP 800-38A ECB and CBC vectors, and
// OpenSSL's libcrypto (EVP) on random data, in place and out of place.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "compression/crypto/AesBlockMode.h"
#include "compression/crypto/CryptoBytes.h"
#include "compression/crypto/Rijndael.h"
#include "compression/crypto/VpcAes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Two digits make one byte, so "2b7e" gives 0x2b, 0x7e. An odd last digit is dropped, an empty
// string gives no bytes, and std::stoi throws if a pair does not start with a hex digit.
Bytes hex(const std::string& s) {
    Bytes out;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
    return out;
}

// The bytes 00, 01, 02 and so on, which serve as the appendix C keys and as the SP 800-38A CBC IV.
// Values wrap after 255.
Bytes sequence(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i);
    return b;
}

// The AES functions take key lengths in bits: 16 bytes give 128, 32 give 256.
int keyBitsOf(const Bytes& key) {
    return static_cast<int>(key.size() * 8);
}

// Runs the block-mode engine out of place and returns its output. The 0xCC fill makes bytes the
// engine left unwritten stand out in the caller's comparison. A refusal is reported here but does
// not stop the test, and without an iv the engine gets a null pointer.
Bytes engine(int direction, const Bytes& key, const Bytes& in, int mode, const Bytes* iv = nullptr) {
    Bytes out(in.size(), 0xCC);
    EXPECT_EQ(AesBlockModeHelper(direction, key.data(), keyBitsOf(key), in.data(), out.data(),
                                 static_cast<int>(in.size()), mode, iv ? iv->data() : nullptr),
              0);
    return out;
}

TEST(AesCipher, Fips197KeyExpansion) {
    // Appendix A.1 to A.3: the last word of each expanded key.
    struct Case {
        Bytes key;
        int rounds;
        uint32_t lastWord;
    } cases[] = {
        {hex("2b7e151628aed2a6abf7158809cf4f3c"), 10, 0xb6630ca6},
        {hex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b"), 12, 0x01002202},
        {hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"), 14, 0x706c631e},
    };
    for (const auto& c : cases) {
        uint32_t rk[kRijndaelMaxRoundKeyWords] = {};
        // Key setup answers the number of rounds, with 0 for a refusal, so success is not 0 here
        // as it is for the context functions.
        ASSERT_EQ(rijndaelKeySetupEnc(rk, c.key.data(), keyBitsOf(c.key)), c.rounds);
        // An expanded key has 4 * (rounds + 1) words, which puts the last at index 4 * rounds + 3:
        // 43 for 10 rounds, 59 for 14. The check comes before the decryption setup because that is
        // given the same array.
        EXPECT_EQ(rk[4 * c.rounds + 3], c.lastWord) << c.rounds;
        EXPECT_EQ(rijndaelKeySetupDec(rk, c.key.data(), keyBitsOf(c.key)), c.rounds);
    }
    // A fresh zeroed array, so that any word written during a refused setup can be seen.
    uint32_t rk[kRijndaelMaxRoundKeyWords] = {};
    const Bytes key = sequence(32);
    // 127 and 129 sit on either side of a valid size. 320 bits would need 40 key bytes where only
    // 32 exist, so the size must be refused before the key is read.
    for (int bits : {0, 64, 127, 129, 320}) {
        EXPECT_EQ(rijndaelKeySetupEnc(rk, key.data(), bits), 0) << bits;
        EXPECT_EQ(rijndaelKeySetupDec(rk, key.data(), bits), 0) << bits;
    }
    EXPECT_EQ(rk[0], 0u);  // nothing written on a refusal
}

TEST(AesCipher, Fips197AppendixCThroughTheEngine) {
    const Bytes plain = hex("00112233445566778899aabbccddeeff");
    struct Case {
        size_t keyBytes;
        const char* cipher;
    } cases[] = {
        {16, "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {24, "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {32, "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& c : cases) {
        const Bytes key = sequence(c.keyBytes);
        EXPECT_EQ(engine(AES_DIRECTION_ENCRYPT, key, plain, AES_MODE_ECB), hex(c.cipher)) << c.keyBytes;
        EXPECT_EQ(engine(AES_DIRECTION_DECRYPT, key, hex(c.cipher), AES_MODE_ECB), plain) << c.keyBytes;
        // The context functions give the same block.
        rijndael_ctx ctx;
        ASSERT_EQ(rijndael_set_key(&ctx, key.data(), keyBitsOf(key)), 0);
        Bytes block = plain;
        // Input and output are the same block, so this also covers in-place use. The decryption
        // below starts from the ciphertext left here.
        rijndael_encrypt(&ctx, block.data(), block.data());
        EXPECT_EQ(block, hex(c.cipher));
        rijndael_decrypt(&ctx, block.data(), block.data());
        EXPECT_EQ(block, plain);
    }
}

TEST(AesCipher, Sp80038aEcbAndCbcVectors) {
    const Bytes plain =
        hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
            "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    // The ECB cases are handed this IV as well, and their expected ciphertext holds only if ECB
    // ignores it.
    const Bytes iv = sequence(16);
    struct Case {
        const char* name;
        Bytes key;
        int mode;
        Bytes cipher;
    } cases[] = {
        {"F.1.1 ECB-AES128", hex("2b7e151628aed2a6abf7158809cf4f3c"), AES_MODE_ECB,
         hex("3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
             "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4")},
        {"F.1.3 ECB-AES192", hex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b"), AES_MODE_ECB,
         hex("bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eef"
             "ef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72fb16691603c18e0e")},
        {"F.1.5 ECB-AES256", hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"),
         AES_MODE_ECB,
         hex("f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
             "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7")},
        {"F.2.1 CBC-AES128", hex("2b7e151628aed2a6abf7158809cf4f3c"), AES_MODE_CBC,
         hex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
             "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7")},
        {"F.2.3 CBC-AES192", hex("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b"), AES_MODE_CBC,
         hex("4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
             "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd")},
        {"F.2.5 CBC-AES256", hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"),
         AES_MODE_CBC,
         hex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
             "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine(AES_DIRECTION_ENCRYPT, c.key, plain, c.mode, &iv), c.cipher) << c.name;
        EXPECT_EQ(engine(AES_DIRECTION_DECRYPT, c.key, c.cipher, c.mode, &iv), plain) << c.name;
        const int bits = keyBitsOf(c.key);
        Bytes out(plain.size());
        // The same vectors again through the wrappers that take an IV. The length is in bytes: 64
        // is the four blocks of the plain text.
        EXPECT_EQ(VPC_aes_encrypt_iv(c.key.data(), bits, plain.data(), out.data(), 64, c.mode, iv.data()), 0);
        EXPECT_EQ(out, c.cipher) << c.name;
        EXPECT_EQ(VPC_aes_decrypt_iv(c.key.data(), bits, c.cipher.data(), out.data(), 64, c.mode, iv.data()),
                  0);
        EXPECT_EQ(out, plain) << c.name;
    }
}

TEST(AesCipher, EcbModeNumbersAllMeanEcb) {
    const Bytes key = sequence(16), plain = hex("00112233445566778899aabbccddeeff");
    // The one number missing between 0 and 4 is 1; -1 and 5 are refused, as RefusalsWriteNothing
    // checks.
    for (int mode : {0, 2, 3, 4})
        EXPECT_EQ(engine(AES_DIRECTION_ENCRYPT, key, plain, mode), hex("69c4e0d86a7b0430d8cdb78070b4c55a"))
            << mode;
}

// libcrypto's AES in ECB or CBC without padding.
Bytes openssl(bool encrypt, const Bytes& key, const Bytes& in, int mode, const Bytes& iv) {
    const bool cbc = mode == AES_MODE_CBC;
    const EVP_CIPHER* cipher = nullptr;
    // The key length picks the AES variant. Whatever is not 16 or 24 bytes is taken as a 32-byte
    // key, so callers must pass one of the three sizes.
    switch (key.size()) {
        case 16:
            cipher = cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
            break;
        case 24:
            cipher = cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
            break;
        default:
            cipher = cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
            break;
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // EVP may need up to a block more than the input, so there is room for 16 extra bytes, trimmed
    // off at the end.
    Bytes out(in.size() + 16);
    int n = 0, tail = 0;
    // The chain stops at the first step that fails. Padding has to be off before the data is
    // finished: with it on, encrypting 48 bytes would give 64, and the result could not be
    // compared with the wrappers' output.
    const bool ok =
        EVP_CipherInit_ex(ctx, cipher, nullptr, key.data(), cbc ? iv.data() : nullptr, encrypt ? 1 : 0) &&
        EVP_CIPHER_CTX_set_padding(ctx, 0) &&
        EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size())) &&
        EVP_CipherFinal_ex(ctx, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    EXPECT_TRUE(ok);
    // Cuts the buffer to what libcrypto wrote. Whole blocks without padding leave nothing for the
    // final step, so tail is then 0.
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

TEST(AesCipher, MatchesLibcryptoOnRandomDataInPlaceAndOutOfPlace) {
    // The fixed seed gives the same keys and data on each run, so a round number in a failure
    // message is enough to reproduce it.
    std::mt19937 rng(2024);
    auto random = [&](size_t n) {
        Bytes b(n);
        for (auto& v : b) v = static_cast<uint8_t>(rng());
        return b;
    };
    for (int round = 0; round < 60; ++round) {
        // Key sizes cycle through 16, 24 and 32 bytes, and the mode changes every three rounds, so
        // six rounds cover all six pairs and 60 rounds cover each ten times. Round 4, for example,
        // is a 24-byte key in ECB.
        const Bytes key = random(16 + 8 * (round % 3));
        const int bits = keyBitsOf(key);
        const int mode = (round / 3) % 2 == 0 ? AES_MODE_CBC : AES_MODE_ECB;
        const Bytes iv = random(16);
        // Whole blocks only, from 1 to 70 of them, or 16 to 1120 bytes, as neither side pads.
        const Bytes plain = random(16 * (1 + rng() % 70));
        const int length = static_cast<int>(plain.size());
        const Bytes expected = openssl(true, key, plain, mode, iv);

        Bytes out(plain.size());
        ASSERT_EQ(VPC_aes_encrypt_iv(key.data(), bits, plain.data(), out.data(), length, mode, iv.data()), 0);
        EXPECT_EQ(out, expected) << "encrypt, round " << round;
        Bytes inPlace = plain;
        ASSERT_EQ(
            VPC_aes_encrypt_iv(key.data(), bits, inPlace.data(), inPlace.data(), length, mode, iv.data()), 0);
        EXPECT_EQ(inPlace, expected) << "encrypt in place, round " << round;

        EXPECT_EQ(openssl(false, key, expected, mode, iv), plain);
        // Decrypts libcrypto's ciphertext rather than our own, so an error shared by our
        // encryption and decryption cannot cancel out.
        ASSERT_EQ(VPC_aes_decrypt_iv(key.data(), bits, expected.data(), out.data(), length, mode, iv.data()),
                  0);
        EXPECT_EQ(out, plain) << "decrypt, round " << round;
        // inPlace still holds the ciphertext from the encryption above. CBC decryption XORs each
        // block with the previous ciphertext block, so working in place requires that block to be
        // kept before it is overwritten.
        ASSERT_EQ(
            VPC_aes_decrypt_iv(key.data(), bits, inPlace.data(), inPlace.data(), length, mode, iv.data()), 0);
        EXPECT_EQ(inPlace, plain) << "decrypt in place, round " << round;
    }
}

TEST(AesCipher, Aes128WrappersAreCbcWithZeroIv) {
    // The secure-print form: three 16-byte blocks, AES-128-CBC, zero IV.
    std::mt19937 rng(7);
    Bytes key(16), field(48);
    for (auto& v : key) v = static_cast<uint8_t>(rng());
    for (auto& v : field) v = static_cast<uint8_t>(rng());
    // Passed to libcrypto explicitly, while none of the wrapper calls below names an IV.
    const Bytes zeroIv(16, 0);
    const Bytes expected = openssl(true, key, field, AES_MODE_CBC, zeroIv);

    Bytes out(48);
    ASSERT_EQ(VPC_aes128_encrypt(key.data(), field.data(), out.data(), 48), 0);
    EXPECT_EQ(out, expected);
    Bytes same(48);
    ASSERT_EQ(VPC_aes_encrypt(key.data(), 128, field.data(), same.data(), 48, AES_MODE_CBC), 0);
    EXPECT_EQ(same, expected);
    // A null IV means the same as 16 zero bytes, so all three ways of encrypting must agree.
    ASSERT_EQ(VPC_aes_encrypt_iv(key.data(), 128, field.data(), same.data(), 48, AES_MODE_CBC, nullptr), 0);
    EXPECT_EQ(same, expected);

    // Decryption overwrites this copy in place; out must keep the ciphertext for the second
    // decryption below.
    Bytes back = out;
    ASSERT_EQ(VPC_aes128_decrypt(key.data(), back.data(), back.data(), 48), 0);
    EXPECT_EQ(back, field);
    ASSERT_EQ(VPC_aes_decrypt(key.data(), 128, out.data(), back.data(), 48, AES_MODE_CBC), 0);
    EXPECT_EQ(back, field);
}

TEST(AesCipher, RefusalsWriteNothing) {
    const Bytes key = sequence(32), in = sequence(32);
    // All the cases share this buffer, and it is compared after each one, so a write is pinned to
    // the case that made it.
    Bytes out(32, 0xCC);
    struct Case {
        const char* name;
        int direction;
        const uint8_t* key;
        int keyBits;
        const uint8_t* in;
        uint8_t* out;
        int length;
        int mode;
    } cases[] = {
        {"no input", 0, key.data(), 128, nullptr, out.data(), 16, 1},
        {"no output", 0, key.data(), 128, in.data(), nullptr, 16, 1},
        {"no key", 0, nullptr, 128, in.data(), out.data(), 16, 1},
        {"length 20", 0, key.data(), 128, in.data(), out.data(), 20, 1},
        {"negative length", 0, key.data(), 128, in.data(), out.data(), -16, 1},
        {"key bits 64", 0, key.data(), 64, in.data(), out.data(), 16, 1},
        {"key bits 512", 1, key.data(), 512, in.data(), out.data(), 16, 0},
        {"mode 5", 0, key.data(), 128, in.data(), out.data(), 16, 5},
        {"mode -1", 0, key.data(), 128, in.data(), out.data(), 16, -1},
        {"direction 2", 2, key.data(), 128, in.data(), out.data(), 16, 1},
        {"direction -1", -1, key.data(), 128, in.data(), out.data(), 16, 1},
    };
    // Each case spoils one argument and leaves the others valid, so the refusal can only come from
    // the one it names. The null IV is not a reason to refuse, as the zero-length call below
    // succeeds with it.
    for (const auto& c : cases) {
        EXPECT_EQ(AesBlockModeHelper(c.direction, c.key, c.keyBits, c.in, c.out, c.length, c.mode, nullptr),
                  -1)
            << c.name;
        EXPECT_EQ(out, Bytes(32, 0xCC)) << c.name;
    }
    // The wrappers hand on the refusal as -1 too.
    EXPECT_EQ(VPC_aes128_encrypt(key.data(), in.data(), out.data(), 20), -1);
    EXPECT_EQ(VPC_aes_decrypt(key.data(), 64, in.data(), out.data(), 16, 1), -1);
    // A length of 0 succeeds and writes nothing.
    EXPECT_EQ(AesBlockModeHelper(0, key.data(), 128, in.data(), out.data(), 0, 1, nullptr), 0);
    // Zero is a multiple of the block size, so it counts as valid, unlike 20 or -16.
    EXPECT_EQ(VPC_aes128_decrypt(key.data(), in.data(), out.data(), 0), 0);
    EXPECT_EQ(out, Bytes(32, 0xCC));
}

TEST(AesCipher, KeyContextSetup) {
    const Bytes key = sequence(32), plain = hex("00112233445566778899aabbccddeeff");
    rijndael_ctx ctx;
    // A refused size gives -1 in both setup functions, and so does a null context.
    EXPECT_EQ(rijndael_set_key(&ctx, key.data(), 100), -1);
    EXPECT_EQ(rijndael_set_key_enc_only(&ctx, key.data(), 100), -1);
    EXPECT_EQ(rijndael_set_key(nullptr, key.data(), 128), -1);

    ASSERT_EQ(rijndael_set_key(&ctx, key.data(), 128), 0);
    EXPECT_EQ(ctx.enc_only, 0);
    EXPECT_EQ(ctx.Nr, 10);

    // Reuses the context that was just set up for both directions, so the setup has to replace the
    // earlier flag and the round count, from 0 to 1 and from 10 to 14.
    ASSERT_EQ(rijndael_set_key_enc_only(&ctx, key.data(), 256), 0);
    EXPECT_EQ(ctx.enc_only, 1);
    EXPECT_EQ(ctx.Nr, 14);
    Bytes block(16);
    rijndael_encrypt(&ctx, plain.data(), block.data());
    // An encrypt-only context must still encrypt exactly as the engine does with the same 256-bit
    // key.
    EXPECT_EQ(block, engine(AES_DIRECTION_ENCRYPT, sequence(32), plain, AES_MODE_ECB));
    // Without a decryption schedule nothing is written.
    Bytes untouched(16, 0xCC);
    rijndael_decrypt(&ctx, block.data(), untouched.data());
    EXPECT_EQ(untouched, Bytes(16, 0xCC));
}

TEST(AesCipher, ByteHelpers) {
    const Bytes a = {1, 2, 3, 0xF0}, b = {0xFF, 2, 0, 0x0F};
    Bytes out(4);
    crypto_xor(a.data(), b.data(), out.data(), 4);
    // Byte by byte: 01 ^ FF = FE, 02 ^ 02 = 00, 03 ^ 00 = 03, F0 ^ 0F = FF.
    EXPECT_EQ(out, (Bytes{0xFE, 0, 3, 0xFF}));
    // Copies three of the four bytes, so the 0xFF left by the XOR shows that the length is kept
    // to. The fill below does the same with two bytes and leaves the 3.
    crypto_memcpy(out.data(), a.data(), 3);
    EXPECT_EQ(out, (Bytes{1, 2, 3, 0xFF}));
    crypto_memset(out.data(), 0x5A, 2);
    EXPECT_EQ(out, (Bytes{0x5A, 0x5A, 3, 0xFF}));
}

}  // namespace
