// The direct-print composer: whole jobs byte for byte, the file's bytes
// passed through unchanged, the direct-print lines for a table of options,
// progress, copies, and the failure paths with their status notifications.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "composer/common/VPC_String.h"
#include "composer/composers/directprint/DirectPrintCommandUtil.h"
#include "composer/composers/directprint/DirectPrintComposer.h"
#include "composer/options/Media.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/options/ValueOptions.h"
#include "composer/pagedata/DirectPrintDoc.h"
#include "composer/pagedata/DocumentSet.h"
#include "composer/pagedata/Page.h"
#include "composer/stream/OutputDataStreamLittleEndian.h"
#include "memory_output_stream.h"
#include "status_recorder.h"

namespace {

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using VelmoraPDLComposer::VPC_MARGIN;
using VelmoraPDLComposer::VPC_SIZE;
using VelmoraPDLComposer::Common::Util::VPC_String;
using VelmoraPDLComposer::DataStream::OutputDataStreamLittleEndian;
using VelmoraPDLComposer::PageData::DirectPrintDoc;
using VelmoraPDLComposer::PageData::DocumentSet;
using VelmoraPDLComposer::PageData::Page;
using VelmoraPDLComposer::PDLComposer::DirectPrintComposer::DirectPrintCommandUtil;
using VelmoraPDLComposer::PDLComposer::DirectPrintComposer::DirectPrintComposer;
using Events = std::vector<vpc_test::StatusRecorder::Event>;

// PJL's universal exit language sequence. A completed PJL job in the expected output begins and
// ends with it.
const std::string kUEL = "\x1B%-12345X";
constexpr std::size_t kBlock = 10240;  // the file writer's block

// A scratch folder with files of chosen contents, removed at the end.
class TempFiles {
  public:
    TempFiles() {
        char pattern[] = "/tmp/vpc_direct_print_XXXXXX";
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array and not a string literal.
        const char* dir = mkdtemp(pattern);
        m_dir = dir != nullptr ? dir : "/tmp";
    }
    ~TempFiles() {
        for (const std::string& path : m_paths) std::remove(path.c_str());
        // rmdir removes only an empty folder. A test that puts something into it without Make or
        // MakeWith has to delete that itself before this runs.
        rmdir(m_dir.c_str());
    }
    // A file of `size` bytes of a pattern that no block boundary repeats.
    std::string Make(const std::string& name, std::size_t size) {
        std::vector<unsigned char> bytes(size);
        // i * 7 alone would repeat every 256 bytes, and a block of 10240 is a multiple of 256. The
        // i / 251 term shifts the pattern: byte 0 is 0, while byte 10240 is 40. A block sent twice
        // or out of order therefore shows up in the comparison.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>((i * 7 + i / 251) & 0xFF);
        return MakeWith(name, bytes);
    }
    std::string MakeWith(const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::string path = m_dir + "/" + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file != nullptr) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        // The path is kept even when the file could not be opened. A name used twice is listed
        // twice, and the second removal then merely fails.
        m_paths.push_back(path);
        return path;
    }
    // Nothing creates this file, which holds only as long as no test passes the name missing.pdf
    // to Make.
    std::string Missing() const { return m_dir + "/missing.pdf"; }
    const std::string& Dir() const { return m_dir; }
    // A file of `size` bytes that takes no room on disc; empty when the
    // folder's file system cannot make one, or off_t cannot say its size
    // (a 32-bit build without large-file support).
    std::string MakeSparse(const std::string& name, uint64_t size) {
        if (size > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return std::string();
        const std::string path = MakeWith(name, {});
        // The path is already registered by MakeWith, so a file that could not be extended is
        // still removed at the end.
        return truncate(path.c_str(), static_cast<off_t>(size)) == 0 ? path : std::string();
    }

  private:
    std::string m_dir;
    std::vector<std::string> m_paths;
};

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    // An int, because in a char the byte 0xFF could not be told from EOF and would end the reading
    // early.
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(file);
    return bytes;
}

DirectPrintDoc Doc(const std::string& path, int type = DirectPrintDoc::DIRECTPRINT_TYPE_PDF,
                   uint32_t first = 1, uint32_t last = 1) {
    // The type comes in as an int so that tests can also pass a value without a language word,
    // such as 5. The range first to last ends up in the @FSTP and @LSTP lines.
    return DirectPrintDoc(VPC_String(path.c_str()), static_cast<DirectPrintDoc::Enum_DirectPrintType>(type),
                          first, last);
}

