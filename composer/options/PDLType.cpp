#include "composer/options/PDLType.h"

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

PDLType::PDLType() : PDLType(PDLTYPE_VPL) {}

PDLType::PDLType(Enum_PDLType value)
    : HeapCopyable(ATTRIBUTETYPE_PDLTYPE), m_nValue(value), m_pPDLTypeInfo(nullptr) {}

PDLType::PDLType(Enum_PDLType value, const IPDLTypeInfo& typeInfo)
    : HeapCopyable(ATTRIBUTETYPE_PDLTYPE), m_nValue(value), m_pPDLTypeInfo(typeInfo.CopyAlloc()) {}

PDLType::PDLType(const PDLType& other)
    : HeapCopyable(other),
      m_nValue(other.m_nValue),
      m_pPDLTypeInfo(other.m_pPDLTypeInfo != nullptr ? other.m_pPDLTypeInfo->CopyAlloc() : nullptr) {}

PDLType::~PDLType() {
    if (m_pPDLTypeInfo != nullptr) m_pPDLTypeInfo->ReleaseAlloc();
}

void PDLType::SetPDLTypeInfo(IPDLTypeInfo& typeInfo) {
    if (&typeInfo == m_pPDLTypeInfo) return;
    // Copy first: should the copy fail, the option keeps what it had.
    IPDLTypeInfo* copy = typeInfo.CopyAlloc();
    if (copy == nullptr) return;
    if (m_pPDLTypeInfo != nullptr) m_pPDLTypeInfo->ReleaseAlloc();
    m_pPDLTypeInfo = copy;
}

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
