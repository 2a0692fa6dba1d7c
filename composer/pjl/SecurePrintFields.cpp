#include "composer/pjl/SecurePrintFields.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "composer/common/VPC_String.h"
#include "composer/pjl/SecurePrintSettings.h"
#include "compression/crypto/VpcAes.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {

using Common::Util::VPC_String;

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Two upper-case digits per byte, high nibble first, then a NUL; `out` has
// room for 2 * n + 1 characters.
void ToHexText(const uint8_t* bytes, uint32_t n, char* out) {
    for (uint32_t i = 0; i < n; ++i) {
        out[2 * i] = kHexDigits[bytes[i] >> 4];
        out[2 * i + 1] = kHexDigits[bytes[i] & 0x0F];
    }
    out[2 * n] = '\0';
}

// Leaves `out` as the empty string when it has room for one.
bool Refuse(char* out, unsigned long size) {
    if (out != nullptr && size > 0) out[0] = '\0';
    return false;
}

// Clears a buffer that held a secret in the clear, in a way the compiler
// does not drop as a dead store.
void Wipe(void* buffer, std::size_t n) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(buffer);
    while (n-- > 0) *p++ = 0;
}

}  // namespace

int32_t DrawSeedTableIndex() {
    srand48(static_cast<long>(std::time(nullptr)));
    return static_cast<int32_t>(lrand48() % static_cast<long>(kKeySeedRowCount));
}

bool MakeGoldenKeyString(uint32_t index, char* out, unsigned long size) {
    if (out == nullptr || index >= kKeySeedRowCount || size < kGoldenKeyDigits + 1) return Refuse(out, size);
    uint8_t key[kKeySeedRowSize];
    for (uint32_t k = 0; k < kKeySeedRowSize; ++k) {
        key[k] = static_cast<uint8_t>(tbl_streamingkeyseed[index][k] ^ tbl_streamingkeyseed[0][k]);
    }
    char text[kGoldenKeyDigits + 1];
    ToHexText(key, kKeySeedRowSize, text);
    return VPC_String::CopyString(out, size, text);
}

bool FitsEncryptedField(const char* text) {
    return text != nullptr && std::strlen(text) <= kEncryptedTextMaxLength;
}

bool MakeEncryptedField(const char* plain, char* out, unsigned long size) {
    if (out == nullptr || !FitsEncryptedField(plain) || size < kEncryptedFieldDigits + 1) {
        return Refuse(out, size);
    }
    const uint32_t length = static_cast<uint32_t>(std::strlen(plain));
    uint8_t block[kEncryptedFieldBytes] = {};
    block[0] = static_cast<uint8_t>(length);
    block[1] = static_cast<uint8_t>(length >> 8);
    block[2] = static_cast<uint8_t>(length >> 16);
    block[3] = static_cast<uint8_t>(length >> 24);
    std::memcpy(block + 4, plain, length + 1);

    const int result =
        VPC_aes128_encrypt(tbl_streamingkeyseed[0], block, block, static_cast<int>(kEncryptedFieldBytes));
    if (result != 0) {
        Wipe(block, sizeof block);
        return Refuse(out, size);
    }
    char text[kEncryptedFieldDigits + 1];
    ToHexText(block, kEncryptedFieldBytes, text);
    Wipe(block, sizeof block);
    return VPC_String::CopyString(out, size, text);
}

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