Media MakeMedia(int size, int type) {
    // Only size and type vary, as the PAPER and PAPERTYPE lines are what the tests tell apart; the
    // dimensions and margins are the same for each medium.
    return Media(size, type, VPC_SIZE{2480, 3507}, VPC_MARGIN{50, 50, 50, 50}, 0);
}

// The options of the plain job: colour, A4, paper type 1.
void PlainOptions(PrintOptionSet& options) {
    options.Add(Chromaticity(1));
    options.Add(MakeMedia(9, 1));
}

// Holds plain copies of what the job left behind, so a test can look at them after the composer,
// stream and recorder are gone.
struct JobRun {
    int result;
    std::string text;
    Events events;
    int opens;
    int closes;
};

// One job through a real composer. `onStatus` may act on each notification
// (as another thread would); `configure` may set up the stream.
JobRun RunJob(const std::function<void(PrintOptionSet&)>& fill, const DocumentSet& documents,
              const std::function<void(vpc_test::MemoryOutputStream&)>& configure = nullptr,
              std::function<void(int, std::atomic<int32_t>&)> onStatus = nullptr) {
    // Records the notification first and then lets the test act on the flag the composer was
    // given. The action is done before Notify returns, so a cancel falls at an exact point of the
    // job rather than at a random moment.
    class ActingRecorder : public vpc_test::StatusRecorder {
      public:
        ActingRecorder(std::function<void(int, std::atomic<int32_t>&)> act, std::atomic<int32_t>& flag)
            : m_act(std::move(act)), m_rFlag(flag) {}
        void Notify(const Enum_PrintingStatusType& type, long value) override {
            StatusRecorder::Notify(type, value);
            // Most jobs pass no action, and calling an empty std::function would throw.
            if (m_act) m_act(type, m_rFlag);
        }

      private:
        std::function<void(int, std::atomic<int32_t>&)> m_act;
        std::atomic<int32_t>& m_rFlag;
    };
    vpc_test::MemoryOutputStream stream;
    if (configure) configure(stream);
    // 1 lets the job run; the tests cancel it by storing 0.
    std::atomic<int32_t> flag{1};
    ActingRecorder status(std::move(onStatus), flag);
    PrintOptionSet options;
    fill(options);
    JobRun run;
    {
        // The composer lives in its own scope and is destroyed before the results are read, so
        // whatever its destructor still writes or closes is counted. The stream, flag, options and
        // recorder are declared outside because they have to outlive it.
        DirectPrintComposer composer(options, stream, flag, status);
        run.result = composer.generate(documents);
    }
    run.text = stream.Text();
    run.events = status.Events();
    run.opens = stream.OpenCalls();
    run.closes = stream.CloseCalls();
    return run;
}

DocumentSet OneDocument(const DirectPrintDoc& doc) {
    DocumentSet set;
    set.Add(doc);
    return set;
}

// The direct-print lines of the plain job for a file of `size` bytes.
std::string PlainLines(std::size_t size, const std::string& language = "PDF") {
    // The plain options hold no Orientation and no Duplex: the first still gives a PORTRAIT line,
    // the second gives no line at all. Pages 1 to 1 are the defaults of Doc. The order of the
    // lines matters, since the tests compare the text byte for byte.
    return "@PJL SET COLORMODE=COLOR\r\n"
           "@PJL SET PRINTQUALITY=NORMAL\r\n"
           "@PJL SET PAPER=A4\r\n"
           "@PJL SET PAPERTYPE=OFF\r\n"
           "@PJL SET ORIENTATION=PORTRAIT\r\n"
           "@PJL SET JOBATTR=\"@ZOOM=0\"\r\n"
           "@PJL SET JOBATTR=\"@FSTP=1\"\r\n"
           "@PJL SET JOBATTR=\"@LSTP=1\"\r\n"
           "@PJL SET JOBATTR=\"@FILESIZE=" +
           std::to_string(size) +
           "\"\r\n"
           "@PJL ENTER LANGUAGE=" +
           language + "\r\n";
}

// Follows the opening exit sequence in a job of one copy; other copy counts change the first line.
const std::string kPlainHeader = "@PJL SET COPIES=1\r\n@PJL SET JOBNAME=\"Lumeryx\"\r\n";

