// The key-seed table file as the configure step reads it: the build's
// reader (composer/pjl/KeySeedTable.cmake) is run by cmake -P on files that
// the test writes, byte by byte, and must refuse a damaged file with the
// line and the byte, without showing the key digits, and take a good one
// with the values it holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_path.h"

namespace {

struct ReaderRun {
    int status;          // the exit status of cmake
    std::string output;  // its standard output and error, each run of blanks and line ends made one blank
};

// CMake wraps and indents a long message; the words stay.
std::string OneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\r';
        if (!blank)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    return line;
}

ReaderRun ReadTable(const std::string& table, const std::string& rows) {
    const std::string command = std::string("'") + VPC_CMAKE_COMMAND + "' '-DTABLE=" + table +
                                "' '-DOUT=" + rows + "' -P '" + VPC_KEYSEED_READER_SCRIPT + "' 2>&1";
    ReaderRun run{-1, ""};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    run.status = ::pclose(pipe);
    run.output = OneLine(run.output);
    return run;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// Row i of a made-up table: 32 digits that differ from row to row and use
// both letter cases, so no real key goes into a test file.
std::string Row(int i) {
    static const char digits[] = "0123456789ABCDEFabcdef";
    std::string row;
    for (int k = 0; k < 32; ++k) row += digits[(i * 7 + k * 5) % 22];
    return row;
}

// A comment line (line 1), then the given rows, each ended by `end`.
std::string Table(int rows, const char* end = "\n") {
    std::string text = std::string("# made-up key-seed table") + end;
    for (int i = 0; i < rows; ++i) text += Row(i) + end;
    return text;
}

// The C initialiser the reader makes of row i.
std::string Initialiser(int i) {
    const std::string row = Row(i);
    std::string text = "    {";
    for (int k = 0; k < 32; k += 2) text += "0x" + row.substr(k, 2) + ", ";
    return text + "},\n";
}

TEST(KeySeedTableFile, AGoodFileGivesItsRows) {
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"LF", Table(100)},
        // CR LF line ends, an empty line, a comment of bytes that are not
        // text, and a last row without a line end.
        {"CRLF", "# Schl\xC3\xBCssel \x01\xE9\r\n\r\n" + Table(100, "\r\n") + "\n"},
        {"no final line end", Table(99) + Row(99)},
    };
    std::string expected;
    for (int i = 0; i < 100; ++i) expected += Initialiser(i);
    const std::string table = vpc_test::UniqueTempPath("keyseed.hex");
    const std::string rows = vpc_test::UniqueTempPath("keyseed.rows");
    for (const Case& c : cases) {
        WriteFile(table, c.bytes);
        std::remove(rows.c_str());
        const ReaderRun run = ReadTable(table, rows);
        EXPECT_EQ(0, run.status) << c.name << ": " << run.output;
        EXPECT_EQ(expected, ReadFile(rows)) << c.name;
    }
    // The configured table, which the library is built from.
    const ReaderRun configured = ReadTable(VPC_TEST_KEYSEED_FILE, rows);
    EXPECT_EQ(0, configured.status) << configured.output;
    std::remove(table.c_str());
    std::remove(rows.c_str());
}

TEST(KeySeedTableFile, ADamagedFileIsRefusedWithTheLineAndTheByte) {
    const std::string row0 = Row(0);
    const std::string rest = Table(100).substr(Table(0).size() + 33);  // rows 1 to 99
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"NUL inside row 0", Table(0) + row0.substr(0, 8) + '\0' + row0.substr(8) + "\n" + rest,
         "line 2: the byte 0x00 is not a hexadecimal digit"},
        {"0x01 inside row 0", Table(0) + row0.substr(0, 8) + '\x01' + row0.substr(8) + "\n" + rest,
         "line 2: the byte 0x01 is not a hexadecimal digit"},
        {"a trailing line of two 0xE9 bytes", Table(100) + "\xE9\xE9\n",
         "line 102: the byte 0xE9 is not a hexadecimal digit"},
        {"a blank before a row", Table(0) + " " + row0 + "\n" + rest,
         "line 2: the byte 0x20 is not a hexadecimal digit"},
        {"a comment after a row", Table(0) + row0 + " # row 0\n" + rest,
         "line 2: the byte 0x20 is not a hexadecimal digit"},
        {"a lone carriage return", Table(0) + row0 + "\r" + rest,
         "line 2: the byte 0x0D (carriage return) is not followed by a line feed"},
        {"a short row", Table(3) + Row(3).substr(1) + "\n", "line 5: row 3 has 31 digits, 32 are needed"},
        {"99 rows", Table(99), "99 rows, 100 are needed"},
        {"101 rows", Table(100) + Row(100) + "\n", "line 102: a row after the 100th, 100 are needed"},
        {"empty", "", "0 rows, 100 are needed"},
    };
    const std::string table = vpc_test::UniqueTempPath("keyseed.hex");
    const std::string rows = vpc_test::UniqueTempPath("keyseed.rows");
    for (const Case& c : cases) {
        WriteFile(table, c.bytes);
        const ReaderRun run = ReadTable(table, rows);
        EXPECT_NE(0, run.status) << c.name;
        EXPECT_NE(std::string::npos, run.output.find(std::string("VPC_KEYSEED_TABLE_FILE: ") + c.message))
            << c.name << ": " << run.output;
        // The digits of a row are never shown.
        EXPECT_EQ(std::string::npos, run.output.find(row0.substr(8, 12))) << c.name;
    }
    std::remove(table.c_str());
    std::remove(rows.c_str());
}

}  // namespace
