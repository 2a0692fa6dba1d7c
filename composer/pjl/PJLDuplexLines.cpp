#include "composer/pjl/PJLDuplexLines.h"

#include "composer/options/OptionAccess.h"
#include "composer/options/ValueOptions.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {

using PrintOptionAttribute::Duplex;
using PrintOptionAttribute::IPrintOptionAttribute;

const char* GetDuplexPJLLines(const PrintOptionAttribute::PrintOptionSet& options) {
    const Duplex* duplex = GetOption<Duplex>(options, IPrintOptionAttribute::ATTRIBUTETYPE_DUPLEX);
    if (duplex == nullptr) return nullptr;
    switch (duplex->GetValue()) {
        case Duplex::DUPLEX_OFF:
            return "@PJL SET DUPLEX=OFF\r\n";
        case Duplex::DUPLEX_LONG_EDGE:
            return "@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=LONGEDGE\r\n";
        case Duplex::DUPLEX_SHORT_EDGE:
            return "@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=SHORTEDGE\r\n";
        default:
            return nullptr;
    }
}

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
