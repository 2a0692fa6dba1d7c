package com.vlm.print.lumeryx.sample;

import com.vlm.print.lumeryx.PrintingStatusMonitor;
import java.io.PrintStream;
import java.util.List;

/**
 * Prints each status notification as a line with its name, the document it
 * belongs to and, for an error, what the code means; and keeps what the
 * summary needs: the pages printed and the last error. The progress
 * notifications of a page (a raster composer sends one per band) are
 * folded into one line, printed before the next other notification.
 */
final class ConsoleMonitor extends PrintingStatusMonitor {
    private final PrintStream out;
    private final List<String> documents;
    private int pagesBegun;
    private String current;
    private int progressFirst;
    private int progressLast;
    private int progressCount;
    private String progressDocument;
    int pagesPrinted;
    String lastError;

    ConsoleMonitor(PrintStream out, List<String> documents) {
        this.out = out;
        this.documents = documents;
    }

    /** Prints what is still held back, once the job has ended. */
    void finish() {
        printProgress();
    }

    /** The progress notifications held back, as one line. */
    private void printProgress() {
        if (progressCount == 0) {
            return;
        }
        String line = StatusNames.type(StatusNames.PROGRESS) + " " + progressFirst + " %";
        if (progressCount > 1) {
            line += " to " + progressLast + " % in " + progressCount + " steps";
        }
        if (progressDocument != null) {
            line += " (" + progressDocument + ")";
        }
        out.println("  " + line);
        progressCount = 0;
    }

    @Override
    public void Notify(int type, int value) {
        if (type == StatusNames.PROGRESS) {
            if (progressCount == 0) {
                progressFirst = value;
                progressDocument = current;
            }
            progressLast = value;
            ++progressCount;
            return;
        }
        printProgress();
        if (type == StatusNames.BEGIN_PAGE) {
            // Pages come in print order; copies repeat the documents.
            current = documents.isEmpty() ? null : documents.get(pagesBegun % documents.size());
            ++pagesBegun;
        }
        String line;
        switch (type) {
            case StatusNames.START:
            case StatusNames.CANCELED:
                line = StatusNames.type(type);
                break;
            case StatusNames.BEGIN_JOB:
                // The value is the job's page count, not a job number.
                line = StatusNames.type(type) + ": " + value + (value == 1 ? " page" : " pages");
                break;
            case StatusNames.ERROR:
                lastError = "error " + value + ": " + StatusNames.error(value);
                line = lastError;
                break;
            default:
                line = StatusNames.type(type) + " " + value;
                break;
        }
        boolean ofPage = type == StatusNames.BEGIN_PAGE || type == StatusNames.END_PAGE
                || type == StatusNames.ERROR;
        if (ofPage && current != null) {
            line += " (" + current + ")";
            if (type == StatusNames.ERROR) {
                lastError += " (" + current + ")";
            }
        }
        if (type == StatusNames.END_PAGE) {
            ++pagesPrinted;
            current = null;
        }
        out.println("  " + line);
    }
}
