// Fuzzes the parameter string decoder: the first line of the input is a key,
// the rest the parameter string. Every look-up runs on that key and on the
// keys the pipeline reads, and every value byte handed out is read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "colour/CStringDecoder.h"

namespace {

const char* const kKeys[] = {
    "ID_GRAYSCALEENHANCEMENT",
    "ID_UCSSERVICE",
    "ID_EXTTABLE",
    "ID_FINEEDGE",
    "ID_INPUTFORMAT",
    "ID_OUTPUTFORMAT",
    "ID_RGBCOLOR",
    "ID_QUALITY",
    "ID_PAPERTYPE",
    "ID_EPENV",
    "ID_DUPLEX",
    "ID_CURLMODE",
    "ID_DARKENTEXT",
    "ID_HALFTONELPI",
    "ID_CONVERSIONMODE",
    "ID_RESOLUTION",
    "ID_SAVEMODE",
    "ID_PSEUDOMODE",
    "N_SOURCEHEIGHT",
    "N_BRIGHTNESS",
    "N_XRES",
    "S_LIBFULLPATH",
    "S_CTSFULLNAME",
    "XA_VCMSPARAM",
    "WIDTH",
    "SOURCEFULLPATH",
    "",
};

volatile unsigned g_sink;

void Sink(long v) {
    g_sink = g_sink + static_cast<unsigned>(v);
}

void LookUp(CStringDecoder& decoder, const char* key) {
    char value[260];
    int length = decoder.GetStringValue(key, value, sizeof value);
    for (int i = 0; i < length; ++i) Sink(value[i]);
    Sink(static_cast<long>(std::strlen(value)));
    int number = 0;
    if (decoder.GetIntegerValue(key, &number)) Sink(number);
    if (decoder.GetIDValue(key, &number)) Sink(number);
    unsigned char bytes[10];
    if (decoder.GetXAValue(key, bytes, sizeof bytes)) Sink(bytes[0]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t newline = input.find('\n');
    std::string key = newline == std::string::npos ? std::string() : input.substr(0, newline);
    std::string text = newline == std::string::npos ? input : input.substr(newline + 1);
    // The decoder reads C strings: stop each at its first zero byte.
    key = key.c_str();
    text = text.c_str();

    CStringDecoder decoder;
    decoder.SetStringInfo(text.c_str());
    LookUp(decoder, key.c_str());
    for (const char* k : kKeys) LookUp(decoder, k);
    return 0;
}
