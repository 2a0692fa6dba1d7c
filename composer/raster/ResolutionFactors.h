// How many device pixels a dot of the Media option (300 dots per inch)
// becomes. The raster composers size their pages with these factors, and
// the layout step lays every page out with the factors of its composer.
#pragma once

#include "composer/options/PrintOptionSet.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {

struct ResolutionFactors {
    double x;
    double y;
};

// X resolution / 300 and Y resolution / 300 of the Resolution option, in
// whole-number division; 2 and 2 without the option.
ResolutionFactors GetResolutionFactors(const PrintOptionAttribute::PrintOptionSet& options);

// Whether the Resolution option gives both factors at least 1. Below 300
// dots per inch they are 0, and a page of the composers that scale by them
// would have no size: such a job cannot be printed.
bool IsPrintableResolution(const PrintOptionAttribute::PrintOptionSet& options);

// The factors of the layout step for the job's PDL type: 1 and 1 for VPL
// (its raster is the Media option's own), the FAX page's scale rates for
// FAX, the resolution factors for the others.
ResolutionFactors GetLayoutResolutionFactors(const PrintOptionAttribute::PrintOptionSet& options);

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
