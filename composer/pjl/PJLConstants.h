// Texts of the PJL framing that more than one writer sends.
#pragma once

namespace VelmoraPDLComposer {
namespace PDLComposer {

// The universal exit language that opens and closes every PJL job: ESC and
// "%-12345X", 9 bytes, no line end.
constexpr const char kPJLUniversalExitLanguage[] = "\x1B%-12345X";

// Every PJL line ends so.
constexpr const char kPJLLineEnd[] = "\r\n";

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
