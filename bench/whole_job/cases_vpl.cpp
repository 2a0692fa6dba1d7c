// VPL jobs of the photo at 600 dpi with the stand-in colour tables of
// samples/colour: version 2 with JBIG packets in colour and version 3 with
// LZW in monochrome. Beside them Ghostscript's devices that rasterise the
// page into the same planes: four 1-bit planes, halftoned and compressed
// (pcl3 in its CMYK model, nearer than bitcmyk, which writes the planes
// uncoded), and one 1-bit black plane (ljet4).
#include <unistd.h>

#include <string>

#include "bench/whole_job/WholeJobCase.h"
#include "composer/options/PrintOptionAttributes.h"

namespace vpc_bench {
namespace {

using namespace VelmoraPDLComposer::PrintOptionAttribute;

// The stand-in colour tables, found from this file's place in the tree.
std::string StandInColourTables() {
    std::string source = __FILE__;
    const std::string here = "bench/whole_job/cases_vpl.cpp";
    if (source.size() < here.size() || source.compare(source.size() - here.size(), here.size(), here) != 0)
        return {};
    return source.substr(0, source.size() - here.size()) + "samples/colour/standin.cts";
}

bool MakeVpl(const WholeJobInput& input, PrintOptionSet& options, DocumentSet& documents, bool colour,
             int version, int compression) {
    const std::string tables = StandInColourTables();
    if (tables.empty() || access(tables.c_str(), R_OK) != 0) return false;
    AddPageOptions(options, PDLType::PDLTYPE_VPL, 600, colour, input);
    options.Add(PDLType(PDLType::PDLTYPE_VPL, VPLTypeInfo(tables.c_str(), version, compression, 0)));
    return AddImagePage(documents, input.imagePath);
}

bool MakeVplJbigColour(const WholeJobInput& input, PrintOptionSet& options, DocumentSet& documents) {
    return MakeVpl(input, options, documents, true, VPLTypeInfo::VPLVERSION_2,
                   VPLTypeInfo::COMPRESSIONTYPE_JBIG_PACKETS);
}

bool MakeVplLzwMono(const WholeJobInput& input, PrintOptionSet& options, DocumentSet& documents) {
    return MakeVpl(input, options, documents, false, VPLTypeInfo::VPLVERSION_3,
                   VPLTypeInfo::COMPRESSIONTYPE_LZW);
}

WholeJobCaseRegistrar vplJbigColour({"vpl-v2-jbig-colour",
                                     "VPL 2 JBIG colour",
                                     {"pcl3 CMYK", "-sDEVICE=pcl3 -sColourModel=CMYK", "600"},
                                     {},
                                     true,
                                     MakeVplJbigColour});
WholeJobCaseRegistrar vplLzwMono(
    {"vpl-v3-lzw-mono", "VPL 3 LZW mono", {"ljet4", "-sDEVICE=ljet4", "600"}, {}, true, MakeVplLzwMono});

}  // namespace
}  // namespace vpc_bench
