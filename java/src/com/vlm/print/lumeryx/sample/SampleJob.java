package com.vlm.print.lumeryx.sample;

import com.vlm.print.lumeryx.printoptionattribute.PrintOptionAttributeSet;
import java.io.File;
import java.util.List;

/**
 * One job of the sample app: what it prints, in which printer language,
 * into which file, with which options and page data. The documents name
 * the pages in the order the job prints them, for the status lines and the
 * summary.
 */
final class SampleJob {
    final String name;
    final int pdlType;
    final String outputFile;
    final File pagesFolder;
    final PrintOptionAttributeSet options;
    final Object pageData;
    final List<String> documents;

    /**
     * @param name what the job is, in a few words ("direct print")
     * @param pdlType the PDL type option's number (3 direct print, ...)
     * @param outputFile the file, in the output folder, the job is written to
     * @param options the print options, the PDL type among them
     * @param pageData a {@code PageSet} or a {@code DirectPrintDocSet}
     * @param documents the name of each page or document, in print order
     */
    SampleJob(String name, int pdlType, String outputFile, PrintOptionAttributeSet options, Object pageData,
            List<String> documents) {
        this(name, pdlType, outputFile, null, options, pageData, documents);
    }

    /**
     * A job that writes page files into {@code pagesFolder} (made before it
     * runs) instead of printer data into {@code outputFile}, as FAX does;
     * the other parameters are those above.
     */
    SampleJob(String name, int pdlType, File pagesFolder, PrintOptionAttributeSet options, Object pageData,
            List<String> documents) {
        this(name, pdlType, null, pagesFolder, options, pageData, documents);
    }

    private SampleJob(String name, int pdlType, String outputFile, File pagesFolder, PrintOptionAttributeSet options,
            Object pageData, List<String> documents) {
        this.name = name;
        this.pdlType = pdlType;
        this.outputFile = outputFile;
        this.pagesFolder = pagesFolder;
        this.options = options;
        this.pageData = pageData;
        this.documents = documents;
    }
}
