/*
 * Checks copying a file into a data stream, with and without progress reports, as well as asking
 * for a file's size and deleting it. A fixture gives each test its own temporary directory, fills
 * files with a known pattern and clears up afterwards. A copy runs from such a file through a
 * big-endian data stream into a sink in memory, whose bytes are compared with the pattern, while a
 * notifier records the block sizes it is told. Failures are provoked with unreadable paths and
 * with a sink that refuses writes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "composer/common/FileUtil.h"
#include "composer/stream/OutputDataStreamBigEndian.h"
#include "memory_output_stream.h"

using namespace VelmoraPDLComposer;
using Common::Util::VPC_String;

namespace {

class Notes : public PDLComposer::IWriteStreamNotifier {
  public:
    void NotifyWriteStatus(unsigned long bytes) override { sizes.push_back(bytes); }
    std::vector<unsigned long> sizes;
};

class FileUtilTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vpc_file_util_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_dir = pattern;
    }
    void TearDown() override {
        for (const std::string& f : m_files) std::remove(f.c_str());
        rmdir(m_dir.c_str());
    }
    // A file of `size` bytes of a repeating pattern; answers its path.
    std::string MakeFile(size_t size, std::vector<unsigned char>* content = nullptr) {
        std::string path = m_dir + "/f" + std::to_string(m_files.size());
        std::vector<unsigned char> bytes(size);
        // The i >> 8 term keeps the pattern from repeating every 256 bytes. Without it all blocks
        // of 10240 would be alike, and a repeated or swapped block would go unnoticed; with it the
        // second block starts with 40 instead of 0.
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>((i * 31) ^ (i >> 8));
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(nullptr, f);
        if (size > 0) {
            EXPECT_EQ(size, std::fwrite(bytes.data(), 1, size, f));
        }
        std::fclose(f);
        m_files.push_back(path);
        if (content != nullptr) *content = bytes;
        return path;
    }
    std::string m_dir;
    std::vector<std::string> m_files;
};

TEST_F(FileUtilTest, CopiesWholeFilesInBlocks) {
    struct Case {
        size_t size;
        std::vector<unsigned long> notified;  // blocks of 10240 reported
    } cases[] = {
        {0, {0}},
        {1, {1}},
        {15000, {10240, 4760}},
        {2 * 10240, {10240, 10240, 0}},  // the end shows only after a short read
        {2500, {2500}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> content;
        VPC_String path(MakeFile(c.size, &content).c_str());

        // The data stream lives in an inner scope, so it is gone before the sink is read and the
        // comparison does not depend on when it hands its bytes on.
        vpc_test::MemoryOutputStream plain;
        {
            DataStream::OutputDataStreamBigEndian data(plain);
            EXPECT_TRUE(PlatformDependent::WriteFileToStream_VPC(data, path));
        }
        EXPECT_EQ(content, plain.Bytes()) << c.size;

        vpc_test::MemoryOutputStream notified;
        Notes notes;
        {
            DataStream::OutputDataStreamBigEndian data(notified);
            EXPECT_TRUE(PlatformDependent::WriteFileToStream_Use_Notifier_VPC(data, path, notes));
        }
        EXPECT_EQ(content, notified.Bytes()) << c.size;
        EXPECT_EQ(c.notified, notes.sizes) << c.size;
        EXPECT_EQ(c.size, PlatformDependent::GetFileSize_VPC(path));
    }
}

TEST_F(FileUtilTest, FailuresAreReported) {
    VPC_String missing((m_dir + "/missing").c_str());
    VPC_String directory(m_dir.c_str());  // opens, but every read fails
    VPC_String big(MakeFile(5000).c_str());
    for (const VPC_String* path : {&missing, &directory}) {
        vpc_test::MemoryOutputStream sink;
        DataStream::OutputDataStreamBigEndian data(sink);
        Notes notes;
        EXPECT_FALSE(PlatformDependent::WriteFileToStream_VPC(data, *path)) << path->GetString();
        EXPECT_FALSE(PlatformDependent::WriteFileToStream_Use_Notifier_VPC(data, *path, notes));
        // Not even the single 0 that an empty file reports may arrive, so a listener can tell a
        // failed copy from an empty one.
        EXPECT_TRUE(notes.sizes.empty());
    }
    // An empty file also has size 0, so the size alone does not show that a file is missing.
    EXPECT_EQ(0u, PlatformDependent::GetFileSize_VPC(missing));

    // A sink that refuses its second buffer: the copy must not claim success.
    vpc_test::MemoryOutputStream refusing;
    // The 5000 bytes fit in one block of the copy but reach the sink in more than one write. Since
    // no size is reported, a block counts only once it has been written in full.
    refusing.FailWritesFrom(2);
    DataStream::OutputDataStreamBigEndian data(refusing);
    EXPECT_FALSE(PlatformDependent::WriteFileToStream_VPC(data, big));
    Notes notes;
    EXPECT_FALSE(PlatformDependent::WriteFileToStream_Use_Notifier_VPC(data, big, notes));
    EXPECT_TRUE(notes.sizes.empty());
}

TEST_F(FileUtilTest, DeleteFile) {
    VPC_String path(MakeFile(3).c_str());
    EXPECT_TRUE(PlatformDependent::DeleteFile_VPC(path));
    struct stat st;
    EXPECT_NE(0, stat(path.GetString(), &st));
    EXPECT_FALSE(PlatformDependent::DeleteFile_VPC(path));
}

}  // namespace
