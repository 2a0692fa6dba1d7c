// The image library links libjpeg-turbo built from Debian's source with the
// version-8 interface; this proves the archive and its headers are the ones
// in use (the system's libjpeg-dev has the version-6.2 interface).
#include <gtest/gtest.h>

#include <cstdio>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

TEST(LibjpegBuild, VersionEightInterface) { EXPECT_EQ(JPEG_LIB_VERSION, 80); }

TEST(LibjpegBuild, CreateAndDestroyCodecs) {
    jpeg_error_mgr err{};
    jpeg_decompress_struct dinfo{};
    dinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&dinfo);
    EXPECT_EQ(dinfo.global_state, 200);  // DSTATE_START
    jpeg_destroy_decompress(&dinfo);

    jpeg_compress_struct cinfo{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    EXPECT_EQ(cinfo.global_state, 100);  // CSTATE_START
    jpeg_destroy_compress(&cinfo);
}
