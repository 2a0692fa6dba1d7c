// The version-8 libjpeg headers, included the one way the image library
// uses them: C linkage, with the C declarations they expect before them.
// The project's include path puts the static libjpeg-turbo build's headers
// ahead of the system's version-6.2 ones.
#pragma once

#include <cstddef>
#include <cstdio>

// jpeglib.h first: jerror.h numbers its messages by JPEG_LIB_VERSION, which
// only jpeglib.h (through jconfig.h) defines.
extern "C" {
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
}

static_assert(JERR_FILE_READ == 37 && JERR_TFILE_WRITE == 68 && JWRN_JPEG_EOF == 123,
              "message codes of the version-8 library");

static_assert(JPEG_LIB_VERSION == 80, "the image library drives the version-8 libjpeg interface");
