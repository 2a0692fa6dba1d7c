// Status texts, the row size rule, band sizes, format ordering and SharedPtr.
#include <gtest/gtest.h>

#include <set>

#include "imagelib/core/ImageInfo.h"
#include "imagelib/core/SharedPtr.h"
#include "imagelib/core/Status.h"

using namespace LumImgLib;

TEST(CoreTypes, StatusTexts) {
    EXPECT_STREQ(StatusToString(StatusOk), "Ok");
    EXPECT_STREQ(StatusToString(StatusUnknownError), "Unknown error");
    EXPECT_STREQ(StatusToString(StatusMisuse), "Library interface misuse");
    EXPECT_STREQ(StatusToString(StatusNotSupported), "Format or functionality is not supported");
    EXPECT_STREQ(StatusToString(StatusIOError), "I/O error");
    EXPECT_STREQ(StatusToString(StatusBadFormat), "Bad format");
    // The casts reach one value above the named statuses and one below them. Both must land on the
    // fallback text, so a lookup has to handle negative input as well as input that is too large.
    EXPECT_STREQ(StatusToString(static_cast<Status>(6)), "Undefined");
    EXPECT_STREQ(StatusToString(static_cast<Status>(-1)), "Undefined");
}

// The expected size is the packed bits rounded up to whole bytes, then up to the alignment. Three
// 8-bit RGB pixels take 9 bytes, which alignment 4 turns into 12, and nine one-bit pixels take 2
// bytes. A colour space that is unknown or outside the enum gives 0.
TEST(CoreTypes, RowBytes) {
    struct Case {
        ImageFormat format;
        uint32_t width;
        uint64_t expected;
    };
    const Case cases[] = {
        {{ColorSpaceRGB, 8, 4}, 0, 0},
        {{ColorSpaceUnknown, 8, 4}, 100, 0},
        {{ColorSpaceRGB, 8, 4}, 3, 12},
        {{ColorSpaceBW, 1, 1}, 9, 2},
        {{ColorSpaceRGBA, 16, 1}, 3, 24},
        {{ColorSpaceGray, 8, 0}, 5, 5},  // alignment 0 counts as 1
        {{static_cast<ColorSpace>(42), 8, 1}, 5, 0},
        // A width from a file times 8 bytes a pixel passes 32 bits and must not wrap.
        {{ColorSpaceRGBA, 16, 4}, 0xFFFFFFFFu, 0xFFFFFFFFull * 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.format.rowBytes(c.width), c.expected)
            << ColorSpaceToString(c.format.colorSpace) << " " << c.width;
}

// The results follow the first argument divided by the second, plus one: 64000 / 64000 + 1 is 2,
// and 100 / 300 + 1 is 1. If either of these is 0, the third argument is returned instead.
// Otherwise the third argument is no cap, as the last case shows with 7.
TEST(CoreTypes, BufferNumScanlines) {
    EXPECT_EQ(GetBufferNumScanlines(64000, 64000, 10), 2u);
    EXPECT_EQ(GetBufferNumScanlines(0, 100, 10), 10u);
    EXPECT_EQ(GetBufferNumScanlines(64000, 0, 10), 10u);
    EXPECT_EQ(GetBufferNumScanlines(100, 300, 7), 1u);
    EXPECT_EQ(GetBufferNumScanlines(0xFFFFFFFFu, 1, 7), 0xFFFFFFFFu);  // saturates instead of wrapping to 0
}

TEST(CoreTypes, RotateDimensions) {
    // 45 is not a named rotation and must leave both sides as they are, like 0 and 180.
    for (Rotation r : {Rotation0, Rotation90, Rotation180, Rotation270, static_cast<Rotation>(45)}) {
        uint32_t w = 200, h = 100;
        RotateDimensions(w, h, r);
        const bool swapped = r == Rotation90 || r == Rotation270;
        EXPECT_EQ(w, swapped ? 100u : 200u) << r;
        EXPECT_EQ(h, swapped ? 200u : 100u) << r;
    }
}

TEST(CoreTypes, PixelFormatOrder) {
    EXPECT_TRUE(PixelFormat(ColorSpaceUnknown, 8) == PixelFormat(ColorSpaceUnknown, 16));
    EXPECT_TRUE(PixelFormat(ColorSpaceGray, 8) < PixelFormat(ColorSpaceGray, 16));
    EXPECT_TRUE(PixelFormat(ColorSpaceGray, 16) < PixelFormat(ColorSpaceRGB, 8));
    EXPECT_FALSE(PixelFormat(ColorSpaceRGB, 8) < PixelFormat(ColorSpaceGray, 16));
    const std::set<PixelFormat> set = {{ColorSpaceGray, 8}, {ColorSpaceRGB, 8}, {ColorSpaceUnknown, 8}};
    // The set holds the unknown format with 8 bits, yet a lookup with 16 finds it, because
    // ordering ignores the bits of an unknown colour space just as equality does. For gray the
    // bits count, so the next lookup misses.
    EXPECT_EQ(set.count(PixelFormat(ColorSpaceUnknown, 16)), 1u);
    EXPECT_EQ(set.count(PixelFormat(ColorSpaceGray, 16)), 0u);
}

TEST(CoreTypes, ImageInfoCompareIgnoresBitsOfUnknown) {
    ImageInfo a(ImageFormat(ColorSpaceUnknown, 8, 1), 0, 0);
    ImageInfo b(ImageFormat(ColorSpaceUnknown, 16, 1), 0, 0);
    EXPECT_TRUE(a == b);
    ImageInfo c(ImageFormat(ColorSpaceRGB, 8, 1), 10, 20, 300, 300);
    ImageInfo d = c;
    EXPECT_TRUE(c == d);
    d.yResolution = 301;
    EXPECT_FALSE(c == d);
    // 28 bytes is the size of seven 4-byte fields without padding, so adding or widening a field
    // breaks this check.
    EXPECT_EQ(sizeof(ImageInfo), 28u);
}

TEST(CoreTypes, EnumTexts) {
    EXPECT_STREQ(ColorSpaceToString(ColorSpaceGrayAlpha), "ColorSpaceGrayAlpha");
    EXPECT_STREQ(ColorSpaceToString(ColorSpaceBW), "ColorSpaceBW");
    EXPECT_STREQ(ColorSpaceToString(static_cast<ColorSpace>(9)), "Undefined");
    EXPECT_STREQ(BitsPerChannelToString(16), "bitsPerChannel16");
    EXPECT_STREQ(BitsPerChannelToString(4), "Undefined");
    EXPECT_STREQ(BPCToString(BPC2), "BPC2");
    EXPECT_STREQ(BPCToString(static_cast<BPC>(0)), "Undefined Or BPC0");
    EXPECT_STREQ(CompressionToString(CompressionFAXG3), "FAXG3");
    EXPECT_STREQ(CompressionToString(CompressionNotSupported), "Not supported");
    EXPECT_STREQ(CompressionToString(static_cast<Compression>(6)), "Undefined");
}

namespace {
struct Base {
    virtual ~Base() {}
};
// Counts its own destruction through a borrowed pointer, so the counter must outlive the object.
struct Counted : Base {
    explicit Counted(int* d) : deaths(d) {}
    ~Counted() override { ++*deaths; }
    int* deaths;
};
// No virtual destructor: the counter block must still delete it as itself.
struct PlainBase {
    int tag = 0;
};
struct PlainDerived : PlainBase {
    explicit PlainDerived(int* d) : deaths(d) {}
    ~PlainDerived() { ++*deaths; }
    int* deaths;
};
}  // namespace

TEST(SharedPtr, LastCopyDeletesOnceThroughTheConcreteType) {
    int deaths = 0;
    {
        SharedPtr<Base> base;
        {
            SharedPtr<Counted> concrete(new Counted(&deaths));
            // The converting assignment shares one count between two pointer types, hence 2 on the
            // next line. When the inner scope ends, only base still owns the object.
            base = concrete;
            EXPECT_EQ(base.useCount(), 2);
        }
        EXPECT_EQ(deaths, 0);
        SharedPtr<Base>& alias = base;
        // base is the sole owner here, so an assignment that released the old object before taking
        // the new one would delete it.
        base = alias;  // self-assignment keeps the object
        EXPECT_EQ(deaths, 0);
        EXPECT_TRUE(static_cast<bool>(base));
        // The second owner keeps the object alive through the reset below, and its end of scope
        // brings deaths to 1.
        SharedPtr<Base> copy(base);
        base.reset();
        EXPECT_FALSE(static_cast<bool>(base));
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);

    // Deleting a PlainDerived through a PlainBase pointer would be undefined behaviour. The count
    // of 1 depends on the conversion carrying over the way to delete the concrete type.
    int plainDeaths = 0;
    { SharedPtr<PlainBase> p(SharedPtr<PlainDerived>(new PlainDerived(&plainDeaths))); }
    EXPECT_EQ(plainDeaths, 1);

    // A null pointer of a derived type makes an empty pointer with count 0, not an owner of null
    // with count 1.
    SharedPtr<Base> empty(static_cast<Counted*>(nullptr));
    EXPECT_FALSE(static_cast<bool>(empty));
    EXPECT_EQ(empty.useCount(), 0);
}
