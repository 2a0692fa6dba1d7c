// The VPL composer's colour interface over the IPFW functions.
#include "colour/CVCMSInterface.h"

#include <cstdio>
#include <cstring>

#include "colour/IPFWInterface.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace VPLComposer {

namespace {

struct TInputMode {
    const char* name;
    int32_t format;
    int bitsPerPixel;
};

TInputMode InputMode(SAppColorMode mode) {
    switch (mode) {
        case Gray8:
            return {"Gray8", VCMS_FMT_GRAY8, 8};
        case RGB24:
            return {"RGB24", VCMS_FMT_RGB24, 24};
        case BGR24:
            return {"BGR24", VCMS_FMT_BGR24, 24};
        case CMYK32:
            return {"CMYK32", VCMS_FMT_CMYK32, 32};
        case BGRA32:
            return {"BGRA32", VCMS_FMT_BGRA32, 32};
        case RGBA32:
            return {"RGBA32", VCMS_FMT_RGBA32, 32};
        case RGBO32:
            return {"RGBO32", VCMS_FMT_RGBO32, 32};
        case ARGB32:
            return {"ARGB32", VCMS_FMT_ARGB32, 32};
        default:
            return {"", VCMS_FMT_GRAY8, 8};
    }
}

struct TOutputMode {
    const char* name;
    int32_t format;
    int bitsPerDot;
    int planes;
};

TOutputMode OutputMode(SDeviceColorMode mode) {
    switch (mode) {
        case BLACK1:
            return {"BLACK1", VCMS_FMT_BLACK1, 1, 1};
        case BLACK2:
            return {"BLACK2", VCMS_FMT_BLACK2, 2, 1};
        case BLACK4:
            return {"BLACK4", VCMS_FMT_BLACK4, 4, 1};
        case KCMY1x4:
            return {"KCMY1x4", VCMS_FMT_KCMY1X4, 1, 4};
        case KCMY2x4:
            return {"KCMY2x4", VCMS_FMT_KCMY2X4, 2, 4};
        case KCMY4x4:
            return {"KCMY4x4", VCMS_FMT_KCMY4X4, 4, 4};
        default:
            return {"", VCMS_FMT_BLACK1, 1, 1};
    }
}

constexpr int64_t kMaxRecordBytes = 0x7FFFFFFF;

}  // namespace

CVCMSInterface::CVCMSInterface()
    : m_pHandle(nullptr), m_nInputMode(Gray8), m_nOutputMode(BLACK1), m_nSourceHeight(0) {}

CVCMSInterface::~CVCMSInterface() {
    deinit();
}

std::string CVCMSInterface::CreateString(const char* ctsPath) {
    std::string s = "s_LibFullPath=\"\", s_LibPrefixName=\"\"";
    // The path goes between double quotes, where a quote or a comma would
    // end it early and name another file: such a path is left out too.
    if (ctsPath != nullptr && std::strlen(ctsPath) <= kMaxCTSPath &&
        std::strpbrk(ctsPath, "\",") == nullptr) {
        s += ",S_CTSFULLNAME=\"";
        s += ctsPath;
        s += "\"";
    }
    return s;
}

std::string CVCMSInterface::ConversionString(SAppColorMode input, unsigned long sourceHeight,
                                             SDeviceColorMode output) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "id_InputFormat=%s,id_OutputFormat=%s,id_Resolution=6x6x1, n_SourceHeight=%lu",
                  InputMode(input).name, OutputMode(output).name, sourceHeight);
    return text;
}

bool CVCMSInterface::init(const char* ctsPath, SAppColorMode input, unsigned long sourceHeight,
                          SDeviceColorMode output) {
    if (m_pHandle != nullptr) return false;
    std::string create, conversion;
    try {
        create = CreateString(ctsPath);
        conversion = ConversionString(input, sourceHeight, output);
    } catch (...) {
        return false;  // no memory for the strings; nothing unwinds into the composer
    }
    TVCMSReturnFlag flag;
    std::memset(&flag, 0, sizeof flag);
    m_pHandle = IPFW_CreateHandle(&create[0], &flag);
    if (m_pHandle == nullptr) return false;
    m_nInputMode = input;
    m_nOutputMode = output;
    m_nSourceHeight = sourceHeight;

    TVCMSReturnInfo info;
    std::memset(&info, 0, sizeof info);
    if (!IPFW_InitializeConversion(m_pHandle, &conversion[0], &info)) {
        deinit();
        return false;
    }
    return true;
}

bool CVCMSInterface::process(const SImageBufferDesc& source, SImageBufferDesc& destination) {
    if (m_pHandle == nullptr) return false;
    const TInputMode in = InputMode(m_nInputMode);
    const TOutputMode out = OutputMode(m_nOutputMode);

    // Source rows are padded to a multiple of 4 bytes.
    const int64_t srcRow = ((int64_t{in.bitsPerPixel} * source.width + 31) >> 5) << 2;
    const int64_t srcSize = srcRow * source.height;
    const int64_t dstRow = ((int64_t{destination.width} + 7) / 8) * out.bitsPerDot;
    const int64_t dstSize = dstRow * destination.height * out.planes;
    if (srcSize > kMaxRecordBytes || dstSize > kMaxRecordBytes || source.width > kMaxRecordBytes ||
        source.height > kMaxRecordBytes || destination.width > kMaxRecordBytes ||
        destination.height > kMaxRecordBytes)
        return false;

    TVCMSImageDataInfo src, dst;
    std::memset(&src, 0, sizeof src);
    std::memset(&dst, 0, sizeof dst);
    src.nFormat = in.format;
    src.nWidth = static_cast<int32_t>(source.width);
    src.nHeight = static_cast<int32_t>(source.height);
    src.nWidthBytes = static_cast<int32_t>(srcRow);
    src.nBufferSize = static_cast<int32_t>(srcSize);
    src.pData = source.data;
    dst.nFormat = out.format;
    dst.nWidth = static_cast<int32_t>(destination.width);
    dst.nHeight = static_cast<int32_t>(destination.height);
    dst.nWidthBytes = static_cast<int32_t>(dstRow);
    dst.nBufferSize = static_cast<int32_t>(dstSize);

    // A blank band succeeds with its white buffer; a refused or failed band
    // fails even when a buffer came back.
    if (!IPFW_Process(m_pHandle, 3, &src, &dst) || dst.pData == nullptr) return false;
    destination.data = dst.pData;
    destination.size = static_cast<uint32_t>(dstSize);
    return true;
}

bool CVCMSInterface::deinit() {
    if (m_pHandle == nullptr) return true;
    IPFW_ReleaseHandle(m_pHandle);
    m_pHandle = nullptr;
    m_nInputMode = Gray8;
    m_nOutputMode = BLACK1;
    m_nSourceHeight = 0;
    return true;
}

}  // namespace VPLComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
