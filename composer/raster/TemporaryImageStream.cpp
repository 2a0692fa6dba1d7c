#include "composer/raster/TemporaryImageStream.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <new>

#include "composer/common/NativeLog.h"
#include "composer/composers/OptionAccess.h"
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
    std::remove(m_strPath.c_str());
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

SharedPtr<IOStream> CreateTemporaryImageStream(const PrintOptionAttribute::PrintOptionSet& options) {
    try {
        const TempFolder* folder =
            GetOption<TempFolder>(options, IPrintOptionAttribute::ATTRIBUTETYPE_TEMPFOLDER);
        if (folder != nullptr && folder->GetTempFolderPath().GetLength() > 0) {
            TempFileIOStream* file = TempFileIOStream::Create(folder->GetTempFolderPath().GetString(),
                                                              folder->GetPrefixString().GetString());
            if (file != nullptr) return SharedPtr<IOStream>(file);
            VPC_LOGE("ERROR - no temporary file in the temporary folder, the image is kept in memory\n");
        }
        return SharedPtr<IOStream>(new LumImgLib::MemoryIOStream(true, true, true));
    } catch (const std::bad_alloc&) {
        return SharedPtr<IOStream>();
    }
}

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
