// The printer language of the job, which chooses the composer, with the
// settings of that language (null for the languages that have none). The
// option owns its own copy of the type info and copies it with itself.
#pragma once

#include <cstdint>

#include "composer/options/HeapCopyable.h"
#include "composer/options/IPDLTypeInfo.h"
#include "composer/options/IPrintOptionAttribute.h"

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

class PDLType : public HeapCopyable<PDLType, IPrintOptionAttribute> {
  public:
    enum Enum_PDLType : int32_t {
        PDLTYPE_PCL6 = 1,         // type info: PCL6TypeInfo
        PDLTYPE_VPL = 2,          // type info: VPLTypeInfo
        PDLTYPE_DIRECTPRINT = 3,  // no type info
        PDLTYPE_PCL3GUI = 4,      // no type info
        PDLTYPE_FAX = 5,          // type info: FAXTypeInfo
    };

    // VPL without type info.
    PDLType();
    explicit PDLType(Enum_PDLType value);
    // Keeps a copy of `typeInfo`.
    PDLType(Enum_PDLType value, const IPDLTypeInfo& typeInfo);
    PDLType(const PDLType& other);
    // The option owns a type info; a copy made by assignment would have to
    // be deep, and nothing assigns options, so there is none.
    PDLType& operator=(const PDLType&) = delete;
    ~PDLType() override;

    Enum_PDLType GetValue() const { return m_nValue; }
    void SetValue(Enum_PDLType value) { m_nValue = value; }
    // The held type info, borrowed: valid until it is replaced or the
    // option is destroyed. Null when there is none.
    IPDLTypeInfo* GetPDLTypeInfo() const { return m_pPDLTypeInfo; }
    // Replaces the held type info by a copy of `typeInfo`; nothing happens
    // when given the object already held.
    void SetPDLTypeInfo(IPDLTypeInfo& typeInfo);

  private:
    Enum_PDLType m_nValue;
    IPDLTypeInfo* m_pPDLTypeInfo;  // owned, or null
};

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