std::vector<long> ProgressValues(const Events& events) {
    std::vector<long> values;
    // An event is a pair of type and value. In these tests 1 opens a job, 2 begins a document, 3
    // carries the percentage sent, and 4 ends a document. The last event is 5 after success, 6
    // after a cancel and 7 after a failure.
    for (const auto& e : events)
        if (e.first == 3) values.push_back(e.second);
    return values;
}

TEST(DirectPrint, PlainJobIsExactAndThePayloadIsTheFile) {
    TempFiles files;
    // One percentage is expected per block, rounded down. For 15000 bytes the first block gives
    // 10240 * 100 / 15000 = 68 and the rest gives 100. With 3 * kBlock + 1 the third block stops
    // one byte short, at 99, and a fourth carries the last byte.
    const struct {
        std::size_t size;
        std::vector<long> progress;
    } cases[] = {
        {50, {100}},
        {15000, {68, 100}},
        {2 * kBlock, {50, 100, 100}},  // the empty last block reports again
        {3 * kBlock + 1, {33, 66, 99, 100}},
    };
    for (const auto& c : cases) {
        const std::string path = files.Make("doc" + std::to_string(c.size) + ".pdf", c.size);
        const JobRun run = RunJob(PlainOptions, OneDocument(Doc(path)));
        EXPECT_EQ(run.result, 1) << c.size;
        const std::string head = kUEL + kPlainHeader + PlainLines(c.size);
        // Has to stop the test when it fails: on a shorter text the payload length computed below
        // would wrap around to a huge number.
        ASSERT_GE(run.text.size(), head.size() + kUEL.size()) << c.size;
        EXPECT_EQ(run.text.substr(0, head.size()), head) << c.size;
        EXPECT_EQ(run.text.substr(run.text.size() - kUEL.size()), kUEL) << c.size;
        const std::string payload = run.text.substr(head.size(), run.text.size() - head.size() - kUEL.size());
        const std::vector<unsigned char> file = ReadFile(path);
        EXPECT_EQ(file.size(), c.size);
        EXPECT_TRUE(std::vector<unsigned char>(payload.begin(), payload.end()) == file) << c.size;
        EXPECT_EQ(ProgressValues(run.events), c.progress) << c.size;
        // The progress events must stand between the document's begin and end, with nothing else
        // mixed in.
        Events expected{{1, 1}, {2, 0}};
        for (long p : c.progress) expected.push_back({3, p});
        expected.push_back({4, 0});
        expected.push_back({5, 1});
        EXPECT_EQ(run.events, expected) << c.size;
    }
}

// A document whose file cannot be sent fails the job before its PJL job is
// opened, so the printer never sees a job header without the data it
// announces: a file that is missing, empty, a folder, a pipe (whose opening
// must not wait for a writer), too large for the signed 32-bit FILESIZE
// (also where the size would wrap to a small number), unreadable, or removed
// after the layout kept the document.
TEST(DirectPrint, FilesThatCannotBeSentFailWithoutAHalfOpenJob) {
    TempFiles files;
    const std::string good = files.Make("good.pdf", 100);
    const std::string dir = files.Dir() + "/folder.pdf";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string fifo = files.Dir() + "/pipe.pdf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string sparse2G = files.MakeSparse("2g.pdf", uint64_t{1} << 31);
    // 2^31 is one more than the largest signed 32-bit value, 2147483647. 2^32 + 10 cut to 32 bits
    // would be 10, which looks like a small valid file.
    const std::string sparse4G = files.MakeSparse("4g.pdf", (uint64_t{1} << 32) + 10);
    const std::string unreadable = files.Make("unreadable.pdf", 100);
    // Mode 0 blocks reading but not the later removal, which depends on the folder's permissions.
    ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
    const std::string removed = files.Make("removed.pdf", 100);
    const struct {
        const char* name;
        std::string path;
        bool removeAtJobStart;
    } cases[] = {
        {"empty", files.MakeWith("empty.pdf", {}), false},
        {"missing", files.Missing(), false},
        {"folder", dir, false},
        {"named pipe", fifo, false},
        {"2 GiB", sparse2G, false},
        {"4 GiB and 10 bytes", sparse4G, false},
        {"unreadable", unreadable, false},
        {"removed after the layout", removed, true},
    };
    // Remembered rather than skipped at once, so that the remaining cases still run and the folder
    // and pipe are still deleted.
    bool sparseMissing = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.path.empty()) {
            sparseMissing = true;
            continue;
        }
        // Root reads every file whatever its mode.
        if (c.path == unreadable && geteuid() == 0) continue;
        DocumentSet set;
        // The bad document stands between two good ones: the first shows that the job was working,
        // the third that nothing is sent after the failure.
        set.Add(Doc(good));
        set.Add(Doc(c.path));
        set.Add(Doc(good));
        const JobRun run = RunJob(PlainOptions, set, nullptr, [&](int type, std::atomic<int32_t>&) {
            // Event 1 comes before the first document begins, so the set has been handed over with
            // the file present, and the file is gone by the time the second document's turn comes.
            if (type == 1 && c.removeAtJobStart) std::remove(c.path.c_str());
        });
        EXPECT_EQ(run.result, 0);
        // The first document complete, nothing of the second.
        const std::string first = kUEL + kPlainHeader + PlainLines(100);
        EXPECT_EQ(run.text.size(), first.size() + 100 + kUEL.size());
        EXPECT_EQ(run.text.substr(run.text.size() - kUEL.size()), kUEL);
        // The second document is announced with {2, 0} but then gets no progress and no {4, 0};
        // {7, 7} ends the job, and no {5, 1} follows.
        EXPECT_EQ(run.events, (Events{{1, 1}, {2, 0}, {3, 100}, {4, 0}, {2, 0}, {7, 7}}));
    }
    // TempFiles does not know these two, and its rmdir would fail with them still in the folder.
    rmdir(dir.c_str());
    std::remove(fifo.c_str());
    if (sparseMissing) {
        GTEST_SKIP() << "the files of 2 GiB and more were not tried: no sparse file of that size "
                        "could be made here (file system, or an off_t of "
                     << 8 * sizeof(off_t) << " bits)";
    }
}

