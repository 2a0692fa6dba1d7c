// The cases of the whole-job benchmark (bench_whole_job): one native print
// job each, from the options and page data a printing app would hand over,
// through PrintJob into an output stream that only counts the bytes.
//
// Each printer language registers its cases in a file of its own in this
// folder (cases_<language>.cpp), with a static WholeJobCaseRegistrar:
//
//   static WholeJobCaseRegistrar vplJbig({"vpl-v2-jbig-colour", "VPL 2 JBIG colour",
//                                         {"pcl3 CMYK", "-sDEVICE=pcl3 -sColourModel=CMYK", "600"},
//                                         {}, true, MakeVplJbigColour});
//
// The driver runs every case upright and, when it is rotatable, rotated
// (the landscape photo turned onto the portrait page by the landscape
// orientation), each run in a process of its own so that its peak resident
// memory is its own, and prints one table beside the Ghostscript devices
// that the case names, placing the same photo on the same paper, turned
// for the rotated rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "composer/options/PrintOptionSet.h"
#include "composer/pagedata/DocumentSet.h"

namespace vpc_bench {

using VelmoraPDLComposer::PageData::DocumentSet;
using VelmoraPDLComposer::PrintOptionAttribute::PrintOptionSet;

// A paper size, the same for both sides of the table.
struct Paper {
    const char* name;   // the --paper value, e.g. "A4"
    int media;          // the Media option's size
    uint32_t width300;  // the page at 300 dpi, as the app hands it over
    uint32_t height300;
    const char* gsPaper;  // Ghostscript's -sPAPERSIZE value
};

// A5, A4, A3 or Letter by name (any case); null for another name.
const Paper* FindPaper(const std::string& name);

// What a case is given to build its job.
struct WholeJobInput {
    std::string imagePath;  // the image to print (the generated photo by default)
    std::string tempDir;    // a private, empty folder that is removed after the run
    bool rotated = false;   // turn the image a quarter onto the page
    const Paper* paper = nullptr;
};

// A Ghostscript device beside a case: its name in the table, its arguments
// (space-separated, the device and its options) and its -r value.
struct GsPeer {
    const char* label = nullptr;  // null: no such peer
    const char* args = nullptr;
    const char* resolution = nullptr;
};

struct WholeJobCase {
    const char* name;   // the --case name, e.g. "pclxl-rle"
    const char* label;  // the composer column of the table
    // The device that does the same work: rasterises the page as this job
    // does (a 1-bit CMYK raster for colour VPL, G4 pages for FAX, ...).
    GsPeer peer;
    // For PCL XL: pxlcolor, which does not rasterise but sends the source
    // image as it is; shown as a pass-through beside the rasterising peer.
    GsPeer passThrough;
    bool rotatable;  // whether the case is also run rotated
    // Fills the job's options and documents; false when the case cannot be
    // made (the run is then reported as failed).
    bool (*make)(const WholeJobInput& input, PrintOptionSet& options, DocumentSet& documents);
    // The papers the system prints this case on (space-separated names),
    // or null for every paper: on another the row says so and is not run.
    const char* papers = nullptr;
};

// Every registered case, in registration order.
std::vector<WholeJobCase>& WholeJobCases();

struct WholeJobCaseRegistrar {
    explicit WholeJobCaseRegistrar(const WholeJobCase& c) { WholeJobCases().push_back(c); }
};

// --- Helpers shared by the cases. ---

// Colour (or monochrome) portrait on the input's paper with 50-dot margins
// at `dpi`, the given PDL type (without type info), landscape orientation
// when the input is rotated, and the run's private folder as the temporary
// folder, as an app gives its cache folder (a turned photo keeps its
// decoded coefficients there).
void AddPageOptions(PrintOptionSet& options, int pdlType, int dpi, bool colour, const WholeJobInput& input);
// One page holding the image file, fit to the page.
bool AddImagePage(DocumentSet& documents, const std::string& path);

}  // namespace vpc_bench
