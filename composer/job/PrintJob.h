// One print job: its own copies of the print options and of the documents,
// the composer that the PDL type option names, and the continue flag by
// which a cancel from another thread stops that composer between pages.
// The JNI entry makes one job per print and deletes it when the print ends;
// the per-page operations serve callers that feed a job document by
// document.
//
// The class also holds the image memory budget: how many bytes the
// composers may offer the image library for decoding and scaling page
// images. Every job's constructor rewrites it from the memory limit the JNI
// entry hands over; the image controllers and the PCL XL composer read it
// when they set up an image reader.
#pragma once

#include <atomic>
#include <cstdint>

#include "composer/options/PrintOptionSet.h"
#include "composer/pagedata/DocumentSet.h"
#include "composer/stream/IOutputStream.h"
#include "composer/stream/IPrintingStatusMonitor.h"

namespace VelmoraPDLComposer {

namespace PDLComposer {
class IPDLComposer;
}

class PrintJob {
  public:
    using PrintOptionSet = PrintOptionAttribute::PrintOptionSet;
    using DocumentSet = PageData::DocumentSet;

    // The stream and the monitor are borrowed for the job's life. Sets the
    // image memory budget from `memoryLimit` (bytes; meant to be above
    // 7000000, the JNI entry passes 10000000).
    PrintJob(DataStream::IOutputStream& outputStream, DataStream::IPrintingStatusMonitor& statusMonitor,
             uint32_t memoryLimit);
    // Deletes the option copy, releases the document copy, deletes a
    // composer still held.
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Keeps a copy of `options`, replacing the previous copy; nothing
    // happens when given the job's own copy.
    void Prepare(const PrintOptionSet& options);
    // Notifies the start, copies the documents (unless given the job's own
    // copy), runs the composer of the PDL type over them and deletes it.
    // 1 when the composer printed the job; 0 without a PDL type the library
    // composes (after the start notification alone) or when it failed.
    int Print(const DocumentSet* documents);
    // May come from another thread at any time: clears the continue flag,
    // which the composer polls between pages, then cancels the output stream.
    void Cancel();

    // The composer of the job's PDL type (2, 1, 4, 3, 5 tested in that
    // order), made on the job's option copy, stream, continue flag and
    // monitor; null without options, without a PDL type option, for a type
    // the library has no composer for, or when memory ran out.
    PDLComposer::IPDLComposer* createPDLComposer();

    // The same job in three calls. StartJobPerPage copies the options, makes
    // and keeps the composer, notifies the start and begins the job of
    // `pageCount` pages; PrintPerPage copies and prints one document set;
    // EndJobPerPage ends the job and deletes the composer, which is kept
    // when ending fails so that a later call can retry. Each answers 1 or 0.
    int StartJobPerPage(const PrintOptionSet& options, uint32_t pageCount);
    int PrintPerPage(const DocumentSet* documents);
    int EndJobPerPage(uint32_t pageCount);

    // The image memory budget in bytes: 2000000 before any job was made,
    // then the value the latest job set. (The name is spelled so.)
    static uint32_t GetAvailableImageLirarySize();

  protected:
    // Sets the budget from a job's memory limit: 90 % of what the limit has
    // above 7000000 bytes, truncated, and never less than 131072. Called by
    // every constructor; the value stays when the job ends.
    static void SetAvailableMemorySize(uint32_t memoryLimit);

  private:
    // Replaces the document copy by a copy of `documents`, unless it is the
    // job's own; false when there is nothing to print or memory ran out.
    bool KeepDocuments(const DocumentSet* documents);
    void DeleteComposer();

    DataStream::IOutputStream* m_pOutputStream;            // borrowed
    DataStream::IPrintingStatusMonitor* m_pStatusMonitor;  // borrowed
    std::atomic<int32_t> m_nContinuePrint;                 // 1 while the job may go on, 0 after Cancel
    DocumentSet* m_pDocumentSet;                           // own copy, or null
    PrintOptionSet* m_pPrintOptionSet;                     // own copy, or null
    PDLComposer::IPDLComposer* m_pPDLComposer;             // only while a print runs

    static uint32_t ms_nAvailableMemorySize;
};

}  // namespace VelmoraPDLComposer
