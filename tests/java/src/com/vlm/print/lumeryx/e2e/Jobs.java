package com.vlm.print.lumeryx.e2e;

import com.vlm.print.lumeryx.PDLComposer;
import com.vlm.print.lumeryx.printoptionattribute.Chromaticity;
import com.vlm.print.lumeryx.printoptionattribute.JobName;
import com.vlm.print.lumeryx.printoptionattribute.MediaInfo;
import com.vlm.print.lumeryx.printoptionattribute.PDLType;
import com.vlm.print.lumeryx.printoptionattribute.PrintOptionAttributeSet;
import com.vlm.print.lumeryx.pagedata.DirectPrintDoc;
import com.vlm.print.lumeryx.pagedata.DirectPrintDocSet;
import com.vlm.print.lumeryx.pagedata.FileImageData;
import com.vlm.print.lumeryx.pagedata.Page;
import com.vlm.print.lumeryx.pagedata.PageSet;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.Random;

/**
 * What the end-to-end tests print: direct-print jobs of files they make, and
 * the bytes a printer must receive for them, written out from the
 * direct-print job format (one PJL job per document around its bytes).
 */
final class Jobs {
    static final String UEL = "\u001b%-12345X";
    static final String JOB_NAME = "e2e job";

    private Jobs() {
    }

    /** Colour, A4 plain paper, the test's job name, direct print. */
    static PrintOptionAttributeSet directPrintOptions() {
        PrintOptionAttributeSet options = new PrintOptionAttributeSet();
        options.datas.add(new Chromaticity(1));
        options.datas.add(new MediaInfo(9, 1, 2480, 3508, 50, 50, 50, 50));
        options.datas.add(new JobName(JOB_NAME));
        options.datas.add(new PDLType(3, null));
        return options;
    }

    /** The bundled landscape photo and scanned letter, a page each, as they are. */
    static PageSet bundledImagePages() {
        Path images = Paths.get(System.getProperty("vpc.samples", "samples"), "images");
        PageSet pages = new PageSet();
        for (String name : Arrays.asList("photo.jpg", "letter.png")) {
            Page page = new Page(1);
            page.listPrintedData.add(new FileImageData(0, 0, 0, 0, 0, 0, 0, images.resolve(name).toString()));
            pages.datas.add(page);
        }
        return pages;
    }

    /**
     * Calls the composer's cancelJob from a thread of its own, as an app's
     * cancel button would, and waits until it has returned.
     */
    static void cancelFromAnotherThread(PDLComposer composer) {
        Thread canceller = new Thread(composer::cancelJob);
        canceller.start();
        try {
            canceller.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    /** A file of {@code size} bytes that differ from those of other seeds. */
    static Path makeFile(Path dir, String name, int size, long seed) throws IOException {
        byte[] bytes = new byte[size];
        new Random(seed).nextBytes(bytes);
        return Files.write(dir.resolve(name), bytes);
    }

    static DirectPrintDocSet docSet(Path... files) {
        DirectPrintDocSet set = new DirectPrintDocSet();
        for (Path file : files) {
            set.datas.add(new DirectPrintDoc(1, 3, 0, file.toString()));
        }
        return set;
    }

    /** The PJL job of one PDF document of pages 1 to 3 under the options above. */
    static byte[] expectedDocument(Path file) throws IOException {
        return expectedDocument(file, JOB_NAME, 1, 3, "PDF");
    }

    /**
     * The PJL job of one document in colour on plain A4, with the given job
     * name, page range and language word.
     */
    static byte[] expectedDocument(Path file, String jobName, int firstPage, int lastPage, String language)
            throws IOException {
        byte[] content = Files.readAllBytes(file);
        String header = UEL
                + "@PJL SET COPIES=1\r\n"
                + "@PJL SET JOBNAME=\"" + jobName + "\"\r\n"
                + "@PJL SET COLORMODE=COLOR\r\n"
                + "@PJL SET PRINTQUALITY=NORMAL\r\n"
                + "@PJL SET PAPER=A4\r\n"
                + "@PJL SET PAPERTYPE=OFF\r\n"
                + "@PJL SET ORIENTATION=PORTRAIT\r\n"
                + "@PJL SET JOBATTR=\"@ZOOM=0\"\r\n"
                + "@PJL SET JOBATTR=\"@FSTP=" + firstPage + "\"\r\n"
                + "@PJL SET JOBATTR=\"@LSTP=" + lastPage + "\"\r\n"
                + "@PJL SET JOBATTR=\"@FILESIZE=" + content.length + "\"\r\n"
                + "@PJL ENTER LANGUAGE=" + language + "\r\n";
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        out.write(header.getBytes(StandardCharsets.US_ASCII));
        out.write(content);
        out.write(UEL.getBytes(StandardCharsets.US_ASCII));
        return out.toByteArray();
    }

    static byte[] expectedJob(Path... files) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        for (Path file : files) {
            out.write(expectedDocument(file));
        }
        return out.toByteArray();
    }
}
