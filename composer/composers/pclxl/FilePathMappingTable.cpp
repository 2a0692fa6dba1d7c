/*
 * Keeps key-to-path pairs in a singly linked list and searches it from the front, so the existence
 * test and the path query agree on the first match. Names for new files are numbered from a
 * counter held in the table.
 */
#include "composer/composers/pclxl/FilePathMappingTable.h"

#include <new>

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL6Composer {

using Common::Util::VPC_String;

bool FilePathMappingTable::Add(const FilePathMappingTableData& data) {
    return m_listEntries.InsertNode(data, nullptr);
}

const FilePathMappingTableData* FilePathMappingTable::find(const VPC_String& key) const {
    for (auto* node = m_listEntries.GetHead(); node != nullptr; node = node->GetNext()) {
        // Points into the list node, not at a copy, so it is good only as long as the entry.
        if (node->GetValue().key.CompareIgnore(key)) return &node->GetValue();
    }
    return nullptr;
}

bool FilePathMappingTable::IsExist(const VPC_String& key) const {
    return find(key) != nullptr;
}

bool FilePathMappingTable::GetFilePath(const VPC_String& key, VPC_String& path) const {
    const FilePathMappingTableData* entry = find(key);
    if (entry == nullptr) return false;
    path = entry->filePath;
    return true;
}

// With `name` holding "out/", a new table makes "out/ToJPG1.jpg", and the next call takes number
// 2.
bool FilePathMappingTable::GetNewFileName(VPC_String& name) {
    return name.AttachString(VPC_String("ToJPG")) && name.AttachIntegerValue(GetNextNumber()) &&
           name.AttachString(VPC_String(".jpg"));
}

FilePathMappingTableIterator* FilePathMappingTable::CreateIterator() const {
    return new (std::nothrow) FilePathMappingTableIterator(m_listEntries.GetHead());
}

void DeleteIterator(FilePathMappingTableIterator* iterator) {
    delete iterator;
}

}  // namespace PCL6Composer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
