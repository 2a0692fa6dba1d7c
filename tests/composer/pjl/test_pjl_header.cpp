// The common PJL header (WritePJL), byte for byte, for a table of option
// combinations. The seed-table index is drawn at run time, so the expected
// text names it <IDX>; <GOLDEN> must be that row XOR the key row of the
// table read from the settings file, and <ENC:text> a field that OpenSSL
// decrypts to the layout of `text`.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "composer/composers/IPDLComposer.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/options/StringOptions.h"
#include "composer/options/ValueOptions.h"
#include "composer/pjl/SecurePrintSettings.h"
#include "composer/stream/OutputDataStreamLittleEndian.h"
#include "memory_output_stream.h"
#include "secure_witness.h"
#include "status_recorder.h"

namespace {

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using VelmoraPDLComposer::Common::Util::VPC_String;
using VelmoraPDLComposer::DataStream::IDataOutput;
using VelmoraPDLComposer::DataStream::IPrintingStatusMonitor;
using VelmoraPDLComposer::DataStream::OutputDataStreamLittleEndian;
using VelmoraPDLComposer::PageData::DocumentSet;
using VelmoraPDLComposer::PDLComposer::IPDLComposer;

const std::string kUEL = "\x1B%-12345X";
const std::string kMarker = vpc_test::SecureReleaseMarkerText();

// The base composer with nothing of its own: WritePJL as every composer has it.
class HeaderComposer : public IPDLComposer {
  public:
    using IPDLComposer::IPDLComposer;
    int composePrintableLayout(const DocumentSet&) override { return 1; }
};

struct HeaderRun {
    int result;
    std::string text;
    std::vector<vpc_test::StatusRecorder::Event> events;
};

HeaderRun RunHeader(const std::function<void(PrintOptionSet&)>& fill) {
    vpc_test::MemoryOutputStream stream;
    vpc_test::StatusRecorder status;
    std::atomic<int32_t> flag{1};
    PrintOptionSet options;
    fill(options);
    HeaderRun run;
    {
        OutputDataStreamLittleEndian out(stream);
        HeaderComposer composer(options, &out, flag, status);
        run.result = composer.WritePJL();
    }
    run.text = stream.Text();
    run.events = status.Events();
    return run;
}

// Walks the template and the output together; see the file comment.
::testing::AssertionResult MatchesHeader(const std::string& expected, const std::string& actual) {
    const std::vector<vpc_test::KeyRow> table = vpc_test::LoadKeySeedTable();
    if (table.size() != 100) return ::testing::AssertionFailure() << "key-seed table not readable";
    std::size_t e = 0, a = 0;
    long index = -1;
    auto fail = [&](const std::string& why) {
        return ::testing::AssertionFailure() << why << " at output offset " << a << "\n--- output ---\n"
                                             << actual << "\n--- expected ---\n"
                                             << expected;
    };
    while (e < expected.size()) {
        if (expected[e] != '<') {
            if (a >= actual.size() || actual[a] != expected[e]) return fail("text differs");
            ++e, ++a;
            continue;
        }
        const std::size_t close = expected.find('>', e);
        const std::string token = expected.substr(e + 1, close - e - 1);
        e = close + 1;
        if (token == "IDX") {
            std::size_t n = 0;
            while (a + n < actual.size() && isdigit(static_cast<unsigned char>(actual[a + n]))) ++n;
            if (n == 0 || n > 2) return fail("no seed-table index");
            index = std::stol(actual.substr(a, n));
            a += n;
        } else if (token == "GOLDEN") {
            if (index < 0) return fail("golden key before its index");
            if (actual.compare(a, 32, vpc_test::GoldenKeyHex(table, static_cast<std::size_t>(index))) != 0)
                return fail("golden key is not row " + std::to_string(index) + " XOR row 0");
            a += 32;
        } else if (token.rfind("ENC:", 0) == 0) {
            std::vector<uint8_t> plain;
            if (!vpc_test::DecryptField(actual.substr(a, 96), table[0], &plain))
                return fail("no encrypted field");
            if (plain != vpc_test::ExpectedFieldBlock(token.substr(4)))
                return fail("field decrypts to other text");
            a += 96;
        } else {
            return fail("bad template token " + token);
        }
    }
    if (a != actual.size()) return fail("output goes on");
    return ::testing::AssertionSuccess();
}

const std::string kDefaultTail = "@PJL SET COPIES=1\r\n@PJL SET JOBNAME=\"Lumeryx\"\r\n";

struct HeaderCase {
    const char* name;
    std::function<void(PrintOptionSet&)> fill;
    std::string expected;
};

TEST(PJLHeader, IsExactForEachOptionCombination) {
    const std::string secureLines = "@PJL QZR_SECURERELEASEPRINT\r\n" + kUEL +
                                    "@PJL SET HOLD=OFF\r\n"
                                    "@PJL SET LDAPPERMISSION=PERSONAL\r\n"
                                    "@PJL SET SEEDTABLEINDEX=<IDX>\r\n"
                                    "@PJL SET VLMGOLDENKEY=<GOLDEN>\r\n"
                                    "@PJL SET ACCOUNTING_INFORMATION_USERID=\"abc\"\r\n"
                                    "@PJL SET ACCOUNTING_INFORMATION_SECUREPASSWORD=\"<ENC:" +
                                    kMarker + ">\"\r\n";
    const std::string confidentialLines =
        "@PJL SET HOLD=ON\r\n@PJL SET HOLDTYPE=PRIVATE\r\n@PJL SET PRINTMODE=PRINT\r\n"
        "@PJL SET HOLDKEY=\"pw1\"\r\n@PJL SET USERNAME=\"id1\"\r\n";
    const std::string name43(43, 'n');

    const HeaderCase cases[] = {
        {"no options", [](PrintOptionSet&) {}, kDefaultTail},
        {"names and 4 uncollated-by-set copies",
         [](PrintOptionSet& o) {
             o.Add(Copies(4));
             o.Add(JobName("Report"));
             o.Add(UserName("alice"));
         },
         "@PJL SET USERNAME=\"alice\"\r\n@PJL SET COPIES=1\r\n@PJL SET JOBNAME=\"Report\"\r\n"},
        {"collate 2 with 4 copies",
         [](PrintOptionSet& o) {
             o.Add(Copies(4));
             o.Add(Collate(2));
         },
         kDefaultTail},
        {"collate 3 with 4 copies",
         [](PrintOptionSet& o) {
             o.Add(Copies(4));
             o.Add(Collate(3));
         },
         "@PJL SET QTY=4\r\n@PJL SET JOBNAME=\"Lumeryx\"\r\n"},
        {"collate 1 with 4 copies",
         [](PrintOptionSet& o) {
             o.Add(Copies(4));
             o.Add(Collate(1));
         },
         "@PJL SET COPIES=4\r\n@PJL SET JOBNAME=\"Lumeryx\"\r\n"},
        {"empty job name", [](PrintOptionSet& o) { o.Add(JobName("")); },
         "@PJL SET COPIES=1\r\n@PJL SET JOBNAME=\"\"\r\n"},
        {"secure release",
         [](PrintOptionSet& o) {
             o.Add(SecurePrint("abc"));
             o.Add(UserName("bob"));
         },
         secureLines + "@PJL SET USERNAME=\"bob\"\r\n" + kDefaultTail},
        {"secure release ignores confidential print and accounting",
         [](PrintOptionSet& o) {
             o.Add(SecurePrint("abc"));
             o.Add(ConfidentialPrint("id1", "pw1"));
             o.Add(JobAccounting("acc", "pw", 1, 1));
         },
         secureLines + kDefaultTail},
        {"confidential print takes the user name line",
         [](PrintOptionSet& o) {
             o.Add(ConfidentialPrint("id1", "pw1"));
             o.Add(UserName("ignored"));
         },
         confidentialLines + kDefaultTail},
        {"confidential print with plain accounting: no HOLD=OFF",
         [](PrintOptionSet& o) {
             o.Add(ConfidentialPrint("id1", "pw1"));
             o.Add(JobAccounting("acc", "pw", 1, 0));
         },
         confidentialLines +
             "@PJL SET LDAPPERMISSION=GROUP\r\n"
             "@PJL SET ACCOUNTING_INFORMATION_USERID=\"acc\"\r\n"
             "@PJL SET ACCOUNTING_INFORMATION_PASSWORD=\"pw\"\r\n" +
             kDefaultTail},
        {"accounting, ID only", [](PrintOptionSet& o) { o.Add(JobAccounting("acc", 0)); },
         "@PJL SET HOLD=OFF\r\n"
         "@PJL SET LDAPPERMISSION=PERSONAL\r\n"
         "@PJL SET ACCOUNTING_INFORMATION_SECUREID=\"<ENC:acc>\"\r\n"
         "@PJL SET SEEDTABLEINDEX=<IDX>\r\n"
         "@PJL SET VLMGOLDENKEY=<GOLDEN>\r\n" +
             kDefaultTail},
        {"accounting, ID only of 43 characters",
         [&](PrintOptionSet& o) { o.Add(JobAccounting(name43.c_str(), 1)); },
         "@PJL SET HOLD=OFF\r\n"
         "@PJL SET LDAPPERMISSION=GROUP\r\n"
         "@PJL SET ACCOUNTING_INFORMATION_SECUREID=\"<ENC:" +
             name43 +
             ">\"\r\n"
             "@PJL SET SEEDTABLEINDEX=<IDX>\r\n"
             "@PJL SET VLMGOLDENKEY=<GOLDEN>\r\n" +
             kDefaultTail},
        {"accounting, encrypted password, with user name",
         [](PrintOptionSet& o) {
             o.Add(JobAccounting("acc", "secret", 0, 1));
             o.Add(UserName("carol"));
         },
         "@PJL SET USERNAME=\"carol\"\r\n"
         "@PJL SET HOLD=OFF\r\n"
         "@PJL SET LDAPPERMISSION=PERSONAL\r\n"
         "@PJL SET ACCOUNTING_INFORMATION_USERID=\"acc\"\r\n"
         "@PJL SET SEEDTABLEINDEX=<IDX>\r\n"
         "@PJL SET VLMGOLDENKEY=<GOLDEN>\r\n"
         "@PJL SET ACCOUNTING_INFORMATION_SECUREPASSWORD=\"<ENC:secret>\"\r\n" +
             kDefaultTail},
        // An encrypted credential reaches the printer exactly, whatever its
        // bytes; the confidential ID is the name the held job is listed
        // under and is blanked like every name.
        {"encrypted ID keeps quotes and line breaks",
         [](PrintOptionSet& o) { o.Add(JobAccounting("a\"c\r\n", 0)); },
         "@PJL SET HOLD=OFF\r\n"
         "@PJL SET LDAPPERMISSION=PERSONAL\r\n"
         "@PJL SET ACCOUNTING_INFORMATION_SECUREID=\"<ENC:a\"c\r\n>\"\r\n"
         "@PJL SET SEEDTABLEINDEX=<IDX>\r\n"
         "@PJL SET VLMGOLDENKEY=<GOLDEN>\r\n" +
             kDefaultTail},
        {"encrypted password keeps quotes and control bytes",
         [](PrintOptionSet& o) { o.Add(JobAccounting("acc", "p\"w\x01", 0, 1)); },
         "@PJL SET HOLD=OFF\r\n"
         "@PJL SET LDAPPERMISSION=PERSONAL\r\n"
         "@PJL SET ACCOUNTING_INFORMATION_USERID=\"acc\"\r\n"
         "@PJL SET SEEDTABLEINDEX=<IDX>\r\n"
         "@PJL SET VLMGOLDENKEY=<GOLDEN>\r\n"
         "@PJL SET ACCOUNTING_INFORMATION_SECUREPASSWORD=\"<ENC:p\"w\x01>\"\r\n" +
             kDefaultTail},
        {"confidential ID is blanked as a name",
         [](PrintOptionSet& o) { o.Add(ConfidentialPrint("id\"1\n", "pw1")); },
         "@PJL SET HOLD=ON\r\n@PJL SET HOLDTYPE=PRIVATE\r\n@PJL SET PRINTMODE=PRINT\r\n"
         "@PJL SET HOLDKEY=\"pw1\"\r\n@PJL SET USERNAME=\"id 1 \"\r\n" +
             kDefaultTail},
        {"accounting in clear", [](PrintOptionSet& o) { o.Add(JobAccounting("acc", "pw", 0, 0)); },
         "@PJL SET HOLD=OFF\r\n"
         "@PJL SET LDAPPERMISSION=PERSONAL\r\n"
         "@PJL SET ACCOUNTING_INFORMATION_USERID=\"acc\"\r\n"
         "@PJL SET ACCOUNTING_INFORMATION_PASSWORD=\"pw\"\r\n" +
             kDefaultTail},
    };
    for (const HeaderCase& c : cases) {
        const HeaderRun run = RunHeader(c.fill);
        EXPECT_EQ(run.result, 1) << c.name;
        EXPECT_TRUE(MatchesHeader(c.expected, run.text)) << c.name;
        EXPECT_TRUE(run.events.empty()) << c.name;
    }
}

TEST(PJLHeader, LongNamesAreCutAtAWholeCharacterWithin255Bytes) {
    const std::string ascii(300, 'j');
    // 254 bytes, then a two-byte character that would end at byte 256.
    const std::string utf8 = std::string(254, 'u') + "\xC3\xA9" + "tail";
    const std::string exact(255, 'e');
    const HeaderRun a = RunHeader([&](PrintOptionSet& o) { o.Add(JobName(ascii.c_str())); });
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.text, "@PJL SET COPIES=1\r\n@PJL SET JOBNAME=\"" + std::string(255, 'j') + "\"\r\n");
    const HeaderRun b = RunHeader([&](PrintOptionSet& o) { o.Add(UserName(utf8.c_str())); });
    EXPECT_EQ(b.result, 1);
    EXPECT_EQ(b.text, "@PJL SET USERNAME=\"" + std::string(254, 'u') + "\"\r\n" + kDefaultTail);
    const HeaderRun c = RunHeader([&](PrintOptionSet& o) { o.Add(JobName(exact.c_str())); });
    EXPECT_EQ(c.text, "@PJL SET COPIES=1\r\n@PJL SET JOBNAME=\"" + exact + "\"\r\n");
}

