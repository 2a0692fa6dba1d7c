// The composer frame (generate and the per-page calls), driven through a
// recording composer over a memory output stream and a status recorder:
// page order, copies, blank backs, and every failure path with its exact
// status notifications.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "composer/common/VPC_String.h"
#include "composer/composers/IPDLComposer.h"
#include "composer/options/PrintOptionSet.h"
#include "composer/options/ValueOptions.h"
#include "composer/pagedata/DirectPrintDoc.h"
#include "composer/pagedata/DocumentSet.h"
#include "composer/stream/OutputDataStreamBigEndian.h"
#include "memory_output_stream.h"
#include "status_recorder.h"

namespace {

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using VelmoraPDLComposer::Common::Util::VPC_String;
using VelmoraPDLComposer::DataStream::IPrintingStatusMonitor;
using VelmoraPDLComposer::DataStream::OutputDataStreamBigEndian;
using VelmoraPDLComposer::PageData::DirectPrintDoc;
using VelmoraPDLComposer::PageData::DocumentSet;
using VelmoraPDLComposer::PageData::IDocument;
using VelmoraPDLComposer::PDLComposer::IPDLComposer;
using Events = std::vector<vpc_test::StatusRecorder::Event>;

// Writes a page's worth of bytes per page and keeps a trace of the steps:
// "<page>:<doc>x<copies>" per printed page, "B" per blank back, "finish".
class RecordingComposer : public IPDLComposer {
  public:
    // At 700 bytes a page never ends on the 1024-byte buffer boundary in these tests. The running
    // totals are 700, 1400 and 2100, so pages 2 and 3 each push one full buffer out from inside
    // their write. The write-failure and cancel tests depend on these totals.
    static constexpr unsigned long kPageBytes = 700;

    // The data output is allocated here and released by this class's destructor. The base does not
    // own the pointer it is given: the base layout test below passes it a stack object. The flag
    // and stream references let printPage cancel or disconnect at a chosen page.
    RecordingComposer(PrintOptionSet& options, vpc_test::MemoryOutputStream& stream,
                      std::atomic<int32_t>& continueFlag, IPrintingStatusMonitor& monitor)
        : IPDLComposer(options, new OutputDataStreamBigEndian(stream), continueFlag, monitor),
          m_rFlag(continueFlag),
          m_rStream(stream) {}
    ~RecordingComposer() override { delete m_pDataOutput; }

    int composePrintableLayout(const DocumentSet& documents) override {
        if (m_fFailLayout) return 0;
        m_documentSet = documents;
        return 1;
    }
    // The label is only prepared here, and printPage appends it once the bytes are written. A page
    // that begins but fails to write therefore appears in the status events and not in the trace.
    // The cast relies on MakeDocuments filling its sets with DirectPrintDoc objects.
    int beginPage(uint32_t pageNo, const IDocument* document, uint16_t copies) override {
        if (IPDLComposer::beginPage(pageNo, document, copies) == 0) return 0;
        m_current = std::to_string(pageNo) + ":" +
                    static_cast<const DirectPrintDoc*>(document)->GetFileFullPath().GetString() + "x" +
                    std::to_string(copies);
        return 1;
    }
    int printPage(const IDocument* document) override {
        IPDLComposer::printPage(document);
        // The fill byte is the trace length so far, so successive pages differ: 0 for page 1, 5
        // after "1:ax1", 11 after "1:ax1 2:bx1".
        const std::vector<unsigned char> bytes(kPageBytes, static_cast<unsigned char>(m_trace.size()));
        if (!m_pDataOutput->Write(bytes.data(), bytes.size())) {
            notifyOutputStreamERRORorCanceled();
            return 0;
        }
        m_trace += (m_trace.empty() ? "" : " ") + m_current;
        ++m_nPrinted;
        // Both switches act after the page is traced and counted, so the chosen page still gets
        // its end-page event before the frame notices. The default of -1 never matches, because
        // the count is at least 1 here.
        if (m_nPrinted == m_nCancelAfter) m_rFlag.store(0);
        if (m_nPrinted == m_nDisconnectAfter) m_rStream.SetConnected(false);
        return 1;
    }
    int printBlankPage() override {
        // The entry goes in before the failure switch is looked at, so a failed blank back is
        // still traced. Nothing is written and m_nPrinted stays as it is, which keeps blank backs
        // out of the byte and event totals checked below.
        m_trace += " B";
        if (m_fFailBlankPage) {
            notifyError(IPrintingStatusMonitor::PRINTING_ERRORTYPE_GENERAL);
            return 0;
        }
        return 1;
    }
    void finishPrint() override { ++m_nFinishCalls; }

