// The file functions the composers use to size, copy into the printer data
// and remove the files they handle (documents sent as they are, JPEG files
// embedded whole, temporary files).
#pragma once

#include <cstdio>

#include "composer/common/IWriteStreamNotifier.h"
#include "composer/common/VPC_String.h"

namespace VelmoraPDLComposer {
namespace DataStream {
class IDataOutput;
}
namespace PlatformDependent {

// The block size of the copiers that report their blocks.
constexpr unsigned long kNotifierBlockSize = 10240;

// Removes the file; true on success.
bool DeleteFile_VPC(const Common::Util::VPC_String& path);

// The file's size in bytes; 0 when it cannot be opened or measured.
unsigned long GetFileSize_VPC(const Common::Util::VPC_String& path);

// Copies the whole file into `output` in blocks of 1024 bytes. False when
// the file cannot be opened, a read fails or a write answers false.
bool WriteFileToStream_VPC(DataStream::IDataOutput& output, const Common::Util::VPC_String& path);

// Copies the whole file in blocks of 10240 bytes and tells `notifier` the
// size of each block after it was written. A file whose size is a multiple
// of the block size ends with one empty block, written and reported as 0.
// False when the file cannot be opened, a read fails or a write answers
// false.
bool WriteFileToStream_Use_Notifier_VPC(DataStream::IDataOutput& output, const Common::Util::VPC_String& path,
                                        PDLComposer::IWriteStreamNotifier& notifier);

// The same from a file the caller has opened (and still owns), from its
// first byte: a caller that checked the file and took its size sends the
// very file it measured. False also for a null file.
bool WriteOpenFileToStream_Use_Notifier_VPC(DataStream::IDataOutput& output, std::FILE* file,
                                            PDLComposer::IWriteStreamNotifier& notifier);

}  // namespace PlatformDependent
}  // namespace VelmoraPDLComposer
