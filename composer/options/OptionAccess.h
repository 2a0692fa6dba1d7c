// Typed reading of a job's options. The option set files each option under
// the number of its kind, so the slot of a kind always holds an object of
// the class that the kind names; the cast here relies on that.
#pragma once

#include "composer/options/IPrintOptionAttribute.h"
#include "composer/options/PrintOptionSet.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {

// The option of `kind` as its class `T`, or null when the job has none.
template <typename T>
const T* GetOption(const PrintOptionAttribute::PrintOptionSet& options,
                   PrintOptionAttribute::IPrintOptionAttribute::Enum_AttributeType kind) {
    return static_cast<const T*>(options.Get(kind));
}

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
