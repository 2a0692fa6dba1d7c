package com.vlm.print.lumeryx.sample;

import com.vlm.print.lumeryx.PDLComposer;
import com.vlm.print.lumeryx.PrintingStatusMonitor;
import com.vlm.print.lumeryx.io.FileVPSOutputStream;
import com.vlm.print.lumeryx.pagedata.DirectPrintDoc;
import com.vlm.print.lumeryx.pagedata.DirectPrintDocSet;
import com.vlm.print.lumeryx.printoptionattribute.Chromaticity;
import com.vlm.print.lumeryx.printoptionattribute.JobName;
import com.vlm.print.lumeryx.printoptionattribute.MediaInfo;
import com.vlm.print.lumeryx.printoptionattribute.PDLType;
import com.vlm.print.lumeryx.printoptionattribute.PrintOptionAttributeSet;
import java.io.File;

/**
 * Prints the project's sample documents the way the app does: builds the
 * print options and the page data, hands them to the library with a
 * file-backed output stream, and writes each job to a file, as a printer
 * would receive it.
 *
 * <p>Usage: {@code SampleApp <samples folder> <output folder>}.
 */
public final class SampleApp {
    private static final int DIRECT_PRINT_TYPE_PDF = 0;
    private static final int DIRECT_PRINT_TYPE_JPEG = 2;
    private static final int PDL_TYPE_DIRECT_PRINT = 3;
    private static final int MEDIA_SIZE_A4 = 9;
    private static final int MEDIA_TYPE_NORMAL = 1;

    private SampleApp() {
    }

    /** Prints each status notification as it comes. */
    private static final class ConsoleMonitor extends PrintingStatusMonitor {
        private static final String[] TYPES = {
            "start", "begin job", "begin page", "progress", "end page", "end job", "cancelled", "error",
        };

        @Override
        public void Notify(int type, int value) {
            String name = type >= 0 && type < TYPES.length ? TYPES[type] : "status " + type;
            System.out.println("  " + name + " " + value);
        }
    }

    /** Colour on plain A4 with the given job name and printer language. */
    private static PrintOptionAttributeSet options(String jobName, int pdlType) {
        PrintOptionAttributeSet options = new PrintOptionAttributeSet();
        options.datas.add(new Chromaticity(1));
        options.datas.add(new MediaInfo(MEDIA_SIZE_A4, MEDIA_TYPE_NORMAL, 2480, 3508, 50, 50, 50, 50));
        options.datas.add(new JobName(jobName));
        options.datas.add(new PDLType(pdlType, null));
        return options;
    }

    /** The PDF and the JPEG sample sent as they are, each in a PJL job of its own. */
    private static boolean printDirect(PDLComposer composer, File samples, File out) {
        File folder = new File(samples, "directprint");
        DirectPrintDocSet docs = new DirectPrintDocSet();
        docs.datas.add(new DirectPrintDoc(1, 1, DIRECT_PRINT_TYPE_PDF, new File(folder, "hello.pdf").getPath()));
        docs.datas.add(new DirectPrintDoc(1, 1, DIRECT_PRINT_TYPE_JPEG,
                new File(folder, "gradient.jpg").getPath()));
        File target = new File(out, "direct-print.prn");
        System.out.println("direct print of " + folder);
        FileVPSOutputStream stream = new FileVPSOutputStream(target.getPath());
        int result = composer.generatePDLData(options("direct-print sample", PDL_TYPE_DIRECT_PRINT), docs, stream,
                new ConsoleMonitor());
        if (result != 1) {
            System.out.println("direct print failed");
            return false;
        }
        System.out.println("wrote " + target.length() + " bytes to " + target.getAbsolutePath());
        return true;
    }

    public static void main(String[] args) {
        File samples = new File(args.length > 0 ? args[0] : "samples");
        File out = new File(args.length > 1 ? args[1] : "out");
        if (!out.isDirectory() && !out.mkdirs()) {
            System.err.println("cannot make the output folder " + out.getAbsolutePath());
            System.exit(1);
        }
        PDLComposer composer = new PDLComposer();
        boolean ok = printDirect(composer, samples, out);
        System.out.println(ok ? "the printer data is in " + out.getAbsolutePath() : "a sample failed");
        System.exit(ok ? 0 : 1);
    }
}