// The file is measured once and sent from the file that was measured: a
// path replaced by a larger file after the document's PJL job opened still
// sends the bytes its FILESIZE line announced.
TEST(DirectPrint, TheFileMeasuredIsTheFileSent) {
    TempFiles files;
    const std::string path = files.Make("swapped.pdf", 300);
    const std::vector<unsigned char> original = ReadFile(path);
    const DirectPrintDoc doc = Doc(path);
    vpc_test::MemoryOutputStream stream;
    vpc_test::StatusRecorder status;
    std::atomic<int32_t> flag{1};
    PrintOptionSet options;
    PlainOptions(options);
    {
        DirectPrintComposer composer(options, stream, flag, status);
        // The steps are called one by one, because the file has to be replaced exactly between
        // beginPage, which writes the PJL lines, and printPage, which sends the data.
        ASSERT_EQ(composer.prepareToPrint(), 1);
        ASSERT_EQ(composer.startComposer(), 1);
        ASSERT_EQ(composer.beginPage(1, &doc, 1), 1);
        // The old file must be unlinked first. An unlinked file stays readable through a handle
        // that is already open, while Make alone would truncate and overwrite that same file, and
        // the original 300 bytes would be lost.
        std::remove(path.c_str());
        files.Make("swapped.pdf", 5000);
        EXPECT_EQ(composer.printPage(&doc), 1);
        EXPECT_EQ(composer.endPage(1, &doc, 1), 1);
        EXPECT_EQ(composer.finishComposer(), 1);
    }
    EXPECT_EQ(stream.Text(),
              kUEL + kPlainHeader + PlainLines(300) + std::string(original.begin(), original.end()) + kUEL);
}

