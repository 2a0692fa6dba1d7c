// The temporary streams of an image: a file of its own in the temporary
// folder that reads back what was written and is removed with the stream,
// or a memory stream without the folder option or when the folder takes no
// file; for a turned image the file only.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "composer/options/PrintOptionSet.h"
#include "composer/options/StringOptions.h"
#include "composer/raster/TemporaryImageStream.h"
#include "imagelib/io/MemoryIOStream.h"
#include "log_capture.h"
#include "temp_path.h"

namespace {

using namespace VelmoraPDLComposer;
using LumImgLib::IOStream;
using LumImgLib::SharedPtr;
using PDLComposer::CreateRereadImageStream;
using PDLComposer::CreateTemporaryImageStream;
using PDLComposer::TempFileIOStream;
using PrintOptionAttribute::PrintOptionSet;
using PrintOptionAttribute::TempFolder;

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

struct Folder {
    std::string path;
    Folder() {
        std::string pattern = vpc_test::UniqueTempPath("tmpstream_XXXXXX");
        path = mkdtemp(&pattern[0]) != nullptr ? pattern : "";
    }
    ~Folder() { rmdir(path.c_str()); }
};

}  // namespace

TEST(TemporaryImageStream, AFileOfItsOwnThatGoesWithTheStream) {
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    TempFileIOStream* a = TempFileIOStream::Create(folder.path, "img");
    TempFileIOStream* b = TempFileIOStream::Create(folder.path + "/", "../img");
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a->GetPath(), b->GetPath());
    EXPECT_EQ(folder.path + "/img", a->GetPath().substr(0, folder.path.size() + 4));
    // A prefix that would lead out of the folder is not used.
    EXPECT_EQ(folder.path + "/", b->GetPath().substr(0, folder.path.size() + 1));
    EXPECT_EQ(std::string::npos, b->GetPath().find(".."));
    EXPECT_TRUE(Exists(a->GetPath()));

    const std::vector<uint8_t> bytes{1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(a->write(bytes.data(), uint32_t(bytes.size())));
    ASSERT_TRUE(a->seek(LumImgLib::SeekBegin, 2));
    std::vector<uint8_t> back(5);
    uint32_t got = 0;
    ASSERT_TRUE(a->read(back.data(), 5, got));
    EXPECT_EQ(5u, got);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 2, bytes.end()), back);
    uint32_t size = 0;
    ASSERT_TRUE(a->size(size));
    EXPECT_EQ(7u, size);

    const std::string pathA = a->GetPath(), pathB = b->GetPath();
    {
        SharedPtr<IOStream> held(a);  // the way a decoder holds it
    }
    EXPECT_FALSE(Exists(pathA));
    delete b;
    EXPECT_FALSE(Exists(pathB));
    EXPECT_EQ(nullptr, TempFileIOStream::Create("/nonexistent/folder", "img"));
}

TEST(TemporaryImageStream, TheFolderOptionChoosesAFileElseMemory) {
    Folder folder;
    const struct Case {
        const char* what;
        const char* folder;  // null: no option
        bool file;
        bool logged;
    } cases[] = {
        {"no option", nullptr, false, false},
        {"empty folder path", "", false, false},
        {"a folder", folder.path.c_str(), true, false},
        {"a folder that takes no file", "/nonexistent/folder", false, true},
    };
    for (const Case& c : cases) {
        PrintOptionSet options;
        if (c.folder != nullptr) options.Add(TempFolder(c.folder, "p"));
        {
            // The reread stream of a turned image is the file or nothing.
            vpc_test::LogCapture log;
            SharedPtr<IOStream> reread = CreateRereadImageStream(options);
            EXPECT_EQ(c.file, dynamic_cast<TempFileIOStream*>(reread.get()) != nullptr) << c.what;
            EXPECT_EQ(c.file, static_cast<bool>(reread)) << c.what;
            EXPECT_EQ(c.logged, !log.Lines().empty()) << c.what;
        }
        vpc_test::LogCapture log;
        SharedPtr<IOStream> stream = CreateTemporaryImageStream(options);
        ASSERT_TRUE(stream) << c.what;
        auto* file = dynamic_cast<TempFileIOStream*>(stream.get());
        EXPECT_EQ(c.file, file != nullptr) << c.what;
        if (!c.file) {
            auto* memory = dynamic_cast<LumImgLib::MemoryIOStream*>(stream.get());
            ASSERT_NE(nullptr, memory) << c.what;
            EXPECT_TRUE(memory->isGrowable()) << c.what;
        }
        EXPECT_EQ(c.logged, !log.Lines().empty()) << c.what;
        EXPECT_TRUE(stream->isReadable() && stream->isWritable() && stream->isSeekable()) << c.what;
    }
}
