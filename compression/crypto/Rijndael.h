// The AES block cipher (FIPS-197) for 128-, 192- and 256-bit keys.
//
// The core works on expanded round keys: rijndaelKeySetupEnc builds the
// cipher's key schedule (FIPS-197 section 5.2), rijndaelKeySetupDec the
// schedule of the equivalent inverse cipher (section 5.3.5), so that both
// directions run the same round structure over 32-bit table lookups. A
// 16-byte block maps to the state column by column, as in section 3.4.
//
// The key context bundles both schedules for the block-mode engine.
#ifndef COMPRESSION_CRYPTO_RIJNDAEL_H
#define COMPRESSION_CRYPTO_RIJNDAEL_H

#include <cstdint>

// Round-key words for the largest key: 4 x (14 + 1).
constexpr int kRijndaelMaxRoundKeyWords = 60;
constexpr int kRijndaelBlockBytes = 16;

// Key context.
struct rijndael_ctx {
    int32_t enc_only;                        // 0: both schedules set up; 1: encryption only
    int32_t Nr;                              // rounds: 10, 12 or 14
    uint32_t ek[kRijndaelMaxRoundKeyWords];  // encryption round keys
    uint32_t dk[kRijndaelMaxRoundKeyWords];  // decryption round keys (equivalent inverse cipher)
};

// Expand key (keyBits / 8 bytes) into roundKeys (room for 60 words). Return
// the number of rounds Nr (10, 12, 14), or 0, writing nothing, for a key
// length other than 128, 192 or 256 bits.
int rijndaelKeySetupEnc(uint32_t roundKeys[kRijndaelMaxRoundKeyWords], const uint8_t* key, int keyBits);
int rijndaelKeySetupDec(uint32_t roundKeys[kRijndaelMaxRoundKeyWords], const uint8_t* key, int keyBits);

// Encrypt / decrypt one 16-byte block with round keys from the matching
// setup; in and out may be the same block.
void rijndaelEncrypt(const uint32_t* roundKeys, int Nr, const uint8_t in[16], uint8_t out[16]);
void rijndaelDecrypt(const uint32_t* roundKeys, int Nr, const uint8_t in[16], uint8_t out[16]);

// Set up both schedules (enc_only 0). Return 0, or -1 when a schedule
// cannot be built (a bad key length) or the two disagree on Nr.
int rijndael_set_key(rijndael_ctx* ctx, const uint8_t* key, int keyBits);

// Set up the encryption schedule only (enc_only 1); the decryption round
// keys are cleared. Return 0 or -1 as rijndael_set_key.
int rijndael_set_key_enc_only(rijndael_ctx* ctx, const uint8_t* key, int keyBits);

// One 16-byte block; in and out may be the same block. rijndael_decrypt
// writes nothing with a context set up for encryption only.
void rijndael_encrypt(const rijndael_ctx* ctx, const uint8_t in[16], uint8_t out[16]);
void rijndael_decrypt(const rijndael_ctx* ctx, const uint8_t in[16], uint8_t out[16]);

#endif  // COMPRESSION_CRYPTO_RIJNDAEL_H
