// AES (FIPS-197) with 32-bit table lookups.
//
// The tables are computed at compile time from the field arithmetic of
// FIPS-197 section 4 rather than typed in: the S-box is the multiplicative
// inverse in GF(2^8) followed by the affine transformation (5.1.1); Te0
// combines SubBytes with one column of MixColumns (5.1.3), Td0 InvSubBytes
// with one column of InvMixColumns (5.3.3). The other three column tables
// are byte rotations of these.
#include "compression/crypto/Rijndael.h"

#include <cstddef>

#include "compression/crypto/CryptoBytes.h"

namespace {

// Multiplies by x in the field: the shift pushes bit 7 out of the byte and 0x1B folds it back in,
// so 0x57 gives 0xAE, and 0xAE gives 0x47.
constexpr uint8_t xtime(uint8_t x) {
    return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00));
}

// Product in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1 (FIPS-197 4.2).
constexpr uint8_t gmul(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    // a doubles for each bit of b and is added where that bit is set: b = 11 (binary 1011) sums a,
    // 2a and 8a.
    for (; b != 0; b >>= 1, a = xtime(a))
        if (b & 1) product ^= a;
    return product;
}

constexpr uint8_t rotl8(uint8_t x, int n) {
    return static_cast<uint8_t>((x << n) | (x >> (8 - n)));
}

constexpr uint32_t word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return (uint32_t{b0} << 24) | (uint32_t{b1} << 16) | (uint32_t{b2} << 8) | uint32_t{b3};
}

struct Tables {
    uint8_t sbox[256];
    uint8_t invSbox[256];
    uint32_t te0[256];
    uint32_t td0[256];
};

constexpr Tables makeTables() {
    Tables t{};
    // p runs through all non-zero field elements as powers of 3; q is its
    // inverse, kept as the matching power of 3^-1.
    uint8_t p = 1, q = 1;
    // 3 generates the multiplicative group, so p meets each of the 255 non-zero elements once
    // before it is 1 again. The test comes last because p also starts at 1.
    do {
        p = static_cast<uint8_t>(p ^ xtime(p));  // p x 3
        // Equivalent to multiplying by 0xF6, the inverse of 3. On the first pass q goes 0x01,
        // 0x03, 0x0F, 0xFF, then 0xF6 after the 0x09 correction, and the affine step below turns
        // that into sbox[3] = 0x7B.
        q ^= static_cast<uint8_t>(q << 1);       // q / 3
        q ^= static_cast<uint8_t>(q << 2);
        q ^= static_cast<uint8_t>(q << 4);
        if (q & 0x80) q ^= 0x09;
        const uint8_t s =
            static_cast<uint8_t>(q ^ rotl8(q, 1) ^ rotl8(q, 2) ^ rotl8(q, 3) ^ rotl8(q, 4) ^ 0x63);
        t.sbox[p] = s;
    } while (p != 1);
    // Zero has no inverse and the loop never reaches it; the affine step applied to 0 leaves just
    // its constant.
    t.sbox[0] = 0x63;
    // Needs the finished S-box, zero entry included. The S-box is a permutation, so every inverse
    // entry gets filled.
    for (int i = 0; i < 256; ++i) t.invSbox[t.sbox[i]] = static_cast<uint8_t>(i);
    for (int i = 0; i < 256; ++i) {
        const uint8_t s = t.sbox[i];
        // The top byte is state row 0, so the factors 2, 1, 1, 3 read down the first MixColumns
        // column: sbox[0] = 0x63 gives 0xC66363A5.
        t.te0[i] = word(gmul(s, 2), s, s, gmul(s, 3));
        const uint8_t v = t.invSbox[i];
        t.td0[i] = word(gmul(v, 14), gmul(v, 9), gmul(v, 13), gmul(v, 11));
    }
    return t;
}

constexpr Tables kTables = makeTables();

// n must be 1 to 31: with 0 the left shift would be by 32 bits, which is undefined. That is why te
// and td handle column 0 separately.
inline uint32_t rotr(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// Masks the index itself, so callers can pass a shifted word without clearing its upper bits.
inline uint32_t te(int column, uint32_t byte) {
    const uint32_t v = kTables.te0[byte & 0xFF];
    return column == 0 ? v : rotr(v, 8 * column);
}

inline uint32_t td(int column, uint32_t byte) {
    const uint32_t v = kTables.td0[byte & 0xFF];
    return column == 0 ? v : rotr(v, 8 * column);
}

// Big-endian on any machine, matching the tables, which hold row 0 in the top byte; store32 is the
// exact reverse.
inline uint32_t load32(const uint8_t* p) {
    return word(p[0], p[1], p[2], p[3]);
}

inline void store32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

inline uint32_t subWord(uint32_t w) {
    return word(kTables.sbox[w >> 24], kTables.sbox[(w >> 16) & 0xFF], kTables.sbox[(w >> 8) & 0xFF],
                kTables.sbox[w & 0xFF]);
}

// InvMixColumns of one word: Td0..3 include InvSubBytes, undone by the S-box.
inline uint32_t invMixColumn(uint32_t w) {
    return td(0, kTables.sbox[w >> 24]) ^ td(1, kTables.sbox[(w >> 16) & 0xFF]) ^
           td(2, kTables.sbox[(w >> 8) & 0xFF]) ^ td(3, kTables.sbox[w & 0xFF]);
}

// The 0 for an unsupported size is what both key setups pass on as their failure result.
int roundsFor(int keyBits) {
    switch (keyBits) {
        case 128:
            return 10;
        case 192:
            return 12;
        case 256:
            return 14;
        default:
            return 0;
    }
}

}  // namespace

