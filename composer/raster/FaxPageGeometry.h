// The page of a FAX job: a fixed fax width per paper size, the fax line
// count of each quality, and the page painted with square pixels at the fax
// width. The layout step lays FAX pages out on this page, and the FAX
// composer paints and scales them with the same numbers.
//
// Paper sizes (Media option):   fax width   lines standard   lines fine
//   1 Letter                    1728        1079             2181
//   5 Legal                     1728        1373             2776
//   8 A3                        2432        1660             3354
//   9 A4                        1728        1179             2383
//   12 JIS B4                   2048        1402             2834
// Every other paper size, or a job without a Media option, has the fax
// width 0 and no line count; a FAX job on such paper cannot be laid out.
#pragma once

#include <cstdint>

#include "composer/options/PrintOptionSet.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace FaxPageGeometry {

using PrintOptionAttribute::PrintOptionSet;

// Pixels across the fax page; 0 for paper outside the table.
uint32_t getFaxWidth(const PrintOptionSet& options);
// Fax lines of the page for the job's quality (the FAX type info's; a
// quality other than 1, standard, counts as fine, and so does a job without
// FAX type info); 0 for paper outside the table.
uint32_t getFaxRealHeight(const PrintOptionSet& options);
// The painted height: fax width x (media height / media width), truncated;
// 0 without a usable Media option or when it would pass 32 bits signed.
uint32_t getFaxHeight(const PrintOptionSet& options);
// Fax width / media width and fax height / media height, in dots of the
// Media option; 0 without a usable Media option.
double getScaleRateX(const PrintOptionSet& options);
double getScaleRateY(const PrintOptionSet& options);

}  // namespace FaxPageGeometry
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
