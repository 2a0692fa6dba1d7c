// The PCL XL composer's table of temporary files: lookups ignoring case,
// numbered names, the walk over the entries, and that the table itself
// deletes no file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "composer/common/VPC_String.h"
#include "composer/composers/pclxl/FilePathMappingTable.h"
#include "temp_path.h"

namespace {

using VelmoraPDLComposer::Common::Util::VPC_String;
using VelmoraPDLComposer::PDLComposer::PCL6Composer::DeleteIterator;
using VelmoraPDLComposer::PDLComposer::PCL6Composer::FilePathMappingTable;
using VelmoraPDLComposer::PDLComposer::PCL6Composer::FilePathMappingTableData;
using VelmoraPDLComposer::PDLComposer::PCL6Composer::FilePathMappingTableIterator;

TEST(FilePathMappingTable, LooksUpKeysIgnoringCaseFirstEntryFirst) {
    FilePathMappingTable table;
    EXPECT_FALSE(table.IsExist(VPC_String("a.png")));
    ASSERT_TRUE(table.Add({VPC_String("A.PNG"), VPC_String("/tmp/first.jpg")}));
    // Add takes a key that differs from an earlier one only in case and replaces nothing, so the
    // table now holds two entries that match "a.png".
    ASSERT_TRUE(table.Add({VPC_String("a.png"), VPC_String("/tmp/second.jpg")}));
    ASSERT_TRUE(table.Add({VPC_String("b.gif"), VPC_String("/tmp/third.jpg")}));

    EXPECT_TRUE(table.IsExist(VPC_String("a.PnG")));
    VPC_String path("untouched");
    // Both of the first two entries match here, and the one added first wins even though the
    // second has the exact spelling.
    EXPECT_TRUE(table.GetFilePath(VPC_String("a.png"), path));
    EXPECT_STREQ(path.GetString(), "/tmp/first.jpg");
    // The marker is set again so that the failed lookup below can be seen to leave the caller's
    // string as it was.
    path = "untouched";
    EXPECT_FALSE(table.GetFilePath(VPC_String("c.bmp"), path));
    EXPECT_STREQ(path.GetString(), "untouched");

    FilePathMappingTableIterator* it = table.CreateIterator();
    ASSERT_NE(it, nullptr);
    // The copy must be taken before the loop, while the original still stands at the first entry;
    // the loop then exhausts only the original.
    FilePathMappingTableIterator copy = *it;
    std::string keys;
    while (it->HasNext()) keys += std::string(it->Next().key.GetString()) + ";";
    EXPECT_EQ(keys, "A.PNG;a.png;b.gif;");
    // The copy walks on its own from where it was made.
    ASSERT_TRUE(copy.HasNext());
    EXPECT_STREQ(copy.Next().filePath.GetString(), "/tmp/first.jpg");
    DeleteIterator(it);
    DeleteIterator(nullptr);
}

TEST(FilePathMappingTable, NewFileNamesAreNumberedFromOne) {
    FilePathMappingTable table;
    VPC_String first("/tmp/");
    ASSERT_TRUE(table.GetNewFileName(first));
    EXPECT_STREQ(first.GetString(), "/tmp/ToJPG1.jpg");
    // The argument goes in as a directory prefix and comes back as the whole path, so each call
    // needs a fresh string.
    VPC_String second("/tmp/");
    ASSERT_TRUE(table.GetNewFileName(second));
    EXPECT_STREQ(second.GetString(), "/tmp/ToJPG2.jpg");
    // Asking for the number also uses it up: 3 is handed out here, so the next name is ToJPG4 and
    // not ToJPG3.
    EXPECT_EQ(table.GetNextNumber(), 3u);
    VPC_String bare;
    ASSERT_TRUE(table.GetNewFileName(bare));
    EXPECT_STREQ(bare.GetString(), "ToJPG4.jpg");
}

TEST(FilePathMappingTable, DestroyingTheTableLeavesTheFiles) {
    const std::string path = vpc_test::UniqueTempPath("ToJPG1.jpg");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    {
        // The inner scope ends the table's life before the file is opened again, so whatever its
        // destructor does has already happened.
        FilePathMappingTable table;
        ASSERT_TRUE(table.Add({VPC_String("a.png"), VPC_String(path.c_str())}));
    }
    file = std::fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr);
    if (file != nullptr) std::fclose(file);
    std::remove(path.c_str());
}

}  // namespace
