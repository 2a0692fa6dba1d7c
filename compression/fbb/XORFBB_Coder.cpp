// FBB coder: literal runs and back references over the 64 chosen distances.
//
// At each position the table's distances are tried in the order the
// analysis ranked them, most frequent first; the search stops at the first
// new longest match that reaches its entry's threshold, so the level trades
// search effort against the length of the references.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "compression/ByteRuns.h"
#include "compression/fbb/BandBlock.h"
#include "compression/fbb/XORFBB_Search.h"

namespace {

// The block body after the magic and R: `pos` counts bytes from offset 8, the
// way the three-quarter limit is measured.
struct BodyWriter {
    unsigned char* body;    // dst + 8
    size_t pos;             // bytes written after offset 8
    size_t runCountAt = 0;  // offset of the open literal run's count byte
    size_t runLength = 0;   // bytes in the open literal run, 0 when none is open

    void closeRun() {
        if (runLength == 0) return;
        body[runCountAt] = static_cast<unsigned char>(runLength - 1);
        runLength = 0;
    }

    // False when the byte (and the count byte of a new run) would take the
    // body past `limit`.
    bool literal(unsigned char b, size_t limit) {
        const size_t need = runLength == 0 ? 2 : 1;
        if (pos + need > limit) return false;
        if (runLength == 0) runCountAt = pos++;
        body[pos++] = b;
        if (++runLength == kFBBMaxLiteralRun) closeRun();
        return true;
    }

    void reference(size_t length, size_t entry) {
        closeRun();
        const size_t code = length - kFBBMinMatch;
        body[pos++] = static_cast<unsigned char>(0x80 | (code & 0x7F));
        body[pos++] = static_cast<unsigned char>(((code >> 7) & 3) * 64 + entry);
    }
};

}  // namespace

int iCSTFBB_WriteBiLLine(unsigned char* stream, const unsigned char* data, size_t rowLength, size_t rowCount,
                         const XORFBB_SearchTables& tables) {
    const size_t n = rowLength * rowCount;
    const size_t limit = (3 * n) / 4;
    const uint16_t* dist = tables.distance;
    const uint16_t* thr = tables.threshold;

    BodyWriter w{stream + kFBBTableOffset, 0};
    uint16_t largest = 0;
    for (size_t j = 0; j < kFBBDistances; ++j) {
        xorBandPutU16(w.body + w.pos, dist[j]);
        w.pos += 2;
        largest = std::max(largest, dist[j]);
    }
    // The first R bytes go out as they are, since references from there would
    // mostly reach before the data; never more than the data holds.
    const size_t leading = std::min({static_cast<size_t>(largest), kFBBMaxLeading, n});
    xorBandPutU32(stream + 4, static_cast<uint32_t>(leading));
    if (leading > 0) std::memcpy(w.body + w.pos, data, leading);
    w.pos += leading;

    size_t p = leading;
    while (p < n) {
        const size_t left = n - p;
        if (left >= kFBBMinMatch) {
            const size_t maxLen = std::min(left, kFBBMaxMatch);
            const unsigned char* cur = data + p;
            // Only matches of 3 bytes or more count: a shorter one can never
            // end the search (every threshold is 3 or more), never be taken,
            // and never hide a longer one, so candidates are first compared
            // three bytes at once.
            const unsigned c0 = cur[0], c1 = cur[1], c2 = cur[2];
            size_t best = 0;
            size_t bestEntry = 0;
            for (size_t j = 0; j < kFBBDistances; ++j) {
                const size_t d = dist[j];
                if (d > p) continue;
                const unsigned char* ref = cur - d;
                // One branch for all three bytes: which candidates match is
                // data-dependent, and a branch per byte mispredicts often.
                if (((ref[0] ^ c0) | (ref[1] ^ c1) | (ref[2] ^ c2)) != 0) continue;
                const size_t k =
                    kFBBMinMatch +
                    ByteRuns::matchingPrefix(ref + kFBBMinMatch, cur + kFBBMinMatch, maxLen - kFBBMinMatch);
                if (k > best) {
                    best = k;
                    bestEntry = j;
                    if (k >= thr[j]) break;
                }
            }
            if (best >= kFBBMinMatch) {
                w.reference(best, bestEntry);
                p += best;
                continue;
            }
        }
        if (!w.literal(data[p], limit)) return XORBAND_ERR_GAVE_UP;
        ++p;
    }
    w.closeRun();
    return static_cast<int>(kFBBTableOffset + w.pos);
}