TEST(DirectPrint, DirectPrintLinesFollowTheOptions) {
    TempFiles files;
    const std::string path = files.Make("lines.bin", 1234);
    const struct {
        const char* name;
        std::function<void(PrintOptionSet&)> fill;
        DirectPrintDoc doc;
        std::string expected;
    } cases[] = {
        {"mono, landscape, duplex off",
         [](PrintOptionSet& o) {
             o.Add(Chromaticity(0));
             o.Add(MakeMedia(1, 10));
             o.Add(Orientation(2));
             // Duplex 0 writes OFF, 1 writes ON with LONGEDGE, 2 writes ON with SHORTEDGE, and 3
             // writes nothing, the same as having no Duplex option.
             o.Add(Duplex(0));
         },
         Doc(path, 2, 3, 7),
         "@PJL SET COLORMODE=MONO\r\n@PJL SET PRINTQUALITY=NORMAL\r\n@PJL SET PAPER=LETTER\r\n"
         "@PJL SET PAPERTYPE=THICK\r\n@PJL SET ORIENTATION=LANDSCAPE\r\n@PJL SET DUPLEX=OFF\r\n"
         "@PJL SET JOBATTR=\"@ZOOM=0\"\r\n@PJL SET JOBATTR=\"@FSTP=3\"\r\n@PJL SET JOBATTR=\"@LSTP=7\"\r\n"
         "@PJL SET JOBATTR=\"@FILESIZE=1234\"\r\n@PJL ENTER LANGUAGE=JPEG\r\n"},
        {"envelope, long edge, open-ended range",
         [](PrintOptionSet& o) {
             o.Add(Chromaticity(1));
             // Paper type 1 gives OFF with A4 but ENV with this size, so the envelope size decides
             // the type word here.
             o.Add(MakeMedia(20, 1));
             o.Add(Orientation(1));
             o.Add(Duplex(1));
         },
         Doc(path, 1, 1, 0xFFFFFFFFu),
         "@PJL SET COLORMODE=COLOR\r\n@PJL SET PRINTQUALITY=NORMAL\r\n@PJL SET PAPER=COM10\r\n"
         "@PJL SET PAPERTYPE=ENV\r\n@PJL SET ORIENTATION=PORTRAIT\r\n@PJL SET DUPLEX=ON\r\n"
         "@PJL SET BINDING=LONGEDGE\r\n@PJL SET JOBATTR=\"@ZOOM=0\"\r\n@PJL SET JOBATTR=\"@FSTP=1\"\r\n"
         "@PJL SET JOBATTR=\"@LSTP=-1\"\r\n@PJL SET JOBATTR=\"@FILESIZE=1234\"\r\n@PJL ENTER "
         "LANGUAGE=TIFF\r\n"},
        {"short edge, paper type 0, BMP",
         [](PrintOptionSet& o) {
             o.Add(Chromaticity(1));
             // No Orientation is added after this, so the PORTRAIT in the expected text is the
             // default.
             o.Add(MakeMedia(70, 0));
             o.Add(Duplex(2));
         },
         Doc(path, 3, 2, 2),
         "@PJL SET COLORMODE=COLOR\r\n@PJL SET PRINTQUALITY=NORMAL\r\n@PJL SET PAPER=A6\r\n"
         "@PJL SET PAPERTYPE=OFF\r\n@PJL SET ORIENTATION=PORTRAIT\r\n@PJL SET DUPLEX=ON\r\n"
         "@PJL SET BINDING=SHORTEDGE\r\n@PJL SET JOBATTR=\"@ZOOM=0\"\r\n@PJL SET JOBATTR=\"@FSTP=2\"\r\n"
         "@PJL SET JOBATTR=\"@LSTP=2\"\r\n@PJL SET JOBATTR=\"@FILESIZE=1234\"\r\n@PJL ENTER "
         "LANGUAGE=BMP\r\n"},
        {"duplex 3 writes no duplex line, PNG",
         [](PrintOptionSet& o) {
             o.Add(Chromaticity(1));
             o.Add(MakeMedia(9, 72));
             o.Add(Duplex(3));
         },
         Doc(path, 4, 1, 1),
         "@PJL SET COLORMODE=COLOR\r\n@PJL SET PRINTQUALITY=NORMAL\r\n@PJL SET PAPER=A4\r\n"
         "@PJL SET PAPERTYPE=MATTEPHOTO176-220\r\n@PJL SET ORIENTATION=PORTRAIT\r\n"
         "@PJL SET JOBATTR=\"@ZOOM=0\"\r\n@PJL SET JOBATTR=\"@FSTP=1\"\r\n@PJL SET JOBATTR=\"@LSTP=1\"\r\n"
         "@PJL SET JOBATTR=\"@FILESIZE=1234\"\r\n@PJL ENTER LANGUAGE=PNG\r\n"},
        {"unknown direct-print type: no language word", PlainOptions, Doc(path, 5, 1, 1),
         PlainLines(1234, "")},
    };
    for (const auto& c : cases) {
        vpc_test::MemoryOutputStream stream;
        PrintOptionSet options;
        c.fill(options);
        {
            // The text is compared only after out is destroyed, so bytes it passes on at that
            // point are included.
            OutputDataStreamLittleEndian out(stream);
            DirectPrintCommandUtil util(&out);
            // The size is an argument here and is not taken from the file, hence FILESIZE=1234 in
            // each case.
            EXPECT_TRUE(util.WritePJL(options, &c.doc, 1234)) << c.name;
        }
        EXPECT_EQ(stream.Text(), c.expected) << c.name;
    }
}

