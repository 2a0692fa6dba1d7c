// The PCL XL composer's table of temporary files: each entry maps a key (the
// source a temporary file stands for) to the path of that file, and the
// table hands out numbered names "ToJPG<n>.jpg" for converted images. The
// composer owns one table for the life of a job and deletes every listed
// file when it is destroyed; the table itself never deletes a file. Nothing
// in a job adds entries yet, so the table stays empty and no temporary file
// is written.
#pragma once

#include <cstdint>

#include "composer/common/SingleLinkedList.h"
#include "composer/common/VPC_String.h"
#include "composer/pagedata/ListIterator.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace PCL6Composer {

// One entry: the key (compared ignoring case) and the file's path.
struct FilePathMappingTableData {
    Common::Util::VPC_String key;
    Common::Util::VPC_String filePath;
};

// Walks the entries of a table from the first, in insertion order. It
// borrows the table's list: valid only while the table exists and is
// unchanged. A copy keeps a position of its own.
class FilePathMappingTableIterator {
  public:
    explicit FilePathMappingTableIterator(Common::Util::LinkedList::ListNode<FilePathMappingTableData>* first)
        : m_position(first) {}

    bool HasNext() const { return m_position.HasNext(); }
    // The current entry, moving on; past the end an empty entry.
    FilePathMappingTableData Next() { return m_position.Next(); }

  private:
    PageData::ListIterator<FilePathMappingTableData> m_position;
};

class FilePathMappingTable {
  public:
    FilePathMappingTable() : m_nNextNumber(1) {}
    // Destroys the entries; the files stay on disk.
    ~FilePathMappingTable() = default;
    FilePathMappingTable(const FilePathMappingTable&) = delete;
    FilePathMappingTable& operator=(const FilePathMappingTable&) = delete;

    // Appends a copy of the entry; false when memory ran out.
    bool Add(const FilePathMappingTableData& data);
    // Whether some entry's key equals `key`, ignoring case.
    bool IsExist(const Common::Util::VPC_String& key) const;
    // The path of the first entry whose key equals `key` (ignoring case)
    // into `path`; false, `path` untouched, when there is none.
    bool GetFilePath(const Common::Util::VPC_String& key, Common::Util::VPC_String& path) const;
    // The next file number (1 for a new table), which then grows by one.
    uint32_t GetNextNumber() { return m_nNextNumber++; }
    // Appends "ToJPG", the next file number and ".jpg" to `name`, which may
    // already hold a folder path; false when memory ran out.
    bool GetNewFileName(Common::Util::VPC_String& name);
    // A new iterator at the first entry (null when memory ran out), given
    // back with DeleteIterator.
    FilePathMappingTableIterator* CreateIterator() const;

  private:
    const FilePathMappingTableData* find(const Common::Util::VPC_String& key) const;

    Common::Util::LinkedList::SingleLinkedList<FilePathMappingTableData> m_listEntries;
    uint32_t m_nNextNumber;  // next number of GetNewFileName
};

// Destroys an iterator made by CreateIterator; null is accepted.
void DeleteIterator(FilePathMappingTableIterator* iterator);

}  // namespace PCL6Composer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
