/*
 * Works out the factors from the option set on every call and keeps no state, so a changed
 * Resolution or PDL type option shows in the next answer.
 */
#include "composer/raster/ResolutionFactors.h"

#include "composer/options/OptionAccess.h"
#include "composer/options/PDLType.h"
#include "composer/options/ValueOptions.h"
#include "composer/raster/FaxPageGeometry.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {

using PrintOptionAttribute::IPrintOptionAttribute;
using PrintOptionAttribute::PDLType;
using PrintOptionAttribute::PrintOptionSet;
using PrintOptionAttribute::Resolution;

namespace {
constexpr uint32_t kMediaDotsPerInch = 300;
constexpr double kDefaultFactor = 2;
}  // namespace

ResolutionFactors GetResolutionFactors(const PrintOptionSet& options) {
    const auto* resolution = GetOption<Resolution>(options, IPrintOptionAttribute::ATTRIBUTETYPE_RESOLUTION);
    if (resolution == nullptr) return {kDefaultFactor, kDefaultFactor};
    // The division is done in whole numbers before the conversion to double: 600 gives 2, 1000
    // gives 3 and 200 gives 0.
    return {double(resolution->GetXResolution() / kMediaDotsPerInch),
            double(resolution->GetYResolution() / kMediaDotsPerInch)};
}

bool IsPrintableResolution(const PrintOptionSet& options) {
    const ResolutionFactors f = GetResolutionFactors(options);
    // Both axes must pass: 600 by 200 gives 2 and 0 and is refused, while a job without the option
    // passes with 2 and 2.
    return f.x >= 1 && f.y >= 1;
}

ResolutionFactors GetLayoutResolutionFactors(const PrintOptionSet& options) {
    const auto* pdl = GetOption<PDLType>(options, IPrintOptionAttribute::ATTRIBUTETYPE_PDLTYPE);
    // A missing option counts as type 0, as it does in the layout step's PdlTypeOf.
    const int32_t type = pdl != nullptr ? pdl->GetValue() : 0;
    if (type == PDLType::PDLTYPE_VPL) return {1, 1};
    if (type == PDLType::PDLTYPE_FAX)
        return {FaxPageGeometry::getScaleRateX(options), FaxPageGeometry::getScaleRateY(options)};
    return GetResolutionFactors(options);
}

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