TEST(DirectPrint, UnknownTypeStillSendsTheFile) {
    TempFiles files;
    const std::string path = files.Make("x.dat", 300);
    // Type 5 leaves the word after LANGUAGE= empty, but the job must still succeed and carry all
    // 300 bytes.
    const JobRun run = RunJob(PlainOptions, OneDocument(Doc(path, 5)));
    EXPECT_EQ(run.result, 1);
    const std::string head = kUEL + kPlainHeader + PlainLines(300, "");
    EXPECT_EQ(run.text.size(), head.size() + 300 + kUEL.size());
    EXPECT_EQ(run.text.substr(0, head.size()), head);
}

TEST(DirectPrint, PaperSizeWithoutAPJLWordFailsTheDocument) {
    TempFiles files;
    const std::string path = files.Make("a.pdf", 10);
    const JobRun run = RunJob(
        [](PrintOptionSet& o) {
            o.Add(Chromaticity(1));
            o.Add(MakeMedia(2, 1));
        },
        OneDocument(Doc(path)));
    EXPECT_EQ(run.result, 0);
    // The header and the first lines are out by the time the paper word is needed, so the text
    // breaks off right after PAPER= and has no closing sequence. This differs from a file that
    // cannot be sent, which fails before its document writes anything.
    EXPECT_EQ(run.text, kUEL + kPlainHeader +
                            "@PJL SET COLORMODE=COLOR\r\n@PJL SET PRINTQUALITY=NORMAL\r\n@PJL SET PAPER=");
    EXPECT_EQ(run.events, (Events{{1, 1}, {2, 0}, {7, 4}}));
}

TEST(DirectPrint, MissingMediaOrChromaticityRefusesTheJob) {
    TempFiles files;
    const std::string path = files.Make("a.pdf", 10);
    // Each of the two options alone is too little, as is neither.
    const std::function<void(PrintOptionSet&)> fills[] = {
        [](PrintOptionSet& o) { o.Add(Chromaticity(1)); },
        [](PrintOptionSet& o) { o.Add(MakeMedia(9, 1)); },
        [](PrintOptionSet&) {},
    };
    for (const auto& fill : fills) {
        const JobRun run = RunJob(fill, OneDocument(Doc(path)));
        EXPECT_EQ(run.result, 0);
        // The refusal comes before the stream is opened, so there is no job start event either,
        // just {7, 99}.
        EXPECT_EQ(run.opens, 0);
        EXPECT_EQ(run.text, "");
        EXPECT_EQ(run.events, (Events{{7, 99}}));
    }
}

TEST(DirectPrint, CopiesAndCollation) {
    TempFiles files;
    const std::string path = files.Make("c.pdf", 64);
    // Two copies are reached in one of two ways: the whole job is sent twice with COPIES=1, or
    // once with a line that asks the printer for 2. Doing both would print four.
    const struct {
        int collate;  // -1: no Collate option
        int blocks;
        const char* copiesLine;
    } cases[] = {
        {-1, 2, "@PJL SET COPIES=1\r\n"},
        {2, 2, "@PJL SET COPIES=1\r\n"},  // each of the two passes is one copy
        {3, 1, "@PJL SET QTY=2\r\n"},
        {1, 1, "@PJL SET COPIES=2\r\n"},
    };
    for (const auto& c : cases) {
        const JobRun run = RunJob(
            [&](PrintOptionSet& o) {
                PlainOptions(o);
                o.Add(Copies(2));
                if (c.collate >= 0) o.Add(Collate(c.collate));
            },
            OneDocument(Doc(path)));
        EXPECT_EQ(run.result, 1) << c.collate;
        const std::vector<unsigned char> file = ReadFile(path);
        // A pass repeats everything, from the opening exit sequence to the closing one, so two
        // passes are simply this block twice.
        const std::string block = kUEL + c.copiesLine + "@PJL SET JOBNAME=\"Lumeryx\"\r\n" + PlainLines(64) +
                                  std::string(file.begin(), file.end()) + kUEL;
        std::string expected;
        for (int i = 0; i < c.blocks; ++i) expected += block;
        EXPECT_EQ(run.text, expected) << c.collate;
    }
}

