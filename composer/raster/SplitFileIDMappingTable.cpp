/*
 * Keeps a linked list that ties a file name and the values it is used with to an id. IsExist and
 * GetSelectedID both search through find, while the iterator walks the same nodes without owning
 * them, so the list has to outlive it. Adding does not look for an equal entry; a caller that
 * wants one id per combination asks first.
 */
#include "composer/raster/SplitFileIDMappingTable.h"

#include <new>

namespace VelmoraPDLComposer {
namespace PDLComposer {

using Common::Util::VPC_String;
using Common::Util::LinkedList::SingleLinkedList;

namespace {

bool SameArea(const VPC_AREA& a, const VPC_AREA& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

// --- Iterator ---

SplitFileIDMappingTableIterator::SplitFileIDMappingTableIterator(
    const SingleLinkedList<SplitFileIDMappingTableData>& list)
    : m_ppCurrent(new (std::nothrow) Node*(list.GetHead())) {}

// The copy gets a cell of its own holding the same node, so the two iterators then advance
// independently.
SplitFileIDMappingTableIterator::SplitFileIDMappingTableIterator(const SplitFileIDMappingTableIterator& other)
    : m_ppCurrent(new (std::nothrow) Node*(other.m_ppCurrent != nullptr ? *other.m_ppCurrent : nullptr)) {}

SplitFileIDMappingTableIterator& SplitFileIDMappingTableIterator::operator=(
    const SplitFileIDMappingTableIterator& other) {
    // Guards self-assignment: without it the cell would be deleted and then read through `other`.
    if (m_ppCurrent != other.m_ppCurrent) {
        delete m_ppCurrent;
        m_ppCurrent = new (std::nothrow) Node*(other.m_ppCurrent != nullptr ? *other.m_ppCurrent : nullptr);
    }
    return *this;
}

SplitFileIDMappingTableIterator::~SplitFileIDMappingTableIterator() {
    delete m_ppCurrent;
}

// A cell that could not be allocated looks like the end of the list, so a walk then visits
// nothing.
bool SplitFileIDMappingTableIterator::HasNext() const {
    return m_ppCurrent != nullptr && *m_ppCurrent != nullptr;
}

// Past the end the answer is a shared empty entry, static so that the returned reference stays
// valid.
const SplitFileIDMappingTableData& SplitFileIDMappingTableIterator::Next() {
    static const SplitFileIDMappingTableData kEmpty{};
    if (!HasNext()) return kEmpty;
    Node* node = *m_ppCurrent;
    *m_ppCurrent = node->GetNext();
    return node->GetValue();
}

void DeleteIterator(SplitFileIDMappingTableIterator* iterator) {
    delete iterator;
}

// --- Table ---

SplitFileIDMappingTable::SplitFileIDMappingTable() : m_listEntries(), m_nNextNumber(1) {}

SplitFileIDMappingTable::~SplitFileIDMappingTable() {
    m_listEntries.RemoveAll();
}

// Stores the caller's id as it is and leaves the table's own counter where it was.
void SplitFileIDMappingTable::Add(const VPC_String& name, uint32_t first, uint32_t second, double rate,
                                  uint32_t third, VPC_SIZE size, int areaFlag, VPC_AREA area, uint32_t id) {
    // The entry's field order differs from the parameters: id comes second, and size stands before
    // third.
    const SplitFileIDMappingTableData entry{name, id, first, second, rate, size, third, areaFlag, area};
    m_listEntries.InsertNode(entry, nullptr);
}

void SplitFileIDMappingTable::Add(const VPC_String& name, uint32_t first, uint32_t second, double rate,
                                  uint32_t third, VPC_SIZE size, int areaFlag, VPC_AREA area) {
    Add(name, first, second, rate, third, size, areaFlag, area, GetNextNumber());
}

const SplitFileIDMappingTableData* SplitFileIDMappingTable::find(const VPC_String& name, uint32_t first,
                                                                 uint32_t second, double rate, uint32_t third,
                                                                 VPC_SIZE size, int areaFlag,
                                                                 VPC_AREA area) const {
    // The first match in list order wins. The rate is compared exactly, so it has to come from the
    // same calculation as the stored one. The area counts only when areaFlag is not 0: with flag
    // 0, entries differing in area alone are the same.
    for (auto* node = m_listEntries.GetHead(); node != nullptr; node = node->GetNext()) {
        const SplitFileIDMappingTableData& e = node->GetValue();
        if (e.name.CompareIgnore(name) && e.firstValue == first && e.secondValue == second &&
            e.rate == rate && e.thirdValue == third && e.size.width == size.width &&
            e.size.height == size.height && e.areaFlag == areaFlag &&
            (areaFlag == 0 || SameArea(e.area, area))) {
            return &e;
        }
    }
    return nullptr;
}

bool SplitFileIDMappingTable::IsExist(const VPC_String& name, uint32_t first, uint32_t second, double rate,
                                      uint32_t third, VPC_SIZE size, int areaFlag, VPC_AREA area) const {
    return find(name, first, second, rate, third, size, areaFlag, area) != nullptr;
}

bool SplitFileIDMappingTable::GetSelectedID(const VPC_String& name, uint32_t first, uint32_t second,
                                            double rate, uint32_t third, VPC_SIZE size, int areaFlag,
                                            VPC_AREA area, uint32_t& id) const {
    const SplitFileIDMappingTableData* e = find(name, first, second, rate, third, size, areaFlag, area);
    // Without a match `id` keeps the caller's value, so the result must be checked before using
    // it.
    if (e == nullptr) return false;
    id = e->id;
    return true;
}

// Numbers start at 1, and each call uses one up, whether or not an entry is then added with it.
uint32_t SplitFileIDMappingTable::GetNextNumber() {
    return m_nNextNumber++;
}

// Null when out of memory; otherwise the caller owns the iterator and ends it with DeleteIterator.
SplitFileIDMappingTableIterator* SplitFileIDMappingTable::CreateIterator() const {
    return new (std::nothrow) SplitFileIDMappingTableIterator(m_listEntries);
}

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
