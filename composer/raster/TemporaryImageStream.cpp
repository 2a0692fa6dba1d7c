#include "composer/raster/TemporaryImageStream.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <new>

#include "composer/common/NativeLog.h"
#include "composer/options/OptionAccess.h"
#include "composer/options/StringOptions.h"
#include "imagelib/io/MemoryIOStream.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {

using LumImgLib::IOStream;
using LumImgLib::SharedPtr;
using PrintOptionAttribute::IPrintOptionAttribute;
using PrintOptionAttribute::TempFolder;

TempFileIOStream::TempFileIOStream(FILE* file, const std::string& path)
    : FileIOStream(file, true, true, true), m_strPath(path) {}

TempFileIOStream::~TempFileIOStream() {
    close();
    if (!m_strPath.empty()) std::remove(m_strPath.c_str());
}

bool TempFileIOStream::Keep(const std::string& path) {
    if (m_strPath.empty() || !close()) return false;
    if (std::rename(m_strPath.c_str(), path.c_str()) != 0) return false;
    m_strPath.clear();
    return true;
}

TempFileIOStream* TempFileIOStream::Create(const std::string& folder, const std::string& prefix) {
    try {
        std::string path = folder;
        if (path.empty() || path.back() != '/') path += '/';
        if (prefix.find('/') == std::string::npos) path += prefix;
        path += "XXXXXX";
        // mkstemp makes the name and creates the file in one step, refusing
        // any name that exists already.
        const int fd = mkstemp(&path[0]);
        if (fd < 0) return nullptr;
        FILE* file = fdopen(fd, "w+b");
        if (file == nullptr) {
            ::close(fd);
            std::remove(path.c_str());
            return nullptr;
        }
        TempFileIOStream* stream = new (std::nothrow) TempFileIOStream(file, path);
        if (stream == nullptr) {
            std::fclose(file);
            std::remove(path.c_str());
        }
        return stream;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

// A new file in the TempFolder option's folder. `named` tells whether the
// job names a folder; the stream is empty without one, when the file cannot
// be created and when memory ran out.
SharedPtr<IOStream> CreateFolderFile(const PrintOptionAttribute::PrintOptionSet& options, bool& named) {
    named = false;
    const TempFolder* folder =
        GetOption<TempFolder>(options, IPrintOptionAttribute::ATTRIBUTETYPE_TEMPFOLDER);
    if (folder == nullptr || folder->GetTempFolderPath().GetLength() == 0) return SharedPtr<IOStream>();
    named = true;
    try {
        TempFileIOStream* file = TempFileIOStream::Create(folder->GetTempFolderPath().GetString(),
                                                          folder->GetPrefixString().GetString());
        return file != nullptr ? SharedPtr<IOStream>(file) : SharedPtr<IOStream>();
    } catch (const std::bad_alloc&) {
        return SharedPtr<IOStream>();
    }
}

}  // namespace

SharedPtr<IOStream> CreateTemporaryImageStream(const PrintOptionAttribute::PrintOptionSet& options) {
    bool named = false;
    SharedPtr<IOStream> file = CreateFolderFile(options, named);
    if (file) return file;
    if (named) VPC_LOGE("ERROR - no temporary file in the temporary folder, the image is kept in memory\n");
    try {
        return SharedPtr<IOStream>(new LumImgLib::MemoryIOStream(true, true, true));
    } catch (const std::bad_alloc&) {
        return SharedPtr<IOStream>();
    }
}

SharedPtr<IOStream> CreateRereadImageStream(const PrintOptionAttribute::PrintOptionSet& options) {
    bool named = false;
    SharedPtr<IOStream> file = CreateFolderFile(options, named);
    if (!file && named) {
        VPC_LOGE(
            "ERROR - no temporary file in the temporary folder, the turned image is decoded again for "
            "every band\n");
    }
    return file;
}

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