TEST(DirectPrint, TwoDocumentsReportDocumentsNotPages) {
    TempFiles files;
    DocumentSet set;
    set.Add(Doc(files.Make("1.pdf", 20)));
    set.Add(Page());  // not a direct-print document: left out
    set.Add(Doc(files.Make("2.pdf", 30), 2));
    const JobRun run = RunJob(PlainOptions, set);
    EXPECT_EQ(run.result, 1);
    // The percentage restarts for each document: 100 comes twice, not 50 and then 100. The Page
    // between them leaves no trace in the events.
    EXPECT_EQ(run.events, (Events{{1, 1}, {2, 0}, {3, 100}, {4, 0}, {2, 0}, {3, 100}, {4, 0}, {5, 1}}));
    // Two universal exit languages stand between the documents.
    EXPECT_NE(run.text.find(kUEL + kUEL), std::string::npos);
}

TEST(DirectPrint, PageSetWritesNothing) {
    DocumentSet set;
    set.Add(Page());
    set.Add(Page());
    const JobRun run = RunJob(PlainOptions, set);
    EXPECT_EQ(run.result, 1);
    // The stream is opened although nothing is written to it, and the job counts as a success with
    // no document events.
    EXPECT_EQ(run.opens, 1);
    // More than one close is accepted; what matters is that the stream does not stay open.
    EXPECT_GE(run.closes, 1);
    EXPECT_EQ(run.text, "");
    EXPECT_EQ(run.events, (Events{{1, 1}, {5, 1}}));
}

TEST(DirectPrint, CancelWhileTheOnlyDocumentIsSentFinishesIt) {
    TempFiles files;
    const std::string path = files.Make("big.pdf", 3 * kBlock);
    const JobRun run =
        RunJob(PlainOptions, OneDocument(Doc(path)), nullptr, [](int type, std::atomic<int32_t>& flag) {
            // The flag drops at the first progress event, at 33 percent, with two of the three
            // blocks still to come. The full length checked below shows that a document in
            // progress is not cut off.
            if (type == 3) flag.store(0);
        });
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.text.size(),
              (kUEL + kPlainHeader + PlainLines(3 * kBlock)).size() + 3 * kBlock + kUEL.size());
    EXPECT_EQ(run.events.back(), (vpc_test::StatusRecorder::Event{5, 1}));
}

TEST(DirectPrint, CancelBetweenDocumentsStopsTheJob) {
    TempFiles files;
    DocumentSet set;
    set.Add(Doc(files.Make("1.pdf", 20)));
    set.Add(Doc(files.Make("2.pdf", 20)));
    const JobRun run = RunJob(PlainOptions, set, nullptr, [](int type, std::atomic<int32_t>& flag) {
        // Event 4 is the gap between documents. The flag is seen before the second one begins, so
        // there is no second {2, 0} and the job ends with {6, 0}.
        if (type == 4) flag.store(0);
    });
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.events, (Events{{1, 1}, {2, 0}, {3, 100}, {4, 0}, {6, 0}}));
}

TEST(DirectPrint, WriteFailureWhileSendingTheFile) {
    TempFiles files;
    const std::string path = files.Make("w.pdf", 3 * kBlock);
    for (int cancelled = 0; cancelled <= 1; ++cancelled) {
        // The 15th write fails after 14 of 1024 bytes, or 14336 in all. The PJL lines take a few
        // hundred bytes and the first file block 10240, so the failing write lies inside the
        // second block.
        const JobRun run = RunJob(
            PlainOptions, OneDocument(Doc(path)),
            [](vpc_test::MemoryOutputStream& s) { s.FailWritesFrom(15); },
            [&](int type, std::atomic<int32_t>& flag) {
                // The one progress event comes before the failing write, so the flag is already 0
                // when the error turns up.
                if (cancelled && type == 3) flag.store(0);
            });
        EXPECT_EQ(run.result, 0);
        // The failure comes in the file's second block, after one progress notification.
        EXPECT_EQ(run.text.size(), 14 * 1024u);  // the buffers sent before the failed one
        // Stops the test here, since front and back of an empty vector are undefined.
        ASSERT_FALSE(run.events.empty());
        // An output error while the job runs; the cancel notification once it was cancelled.
        EXPECT_EQ(run.events.back(), (cancelled ? vpc_test::StatusRecorder::Event{6, 0}
                                                : vpc_test::StatusRecorder::Event{7, 4}));
        EXPECT_EQ(run.events.front(), (vpc_test::StatusRecorder::Event{1, 1}));
    }
}

}  // namespace