// A quote or a line break in a name from the app must not end the PJL string
// and smuggle in commands of its own: such bytes go out as blanks.
TEST(PJLHeader, NamesCannotBreakOutOfTheirQuotedValue) {
    const std::string job = "a\"\r\n@PJL SET HOLD=ON\r\n";
    const HeaderRun r = RunHeader([&](PrintOptionSet& o) {
        o.Add(JobName(job.c_str()));
        o.Add(UserName("bob\x1B%-12345X"));
    });
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.text,
              "@PJL SET USERNAME=\"bob %-12345X\"\r\n@PJL SET COPIES=1\r\n"
              "@PJL SET JOBNAME=\"a   @PJL SET HOLD=ON  \"\r\n");
    // A zero byte inside a name is a control byte like the others.
    const HeaderRun z = RunHeader([&](PrintOptionSet& o) {
        o.Add(JobName(VPC_String("j\0k", 3)));
        o.Add(ConfidentialPrint(VPC_String("i\0d", 3), VPC_String("pw")));
    });
    EXPECT_EQ(z.result, 1);
    EXPECT_EQ(z.text,
              "@PJL SET HOLD=ON\r\n@PJL SET HOLDTYPE=PRIVATE\r\n@PJL SET PRINTMODE=PRINT\r\n"
              "@PJL SET HOLDKEY=\"pw\"\r\n@PJL SET USERNAME=\"i d\"\r\n@PJL SET COPIES=1\r\n"
              "@PJL SET JOBNAME=\"j k\"\r\n");
}

