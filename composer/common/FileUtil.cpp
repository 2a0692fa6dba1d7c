#include "composer/common/FileUtil.h"

#include <sys/types.h>

#include <cstdio>

#include "composer/stream/IDataOutput.h"

namespace VelmoraPDLComposer {
namespace PlatformDependent {

using Common::Util::VPC_String;

namespace {

// Closes the file on every path out of a copier.
class FileCloser {
  public:
    explicit FileCloser(std::FILE* file) : m_pFile(file) {}
    ~FileCloser() {
        if (m_pFile != nullptr) std::fclose(m_pFile);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

  private:
    std::FILE* m_pFile;
};

// The copy loop of the copiers: from the file's first byte, reads until
// the end-of-file indication, writing (and, with a notifier, reporting)
// every block read.
template <unsigned long kBlockSize>
bool CopyOpenFile(DataStream::IDataOutput& output, std::FILE* file,
                  PDLComposer::IWriteStreamNotifier* notifier) {
    if (std::fseek(file, 0, SEEK_SET) != 0) return false;
    unsigned char block[kBlockSize];
    while (!std::feof(file)) {
        std::size_t n = std::fread(block, 1, kBlockSize, file);
        if (std::ferror(file)) return false;
        if (!output.Write(block, static_cast<unsigned long>(n))) return false;
        if (notifier != nullptr) notifier->NotifyWriteStatus(static_cast<unsigned long>(n));
    }
    return true;
}

template <unsigned long kBlockSize>
bool CopyFile(DataStream::IDataOutput& output, const VPC_String& path,
              PDLComposer::IWriteStreamNotifier* notifier) {
    std::FILE* file = std::fopen(path.GetString(), "rb");
    if (file == nullptr) return false;
    FileCloser closer(file);
    return CopyOpenFile<kBlockSize>(output, file, notifier);
}

}  // namespace

bool DeleteFile_VPC(const VPC_String& path) {
    return std::remove(path.GetString()) == 0;
}

unsigned long GetFileSize_VPC(const VPC_String& path) {
    std::FILE* file = std::fopen(path.GetString(), "rb");
    if (file == nullptr) return 0;
    FileCloser closer(file);
    if (fseeko(file, 0, SEEK_END) != 0) return 0;
    off_t size = ftello(file);
    return size > 0 ? static_cast<unsigned long>(size) : 0;
}

bool WriteFileToStream_VPC(DataStream::IDataOutput& output, const VPC_String& path) {
    return CopyFile<1024>(output, path, nullptr);
}

bool WriteFileToStream_Use_Notifier_VPC(DataStream::IDataOutput& output, const VPC_String& path,
                                        PDLComposer::IWriteStreamNotifier& notifier) {
    return CopyFile<kNotifierBlockSize>(output, path, &notifier);
}

bool WriteOpenFileToStream_Use_Notifier_VPC(DataStream::IDataOutput& output, std::FILE* file,
                                            PDLComposer::IWriteStreamNotifier& notifier) {
    return file != nullptr && CopyOpenFile<kNotifierBlockSize>(output, file, &notifier);
}

}  // namespace PlatformDependent
}  // namespace VelmoraPDLComposer
