#include "imagelib/core/Status.h"

namespace LumImgLib {

namespace {
// Indexed by the code; one table keeps code and text together.
const char* const kStatusTexts[] = {
    "Ok",        "Unknown error", "Library interface misuse", "Format or functionality is not supported",
    "I/O error", "Bad format",
};
}  // namespace

const char* StatusToString(Status status) {
    const int32_t code = status;
    if (code < 0 || code >= static_cast<int32_t>(sizeof(kStatusTexts) / sizeof(kStatusTexts[0])))
        return "Undefined";
    return kStatusTexts[code];
}

}  // namespace LumImgLib