// FIPS-197 5.2, KeyExpansion.
int rijndaelKeySetupEnc(uint32_t roundKeys[kRijndaelMaxRoundKeyWords], const uint8_t* key, int keyBits) {
    const int Nr = roundsFor(keyBits);
    if (Nr == 0 || key == nullptr || roundKeys == nullptr) return 0;
    const int Nk = keyBits / 32;
    // One four-word key for the initial XOR plus one per round: 44, 52 or 60 words, the last
    // filling the array exactly.
    const int words = 4 * (Nr + 1);
    for (int i = 0; i < Nk; ++i) roundKeys[i] = load32(key + 4 * i);
    uint8_t rcon = 1;
    for (int i = Nk; i < words; ++i) {
        uint32_t temp = roundKeys[i - 1];
        if (i % Nk == 0) {
            // Rotates left by one byte, substitutes, then adds the round constant to the top byte.
            // The constant doubles each time from 1; a 128-bit key uses ten, and the reduction in
            // xtime makes the last two 0x1B and 0x36.
            temp = subWord((temp << 8) | (temp >> 24)) ^ (uint32_t{rcon} << 24);
            rcon = xtime(rcon);
        } else if (Nk > 6 && i % Nk == 4) {
            // Reached only with 256-bit keys (Nk = 8), at i = 12, 20, 28 and so on, halfway
            // between the rotated words.
            temp = subWord(temp);
        }
        roundKeys[i] = roundKeys[i - Nk] ^ temp;
    }
    return Nr;
}

// FIPS-197 5.3.5: the encryption schedule in reverse round order, with
// InvMixColumns applied to the keys of the inner rounds.
int rijndaelKeySetupDec(uint32_t roundKeys[kRijndaelMaxRoundKeyWords], const uint8_t* key, int keyBits) {
    uint32_t enc[kRijndaelMaxRoundKeyWords];
    const int Nr = rijndaelKeySetupEnc(enc, key, keyBits);
    if (Nr == 0) return 0;
    for (int round = 0; round <= Nr; ++round)
        for (int c = 0; c < 4; ++c) {
            // With Nr = 10, words 40 to 43 of the encryption schedule become words 0 to 3 here.
            const uint32_t w = enc[4 * (Nr - round) + c];
            // The outer two keys stay as they are because they are not XORed in after an
            // InvMixColumns step; the inner ones are, so they need the same transform.
            roundKeys[4 * round + c] = (round == 0 || round == Nr) ? w : invMixColumn(w);
        }
    // The first words of this schedule are the key itself, so it is wiped before the stack space
    // is given up.
    crypto_memset(enc, 0, sizeof enc);
    return Nr;
}

