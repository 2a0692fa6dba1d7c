// The one result code of the image library. Every operation that can fail
// answers a Status; 0 is success. The texts come from one table in Status.cpp.
#pragma once

#include <cstdint>

namespace LumImgLib {

enum Status : int32_t {
    StatusOk = 0,
    StatusUnknownError = 1,  // an internal failure, or data that are not of the codec's format
    StatusMisuse = 2,        // wrong state or bad argument; nothing was changed
    StatusNotSupported = 3,  // format or functionality the library does not handle
    StatusIOError = 4,       // a stream refused a read, write or seek
    StatusBadFormat = 5,     // the data are damaged or not of the format
};

// A constant, static text for the code; "Undefined" for any other value.
const char* StatusToString(Status status);

}  // namespace LumImgLib
