package com.vlm.print.lumeryx.sample;

import com.vlm.print.lumeryx.PDLComposer;
import com.vlm.print.lumeryx.io.FileVPSOutputStream;
import com.vlm.print.lumeryx.io.IVPSOutputStream;
import com.vlm.print.lumeryx.io.RecordingOutputStream;
import com.vlm.print.lumeryx.pagedata.DirectPrintDoc;
import com.vlm.print.lumeryx.pagedata.DirectPrintDocSet;
import com.vlm.print.lumeryx.pagedata.FileImageData;
import com.vlm.print.lumeryx.pagedata.Page;
import com.vlm.print.lumeryx.pagedata.PageSet;
import com.vlm.print.lumeryx.printoptionattribute.Chromaticity;
import com.vlm.print.lumeryx.printoptionattribute.FAXTypeInfo;
import com.vlm.print.lumeryx.printoptionattribute.JobName;
import com.vlm.print.lumeryx.printoptionattribute.MediaInfo;
import com.vlm.print.lumeryx.printoptionattribute.PCL6TypeInfo;
import com.vlm.print.lumeryx.printoptionattribute.PDLType;
import com.vlm.print.lumeryx.printoptionattribute.PrintOptionAttributeSet;
import com.vlm.print.lumeryx.printoptionattribute.Resolution;
import com.vlm.print.lumeryx.printoptionattribute.VPLTypeInfo;
import java.io.File;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;

/**
 * Prints sample jobs the way the app does: for each job it builds the print
 * options and the page data, hands them to the library with a file-backed
 * output stream and a status monitor, and writes the job to a file, as a
 * printer would receive it. Each job is one small method below; the
 * command line, the status lines and the summary are shared.
 *
 * <p>Usage: {@code SampleApp [--samples DIR] [--out DIR] [FILE ...]}. Given
 * files take the place of the bundled samples: every one is printed as a
 * direct-print job, and the images among them (all but the PDFs) through
 * the four raster languages. A job that fails leaves its output renamed
 * with ".failed" added, so that no cut-short file looks finished.
 */
public final class SampleApp {
    static final int PDL_TYPE_PCL_XL = 1;
    static final int PDL_TYPE_VPL = 2;
    static final int PDL_TYPE_DIRECT_PRINT = 3;
    static final int PDL_TYPE_PCL3GUI = 4;
    static final int PDL_TYPE_FAX = 5;
    private static final int FAX_QUALITY_FINE = 1;
    /** PCL XL: the whole image as one JPEG (a JPEG file as it is). */
    private static final int PCL_XL_WHOLE_JPEG = 3;
    private static final int MEDIA_SIZE_A4 = 9;
    private static final int MEDIA_TYPE_NORMAL = 1;
    private static final int VPL_VERSION_2 = 2;
    private static final int VPL_JBIG_PACKETS = 2;
    private static final int VPL_WIDTH_ROUNDED = 0;
    /** Added to the name of a failed job's output file or folder. */
    static final String FAILED_SUFFIX = ".failed";

    private SampleApp() {
    }

    /**
     * The jobs, in the order they print: direct print, then the raster
     * languages, which print image pages (left out when the user gave only
     * PDF files).
     */
    private static List<SampleJob> jobs(SampleArguments args, List<String> warnings)
            throws SampleArguments.Problem {
        List<SampleJob> jobs = new ArrayList<>();
        jobs.add(directPrint(args, warnings));
        if (!rasterImages(args).isEmpty()) {
            jobs.add(fax(args));
            jobs.add(pclXL(args));
            jobs.add(vpl(args));
            jobs.add(pcl3gui(args));
        }
        return jobs;
    }

    /**
     * Documents the printer reads itself (the bundled PDF and JPEG, or the
     * user's files), sent as they are, each in a PJL job of its own, with
     * the type their extension tells; a file whose first bytes say another
     * type gets a line in {@code warnings}.
     */
    private static SampleJob directPrint(SampleArguments args, List<String> warnings)
            throws SampleArguments.Problem {
        List<File> files = args.files;
        if (files.isEmpty()) {
            File folder = new File(args.samples, "directprint");
            files = Arrays.asList(new File(folder, "hello.pdf"), new File(folder, "gradient.jpg"));
        }
        DirectPrintDocSet docs = new DirectPrintDocSet();
        List<String> names = new ArrayList<>();
        for (File file : files) {
            SampleArguments.checkReadable(file);
            int type = DirectPrintTypes.of(file);
            String mismatch = DirectPrintTypes.mismatch(file, type);
            if (mismatch != null) {
                warnings.add(mismatch);
            }
            docs.datas.add(new DirectPrintDoc(1, 1, type, file.getPath()));
            names.add(file.getName());
        }
        return new SampleJob("direct print", PDL_TYPE_DIRECT_PRINT, "direct-print.prn",
                options("direct-print sample", PDL_TYPE_DIRECT_PRINT), docs, names);
    }

