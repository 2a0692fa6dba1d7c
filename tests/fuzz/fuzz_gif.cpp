// Fuzzes the GIF decoder: the input is a GIF file, decoded whole into a
// destination format picked by its last byte, then again from the top with
// a window of columns (see tests/imagelib/png/fuzz_decode.h).
#include <cstddef>
#include <cstdint>

#include "imagelib/gif/GIFDecoder.h"
#include "tests/imagelib/png/fuzz_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vpc_test::FuzzDecode<LumImgLib::GIFDecoder>(data, size);
    return 0;
}