// A credential that cannot go out as given, because it does not fit its
// field or holds a quote or control byte that a quoted PJL value cannot
// carry, is refused, never cut or blanked: the job is refused before
// anything is written (error 99), and WritePJL itself writes nothing of
// that line and fails.
TEST(PJLHeader, CredentialsThatCannotGoOutAsGivenAreRefused) {
    const std::string clear256(256, 'c');
    const std::string clear255(255, 'c');
    const std::string enc44(44, 'e');
    const std::string secureBefore = "@PJL QZR_SECURERELEASEPRINT\r\n" + kUEL +
                                     "@PJL SET HOLD=OFF\r\n@PJL SET LDAPPERMISSION=PERSONAL\r\n"
                                     "@PJL SET SEEDTABLEINDEX=<IDX>\r\n@PJL SET VLMGOLDENKEY=<GOLDEN>\r\n";
    const std::string holdBefore =
        "@PJL SET HOLD=ON\r\n@PJL SET HOLDTYPE=PRIVATE\r\n@PJL SET PRINTMODE=PRINT\r\n";
    const std::string accountingBefore = "@PJL SET HOLD=OFF\r\n@PJL SET LDAPPERMISSION=PERSONAL\r\n";
    const struct {
        const char* name;
        std::function<void(PrintOptionSet&)> fill;
        bool fits;
        std::string writtenBeforeRefusal;  // when it does not fit
    } cases[] = {
        {"secure ID of 255 bytes", [&](PrintOptionSet& o) { o.Add(SecurePrint(clear255.c_str())); }, true,
         ""},
        {"secure ID of 256 bytes", [&](PrintOptionSet& o) { o.Add(SecurePrint(clear256.c_str())); }, false,
         "@PJL QZR_SECURERELEASEPRINT\r\n" + kUEL +
             "@PJL SET HOLD=OFF\r\n@PJL SET LDAPPERMISSION=PERSONAL\r\n@PJL SET SEEDTABLEINDEX=<IDX>\r\n"
             "@PJL SET VLMGOLDENKEY=<GOLDEN>\r\n"},
        {"confidential password of 256 bytes",
         [&](PrintOptionSet& o) { o.Add(ConfidentialPrint("id", clear256.c_str())); }, false,
         "@PJL SET HOLD=ON\r\n@PJL SET HOLDTYPE=PRIVATE\r\n@PJL SET PRINTMODE=PRINT\r\n"},
        {"confidential ID of 256 bytes",
         [&](PrintOptionSet& o) { o.Add(ConfidentialPrint(clear256.c_str(), "pw")); }, false,
         "@PJL SET HOLD=ON\r\n@PJL SET HOLDTYPE=PRIVATE\r\n@PJL SET PRINTMODE=PRINT\r\n@PJL SET "
         "HOLDKEY=\"pw\"\r\n"},
        {"ID-only accounting of 44 bytes", [&](PrintOptionSet& o) { o.Add(JobAccounting(enc44.c_str(), 0)); },
         false, "@PJL SET HOLD=OFF\r\n@PJL SET LDAPPERMISSION=PERSONAL\r\n"},
        {"encrypted accounting password of 44 bytes",
         [&](PrintOptionSet& o) { o.Add(JobAccounting("acc", enc44.c_str(), 0, 1)); }, false,
         "@PJL SET HOLD=OFF\r\n@PJL SET LDAPPERMISSION=PERSONAL\r\n@PJL SET "
         "ACCOUNTING_INFORMATION_USERID=\"acc\"\r\n@PJL SET SEEDTABLEINDEX=<IDX>\r\n@PJL SET "
         "VLMGOLDENKEY=<GOLDEN>\r\n"},
        {"clear accounting password of 44 bytes",
         [&](PrintOptionSet& o) { o.Add(JobAccounting("acc", enc44.c_str(), 0, 0)); }, true, ""},
        {"clear accounting ID of 256 bytes",
         [&](PrintOptionSet& o) { o.Add(JobAccounting(clear256.c_str(), "pw", 0, 0)); }, false,
         "@PJL SET HOLD=OFF\r\n@PJL SET LDAPPERMISSION=PERSONAL\r\n"},
        // One byte that a quoted value cannot carry, in each clear credential.
        {"secure ID with a quote", [](PrintOptionSet& o) { o.Add(SecurePrint("ab\"c")); }, false,
         secureBefore},
        {"secure ID with a line break", [](PrintOptionSet& o) { o.Add(SecurePrint("abc\r\n@PJL")); }, false,
         secureBefore},
        {"confidential hold key with a line feed",
         [](PrintOptionSet& o) { o.Add(ConfidentialPrint("id", "p\nw")); }, false, holdBefore},
        {"confidential hold key with a control byte",
         [](PrintOptionSet& o) { o.Add(ConfidentialPrint("id", "p\x1Bw")); }, false, holdBefore},
        {"clear accounting ID with a quote",
         [](PrintOptionSet& o) { o.Add(JobAccounting("a\"cc", "pw", 0, 0)); }, false, accountingBefore},
        {"clear accounting ID with DEL, password encrypted",
         [](PrintOptionSet& o) { o.Add(JobAccounting("a\x7F", "pw", 0, 1)); }, false, accountingBefore},
        {"clear accounting password with a carriage return",
         [](PrintOptionSet& o) { o.Add(JobAccounting("acc", "p\rw", 0, 0)); }, false,
         accountingBefore + "@PJL SET ACCOUNTING_INFORMATION_USERID=\"acc\"\r\n"},
        {"clear accounting password with a tab",
         [](PrintOptionSet& o) { o.Add(JobAccounting("acc", "p\tw", 0, 0)); }, false,
         accountingBefore + "@PJL SET ACCOUNTING_INFORMATION_USERID=\"acc\"\r\n"},
        // A zero byte inside, clear or encrypted: the text would go out cut.
        {"secure ID with a zero byte", [](PrintOptionSet& o) { o.Add(SecurePrint(VPC_String("ab\0cd", 5))); },
         false, secureBefore},
        {"ID-only accounting with a zero byte",
         [](PrintOptionSet& o) { o.Add(JobAccounting(VPC_String("ac\0c", 4), 0)); }, false, accountingBefore},
        {"encrypted accounting password with a zero byte",
         [](PrintOptionSet& o) { o.Add(JobAccounting(VPC_String("acc"), VPC_String("pw\0tail", 7), 0, 1)); },
         false,
         accountingBefore +
             "@PJL SET ACCOUNTING_INFORMATION_USERID=\"acc\"\r\n@PJL SET SEEDTABLEINDEX=<IDX>\r\n"
             "@PJL SET VLMGOLDENKEY=<GOLDEN>\r\n"},
        // Every other byte goes out as it is, beyond ASCII too.
        {"clear credentials of printable and UTF-8 bytes",
         [](PrintOptionSet& o) { o.Add(JobAccounting("\xC3\xA9 <&>'", "~!@# $%", 0, 0)); }, true, ""},
    };
    for (const auto& c : cases) {
        vpc_test::MemoryOutputStream stream;
        vpc_test::StatusRecorder status;
        std::atomic<int32_t> flag{1};
        PrintOptionSet options;
        c.fill(options);
        {
            OutputDataStreamLittleEndian out(stream);
            HeaderComposer composer(options, &out, flag, status);
            EXPECT_EQ(composer.prepareToPrint(), c.fits ? 1 : 0) << c.name;
            EXPECT_EQ(composer.WritePJL(), c.fits ? 1 : 0) << c.name;
        }
        if (c.fits) {
            EXPECT_TRUE(status.Events().empty()) << c.name;
        } else {
            EXPECT_EQ(status.Events(), (std::vector<vpc_test::StatusRecorder::Event>{{7, 99}})) << c.name;
            EXPECT_TRUE(MatchesHeader(c.writtenBeforeRefusal, stream.Text())) << c.name;
        }
    }
}

