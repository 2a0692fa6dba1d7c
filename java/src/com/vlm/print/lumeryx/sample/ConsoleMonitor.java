package com.vlm.print.lumeryx.sample;

import com.vlm.print.lumeryx.PrintingStatusMonitor;
import java.io.PrintStream;
import java.util.List;

/**
 * Prints each status notification as a line with its name, the document it
 * belongs to and, for an error, what the code means; and keeps what the
 * summary needs: the pages printed and the last error.
 */
final class ConsoleMonitor extends PrintingStatusMonitor {
    private final PrintStream out;
    private final List<String> documents;
    private int pagesBegun;
    private String current;
    int pagesPrinted;
    String lastError;

    ConsoleMonitor(PrintStream out, List<String> documents) {
        this.out = out;
        this.documents = documents;
    }

    @Override
    public void Notify(int type, int value) {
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
            case StatusNames.PROGRESS:
                line = StatusNames.type(type) + " " + value + " %";
                break;
            case StatusNames.ERROR:
                lastError = "error " + value + ": " + StatusNames.error(value);
                line = lastError;
                break;
            default:
                line = StatusNames.type(type) + " " + value;
                break;
        }
        boolean ofPage = type == StatusNames.BEGIN_PAGE || type == StatusNames.PROGRESS
                || type == StatusNames.END_PAGE || type == StatusNames.ERROR;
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
