// PrintJob over an in-memory stream and a status recorder: the composer
// chosen by the PDL type, the start notification, cancel, the per-page
// operations and the memory budget every job sets.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "composer/job/PrintJob.h"
#include "composer/options/PrintOptionAttributes.h"
#include "composer/pagedata/DirectPrintDoc.h"
#include "composer/pagedata/DocumentSet.h"
#include "memory_output_stream.h"
#include "status_recorder.h"
#include "temp_path.h"

using namespace VelmoraPDLComposer::PrintOptionAttribute;
using VelmoraPDLComposer::PrintJob;
using VelmoraPDLComposer::VPC_MARGIN;
using VelmoraPDLComposer::VPC_SIZE;
using VelmoraPDLComposer::Common::Util::VPC_String;
using VelmoraPDLComposer::PageData::DirectPrintDoc;
using VelmoraPDLComposer::PageData::DocumentSet;
using Events = std::vector<vpc_test::StatusRecorder::Event>;

namespace {

// GoogleTest builds this fixture anew for each test, so the recorded events, the stream's call
// counts and the document set start fresh every time. A test that runs several jobs shares
// m_stream and m_status between them unless it declares its own.
class PrintJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_path = vpc_test::UniqueTempPath("print_job_doc.pdf");
        // The unnamed ofstream is destroyed at the end of this statement, which flushes and closes
        // the file before a job reads it. The tests look for "just bytes" in the output, so that
        // text has to stay.
        std::ofstream(m_path, std::ios::binary) << "%PDF-1.4 just bytes";
        m_documents.Add(
            DirectPrintDoc(VPC_String(m_path.c_str()), DirectPrintDoc::DIRECTPRINT_TYPE_PDF, 1, 1));
    }
    // Runs even when an ASSERT has ended the test body early, so the file does not stay behind.
    void TearDown() override { std::remove(m_path.c_str()); }

    // Colour A4 with the PDL type given (none when 0 is not wanted: -1).
    static PrintOptionSet Options(int pdlType) {
        PrintOptionSet options;
        options.Add(Chromaticity(Chromaticity::CHROMATICITY_COLOR));
        options.Add(Media(Media::MEDIASIZE_A4, Media::MEDIATYPE_NORMAL, VPC_SIZE{2480, 3508},
                          VPC_MARGIN{50, 50, 50, 50}, 0));
        // Only a negative type leaves the option out. 0 and 6 are added as they are, so the job
        // itself has to find no composer for them.
        if (pdlType >= 0) options.Add(PDLType(static_cast<PDLType::Enum_PDLType>(pdlType)));
        return options;
    }

    std::string m_path;
    DocumentSet m_documents;
    // Jobs are locals of the test bodies, so they are gone before the stream and recorder they
    // were given.
    vpc_test::MemoryOutputStream m_stream;
    vpc_test::StatusRecorder m_status;
};

TEST_F(PrintJobTest, EveryJobSetsTheImageMemoryBudget) {
    PrintJob job(m_stream, m_status, 10000000u);
    EXPECT_EQ(2700000u, PrintJob::GetAvailableImageLirarySize());
    // The constructor alone sets the budget, and the value is shared: this job replaces it while
    // the first still exists. 0.9 x 131072 = 117964.8 lies below the floor, hence 131072.
    PrintJob small(m_stream, m_status, 7000000u + 131072u);
    EXPECT_EQ(131072u, PrintJob::GetAvailableImageLirarySize());
}

TEST_F(PrintJobTest, DirectPrintIsComposed) {
    PrintJob job(m_stream, m_status, 10000000u);
    job.Prepare(Options(PDLType::PDLTYPE_DIRECTPRINT));
    ASSERT_EQ(1, job.Print(&m_documents));
    EXPECT_NE(std::string::npos, m_stream.Text().find("%PDF-1.4 just bytes"));
    EXPECT_EQ(1, m_stream.OpenCalls());
    // Pins only the two ends of the sequence; the page and progress notifications between them are
    // left open.
    EXPECT_EQ((Events{{0, 0}, {1, 1}}), Events(m_status.Events().begin(), m_status.Events().begin() + 2));
    EXPECT_EQ((std::pair<int, long>{5, 1}), m_status.Events().back());
}