    std::string m_trace;
    int m_nFinishCalls = 0;
    int m_nPrinted = 0;
    int m_nCancelAfter = -1;      // clear the continue flag after this many pages
    int m_nDisconnectAfter = -1;  // report the stream disconnected after this many
    bool m_fFailLayout = false;
    bool m_fFailBlankPage = false;  // every blank back fails with error 99

  private:
    std::string m_current;
    std::atomic<int32_t>& m_rFlag;
    vpc_test::MemoryOutputStream& m_rStream;
};

// Names run a, b, c in order, so the entry 3:a means page 3 came from the first document. Single
// letters limit the count to 26, and 0 gives an empty set.
DocumentSet MakeDocuments(int count) {
    DocumentSet set;
    for (int i = 0; i < count; ++i) {
        const std::string name(1, static_cast<char>('a' + i));
        set.Add(DirectPrintDoc(VPC_String(name.c_str()), DirectPrintDoc::DIRECTPRINT_TYPE_PDF, 1, 1));
    }
    return set;
}

// The notifications of a job that went through: begin job, begin and end of
// each page, end job.
Events JobEvents(long total, int pages) {
    // Each event is a status type and its value. The total is passed apart from the page count
    // because they differ under collate 1: 3 copies of 2 documents announce a total of 6 but give
    // 2 begin and end pairs.
    Events events{{1, total}};
    for (int p = 1; p <= pages; ++p) {
        events.push_back({2, p});
        events.push_back({4, p});
    }
    events.push_back({5, total});
    return events;
}

// The composer keeps references to the stream and the flag, so each test declares the fixture
// first and the composer after it, which destroys the composer first. A flag of 1 lets the job run
// and 0 cancels it.
struct Fixture {
    vpc_test::MemoryOutputStream stream;
    vpc_test::StatusRecorder status;
    std::atomic<int32_t> flag{1};
    PrintOptionSet options;
};

TEST(ComposerFrame, PageOrderCopiesAndBlankBacks) {
    const int kNone = -1;
    // Collate 1 makes one pass and hands the copy count to each page, collate 3 prints a single
    // copy, and collate 2 or no option repeats the set. With duplex 1 to 3, a repeated set of odd
    // length gets a blank back between copies but not after the last: 3 copies of 3 pages give two
    // B entries.
    const struct Case {
        int copies, collate, duplex, documents;
        long total;
        const char* trace;
    } cases[] = {
        {kNone, kNone, kNone, 2, 2, "1:ax1 2:bx1"},
        {3, kNone, kNone, 2, 6, "1:ax1 2:bx1 3:ax1 4:bx1 5:ax1 6:bx1"},
        {3, 2, kNone, 2, 6, "1:ax1 2:bx1 3:ax1 4:bx1 5:ax1 6:bx1"},
        {3, 1, kNone, 2, 6, "1:ax3 2:bx3"},
        {3, 3, kNone, 2, 2, "1:ax1 2:bx1"},
        {3, kNone, 1, 3, 9, "1:ax1 2:bx1 3:cx1 B 4:ax1 5:bx1 6:cx1 B 7:ax1 8:bx1 9:cx1"},
        {3, 2, 2, 3, 9, "1:ax1 2:bx1 3:cx1 B 4:ax1 5:bx1 6:cx1 B 7:ax1 8:bx1 9:cx1"},
        {2, 2, 3, 1, 2, "1:ax1 B 2:ax1"},
        {3, 2, 1, 2, 6, "1:ax1 2:bx1 3:ax1 4:bx1 5:ax1 6:bx1"},
        {2, 2, 0, 3, 6, "1:ax1 2:bx1 3:cx1 4:ax1 5:bx1 6:cx1"},
        {3, 1, 1, 3, 9, "1:ax3 2:bx3 3:cx3"},
        {3, 3, 1, 1, 1, "1:ax1"},
        {0, 2, kNone, 2, 0, ""},
        {2, kNone, kNone, 0, 0, ""},
    };
    for (const Case& c : cases) {
        Fixture f;
        // kNone is -1 and not 0 because zero copies is a case of its own: the job still sends
        // begin and end job, with a total of 0 and no pages.
        if (c.copies != kNone) f.options.Add(Copies(static_cast<uint16_t>(c.copies)));
        if (c.collate != kNone) f.options.Add(Collate(c.collate));
        if (c.duplex != kNone) f.options.Add(Duplex(c.duplex));
        const std::string name = "copies " + std::to_string(c.copies) + " collate " +
                                 std::to_string(c.collate) + " duplex " + std::to_string(c.duplex) +
                                 " documents " + std::to_string(c.documents);
        const DocumentSet documents = MakeDocuments(c.documents);
        RecordingComposer composer(f.options, f.stream, f.flag, f.status);
        EXPECT_EQ(composer.generate(documents), 1) << name;
        EXPECT_EQ(composer.m_trace, c.trace) << name;
        const int pages = composer.m_nPrinted;
        EXPECT_EQ(f.status.Events(), JobEvents(c.total, pages)) << name;
        EXPECT_EQ(composer.m_nFinishCalls, 1) << name;
        EXPECT_EQ(f.stream.OpenCalls(), 1) << name;
        EXPECT_EQ(f.stream.CloseCalls(), 1) << name;
        // The close has flushed the buffer by now, so the stream holds all the bytes. In the
        // cancel test nothing is closed and the buffered rest has to be added.
        EXPECT_EQ(f.stream.Bytes().size(), pages * RecordingComposer::kPageBytes) << name;
        EXPECT_EQ(f.stream.IsConnectCalls(), pages) << name;
    }
}

TEST(ComposerFrame, OutputThatCannotBeOpened) {
    for (int cancelled = 0; cancelled <= 1; ++cancelled) {
        Fixture f;
        f.stream.FailOpen();
        f.flag = cancelled ? 0 : 1;
        RecordingComposer composer(f.options, f.stream, f.flag, f.status);
        EXPECT_EQ(composer.generate(MakeDocuments(2)), 0);
        // Error 4 while the job runs, the cancel notification once it was cancelled.
        EXPECT_EQ(f.status.Events(), (cancelled ? Events{{6, 0}} : Events{{7, 4}}));
        EXPECT_EQ(composer.m_trace, "");
        // finishPrint still runs when the job stops before the page loop. A stop inside the loop
        // skips it, as the tests below show.
        EXPECT_EQ(composer.m_nFinishCalls, 1);
    }
}

TEST(ComposerFrame, ConnectionLostBetweenPages) {
    Fixture f;
    RecordingComposer composer(f.options, f.stream, f.flag, f.status);
    composer.m_nDisconnectAfter = 1;
    EXPECT_EQ(composer.generate(MakeDocuments(3)), 0);
    EXPECT_EQ(composer.m_trace, "1:ax1");
    // The lost connection is noticed after the end of page 1 and before page 2 is announced, so
    // there is no {2, 2}.
    EXPECT_EQ(f.status.Events(), (Events{{1, 3}, {2, 1}, {4, 1}, {7, 4}}));
    // A failure inside the loop ends the job without the trailer or finishPrint.
    EXPECT_EQ(composer.m_nFinishCalls, 0);
    EXPECT_EQ(f.stream.CloseCalls(), 0);
}

TEST(ComposerFrame, WriteFailureInsideAPage) {
    Fixture f;
    // Pages of 700 bytes: the first 1024-byte buffer goes out during page 2,
    // the second during page 3; the second send fails.
    f.stream.FailWritesFrom(2);
    RecordingComposer composer(f.options, f.stream, f.flag, f.status);
    EXPECT_EQ(composer.generate(MakeDocuments(4)), 0);
    EXPECT_EQ(composer.m_trace, "1:ax1 2:bx1");
    // Page 3 is announced but has no {4, 3}, because the error comes from within printPage.
    EXPECT_EQ(f.status.Events(), (Events{{1, 4}, {2, 1}, {4, 1}, {2, 2}, {4, 2}, {2, 3}, {7, 4}}));
    EXPECT_EQ(composer.m_nFinishCalls, 0);
}

TEST(ComposerFrame, CloseFailureAfterTheTrailer) {
    Fixture f;
    f.stream.FailClose();
    RecordingComposer composer(f.options, f.stream, f.flag, f.status);
    EXPECT_EQ(composer.generate(MakeDocuments(2)), 0);
    // The end-job event goes out before the stream is closed, so a failed close adds its error
    // after a complete event list, and generate still returns 0.
    Events expected = JobEvents(2, 2);
    expected.push_back({7, 4});
    EXPECT_EQ(f.status.Events(), expected);
    EXPECT_EQ(composer.m_nFinishCalls, 1);
}

TEST(ComposerFrame, FailedBlankBackEndsTheJob) {
    Fixture f;
    f.options.Add(Copies(2));
    f.options.Add(Collate(2));
    f.options.Add(Duplex(1));
    RecordingComposer composer(f.options, f.stream, f.flag, f.status);
    composer.m_fFailBlankPage = true;
    EXPECT_EQ(composer.generate(MakeDocuments(1)), 0);
    EXPECT_EQ(composer.m_trace, "1:ax1 B");
    // Error 99 is sent by printBlankPage itself. The single {7, 99} shows that the frame adds no
    // notification of its own on a return of 0.
    EXPECT_EQ(f.status.Events(), (Events{{1, 2}, {2, 1}, {4, 1}, {7, 99}}));
    EXPECT_EQ(composer.m_nFinishCalls, 0);
}

TEST(ComposerFrame, CancelBetweenPages) {
    Fixture f;
    RecordingComposer composer(f.options, f.stream, f.flag, f.status);
    composer.m_nCancelAfter = 2;  // cancelled while page 2 is composed
    EXPECT_EQ(composer.generate(MakeDocuments(3)), 0);
    EXPECT_EQ(composer.m_trace, "1:ax1 2:bx1");
    EXPECT_EQ(f.status.Events(), (Events{{1, 3}, {2, 1}, {4, 1}, {2, 2}, {4, 2}, {6, 0}}));
    EXPECT_EQ(composer.m_nFinishCalls, 0);
    // Two pages make 1400 bytes: 1024 went out during page 2, and the remaining 376 are still
    // buffered because a cancelled job is not closed here.
    EXPECT_EQ(f.stream.Bytes().size() + f.stream.Buffered(), 2 * RecordingComposer::kPageBytes);
}

TEST(ComposerFrame, CancelBeforeTheLoop) {
    Fixture f;
    f.flag = 0;
    RecordingComposer composer(f.options, f.stream, f.flag, f.status);
    EXPECT_EQ(composer.generate(MakeDocuments(2)), 0);
    // The output opens and the job is announced before the flag is looked at, so begin job comes
    // first even though the flag was 0 from the start.
    EXPECT_EQ(f.status.Events(), (Events{{1, 2}, {6, 0}}));
    EXPECT_EQ(composer.m_trace, "");
    EXPECT_EQ(composer.m_nFinishCalls, 1);
}

TEST(ComposerFrame, FailedLayoutWritesNothing) {
    Fixture f;
    RecordingComposer composer(f.options, f.stream, f.flag, f.status);
    composer.m_fFailLayout = true;
    EXPECT_EQ(composer.generate(MakeDocuments(2)), 0);
    EXPECT_TRUE(f.status.Events().empty());
    EXPECT_EQ(f.stream.OpenCalls(), 0);
    EXPECT_EQ(composer.m_nFinishCalls, 1);
}

TEST(ComposerFrame, PerPageCallsNumberPagesOnAcrossCalls) {
    Fixture f;
    f.options.Add(Duplex(1));
    RecordingComposer composer(f.options, f.stream, f.flag, f.status);
    // The total of 3 is given to the start and end calls, since a single generatePerPage call sees
    // only its own documents. Both calls must agree on it for the begin and end events to match.
    ASSERT_EQ(composer.startPrintPerPage(3), 1);
    EXPECT_EQ(composer.generatePerPage(MakeDocuments(1)), 1);
    EXPECT_EQ(composer.generatePerPage(MakeDocuments(2)), 1);
    EXPECT_EQ(composer.endPrintPerPage(3), 1);
    // The side count starts afresh in each call: no blank back between them.
    EXPECT_EQ(composer.m_trace, "1:ax1 2:ax1 3:bx1");
    EXPECT_EQ(f.status.Events(), JobEvents(3, 3));
    EXPECT_EQ(composer.m_nFinishCalls, 1);
}

TEST(ComposerFrame, BaseLayoutStepRefusesTheJob) {
    // The raster layout step is not built yet: a composer that relies on it
    // fails with error 99 before anything is opened.
    class BaseLayoutComposer : public IPDLComposer {
      public:
        using IPDLComposer::IPDLComposer;
    };
    Fixture f;
    // This output lives on the stack and must be declared before the composer that points to it.
    OutputDataStreamBigEndian out(f.stream);
    BaseLayoutComposer composer(f.options, &out, f.flag, f.status);
    EXPECT_EQ(composer.generate(MakeDocuments(1)), 0);
    EXPECT_EQ(f.status.Events(), (Events{{7, 99}}));
    EXPECT_EQ(f.stream.OpenCalls(), 0);
}

TEST(ComposerFrame, TemporaryFileNumbersCountFrom100) {
    Fixture f;
    RecordingComposer composer(f.options, f.stream, f.flag, f.status);
    EXPECT_EQ(composer.getNextTempFileNumber(), 100);
    EXPECT_EQ(composer.getNextTempFileNumber(), 101);
}

}  // namespace
