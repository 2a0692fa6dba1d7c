// A small lookup table from a composite key (a name and seven further parts)
// to a 32-bit ID, with a counter that hands out consecutive ID numbers. The
// entries stand in insertion order; a lookup answers the first entry whose
// key matches. The frame buffer holds one for its whole life; nothing in a
// job adds to it, so during a job it stays empty.
#pragma once

#include <cstdint>

#include "composer/common/SingleLinkedList.h"
#include "composer/common/VPCTypes.h"
#include "composer/common/VPC_String.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {

// One entry. The key parts are the name (compared ignoring case), the three
// values, the rate (compared exactly, so a NaN rate matches nothing), the
// size, the area flag and, only when the flag is non-zero, the area.
struct SplitFileIDMappingTableData {
    Common::Util::VPC_String name;
    uint32_t id;
    uint32_t firstValue;
    uint32_t secondValue;
    double rate;
    VPC_SIZE size;
    uint32_t thirdValue;
    int32_t areaFlag;
    VPC_AREA area;
};

class SplitFileIDMappingTable;

// Walks the entries of a table from the first. It borrows the table's list:
// valid only while the table exists and is unchanged.
class SplitFileIDMappingTableIterator {
  public:
    using Node = Common::Util::LinkedList::ListNode<SplitFileIDMappingTableData>;

    explicit SplitFileIDMappingTableIterator(
        const Common::Util::LinkedList::SingleLinkedList<SplitFileIDMappingTableData>& list);
    // A cell of its own holding the same node.
    SplitFileIDMappingTableIterator(const SplitFileIDMappingTableIterator& other);
    SplitFileIDMappingTableIterator& operator=(const SplitFileIDMappingTableIterator& other);
    ~SplitFileIDMappingTableIterator();

    bool HasNext() const;
    // The current entry, moving on to the next. Only after HasNext answered
    // true; past the end it answers an empty entry and stays there.
    const SplitFileIDMappingTableData& Next();

  private:
    // A heap cell holding the current node (null at the end); the cell
    // itself is null only when it could not be allocated.
    Node** m_ppCurrent;
};

class SplitFileIDMappingTable {
  public:
    SplitFileIDMappingTable();
    ~SplitFileIDMappingTable();
    SplitFileIDMappingTable(const SplitFileIDMappingTable&) = delete;
    SplitFileIDMappingTable& operator=(const SplitFileIDMappingTable&) = delete;

    // Appends an entry with the given ID, without looking for an equal key.
    // The third value comes before the size here and after it in the entry.
    void Add(const Common::Util::VPC_String& name, uint32_t first, uint32_t second, double rate,
             uint32_t third, VPC_SIZE size, int areaFlag, VPC_AREA area, uint32_t id);
    // The same with the ID taken from GetNextNumber().
    void Add(const Common::Util::VPC_String& name, uint32_t first, uint32_t second, double rate,
             uint32_t third, VPC_SIZE size, int areaFlag, VPC_AREA area);
    bool IsExist(const Common::Util::VPC_String& name, uint32_t first, uint32_t second, double rate,
                 uint32_t third, VPC_SIZE size, int areaFlag, VPC_AREA area) const;
    // The ID of the first matching entry into `id`; false, `id` untouched,
    // when none matches.
    bool GetSelectedID(const Common::Util::VPC_String& name, uint32_t first, uint32_t second, double rate,
                       uint32_t third, VPC_SIZE size, int areaFlag, VPC_AREA area, uint32_t& id) const;
    // Answers the next number, then raises it: 1, 2, 3, ... for a new table.
    uint32_t GetNextNumber();
    // A new iterator at the first entry (null when memory ran out), given
    // back with DeleteIterator.
    SplitFileIDMappingTableIterator* CreateIterator() const;

  private:
    const SplitFileIDMappingTableData* find(const Common::Util::VPC_String& name, uint32_t first,
                                            uint32_t second, double rate, uint32_t third, VPC_SIZE size,
                                            int areaFlag, VPC_AREA area) const;

    Common::Util::LinkedList::SingleLinkedList<SplitFileIDMappingTableData> m_listEntries;
    uint32_t m_nNextNumber;  // 1 when the table is made
};

// Destroys an iterator made by CreateIterator; null is accepted.
void DeleteIterator(SplitFileIDMappingTableIterator* iterator);

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