    /**
     * The image pages (the bundled landscape photo and scanned letter, or the
     * user's images) as fax pages in fine quality: each page a Group 4 TIFF file, page1, page2,
     * in the output folder's "fax" folder; nothing goes to the output stream.
     */
    private static SampleJob fax(SampleArguments args) throws SampleArguments.Problem {
        List<String> names = new ArrayList<>();
        PageSet pages = imagePages(args, names, false);
        File folder = new File(args.out, "fax");
        PDLType fax = new PDLType(PDL_TYPE_FAX, new FAXTypeInfo(folder.getPath(), "page", FAX_QUALITY_FINE));
        return new SampleJob("fax", PDL_TYPE_FAX, folder, options("fax sample", fax), pages, names);
    }

    /**
     * The image pages, each on an A4 page of its own, as a PCL XL job: the
     * bundled photo, turned a quarter to fill the portrait page, goes out as
     * the JPEG file it is (the printer turns it), the letter as one JPEG made
     * from it; the user's images likewise, not turned.
     */
    private static SampleJob pclXL(SampleArguments args) throws SampleArguments.Problem {
        List<String> names = new ArrayList<>();
        PageSet pages = imagePages(args, names, true);
        return new SampleJob("PCL XL", PDL_TYPE_PCL_XL, "pclxl.prn",
                options("PCL XL sample", new PDLType(PDL_TYPE_PCL_XL, new PCL6TypeInfo(PCL_XL_WHOLE_JPEG))),
                pages, names);
    }

    /**
     * The image pages, one page each, as a VPL raster job: version 2 with JBIG packets, colour at 600 dpi, through
     * the stand-in colour tables under {@code samples/colour}.
     */
    private static SampleJob vpl(SampleArguments args) throws SampleArguments.Problem {
        File tables = new File(new File(args.samples, "colour"), "standin.cts");
        SampleArguments.checkReadable(tables);
        List<String> names = new ArrayList<>();
        PageSet pages = imagePages(args, names, false);
        PrintOptionAttributeSet options = options("VPL sample", new PDLType(PDL_TYPE_VPL,
                new VPLTypeInfo(tables.getPath(), VPL_VERSION_2, VPL_JBIG_PACKETS, VPL_WIDTH_ROUNDED)));
        options.datas.add(new Resolution(600, 600));
        return new SampleJob("VPL", PDL_TYPE_VPL, "vpl.prn", options, pages, names);
    }

    /**
     * The image pages, a page each, as colour PCL3GUI raster at 600 dpi.
     */
    private static SampleJob pcl3gui(SampleArguments args) throws SampleArguments.Problem {
        List<String> names = new ArrayList<>();
        PageSet pages = imagePages(args, names, false);
        return new SampleJob("PCL3GUI", PDL_TYPE_PCL3GUI, "pcl3gui.prn", options("PCL3GUI sample", PDL_TYPE_PCL3GUI),
                pages, names);
    }

    /**
     * The images the raster jobs print: the user's files other than PDFs, or,
     * when the user gave no files, the bundled photo and letter.
     */
    private static List<File> rasterImages(SampleArguments args) {
        if (args.files.isEmpty()) {
            File images = new File(args.samples, "images");
            return Arrays.asList(new File(images, "photo.jpg"), new File(images, "letter.png"));
        }
        List<File> images = new ArrayList<>();
        for (File file : args.files) {
            if (!file.getName().toLowerCase(Locale.ROOT).endsWith(".pdf")) {
                images.add(file);
            }
        }
        return images;
    }

    /**
     * The raster jobs' images, each on a page of its own, not cropped; not
     * turned either, but for the bundled photo when {@code turnBundledPhoto}
     * (a quarter turn fills the portrait page). Their names go to
     * {@code names}.
     */
    private static PageSet imagePages(SampleArguments args, List<String> names, boolean turnBundledPhoto)
            throws SampleArguments.Problem {
        PageSet pages = new PageSet();
        for (File file : rasterImages(args)) {
            SampleArguments.checkReadable(file);
            int rotation = turnBundledPhoto && args.files.isEmpty() && file.getName().equals("photo.jpg") ? 90 : 0;
            Page page = new Page(1);
            page.listPrintedData.add(new FileImageData(0, 0, rotation, 0, 0, 0, 0, file.getPath()));
            pages.datas.add(page);
            names.add(file.getName());
        }
        return pages;
    }

    /** Colour on plain A4 with the given job name and printer language. */
    private static PrintOptionAttributeSet options(String jobName, int pdlType) {
        return options(jobName, new PDLType(pdlType, null));
    }

    /** Colour on plain A4 with the given job name and printer language, with its type info. */
    private static PrintOptionAttributeSet options(String jobName, PDLType pdlType) {
        PrintOptionAttributeSet options = new PrintOptionAttributeSet();
        options.datas.add(new Chromaticity(1));
        options.datas.add(new MediaInfo(MEDIA_SIZE_A4, MEDIA_TYPE_NORMAL, 2480, 3508, 50, 50, 50, 50));
        options.datas.add(new JobName(jobName));
        options.datas.add(pdlType);
        return options;
    }

    /** What one job came to, for the summary. */
    private static final class Outcome {
        final SampleJob job;
        final File target;
        final boolean ok;
        final int pages;
        final double seconds;
        final String error;
        /** Whether the failed job's output was renamed to {@code target}. */
        final boolean renamed;

