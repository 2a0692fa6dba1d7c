// Independent witnesses for the secure-print fields: the key-seed table read
// from the configured settings file (not from the library), OpenSSL's
// AES-128-CBC with a zero IV and no padding, and the expected 48-byte field
// layout (length word, text, NUL, zeros).
#pragma once

#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace vpc_test {

using KeyRow = std::array<uint8_t, 16>;

inline bool HexToBytes(const std::string& hex, std::vector<uint8_t>* out) {
    if (hex.size() % 2 != 0) return false;
    out->clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return true;
}

// The rows of the configured key-seed table file; empty when unreadable.
inline std::vector<KeyRow> LoadKeySeedTable() {
    std::vector<KeyRow> rows;
    std::ifstream file(VPC_TEST_KEYSEED_FILE);
    std::string line;
    while (std::getline(file, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<uint8_t> bytes;
        if (!HexToBytes(line, &bytes) || bytes.size() != 16) return {};
        KeyRow row;
        std::memcpy(row.data(), bytes.data(), 16);
        rows.push_back(row);
    }
    return rows;
}

// The configured secure-release marker.
inline std::string SecureReleaseMarkerText() {
    std::vector<uint8_t> bytes;
    HexToBytes(VPC_TEST_SECURE_RELEASE_MARKER_HEX, &bytes);
    return std::string(bytes.begin(), bytes.end());
}

// Row i XOR row 0 as 32 upper-case hexadecimal digits.
inline std::string GoldenKeyHex(const std::vector<KeyRow>& table, std::size_t i) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::size_t k = 0; k < 16; ++k) {
        const uint8_t b = table[i][k] ^ table[0][k];
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// Decrypts a 96-digit field with OpenSSL under `key`; false when the text is
// not 48 bytes of hexadecimal or OpenSSL fails.
inline bool DecryptField(const std::string& hex, const KeyRow& key, std::vector<uint8_t>* plain) {
    std::vector<uint8_t> cipher;
    if (hex.size() != 96 || !HexToBytes(hex, &cipher)) return false;
    const unsigned char iv[16] = {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr) return false;
    plain->assign(48 + 16, 0);
    int n = 0, tail = 0;
    const bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key.data(), iv) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
                    EVP_DecryptUpdate(ctx, plain->data(), &n, cipher.data(), 48) == 1 &&
                    EVP_DecryptFinal_ex(ctx, plain->data() + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    plain->resize(static_cast<std::size_t>(n + tail));
    return ok && plain->size() == 48;
}

// The 48-byte block a field of `text` must decrypt to.
inline std::vector<uint8_t> ExpectedFieldBlock(const std::string& text) {
    std::vector<uint8_t> block(48, 0);
    const uint32_t n = static_cast<uint32_t>(text.size());
    block[0] = static_cast<uint8_t>(n);
    block[1] = static_cast<uint8_t>(n >> 8);
    block[2] = static_cast<uint8_t>(n >> 16);
    block[3] = static_cast<uint8_t>(n >> 24);
    std::memcpy(block.data() + 4, text.data(), text.size());
    return block;
}

}  // namespace vpc_test