TEST_F(PrintJobTest, WithoutAComposerOnlyTheStartIsNotified) {
    // No PDL type, and types outside 1 to 5.
    for (int type : {-1, 0, 6}) {
        vpc_test::MemoryOutputStream stream;
        vpc_test::StatusRecorder status;
        PrintJob job(stream, status, 10000000u);
        job.Prepare(Options(type));
        EXPECT_EQ(0, job.Print(&m_documents)) << type;
        // The {1, 1} of a composed job is missing because it follows a successful open, and
        // nothing was opened here.
        EXPECT_EQ((Events{{0, 0}}), status.Events()) << type;
        EXPECT_EQ(0, stream.OpenCalls()) << type;
    }
    // Nothing prepared, nothing to print.
    PrintJob unprepared(m_stream, m_status, 10000000u);
    EXPECT_EQ(0, unprepared.Print(&m_documents));
    unprepared.Prepare(Options(PDLType::PDLTYPE_DIRECTPRINT));
    EXPECT_EQ(0, unprepared.Print(nullptr));
    // One count covers both refusals above, since both jobs share m_stream.
    EXPECT_EQ(0, m_stream.OpenCalls());
}

TEST_F(PrintJobTest, ACancelledJobStopsBeforeItsFirstPage) {
    PrintJob job(m_stream, m_status, 10000000u);
    job.Prepare(Options(PDLType::PDLTYPE_DIRECTPRINT));
    job.Cancel();
    EXPECT_EQ(1, m_stream.CancelCalls());
    EXPECT_EQ(0, job.Print(&m_documents));
    // Print does not clear an earlier cancel, but looks at it only after the output is open and
    // {1, 1} is sent.
    EXPECT_EQ((Events{{0, 0}, {1, 1}, {6, 0}}), m_status.Events());
    EXPECT_EQ(std::string::npos, m_stream.Text().find("just bytes"));
}

TEST_F(PrintJobTest, PerPageOperationsKeepTheComposerUntilTheJobEnds) {
    PrintJob job(m_stream, m_status, 10000000u);
    ASSERT_EQ(1, job.StartJobPerPage(Options(PDLType::PDLTYPE_DIRECTPRINT), 2));
    EXPECT_EQ((Events{{0, 0}, {1, 1}}), m_status.Events());
    ASSERT_EQ(1, job.PrintPerPage(&m_documents));
    ASSERT_EQ(1, job.PrintPerPage(&m_documents));

    // An end that fails keeps the composer, so it can be retried.
    m_stream.FailClose();
    // The failed close answers 0, yet the same call succeeds below once the stream closes again.
    EXPECT_EQ(0, job.EndJobPerPage(2));
    m_stream.FailClose(false);
    EXPECT_EQ(1, job.EndJobPerPage(2));
    // Both sets went out, once each.
    const std::string text = m_stream.Text();
    const size_t first = text.find("just bytes");
    ASSERT_NE(std::string::npos, first);
    // Searching from first + 1 steps past the first copy, which would otherwise be found again.
    EXPECT_NE(std::string::npos, text.find("just bytes", first + 1));
    EXPECT_EQ(0, job.EndJobPerPage(2));  // no composer left
    EXPECT_EQ(0, job.PrintPerPage(&m_documents));

    vpc_test::StatusRecorder status;
    PrintJob none(m_stream, status, 10000000u);
    // Unlike Print, which notifies the start before it finds no composer, this notifies nothing.
    EXPECT_EQ(0, none.StartJobPerPage(Options(6), 1));
    EXPECT_TRUE(status.Events().empty());
}

}  // namespace
