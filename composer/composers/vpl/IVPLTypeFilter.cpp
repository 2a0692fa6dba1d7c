/*
 * Supplies the steps the version-specific filters share: making a compressor, compressing a plane,
 * and sending a black band as header plus data. Each failure is recorded through fail or wrote
 * before false or null is returned.
 */
#include "composer/composers/vpl/IVPLTypeFilter.h"

#include <climits>
#include <cstdint>

#include "compression/CompressorFactory.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace VPLComposer {

ICompressor* IVPLTypeFilter::createCompressor(bool stream) {
    ICompressor* compressor = CompressorFactory::create(m_nCompMode, stream, 1);
    if (compressor == nullptr) fail(FAILURE_MEMORY);
    return compressor;
}

bool IVPLTypeFilter::compressPlane(ICompressor& compressor, const unsigned char* plane,
                                   uint32_t bandWidthByte, uint32_t lines) {
    // Bytes become pixels, 600 giving 4800, in 64 bits so the product cannot wrap before the
    // INT_MAX test.
    const uint64_t width = uint64_t{bandWidthByte} * 8;
    if (plane == nullptr || width > INT_MAX || lines > INT_MAX) return fail(FAILURE_COMPRESSION);
    // Only a negative result counts as refusal; zero passes.
    if (compressor.compress(plane, static_cast<int>(width), static_cast<int>(lines)) < 0)
        return fail(FAILURE_COMPRESSION);
    return true;
}

bool IVPLTypeFilter::sendMonoBand(ICompressor& compressor, uint32_t bandIndex, const unsigned char* plane,
                                  uint32_t bandWidthByte, uint32_t lines, uint32_t widthField) {
    if (!compressPlane(compressor, plane, bandWidthByte, lines)) return false;
    const bool written = m_rUtil.WriteBandedBitmapHeaderMono(
                             static_cast<uint8_t>(bandIndex), static_cast<uint16_t>(widthField),
                             static_cast<uint16_t>(lines), static_cast<uint8_t>(m_nCompMode)) &&
                         m_rUtil.WriteBandedData(compressor.getCompressedBuf(),
                                                 static_cast<uint32_t>(compressor.getCompressedSize()));
    // Comes after the write, which reads the compressor's buffer, and runs even if that write
    // failed.
    compressor.finalize();
    return wrote(written);
}

}  // namespace VPLComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
