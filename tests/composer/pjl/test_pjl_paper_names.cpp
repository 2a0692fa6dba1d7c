// The PJL words of the paper sizes and types, and the envelope sizes.
#include <gtest/gtest.h>

#include <string>

#include "composer/pjl/PJLPaperNames.h"

namespace {

using VelmoraPDLComposer::PrintOptionAttribute::Media;
using namespace VelmoraPDLComposer::PDLComposer;

std::string Word(const char* w) {
    return w == nullptr ? "<none>" : w;
}

TEST(PJLPaperNames, SizeWords) {
    const struct {
        int size;
        const char* word;
    } cases[] = {{1, "LETTER"}, {3, "TABLOID"}, {5, "LEGAL"},  {7, "EXECUTIVE"}, {8, "A3"},     {9, "A4"},
                 {11, "A5"},    {12, "JISB4"},  {13, "JISB5"}, {14, "FOLIO"},    {20, "COM10"}, {27, "DL"},
                 {28, "C5"},    {31, "C6"},     {34, "B5"},    {37, "MONARCH"},  {70, "A6"},    {0, nullptr},
                 {2, nullptr},  {19, nullptr},  {38, nullptr}, {71, nullptr},    {-1, nullptr}};
    for (const auto& c : cases) {
        EXPECT_EQ(Word(GetPaperSizePJLString(static_cast<Media::Enum_MediaSize>(c.size))), Word(c.word))
            << c.size;
    }
}

TEST(PJLPaperNames, TypeWords) {
    const struct {
        int type;
        const char* word;
    } cases[] = {{0, "OFF"},
                 {1, "NORMAL"},
                 {2, "BOND"},
                 {3, "OHP"},
                 {4, "CARD"},
                 {5, "LABEL"},
                 {6, "USED"},
                 {7, "COLOR"},
                 {8, "ENV"},
                 {9, "RECYCLED"},
                 {10, "THICK"},
                 {11, "THIN"},
                 {12, "LETTERHEAD"},
                 {14, "COTTON"},
                 {15, "ARCHIVE"},
                 {18, "PUNCHED"},
                 {51, "THICKER"},
                 {58, "EXTRATHICK"},
                 {67, "PHOTO111-130"},
                 {68, "PHOTO131-175"},
                 {69, "PHOTO176-220"},
                 {70, "MATTEPHOTO111-130"},
                 {71, "MATTEPHOTO131-175"},
                 {72, "MATTEPHOTO176-220"},
                 {13, nullptr},
                 {16, nullptr},
                 {73, nullptr},
                 {-1, nullptr}};
    for (const auto& c : cases) {
        EXPECT_EQ(Word(GetPaperTypePJLString(static_cast<Media::Enum_MediaType>(c.type))), Word(c.word))
            << c.type;
    }
}

TEST(PJLPaperNames, EnvelopeSizes) {
    for (int size = -1; size <= 80; ++size) {
        const bool envelope =
            size == 19 || size == 20 || size == 27 || size == 28 || size == 31 || size == 37 || size == 38;
        EXPECT_EQ(IsEnvelopType(static_cast<Media::Enum_MediaSize>(size)), envelope) << size;
    }
}

}  // namespace
