#include "composer/composers/directprint/DocumentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VelmoraPDLComposer {
namespace PDLComposer {
namespace DirectPrintComposer {

DocumentFile::Enum_OpenResult DocumentFile::Open(const Common::Util::VPC_String& path) {
    Close();
    // Without O_NONBLOCK, opening a named pipe would wait for a writer and
    // hold the job; a regular file reads the same either way.
    const int fd = ::open(path.GetString(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return OPEN_NOT_FOUND;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return OPEN_NOT_FOUND;
    }
    Enum_OpenResult result = OPEN_OK;
    if (!S_ISREG(info.st_mode)) {
        result = OPEN_NOT_REGULAR;
    } else if (info.st_size <= 0) {
        result = OPEN_EMPTY;
    } else if (static_cast<uint64_t>(info.st_size) > kMaxFileSize) {
        result = OPEN_TOO_LARGE;
    }
    if (result != OPEN_OK) {
        ::close(fd);
        return result;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return OPEN_NOT_FOUND;
    }
    m_pFile = ::fdopen(fd, "rb");
    if (m_pFile == nullptr) {
        ::close(fd);
        return OPEN_NOT_FOUND;
    }
    m_ulSize = static_cast<uint32_t>(info.st_size);
    return OPEN_OK;
}

void DocumentFile::Close() {
    if (m_pFile != nullptr) std::fclose(m_pFile);
    m_pFile = nullptr;
    m_ulSize = 0;
}

const char* DocumentFileProblem(DocumentFile::Enum_OpenResult result) {
    switch (result) {
        case DocumentFile::OPEN_OK:
            return "none";
        case DocumentFile::OPEN_NOT_FOUND:
            return "it is missing or cannot be opened for reading";
        case DocumentFile::OPEN_NOT_REGULAR:
            return "it is not a regular file";
        case DocumentFile::OPEN_EMPTY:
            return "it is empty";
        case DocumentFile::OPEN_TOO_LARGE:
            return "it is 2 GiB or larger";
    }
    return "unknown";
}

}  // namespace DirectPrintComposer
}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
