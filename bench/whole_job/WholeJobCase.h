// The cases of the whole-job benchmark (bench_whole_job): one native print
// job each, from the options and page data a printing app would hand over,
// through PrintJob into an output stream that only counts the bytes.
//
// Each printer language registers its cases in a file of its own in this
// folder (cases_<language>.cpp), with a static WholeJobCaseRegistrar:
//
//   static WholeJobCaseRegistrar vplJbig({"vpl-v2-jbig-colour", "VPL 2 JBIG colour",
//                                         "pxlcolor", "600", true, MakeVplJbigColour});
//
// The driver runs every case unrotated and, when it is rotatable, rotated
// (the landscape photo turned onto the portrait page by the landscape
// orientation), each run in a process of its own so that its peak resident
// memory is its own, and prints one table beside the Ghostscript device
// that the case names.
#pragma once

#include <string>
#include <vector>

#include "composer/options/PrintOptionSet.h"
#include "composer/pagedata/DocumentSet.h"

namespace vpc_bench {

using VelmoraPDLComposer::PageData::DocumentSet;
using VelmoraPDLComposer::PrintOptionAttribute::PrintOptionSet;

// What a case is given to build its job.
struct WholeJobInput {
    std::string imagePath;  // the image to print (the generated photo by default)
    std::string tempDir;    // a private, empty folder that is removed after the run
    bool rotated = false;   // turn the image a quarter onto the page
};

struct WholeJobCase {
    const char* name;          // the --case name, e.g. "pclxl-rle"
    const char* label;         // the composer column of the table
    const char* gsDevice;      // the nearest Ghostscript device, or nullptr
    const char* gsResolution;  // its -r value, e.g. "600" or "204x196"
    bool rotatable;            // whether the case is also run rotated
    // Fills the job's options and documents; false when the case cannot be
    // made (the run is then reported as failed).
    bool (*make)(const WholeJobInput& input, PrintOptionSet& options, DocumentSet& documents);
};

// Every registered case, in registration order.
std::vector<WholeJobCase>& WholeJobCases();

struct WholeJobCaseRegistrar {
    explicit WholeJobCaseRegistrar(const WholeJobCase& c) { WholeJobCases().push_back(c); }
};

// --- Helpers shared by the cases. ---

// Colour (or monochrome) A4 portrait with 50-dot margins at `dpi`, the
// given PDL type (without type info), landscape orientation when the input
// is rotated, and the run's private folder as the temporary folder, as an
// app gives its cache folder (a turned photo keeps its decoded
// coefficients there).
void AddA4Options(PrintOptionSet& options, int pdlType, int dpi, bool colour, const WholeJobInput& input);
// One page holding the image file, fit to the page.
bool AddImagePage(DocumentSet& documents, const std::string& path);

}  // namespace vpc_bench
