// A direct-print document's file, opened once for the whole document: the
// checks that it can be sent (a regular file that opens for reading, not
// empty, and small enough for the FILESIZE line, a signed 32-bit number),
// its size, measured once, and the open file the bytes are sent from. The
// size in the PJL header and the bytes that follow it thus come from the
// same file, even when the path is removed or replaced meanwhile.
#pragma once

#include <cstdint>
#include <cstdio>

#include "composer/common/VPC_String.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace DirectPrintComposer {

class DocumentFile {
  public:
    enum Enum_OpenResult {
        OPEN_OK = 0,
        OPEN_NOT_FOUND = 1,    // missing, or it cannot be opened for reading
        OPEN_NOT_REGULAR = 2,  // a folder, a device, a pipe, ...
        OPEN_EMPTY = 3,
        OPEN_TOO_LARGE = 4,  // 2 GiB or more: FILESIZE cannot carry the size
    };

    // The largest size FILESIZE can carry.
    static constexpr uint64_t kMaxFileSize = 0x7FFFFFFF;

    DocumentFile() = default;
    ~DocumentFile() { Close(); }
    DocumentFile(const DocumentFile&) = delete;
    DocumentFile& operator=(const DocumentFile&) = delete;

    // Closes any file held, then opens `path` and checks it. The file stays
    // open only on OPEN_OK.
    Enum_OpenResult Open(const Common::Util::VPC_String& path);
    void Close();

    bool IsOpen() const { return m_pFile != nullptr; }
    // The size measured when it was opened; 0 when none is open.
    uint32_t GetSize() const { return m_ulSize; }
    // The open file, positioned anywhere; null when none is open.
    std::FILE* Get() const { return m_pFile; }

  private:
    std::FILE* m_pFile = nullptr;
    uint32_t m_ulSize = 0;
};

// The words of a refusal, for the log.
const char* DocumentFileProblem(DocumentFile::Enum_OpenResult result);

}  // namespace DirectPrintComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