        Outcome(SampleJob job, File target, boolean ok, int pages, double seconds, String error, boolean renamed) {
            this.job = job;
            this.target = target;
            this.ok = ok;
            this.pages = pages;
            this.seconds = seconds;
            this.error = error;
            this.renamed = renamed;
        }
    }

    /**
     * Removes a file, or a folder with what it holds; a symbolic link is
     * removed itself, never followed. What cannot be removed stays.
     */
    private static void remove(Path path) {
        try {
            if (Files.isDirectory(path, LinkOption.NOFOLLOW_LINKS)) {
                try (DirectoryStream<Path> inside = Files.newDirectoryStream(path)) {
                    for (Path entry : inside) {
                        remove(entry);
                    }
                }
            }
            Files.deleteIfExists(path);
        } catch (IOException e) {
            // Left in place; the failed job's output is then not renamed over it.
        }
    }

    /**
     * Runs one job. Its output of an earlier run that failed goes first; the
     * output of a job that fails now is renamed with ".failed" added.
     */
    private static Outcome print(PDLComposer composer, SampleJob job, File outFolder, PrintStream out) {
        File target;
        IVPSOutputStream stream;
        if (job.pagesFolder != null) {
            // The page files are the job's output; the stream stays empty.
            target = job.pagesFolder;
            target.mkdirs();
            stream = new RecordingOutputStream();
        } else {
            target = new File(outFolder, job.outputFile);
            stream = new FileVPSOutputStream(target.getPath());
        }
        File failed = new File(target.getPath() + FAILED_SUFFIX);
        remove(failed.toPath());
        out.println(job.name + ": " + String.join(", ", job.documents));
        ConsoleMonitor monitor = new ConsoleMonitor(out, job.documents);
        long start = System.nanoTime();
        int result = composer.generatePDLData(job.options, job.pageData, stream, monitor);
        double seconds = (System.nanoTime() - start) / 1e9;
        monitor.finish();
        if (result == 1) {
            return new Outcome(job, target, true, monitor.pagesPrinted, seconds, null, false);
        }
        String error = monitor.lastError != null ? monitor.lastError : "the job failed";
        boolean renamed = target.exists() && !Files.exists(failed.toPath(), LinkOption.NOFOLLOW_LINKS)
                && target.renameTo(failed);
        return new Outcome(job, renamed ? failed : target, false, monitor.pagesPrinted, seconds, error, renamed);
    }

    private static void summarise(List<Outcome> outcomes, PrintStream out) {
        out.println();
        out.println("summary:");
        for (Outcome o : outcomes) {
            String what = o.job.documents.size() + (o.job.documents.size() == 1 ? " document" : " documents")
                    + " (" + String.join(", ", o.job.documents) + ")";
            String into = o.target.getAbsolutePath();
            long bytes = o.target.length();
            if (o.target.isDirectory()) {
                File[] files = o.target.listFiles();
                Arrays.sort(files);
                List<String> names = new ArrayList<>();
                bytes = 0;
                for (File file : files) {
                    names.add(file.getName());
                    bytes += file.length();
                }
                if (!names.isEmpty()) into += " (" + String.join(", ", names) + ")";
            }
            out.println(String.format(Locale.ROOT, "  %s: %s into %s, %d bytes, %d %s, %.2f s%s", o.job.name, what,
                    into, bytes, o.pages, o.pages == 1 ? "page" : "pages", o.seconds,
                    o.ok ? "" : " - FAILED, " + o.error
                            + (o.renamed ? "; its incomplete output is renamed " + o.target.getName() : "")));
        }
    }

    /**
     * Runs the app with the given command line, writing what it says to
     * {@code out} and its complaints to {@code err}; answers the exit
     * status: 0 when every job printed, 1 when a job failed, 2 for a bad
     * command line (nothing is printed then).
     */
    public static int run(String[] argv, PrintStream out, PrintStream err) {
        SampleArguments args;
        List<SampleJob> jobs;
        List<String> warnings = new ArrayList<>();
        try {
            args = SampleArguments.parse(argv);
            if (args.help) {
                out.println(SampleArguments.USAGE);
                return 0;
            }
            jobs = jobs(args, warnings);
        } catch (SampleArguments.Problem e) {
            for (String line : e.lines) {
                err.println("SampleApp: " + line);
            }
            err.println("SampleApp: " + SampleArguments.HINT);
            return 2;
        }
        for (String warning : warnings) {
            err.println("SampleApp: warning: " + warning);
        }
        if (!args.out.isDirectory() && !args.out.mkdirs()) {
            err.println("SampleApp: cannot make the output folder " + args.out.getAbsolutePath());
            return 2;
        }
        PDLComposer composer = new PDLComposer();
        List<Outcome> outcomes = new ArrayList<>();
        for (SampleJob job : jobs) {
            outcomes.add(print(composer, job, args.out, out));
        }
        summarise(outcomes, out);
        return outcomes.stream().allMatch(o -> o.ok) ? 0 : 1;
    }

    public static void main(String[] args) {
        System.exit(run(args, System.out, System.err));
    }
}
