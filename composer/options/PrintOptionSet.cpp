#include "composer/options/PrintOptionSet.h"

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

PrintOptionSet::PrintOptionSet() {
    init();
}

PrintOptionSet::PrintOptionSet(const PrintOptionSet& other) {
    init();
    for (int32_t i = 0; i < IPrintOptionAttribute::kAttributeTypeCount; ++i) {
        if (other.m_pAttributes[i] != nullptr) m_pAttributes[i] = other.m_pAttributes[i]->CopyAlloc();
    }
}

PrintOptionSet::~PrintOptionSet() {
    removeAll();
}

bool PrintOptionSet::IsValidType(int32_t type) {
    return type >= 0 && type < IPrintOptionAttribute::kAttributeTypeCount;
}

bool PrintOptionSet::Add(const IPrintOptionAttribute& option) {
    const int32_t type = option.GetAttributeType();
    if (!IsValidType(type)) return false;
    IPrintOptionAttribute* copy = option.CopyAlloc();
    if (copy == nullptr) return false;
    if (m_pAttributes[type] != nullptr) m_pAttributes[type]->ReleaseAlloc();
    m_pAttributes[type] = copy;
    return true;
}

IPrintOptionAttribute* PrintOptionSet::Get(IPrintOptionAttribute::Enum_AttributeType type) const {
    return IsValidType(type) ? m_pAttributes[type] : nullptr;
}

void PrintOptionSet::Remove(IPrintOptionAttribute::Enum_AttributeType type) {
    if (!IsValidType(type) || m_pAttributes[type] == nullptr) return;
    m_pAttributes[type]->ReleaseAlloc();
    m_pAttributes[type] = nullptr;
}

void PrintOptionSet::removeAll() {
    for (IPrintOptionAttribute*& slot : m_pAttributes) {
        if (slot != nullptr) slot->ReleaseAlloc();
        slot = nullptr;
    }
}

void PrintOptionSet::init() {
    for (IPrintOptionAttribute*& slot : m_pAttributes) slot = nullptr;
}

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
