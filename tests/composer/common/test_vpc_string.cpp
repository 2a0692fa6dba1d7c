/*
 * Exercises the string class from construction to number formatting, mostly with tables of inputs
 * and expected results. Two states run through the tests: an empty string that has a buffer and
 * one made from a null pointer that has none. Both read as "" with length 0, and TrimAll tells
 * them apart by its result. The static helpers work on plain character buffers instead, so their
 * tests look at sizes, terminators and what a refused call leaves behind.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "composer/common/VPC_String.h"

using VelmoraPDLComposer::Common::Util::VPC_String;

namespace {

// Zero cannot mean "no match", since a part found at the very start has position 0.
constexpr uint32_t kNone = VPC_String::kNotFound;

TEST(VPCStringTest, ConstructionAndAssignment) {
    VPC_String empty;
    EXPECT_EQ(0u, empty.GetLength());
    EXPECT_STREQ("", empty.GetString());
    EXPECT_TRUE(empty.TrimAll());  // the default string has a buffer

    VPC_String none(nullptr);
    EXPECT_EQ(0u, none.GetLength());
    EXPECT_STREQ("", none.GetString());
    EXPECT_FALSE(none.TrimAll());  // ...one from a null C string has none

    VPC_String a("Letter");
    VPC_String b(a);
    EXPECT_STREQ("Letter", b.GetString());
    // The addresses are compared, not the text: a copy must have its own buffer.
    EXPECT_NE(a.GetString(), b.GetString());
    b = "A4";
    EXPECT_STREQ("A4", b.GetString());
    EXPECT_EQ(2u, b.GetLength());
    VPC_String& same = b;
    b = same;  // self-assignment keeps the content
    // The source is b's own buffer; an assignment that released it before copying would read freed
    // memory.
    b = b.GetString();
    EXPECT_STREQ("A4", b.GetString());
    b.SetString(b.GetString() + 1);  // a tail of the own buffer
    EXPECT_STREQ("4", b.GetString());
    // Assigning a string without a buffer takes b's buffer away as well, so TrimAll fails
    // afterwards.
    b = none;
    EXPECT_EQ(0u, b.GetLength());
    EXPECT_FALSE(b.TrimAll());

    // Made with a length, the string keeps a zero byte inside, also in copies.
    VPC_String held("ab\0cd", 5);
    VPC_String copy(held);
    b = held;
    for (const VPC_String* s : {&held, &copy, &b}) {
        EXPECT_EQ(5u, s->GetLength());
        // Six bytes take in the terminator after the five characters; a C string comparison would
        // stop at the zero byte after "ab".
        EXPECT_EQ(0, std::memcmp("ab\0cd", s->GetString(), 6));
    }
    EXPECT_FALSE(VPC_String(nullptr, 3).TrimAll());
}

TEST(VPCStringTest, AttachStringAndInteger) {
    struct Case {
        uint32_t value;
        const char* expected;
    } cases[] = {{0, "F/P0"},
                 {7, "F/P7"},
                 {120, "F/P120"},
                 {2147483648u, "F/P2147483648"},  // 2^31: negative through a 32-bit long
                 {4294967295u, "F/P4294967295"}};
    for (const Case& c : cases) {
        VPC_String s("F");
        EXPECT_TRUE(s.AttachString(VPC_String("/P")));
        EXPECT_TRUE(s.AttachIntegerValue(c.value));
        EXPECT_STREQ(c.expected, s.GetString());
        EXPECT_EQ(std::strlen(c.expected), s.GetLength());
    }
    // Appending must also work when there is no buffer yet to append to.
    VPC_String none(nullptr);
    EXPECT_TRUE(none.AttachString(VPC_String("x")));
    EXPECT_STREQ("x", none.GetString());
}

TEST(VPCStringTest, CompareIgnore) {
    // '[' and '{' lie 0x20 apart, just like 'A' and 'a', and so do the bytes 0xE4 and 0xC4. Both
    // pairs must stay different: only ASCII letters are folded, so flipping that bit without a
    // range check would fail here.
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {{"Letter", "LETTER", true}, {"Letter", "Letters", false}, {"a4", "A4", true}, {"", "", true},
                 {"[x]", "{X}", false},      {"\xe4", "\xc4", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.equal, VPC_String(c.a).CompareIgnore(VPC_String(c.b))) << c.a << " vs " << c.b;
    }
    EXPECT_TRUE(VPC_String(nullptr).CompareIgnore(VPC_String("")));
}

TEST(VPCStringTest, FindContainFirstPos) {
    // An empty part counts as not found, and a part longer than the text must not be read past the
    // text's end.
    struct Case {
        const char* text;
        const char* part;
        uint32_t pos;
    } cases[] = {{"abcabc", "cab", 2}, {"abcabc", "bcd", kNone}, {"abcabc", "", kNone},
                 {"abcabc", "abc", 0}, {"abc", "abcd", kNone},   {"", "a", kNone},
                 {"abcabc", "c", 2},   {"abcabc", "abcabc", 0}};
    for (const Case& c : cases) {
        VPC_String s(c.text);
        EXPECT_EQ(c.pos, s.FindContainFirstPos(VPC_String(c.part))) << c.text << " / " << c.part;
        EXPECT_EQ(c.pos != kNone, s.Contains(VPC_String(c.part)));
    }
}

TEST(VPCStringTest, Replace) {
    // Only the first match is replaced: "abab" with "ab" to "xyz" becomes "xyzab". The
    // replacements are longer than, as long as and shorter than the part, so the length has to
    // follow each time.
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        bool found;
        const char* expected;
    } cases[] = {{"abab", "ab", "xyz", true, "xyzab"},
                 {"abab", "ba", "XY", true, "aXYb"},
                 {"abab", "b", "", true, "aab"},
                 {"abab", "cd", "x", false, "abab"},
                 {"path/x.jpg", ".jpg", ".tif", true, "path/x.tif"}};
    for (const Case& c : cases) {
        VPC_String s(c.text);
        EXPECT_EQ(c.found, s.Replace(VPC_String(c.from), VPC_String(c.to)));
        EXPECT_STREQ(c.expected, s.GetString());
        EXPECT_EQ(std::strlen(c.expected), s.GetLength());
    }
}

TEST(VPCStringTest, TrimAll) {
    // Only spaces at the two ends go; the tab in "\ta " stays, and a text of spaces alone becomes
    // empty yet still succeeds.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {{"  a b  ", "a b"}, {"   ", ""}, {"a", "a"}, {"\ta ", "\ta"}, {"", ""}};
    for (const Case& c : cases) {
        VPC_String s(c.text);
        EXPECT_TRUE(s.TrimAll());
        EXPECT_STREQ(c.expected, s.GetString());
        EXPECT_EQ(std::strlen(c.expected), s.GetLength());
    }
}

TEST(VPCStringTest, PositionsFromTheBack) {
    // The position is the one after the last match: the last '/' is at index 7, so the name starts
    // at 8. Without a match the result is 0, the start of the text.
    EXPECT_EQ(8u, VPC_String("/sdcard/x.jpg").FindFileName());
    EXPECT_EQ(3u, VPC_String("C:\\x.jpg").FindFileName());
    EXPECT_EQ(0u, VPC_String("x.jpg").FindFileName());
    EXPECT_EQ(3u, VPC_String("xax").FindNextPosBack('x'));
    EXPECT_EQ(0u, VPC_String("aaa").FindNextPosBack('x'));
    EXPECT_EQ(0u, VPC_String(nullptr).FindNextPosBack('x'));
    EXPECT_EQ(8u, VPC_String::FindExtensionNamePos(VPC_String("a.b/c.d.e")));
    EXPECT_EQ(0u, VPC_String::FindExtensionNamePos(VPC_String("noext")));
}

TEST(VPCStringTest, StaticCopies) {
    EXPECT_EQ(3u, VPC_String::GetLength("abc"));
    EXPECT_EQ(2u, VPC_String::GetLength(L"ab"));
    EXPECT_EQ(0u, VPC_String::GetLength(static_cast<const char*>(nullptr)));

    char dst[4];
    std::memset(dst, 'z', sizeof dst);
    // The size counts the terminator, so "abc" needs 4; with 3 the copy is refused and no byte of
    // dst changes.
    EXPECT_TRUE(VPC_String::CopyString(dst, 4, "abc"));
    EXPECT_STREQ("abc", dst);
    std::memset(dst, 'z', sizeof dst);
    EXPECT_FALSE(VPC_String::CopyString(dst, 3, "abc"));  // no room for the NUL
    EXPECT_EQ(0, std::memcmp(dst, "zzzz", 4));

    wchar_t wdst[3];
    EXPECT_TRUE(VPC_String::CopyString(wdst, 3, L"ab"));
    EXPECT_EQ(0, std::wcscmp(L"ab", wdst));
    EXPECT_FALSE(VPC_String::CopyString(wdst, 2, L"ab"));

    std::memset(dst, 'z', sizeof dst);
    // CopyTChar takes a character count and adds no terminator, so four characters fill a buffer
    // of four.
    EXPECT_TRUE(VPC_String::CopyTChar(dst, 4, "abcd", 4));
    EXPECT_EQ(0, std::memcmp(dst, "abcd", 4));
    EXPECT_FALSE(VPC_String::CopyTChar(dst, 3, "wxyz", 4));
    EXPECT_EQ(0, std::memcmp(dst, "abcd", 4));
}

TEST(VPCStringTest, GetACharStringEmptiesTheBufferWhenTheTextDoesNotFit) {
    char dst[4] = {'o', 'l', 'd', '\0'};
    EXPECT_EQ(1, VPC_String::GetACharString("ab", dst, sizeof dst));
    EXPECT_STREQ("ab", dst);
    // Here a refusal does write: dst becomes "", where CopyString leaves the old content.
    EXPECT_EQ(0, VPC_String::GetACharString("abcd", dst, sizeof dst));
    EXPECT_STREQ("", dst);
    EXPECT_EQ(0, VPC_String::GetACharString(nullptr, dst, sizeof dst));
    EXPECT_EQ(0, VPC_String::wideCharToMultibyteChar(L"ab", 2, dst, sizeof dst));
}

TEST(VPCStringTest, IntegerToString) {
    // The extremes of long as printf writes them: 20 characters for a 64-bit
    // long, 11 for a 32-bit one; the buffer leaves 3 bytes before them.
    char longMin[24];
    char longMax[24];
    std::snprintf(longMin, sizeof longMin, "%ld", LONG_MIN);
    std::snprintf(longMax, sizeof longMax, "%ld", LONG_MAX);
    // The extra 4 bytes are the terminator and three spare ones in front of the text, which is why
    // the text is expected to start at 3.
    const unsigned long minSize = std::strlen(longMin) + 4;
    const unsigned long maxSize = std::strlen(longMax) + 4;
    struct Case {
        long value;
        unsigned long size;
        // The text is set against the end of the buffer, so start is size - 1 - length: for -45 in
        // 12 bytes, 12 - 1 - 3 = 8.
        int32_t start;  // -1: refused
        const char* text;
    } cases[] = {
        {-45, 12, 8, "-45"},
        {0, 2, 0, "0"},
        {12345, 6, 0, "12345"},
        {12345, 5, -1, nullptr},  // the text would start before the buffer
        {-1, 2, -1, nullptr},
        {LONG_MIN, minSize, 3, longMin},
        {LONG_MAX, maxSize, 3, longMax},
        {LONG_MIN, minSize - 4, -1, nullptr},  // no room for the NUL
        {7, 0, -1, nullptr},
    };
    for (const Case& c : cases) {
        // Guard bytes around the buffer show any write outside it.
        char memory[32];
        std::memset(memory, '#', sizeof memory);
        // The largest size is 24, so at least 4 of the 32 bytes remain as guard after the buffer
        // too.
        char* buffer = memory + 4;
        EXPECT_EQ(c.start, VPC_String::IntegerToString(c.value, buffer, c.size)) << c.value;
        if (c.start >= 0) {
            EXPECT_STREQ(c.text, buffer + c.start);
            EXPECT_EQ('\0', buffer[c.size - 1]);
        }
        for (int i = 0; i < 4; ++i) EXPECT_EQ('#', memory[i]);
        // After a refusal the check starts at byte 4, so the buffer itself must be untouched as
        // well.
        for (size_t i = 4 + (c.start >= 0 ? c.size : 0); i < sizeof memory; ++i) EXPECT_EQ('#', memory[i]);

        std::memset(memory, '#', sizeof memory);
        // This variant returns 0 instead of a position, and its text begins at the start of the
        // buffer.
        EXPECT_EQ(c.start >= 0 ? 0 : -1, VPC_String::IntegerToACharString(c.value, buffer, c.size));
        if (c.start >= 0) {
            EXPECT_STREQ(c.text, buffer);
        }
        for (int i = 0; i < 4; ++i) EXPECT_EQ('#', memory[i]);
    }
    EXPECT_EQ(-1, VPC_String::IntegerToString(1, nullptr, 8));
    EXPECT_EQ(-1, VPC_String::IntegerToACharString(1, nullptr, 8));
}

}  // namespace
