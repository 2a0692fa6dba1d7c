// ECB and CBC over the AES cipher. The chaining block starts as the IV;
// CBC decryption keeps a copy of each input block before writing the
// output, so that in and out may be the same buffer. The key schedule and
// the chaining blocks are wiped before returning.
#include "compression/crypto/AesBlockMode.h"

#include "compression/crypto/CryptoBytes.h"
#include "compression/crypto/Rijndael.h"

namespace {

constexpr int kBlock = kRijndaelBlockBytes;

bool argumentsValid(int direction, const uint8_t* key, int keyBits, const uint8_t* in, const uint8_t* out,
                    int length, int mode) {
    if (in == nullptr || out == nullptr || key == nullptr) return false;
    if (length < 0 || length % kBlock != 0) return false;
    if (keyBits != 128 && keyBits != 192 && keyBits != 256) return false;
    if (direction != AES_DIRECTION_ENCRYPT && direction != AES_DIRECTION_DECRYPT) return false;
    return mode >= AES_MODE_ECB && mode <= AES_MODE_LAST;
}

void encryptBlocks(const rijndael_ctx& ctx, const uint8_t* in, uint8_t* out, int blocks, bool cbc,
                   uint8_t chain[kBlock]) {
    for (int i = 0; i < blocks; ++i, in += kBlock, out += kBlock) {
        if (cbc) {
            crypto_xor(in, chain, out, kBlock);
            rijndael_encrypt(&ctx, out, out);
            crypto_memcpy(chain, out, kBlock);
        } else {
            rijndael_encrypt(&ctx, in, out);
        }
    }
}

void decryptBlocks(const rijndael_ctx& ctx, const uint8_t* in, uint8_t* out, int blocks, bool cbc,
                   uint8_t chain[kBlock]) {
    uint8_t kept[kBlock];
    for (int i = 0; i < blocks; ++i, in += kBlock, out += kBlock) {
        if (cbc) {
            crypto_memcpy(kept, in, kBlock);
            rijndael_decrypt(&ctx, kept, out);
            crypto_xor(out, chain, out, kBlock);
            crypto_memcpy(chain, kept, kBlock);
        } else {
            rijndael_decrypt(&ctx, in, out);
        }
    }
    crypto_memset(kept, 0, sizeof kept);
}

}  // namespace

int AesBlockModeHelper(int direction, const uint8_t* key, int keyBits, const uint8_t* in, uint8_t* out,
                       int length, int mode, const uint8_t* iv) {
    if (!argumentsValid(direction, key, keyBits, in, out, length, mode)) return -1;

    rijndael_ctx ctx;
    const int setup = rijndael_set_key(&ctx, key, keyBits);
    if (setup != 0) {
        crypto_memset(&ctx, 0, sizeof ctx);
        return setup;
    }
    uint8_t chain[kBlock];
    if (iv != nullptr) {
        crypto_memcpy(chain, iv, kBlock);
    } else {
        crypto_memset(chain, 0, kBlock);
    }
    const bool cbc = mode == AES_MODE_CBC;
    const int blocks = length / kBlock;
    if (direction == AES_DIRECTION_ENCRYPT) {
        encryptBlocks(ctx, in, out, blocks, cbc, chain);
    } else {
        decryptBlocks(ctx, in, out, blocks, cbc, chain);
    }
    crypto_memset(&ctx, 0, sizeof ctx);
    crypto_memset(chain, 0, sizeof chain);
    return 0;
}
