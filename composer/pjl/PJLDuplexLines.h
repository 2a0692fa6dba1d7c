// The duplex lines of the PJL that opens a printer language, alike for every
// language that sends them.
#pragma once

#include "composer/options/PrintOptionSet.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {

// "@PJL SET DUPLEX=OFF\r\n" for one-sided printing; "@PJL SET DUPLEX=ON\r\n"
// and the BINDING line (LONGEDGE or SHORTEDGE) for two-sided printing with
// a binding; null, no line at all, without a Duplex option or for Duplex 3
// (two-sided, binding not stated).
const char* GetDuplexPJLLines(const PrintOptionAttribute::PrintOptionSet& options);

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
