// Fuzzes the CTS table reader: the input is a CTS file, read from disk as the
// CTS and as the UCS file, and as a file image when its stored length agrees
// with its size (an image's length is taken from its header). Tables of the
// usual ids and of an id and signature taken from the input are requested,
// and every byte handed out is read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "colour/CCTSDecoder.h"
#include "colour/VCMSCTSInterface.h"

namespace {

const std::string& ScratchPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir != nullptr ? dir : "/tmp") + "/fuzz_cts_" + std::to_string(getpid()) + ".cts";
    }();
    return path;
}

bool WriteScratch(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(ScratchPath().c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

uint32_t Read32(const uint8_t* p, bool bigEndian) {
    return bigEndian ? uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]
                     : uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

volatile uint32_t g_sink;

void Consume(unsigned char* table) {
    uint32_t size = VCMS_GetCTSTableSize(table);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < size; ++i) sum += table[i];
    g_sink = g_sink + sum;
    VCMS_ReleaseCTSTable(table);
}

void Query(void* handle, const uint8_t* data, size_t size) {
    static const unsigned kIds[] = {0, 1, 2, 5, 6, 7, 1001, 1002, 1003, 100000, 100001, 100002};
    signed char signature[12] = {};
    if (size >= 12) std::memcpy(signature, data + size - 12, sizeof signature);
    for (unsigned id : kIds) {
        for (int length : {0, 8, 12}) {
            if (unsigned char* t = VCMS_GetCTSService(handle, id, signature, length)) Consume(t);
        }
    }
    if (size >= 16) {
        unsigned id = Read32(data + size - 16, false);
        if (unsigned char* t = VCMS_GetCTSService(handle, id, signature, 12)) Consume(t);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    if (!WriteScratch(data, size)) return 0;
    std::string path = ScratchPath();

    if (void* handle = VCMS_CreateCTSHandle(&path[0], &path[0], nullptr)) {
        Query(handle, data, size);
        VCMS_ReleaseCTSHandle(handle);
    }

    if (size >= 8) {
        bool bigEndian = data[0] == 0x56 && data[1] == 0x78;
        if (Read32(data + 4, bigEndian) == size) {
            std::vector<unsigned char> image(data, data + size);
            if (void* handle = VCMS_CreateCTSHandle(nullptr, nullptr, image.data())) {
                Query(handle, data, size);
                VCMS_ReleaseCTSHandle(handle);
            }
        }
    }
    std::remove(path.c_str());
    return 0;
}
