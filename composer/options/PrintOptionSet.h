// The print options of one job: at most one option object per kind, in the
// slot of the kind's number. The set owns every object in it and only ever
// stores copies it made itself, so callers hand it temporaries. There are no
// defaults: a kind never added answers null and its reader decides what
// that means.
#pragma once

#include <cstdint>

#include "composer/options/IPrintOptionAttribute.h"

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

class PrintOptionSet {
  public:
    PrintOptionSet();
    // Deep: each option of `other` is copied with its CopyAlloc.
    PrintOptionSet(const PrintOptionSet& other);
    // A compiler-made assignment would share the owned options and free
    // them twice; sets are copied by construction only.
    PrintOptionSet& operator=(const PrintOptionSet&) = delete;
    virtual ~PrintOptionSet();

    // Stores a copy of `option` in the slot of its kind, releasing what was
    // there. The copy is made first, so on failure (no memory, or a kind
    // outside the table) the set is unchanged and the answer is false.
    bool Add(const IPrintOptionAttribute& option);
    // The option of `type`, owned by the set and valid until that kind is
    // added again or removed, or the set is destroyed; null when absent.
    // Callers cast it to the class that the kind names.
    IPrintOptionAttribute* Get(IPrintOptionAttribute::Enum_AttributeType type) const;
    // Releases the option of `type`, if any.
    void Remove(IPrintOptionAttribute::Enum_AttributeType type);
    // Releases every option.
    void removeAll();

  private:
    // Clears every slot without releasing anything (construction only).
    void init();
    static bool IsValidType(int32_t type);

    IPrintOptionAttribute* m_pAttributes[IPrintOptionAttribute::kAttributeTypeCount];  // owned, or null
};

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
