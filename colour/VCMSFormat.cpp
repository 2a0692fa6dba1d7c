// Row and buffer size rules of the pipeline's pixel formats.
#include "colour/VCMSFormat.h"

// Works out how many bytes rows and bands occupy from the format code, and lets a stage check a
// band record before it touches the pixels. For formats with separate planes the row size covers a
// single plane; VCMSBufferSize then multiplies by the number of planes. Sizes are 64-bit, while
// the record fields are 32-bit. Bad input gives 0 or false.
int64_t VCMSWidthBytes(int32_t format, int64_t width) {
    if (width < 0) return 0;
    switch (format) {
        case VCMS_FMT_BLACK1:
        case VCMS_FMT_KCMY1X4:
            // Rounds up to whole bytes: 9 pixels at 1 bit give (9 + 7) >> 3 = 2.
            return (width + 7) >> 3;
        case VCMS_FMT_BLACK2:
        case VCMS_FMT_KCMY2X4:
            return (width + 3) >> 2;
        case VCMS_FMT_BLACK4:
        case VCMS_FMT_KCMY4X4:
            return (width + 1) >> 1;
        case VCMS_FMT_GRAY8:
        case VCMS_FMT_GRAY8INV:
        case VCMS_FMT_GRAY8PO8:
        case VCMS_FMT_KCMY8X4:
        case VCMS_FMT_KCMYO8X5:
        case VCMS_FMT_GRAY8DIRECT:
            return width;
        case VCMS_FMT_RGB24:
        case VCMS_FMT_BGR24:
            return 3 * width;
        case VCMS_FMT_CMYK32PO8:
        case VCMS_FMT_CMYK32DIRECT:
            return 4 * width;
        default:
            // Codes 22 to 31 all take four bytes per pixel, so a new code inside that range would
            // inherit this size.
            if (format >= VCMS_FMT_BGRO32 && format <= VCMS_FMT_KCMY32) return 4 * width;
            return 0;
    }
}

int64_t VCMSBufferSize(int32_t format, int64_t width, int64_t height, int64_t rowBytes) {
    if (width < 0 || height < 0 || rowBytes < 0) return 0;
    const int64_t plane = height * rowBytes;
    switch (format) {
        case VCMS_FMT_BLACK1:
        case VCMS_FMT_BLACK2:
        case VCMS_FMT_BLACK4:
        case VCMS_FMT_GRAY8:
        case VCMS_FMT_GRAY8INV:
        case VCMS_FMT_GRAY8DIRECT:
        case VCMS_FMT_CMYK32DIRECT:
            return plane;
        case VCMS_FMT_GRAY8PO8:
            return 2 * plane;
        case VCMS_FMT_CMYK32PO8:
            // The trailing plane has one byte per pixel and no row padding, so it adds width and
            // not rowBytes: 10 rows of 100 pixels at 400 bytes need 10 * (100 + 400) = 5000.
            return height * (width + rowBytes);
        case VCMS_FMT_KCMY1X4:
        case VCMS_FMT_KCMY2X4:
        case VCMS_FMT_KCMY4X4:
        case VCMS_FMT_KCMY8X4:
            return 4 * plane;
        case VCMS_FMT_KCMYO8X5:
            return 5 * plane;
        default:
            if (format >= VCMS_FMT_RGB24 && format <= VCMS_FMT_KCMY32) return plane;
            return 0;
    }
}

bool VCMSRecordHolds(const TVCMSImageDataInfo* record, int64_t minRowBytes, int planes) {
    if (record == nullptr || record->pData == nullptr) return false;
    if (record->nWidth <= 0 || record->nHeight <= 0 || record->nWidthBytes < minRowBytes) return false;
    // Starting with a 64-bit factor keeps the whole product in 64 bits; 4 planes of 20000 rows at
    // 30000 bytes are 2400000000, beyond int32_t.
    const int64_t need = int64_t{planes} * record->nWidthBytes * record->nHeight;
    return record->nBufferSize >= need;
}