// A data output whose Nth text write fails, counting the writes made.
class FailingTextOutput : public IDataOutput {
  public:
    explicit FailingTextOutput(int failAt) : m_nFailAt(failAt) {}
    bool Open() override { return true; }
    bool IsConnect() const override { return true; }
    bool Close() override { return true; }
    bool Write(const unsigned char*, unsigned long) override { return Count(); }
    bool Write(const char* text) override {
        if (!Count()) return false;
        m_text += text;
        return true;
    }
    bool Write(unsigned char) override { return Count(); }
    bool Write(signed char) override { return Count(); }
    bool Write(short) override { return Count(); }
    bool Write(unsigned short) override { return Count(); }
    bool Write(long) override { return Count(); }
    bool Write(unsigned long) override { return Count(); }
    bool Write(float) override { return Count(); }
    using IDataOutput::Write;

    int Calls() const { return m_nCalls; }
    const std::string& Text() const { return m_text; }

  private:
    bool Count() { return ++m_nCalls != m_nFailAt; }
    int m_nFailAt;
    int m_nCalls = 0;
    std::string m_text;
};

TEST(PJLHeader, StopsAtTheFirstFailedWrite) {
    PrintOptionSet options;
    options.Add(ConfidentialPrint("id1", "pw1"));
    options.Add(JobAccounting("acc", "secret", 1, 1));
    options.Add(Copies(2));
    options.Add(JobName("job"));
    vpc_test::StatusRecorder status;
    std::atomic<int32_t> flag{1};

    FailingTextOutput whole(0);
    HeaderComposer reference(options, &whole, flag, status);
    ASSERT_EQ(reference.WritePJL(), 1);
    const int pieces = whole.Calls();
    ASSERT_GT(pieces, 20);
    for (int n = 1; n <= pieces; ++n) {
        FailingTextOutput out(n);
        HeaderComposer composer(options, &out, flag, status);
        EXPECT_EQ(composer.WritePJL(), 0) << n;
        EXPECT_EQ(out.Calls(), n) << "wrote on after failed write " << n;
        EXPECT_EQ(whole.Text().compare(0, out.Text().size(), out.Text()), 0) << n;
    }
    EXPECT_TRUE(status.Events().empty());
}

}  // namespace
