// The split-file ID table: key matching part by part, the first of equal
// keys, the ID counter, and walks over the entries.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "composer/raster/SplitFileIDMappingTable.h"

namespace {

using VelmoraPDLComposer::VPC_AREA;
using VelmoraPDLComposer::VPC_SIZE;
using VelmoraPDLComposer::Common::Util::VPC_String;
using VelmoraPDLComposer::PDLComposer::DeleteIterator;
using VelmoraPDLComposer::PDLComposer::SplitFileIDMappingTable;
using VelmoraPDLComposer::PDLComposer::SplitFileIDMappingTableData;
using VelmoraPDLComposer::PDLComposer::SplitFileIDMappingTableIterator;

struct Key {
    const char* name = "A.JPG";
    uint32_t first = 1, second = 2;
    double rate = 0.5;
    uint32_t third = 3;
    VPC_SIZE size{640, 480};
    int areaFlag = 0;
    VPC_AREA area{1, 2, 3, 4};
};

void Add(SplitFileIDMappingTable& t, const Key& k, uint32_t id) {
    t.Add(k.name, k.first, k.second, k.rate, k.third, k.size, k.areaFlag, k.area, id);
}
bool Find(const SplitFileIDMappingTable& t, const Key& k, uint32_t& id) {
    return t.GetSelectedID(k.name, k.first, k.second, k.rate, k.third, k.size, k.areaFlag, k.area, id);
}

}  // namespace

TEST(SplitFileIDMappingTable, EveryKeyPartTakesPartInTheMatch) {
    SplitFileIDMappingTable table;
    Key stored;
    Add(table, stored, 41);
    Key flagged = stored;
    flagged.areaFlag = 1;
    Add(table, flagged, 42);

    const struct Case {
        const char* what;
        Key key;
        bool found;
        uint32_t id;
    } cases[] = {
        {"same key", stored, true, 41},
        {"name in other case",
         [] {
             Key k;
             k.name = "a.jpg";
             return k;
         }(),
         true, 41},
        {"other name",
         [] {
             Key k;
             k.name = "b.jpg";
             return k;
         }(),
         false, 0},
        {"first value",
         [] {
             Key k;
             k.first = 9;
             return k;
         }(),
         false, 0},
        {"second value",
         [] {
             Key k;
             k.second = 9;
             return k;
         }(),
         false, 0},
        {"third value",
         [] {
             Key k;
             k.third = 9;
             return k;
         }(),
         false, 0},
        {"rate",
         [] {
             Key k;
             k.rate = 0.25;
             return k;
         }(),
         false, 0},
        {"size width",
         [] {
             Key k;
             k.size.width = 1;
             return k;
         }(),
         false, 0},
        {"size height",
         [] {
             Key k;
             k.size.height = 1;
             return k;
         }(),
         false, 0},
        {"area ignored without the flag",
         [] {
             Key k;
             k.area = {9, 9, 9, 9};
             return k;
         }(),
         true, 41},
        {"flag 1, same area", flagged, true, 42},
        {"flag 1, other area",
         [] {
             Key k;
             k.areaFlag = 1;
             k.area.height = 9;
             return k;
         }(),
         false, 0},
        {"a NaN rate matches nothing",
         [] {
             Key k;
             k.rate = std::numeric_limits<double>::quiet_NaN();
             return k;
         }(),
         false, 0},
    };
    for (const Case& c : cases) {
        uint32_t id = 7;
        EXPECT_EQ(c.found, Find(table, c.key, id)) << c.what;
        EXPECT_EQ(c.found ? c.id : 7u, id) << c.what;
        EXPECT_EQ(c.found, table.IsExist(c.key.name, c.key.first, c.key.second, c.key.rate, c.key.third,
                                         c.key.size, c.key.areaFlag, c.key.area))
            << c.what;
    }
    // An entry added with a NaN rate is not found right after.
    Key nan;
    nan.name = "nan";
    nan.rate = std::numeric_limits<double>::quiet_NaN();
    Add(table, nan, 5);
    uint32_t id = 0;
    EXPECT_FALSE(Find(table, nan, id));
}

TEST(SplitFileIDMappingTable, FirstOfEqualKeysAndTheCounter) {
    SplitFileIDMappingTable table;
    Key k;
    table.Add(k.name, k.first, k.second, k.rate, k.third, k.size, k.areaFlag, k.area);  // ID 1
    Add(table, k, 100);                                                                 // counter untouched
    table.Add("other", 0, 0, 1.0, 0, {0, 0}, 0, {0, 0, 0, 0});                          // ID 2
    uint32_t id = 0;
    ASSERT_TRUE(Find(table, k, id));
    EXPECT_EQ(1u, id);
    ASSERT_TRUE(table.GetSelectedID("OTHER", 0, 0, 1.0, 0, {0, 0}, 0, {0, 0, 0, 0}, id));
    EXPECT_EQ(2u, id);
    EXPECT_EQ(3u, table.GetNextNumber());
    EXPECT_EQ(4u, table.GetNextNumber());

    // The walk gives the entries in insertion order; copies of an iterator
    // walk on their own.
    SplitFileIDMappingTableIterator* it = table.CreateIterator();
    ASSERT_NE(nullptr, it);
    std::vector<uint32_t> ids;
    ASSERT_TRUE(it->HasNext());
    ids.push_back(it->Next().id);
    SplitFileIDMappingTableIterator copy(*it);
    while (it->HasNext()) ids.push_back(it->Next().id);
    EXPECT_EQ((std::vector<uint32_t>{1, 100, 2}), ids);
    ASSERT_TRUE(copy.HasNext());
    EXPECT_EQ(100u, copy.Next().id);
    copy = *it;
    EXPECT_FALSE(copy.HasNext());
    SplitFileIDMappingTableIterator& same = copy;
    copy = same;  // assigning an iterator to itself keeps it
    EXPECT_FALSE(copy.HasNext());
    EXPECT_EQ(0u, copy.Next().name.GetLength());  // past the end: an empty entry
    DeleteIterator(it);
    DeleteIterator(nullptr);
}

TEST(SplitFileIDMappingTable, AnEmptyTableFindsNothing) {
    SplitFileIDMappingTable table;
    Key k;
    EXPECT_FALSE(table.IsExist(k.name, k.first, k.second, k.rate, k.third, k.size, k.areaFlag, k.area));
    SplitFileIDMappingTableIterator* it = table.CreateIterator();
    ASSERT_NE(nullptr, it);
    EXPECT_FALSE(it->HasNext());
    DeleteIterator(it);
    EXPECT_EQ(1u, table.GetNextNumber());
}
