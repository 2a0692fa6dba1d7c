// Base of every print option. An option is a small value object that
// carries its kind; the option set files it under that kind's number, and
// the composers cast what they get back to the class the kind names.
//
// Ownership: an option set stores only copies it made with CopyAlloc and
// gives them back with ReleaseAlloc, so every concrete option class has
// both, from HeapCopyable (composer/options/HeapCopyable.h). ReleaseAlloc
// deletes the object itself; call it only on heap objects, and only on
// non-null pointers.
#pragma once

#include <cstdint>

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

class IPrintOptionAttribute {
  public:
    // The option kinds; each number is also the option's slot in a set.
    enum Enum_AttributeType : int32_t {
        ATTRIBUTETYPE_CHROMATICITY = 0,
        ATTRIBUTETYPE_LAYOUT = 1,  // shared by NUP and ImageSize
        ATTRIBUTETYPE_RESERVED_2 = 2,
        ATTRIBUTETYPE_RESERVED_3 = 3,
        ATTRIBUTETYPE_MEDIA = 4,
        ATTRIBUTETYPE_COPIES = 5,
        ATTRIBUTETYPE_ORIENTATION = 6,
        ATTRIBUTETYPE_RESOLUTION = 7,
        ATTRIBUTETYPE_DUPLEX = 8,
        ATTRIBUTETYPE_PDLTYPE = 9,
        ATTRIBUTETYPE_TEMPFOLDER = 10,
        ATTRIBUTETYPE_JOBNAME = 11,
        ATTRIBUTETYPE_MANUFACTURERTYPE = 12,
        ATTRIBUTETYPE_CONFIDENTIALPRINT = 13,
        ATTRIBUTETYPE_JOBACCOUNTING = 14,
        ATTRIBUTETYPE_COLLATE = 15,
        ATTRIBUTETYPE_DOCUMENTQUALITY = 16,
        ATTRIBUTETYPE_COLORSCALEMODE = 17,
        ATTRIBUTETYPE_SECUREPRINT = 18,
        ATTRIBUTETYPE_USERNAME = 19,
    };
    // Number of kinds, and so of slots in an option set.
    static constexpr int32_t kAttributeTypeCount = 20;

    virtual ~IPrintOptionAttribute() = default;

    // A new heap copy of the same class (null when memory ran out).
    virtual IPrintOptionAttribute* CopyAlloc() const = 0;
    // Deletes this heap object.
    virtual void ReleaseAlloc() = 0;

    Enum_AttributeType GetAttributeType() const { return m_nAttributeType; }

  protected:
    explicit IPrintOptionAttribute(Enum_AttributeType type) : m_nAttributeType(type) {}
    IPrintOptionAttribute(const IPrintOptionAttribute&) = default;
    IPrintOptionAttribute& operator=(const IPrintOptionAttribute&) = default;

  private:
    Enum_AttributeType m_nAttributeType;  // set by each constructor, never changed
};

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
