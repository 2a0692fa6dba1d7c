package com.vlm.print.lumeryx.sample;

import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.util.ArrayList;
import java.util.List;

/**
 * The sample app's command line: the folder of the bundled samples, the
 * output folder, and the user's own files. Each file is checked here, so
 * that every missing, empty or unreadable file is named, all at once,
 * before any job runs.
 */
final class SampleArguments {
    /** The line that ends the complaints about a command line. */
    static final String HINT = "nothing was printed; --help shows the usage";
    static final String USAGE = "usage: SampleApp [--samples DIR] [--out DIR] [FILE ...]\n"
            + "  Prints the bundled samples, or the given files (PDF, TIFF, JPEG, BMP or PNG, by their\n"
            + "  extension), into printer-data files in the output folder: every file as a direct-print\n"
            + "  job; the images (the bundled photo and letter, or the given files but PDFs) also as\n"
            + "  PCL XL, VPL and PCL3GUI jobs and as fax pages, one TIFF file a page in its fax folder.\n"
            + "  --samples DIR  the bundled samples (default: samples)\n"
            + "  --out DIR      where the printer data goes (default: out)";

    File samples = new File("samples");
    File out = new File("out");
    final List<File> files = new ArrayList<>();
    boolean help;

    /** Thrown with the words the user sees: one line a problem. */
    static final class Problem extends Exception {
        private static final long serialVersionUID = 1L;
        final List<String> lines;

        Problem(String message) {
            this(List.of(message));
        }

        Problem(List<String> lines) {
            super(String.join("\n", lines));
            this.lines = List.copyOf(lines);
        }
    }

    /** The command line; throws with every problem it holds, one line each. */
    static SampleArguments parse(String[] args) throws Problem {
        SampleArguments parsed = new SampleArguments();
        List<String> problems = new ArrayList<>();
        for (int i = 0; i < args.length; ++i) {
            String arg = args[i];
            if (arg.equals("--help") || arg.equals("-h")) {
                parsed.help = true;
            } else if (arg.equals("--samples") || arg.equals("--out")) {
                if (i + 1 >= args.length) {
                    problems.add(arg + " needs a folder");
                    break;
                }
                File folder = new File(args[++i]);
                if (arg.equals("--samples")) {
                    parsed.samples = folder;
                } else {
                    parsed.out = folder;
                }
            } else if (arg.startsWith("--")) {
                problems.add("unknown option " + arg);
            } else {
                File file = new File(arg);
                try {
                    checkReadable(file);
                    DirectPrintTypes.of(file);
                } catch (Problem e) {
                    problems.addAll(e.lines);
                }
                parsed.files.add(file);
            }
        }
        if (!problems.isEmpty() && !parsed.help) {
            throw new Problem(problems);
        }
        return parsed;
    }

    /** Throws, naming the file, unless it is a non-empty file that can be read. */
    static void checkReadable(File file) throws Problem {
        String name = file.getPath();
        if (!file.exists()) {
            throw new Problem(name + ": no such file");
        }
        if (!file.isFile()) {
            throw new Problem(name + ": not a file");
        }
        if (file.length() == 0) {
            throw new Problem(name + ": the file is empty");
        }
        try (InputStream in = new FileInputStream(file)) {
            if (in.read() < 0) {
                throw new Problem(name + ": the file is empty");
            }
        } catch (IOException e) {
            throw new Problem(name + ": cannot be read (" + e.getMessage() + ")");
        }
    }
}
