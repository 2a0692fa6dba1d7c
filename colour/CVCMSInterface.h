// The colour interface of the VPL composer: opens the pipeline for one page,
// converts each band buffer into printer planes and closes it again.
//
// The composer's choice of source and device colour modes becomes the
// pipeline's create and conversion strings, and each band buffer becomes the
// pipeline's band records. The output buffer belongs to the pipeline and
// stays valid until the next band or deinit; four-plane output holds the
// planes K, C, M, Y one after the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace VPLComposer {

// Source pixel layouts.
enum SAppColorMode {
    Gray8 = 1,
    RGB24 = 2,
    BGR24 = 3,
    CMYK32 = 4,
    BGRA32 = 5,
    RGBA32 = 8,
    RGBO32 = 16,
    ARGB32 = 17,
};

// Device outputs.
enum SDeviceColorMode {
    BLACK1 = 1,
    BLACK2 = 2,
    BLACK4 = 4,
    KCMY1x4 = 0x10000,
    KCMY2x4 = 0x20000,
    KCMY4x4 = 0x40000,
};

// One band buffer.
struct SImageBufferDesc {
    uint32_t width;   // pixels
    uint32_t height;  // rows
    uint32_t size;    // bytes
    unsigned char* data;
};

class CVCMSInterface {
  public:
    // The longest CTS path that is passed to the pipeline.
    static constexpr size_t kMaxCTSPath = 459;

    CVCMSInterface();
    ~CVCMSInterface();
    CVCMSInterface(const CVCMSInterface&) = delete;
    CVCMSInterface& operator=(const CVCMSInterface&) = delete;

    // Opens the pipeline for one page: the CTS file `ctsPath` (null, longer
    // than kMaxCTSPath, or holding a double quote or a comma: the built-in
    // tables), the source mode, the page's height in source rows and the
    // device mode. Fails when already open or when no handle is created.
    bool init(const char* ctsPath, SAppColorMode input, unsigned long sourceHeight, SDeviceColorMode output);

    // Converts one band. `destination` holds the output size (the source
    // size times 1 or 2); on success it gets the output pointer and the total
    // output size. Fails when the pipeline refuses or fails the band; a blank
    // band succeeds with white output.
    bool process(const SImageBufferDesc& source, SImageBufferDesc& destination);

    // Closes the pipeline; succeeds also when closed.
    bool deinit();

    // The strings init sends, for inspection.
    static std::string CreateString(const char* ctsPath);
    static std::string ConversionString(SAppColorMode input, unsigned long sourceHeight,
                                        SDeviceColorMode output);

  private:
    void* m_pHandle;  // the pipeline's CInterfaceManager; null while closed
    SAppColorMode m_nInputMode;
    SDeviceColorMode m_nOutputMode;
    unsigned long m_nSourceHeight;
};

}  // namespace VPLComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
