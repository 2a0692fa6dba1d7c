#include "composer/pjl/PJLPaperNames.h"

#include <cstdint>

namespace VelmoraPDLComposer {
namespace PDLComposer {

namespace {

struct PJLWord {
    int32_t code;      // the application's size or type number
    const char* word;  // its PJL word
};

constexpr PJLWord kPaperSizeWords[] = {
    {1, "LETTER"}, {3, "TABLOID"}, {5, "LEGAL"},  {7, "EXECUTIVE"}, {8, "A3"},     {9, "A4"},
    {11, "A5"},    {12, "JISB4"},  {13, "JISB5"}, {14, "FOLIO"},    {20, "COM10"}, {27, "DL"},
    {28, "C5"},    {31, "C6"},     {34, "B5"},    {37, "MONARCH"},  {70, "A6"},
};

constexpr PJLWord kPaperTypeWords[] = {
    {0, "OFF"},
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
};

template <std::size_t N>
const char* FindWord(const PJLWord (&table)[N], int32_t code) {
    for (const PJLWord& entry : table) {
        if (entry.code == code) return entry.word;
    }
    return nullptr;
}

}  // namespace

bool IsEnvelopType(PrintOptionAttribute::Media::Enum_MediaSize size) {
    switch (static_cast<int32_t>(size)) {
        case 19:
        case 20:
        case 27:
        case 28:
        case 31:
        case 37:
        case 38:
            return true;
        default:
            return false;
    }
}

const char* GetPaperSizePJLString(PrintOptionAttribute::Media::Enum_MediaSize size) {
    return FindWord(kPaperSizeWords, size);
}

const char* GetPaperTypePJLString(PrintOptionAttribute::Media::Enum_MediaType type) {
    return FindWord(kPaperTypeWords, type);
}

const char* GetPaperTypePJLWord(const PrintOptionAttribute::Media& media) {
    if (media.GetPaperTypeID() != PrintOptionAttribute::Media::MEDIATYPE_NORMAL)
        return GetPaperTypePJLString(media.GetPaperTypeID());
    return IsEnvelopType(media.GetPaperSizeID()) ? "ENV" : "OFF";
}

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
