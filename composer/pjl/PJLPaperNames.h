// The PJL words of the application's paper sizes and paper types, used by
// the command writers of every printer language.
#pragma once

#include "composer/options/Media.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {

// True for the envelope sizes 19, 20, 27, 28, 31, 37 and 38.
bool IsEnvelopType(PrintOptionAttribute::Media::Enum_MediaSize size);

// The PJL word of a paper size ("A4", "LETTER", ...); null for a size that
// has none.
const char* GetPaperSizePJLString(PrintOptionAttribute::Media::Enum_MediaSize size);

// The PJL word of a paper type ("NORMAL", "THICK", ...); null for a type
// that has none.
const char* GetPaperTypePJLString(PrintOptionAttribute::Media::Enum_MediaType type);

// The PAPERTYPE word that the printer languages' command writers send for
// the paper: plain paper (type 1) is "ENV" on an envelope size and "OFF" on
// any other; every other type is its own word, null when it has none.
const char* GetPaperTypePJLWord(const PrintOptionAttribute::Media& media);

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