void rijndaelEncrypt(const uint32_t* rk, int Nr, const uint8_t in[16], uint8_t out[16]) {
    // The whole block is loaded before anything is stored, which is what lets in and out be the
    // same block.
    uint32_t s0 = load32(in) ^ rk[0];
    uint32_t s1 = load32(in + 4) ^ rk[1];
    uint32_t s2 = load32(in + 8) ^ rk[2];
    uint32_t s3 = load32(in + 12) ^ rk[3];
    for (int round = 1; round < Nr; ++round) {
        rk += 4;
        // Taking each lower row from the next column along performs ShiftRows, so t1 reads s1, s2,
        // s3, s0. Results wait in t0 to t3 because every old column feeds all four new ones.
        const uint32_t t0 = te(0, s0 >> 24) ^ te(1, s1 >> 16) ^ te(2, s2 >> 8) ^ te(3, s3) ^ rk[0];
        const uint32_t t1 = te(0, s1 >> 24) ^ te(1, s2 >> 16) ^ te(2, s3 >> 8) ^ te(3, s0) ^ rk[1];
        const uint32_t t2 = te(0, s2 >> 24) ^ te(1, s3 >> 16) ^ te(2, s0 >> 8) ^ te(3, s1) ^ rk[2];
        const uint32_t t3 = te(0, s3 >> 24) ^ te(1, s0 >> 16) ^ te(2, s1 >> 8) ^ te(3, s2) ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    // The final round has no MixColumns, so it uses the bare S-box instead of the combined tables.
    rk += 4;
    const uint8_t* S = kTables.sbox;
    store32(out, word(S[s0 >> 24], S[(s1 >> 16) & 0xFF], S[(s2 >> 8) & 0xFF], S[s3 & 0xFF]) ^ rk[0]);
    store32(out + 4, word(S[s1 >> 24], S[(s2 >> 16) & 0xFF], S[(s3 >> 8) & 0xFF], S[s0 & 0xFF]) ^ rk[1]);
    store32(out + 8, word(S[s2 >> 24], S[(s3 >> 16) & 0xFF], S[(s0 >> 8) & 0xFF], S[s1 & 0xFF]) ^ rk[2]);
    store32(out + 12, word(S[s3 >> 24], S[(s0 >> 16) & 0xFF], S[(s1 >> 8) & 0xFF], S[s2 & 0xFF]) ^ rk[3]);
}

void rijndaelDecrypt(const uint32_t* rk, int Nr, const uint8_t in[16], uint8_t out[16]) {
    uint32_t s0 = load32(in) ^ rk[0];
    uint32_t s1 = load32(in + 4) ^ rk[1];
    uint32_t s2 = load32(in + 8) ^ rk[2];
    uint32_t s3 = load32(in + 12) ^ rk[3];
    for (int round = 1; round < Nr; ++round) {
        rk += 4;
        // InvShiftRows goes the other way round: t0 reads s0, s3, s2, s1. The round keys must come
        // from rijndaelKeySetupDec, since td mixes the columns before the key is added.
        const uint32_t t0 = td(0, s0 >> 24) ^ td(1, s3 >> 16) ^ td(2, s2 >> 8) ^ td(3, s1) ^ rk[0];
        const uint32_t t1 = td(0, s1 >> 24) ^ td(1, s0 >> 16) ^ td(2, s3 >> 8) ^ td(3, s2) ^ rk[1];
        const uint32_t t2 = td(0, s2 >> 24) ^ td(1, s1 >> 16) ^ td(2, s0 >> 8) ^ td(3, s3) ^ rk[2];
        const uint32_t t3 = td(0, s3 >> 24) ^ td(1, s2 >> 16) ^ td(2, s1 >> 8) ^ td(3, s0) ^ rk[3];
        s0 = t0, s1 = t1, s2 = t2, s3 = t3;
    }
    rk += 4;
    const uint8_t* S = kTables.invSbox;
    store32(out, word(S[s0 >> 24], S[(s3 >> 16) & 0xFF], S[(s2 >> 8) & 0xFF], S[s1 & 0xFF]) ^ rk[0]);
    store32(out + 4, word(S[s1 >> 24], S[(s0 >> 16) & 0xFF], S[(s3 >> 8) & 0xFF], S[s2 & 0xFF]) ^ rk[1]);
    store32(out + 8, word(S[s2 >> 24], S[(s1 >> 16) & 0xFF], S[(s0 >> 8) & 0xFF], S[s3 & 0xFF]) ^ rk[2]);
    store32(out + 12, word(S[s3 >> 24], S[(s2 >> 16) & 0xFF], S[(s1 >> 8) & 0xFF], S[s0 & 0xFF]) ^ rk[3]);
}

int rijndael_set_key(rijndael_ctx* ctx, const uint8_t* key, int keyBits) {
    if (ctx == nullptr) return -1;
    const int encRounds = rijndaelKeySetupEnc(ctx->ek, key, keyBits);
    const int decRounds = rijndaelKeySetupDec(ctx->dk, key, keyBits);
    // Both setups refuse a bad key before writing, so the context still holds its previous
    // contents on this return.
    if (encRounds == 0 || decRounds == 0 || encRounds != decRounds) return -1;
    ctx->enc_only = 0;
    ctx->Nr = encRounds;
    return 0;
}

int rijndael_set_key_enc_only(rijndael_ctx* ctx, const uint8_t* key, int keyBits) {
    if (ctx == nullptr) return -1;
    const int rounds = rijndaelKeySetupEnc(ctx->ek, key, keyBits);
    if (rounds == 0) return -1;
    // Removes decryption keys that an earlier rijndael_set_key may have left in the context.
    crypto_memset(ctx->dk, 0, sizeof ctx->dk);
    ctx->enc_only = 1;
    ctx->Nr = rounds;
    return 0;
}

// Reads only ek and Nr, which both set-up functions fill, so a context from either works.
void rijndael_encrypt(const rijndael_ctx* ctx, const uint8_t in[16], uint8_t out[16]) {
    rijndaelEncrypt(ctx->ek, ctx->Nr, in, out);
}

void rijndael_decrypt(const rijndael_ctx* ctx, const uint8_t in[16], uint8_t out[16]) {
    if (ctx->enc_only != 0) return;
    rijndaelDecrypt(ctx->dk, ctx->Nr, in, out);
}
