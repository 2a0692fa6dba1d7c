package com.vlm.print.lumeryx.e2e;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import com.vlm.print.lumeryx.sample.SampleApp;
import java.awt.image.BufferedImage;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import javax.imageio.ImageIO;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

/**
 * The sample app end to end, as the run command starts it: the bundled
 * samples and the user's own files through the real library into printer
 * data files, its status lines and summary, and the files it refuses.
 */
public class SampleAppTest {
    private static final Path SAMPLES = Paths.get(System.getProperty("vpc.samples", "samples"));

    @Rule
    public TemporaryFolder tmp = new TemporaryFolder();

    /** What one run of the app said and answered. */
    private static final class Run {
        int status;
        String out;
        String err;
    }

    private static Run run(String... args) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        ByteArrayOutputStream err = new ByteArrayOutputStream();
        Run run = new Run();
        run.status = SampleApp.run(args, new PrintStream(out, true), new PrintStream(err, true));
        run.out = new String(out.toByteArray(), StandardCharsets.UTF_8);
        run.err = new String(err.toByteArray(), StandardCharsets.UTF_8);
        return run;
    }

    /** The PJL job of one document under the sample's options (pages 1 to 1). */
    private static byte[] expectedDocument(Path file, String language) throws IOException {
        return Jobs.expectedDocument(file, "direct-print sample", 1, 1, language);
    }

    /** The app in a JVM of its own, as the run command starts it: its exit status and output. */
    private static Run runProcess(String... args) throws Exception {
        List<String> command = new ArrayList<>();
        command.add(Paths.get(System.getProperty("java.home"), "bin", "java").toString());
        command.add("-Djava.library.path=" + System.getProperty("java.library.path"));
        command.add("-cp");
        command.add(System.getProperty("java.class.path"));
        command.add(SampleApp.class.getName());
        command.addAll(Arrays.asList(args));
        Process process = new ProcessBuilder(command).start();
        process.getOutputStream().close();
        Run run = new Run();
        // The app says little; reading one stream after the other cannot stall it.
        run.out = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        run.err = new String(process.getErrorStream().readAllBytes(), StandardCharsets.UTF_8);
        run.status = process.waitFor();
        return run;
    }

    @Test
    public void bundledSamplesPrintWithNamedStatusesAndASummary() throws Exception {
        File outFolder = new File(tmp.getRoot(), "printed");
        Run run = runProcess("--samples", SAMPLES.toString(), "--out", outFolder.getPath());
        assertEquals(run.out + run.err, 0, run.status);

        Path pdf = SAMPLES.resolve("directprint/hello.pdf");
        Path jpeg = SAMPLES.resolve("directprint/gradient.jpg");
        ByteArrayOutputStream expected = new ByteArrayOutputStream();
        expected.write(expectedDocument(pdf, "PDF"));
        expected.write(expectedDocument(jpeg, "JPEG"));
        File target = new File(outFolder, "direct-print.prn");
        assertArrayEquals(expected.toByteArray(), Files.readAllBytes(target.toPath()));

        String lines = run.out;
        assertTrue(lines, lines.contains("  begin page 0 (hello.pdf)\n  progress 100 % (hello.pdf)\n"
                + "  end page 0 (hello.pdf)\n  begin page 0 (gradient.jpg)\n"));
        assertTrue(lines, lines.contains("  end job 1\n"));
        // A raster page's progress, one notification a band, is one line.
        assertTrue(lines, lines.contains("fax: photo.jpg, letter.png\n  start\n  begin job: 2 pages\n  begin page 1 (photo.jpg)\n"
                + "  progress 0 % to 95 % in 20 steps (photo.jpg)\n  end page 1 (photo.jpg)\n"));
        // The photo and the letter as a PCL3GUI job: two pages.
        File pcl3gui = new File(outFolder, "pcl3gui.prn");
        assertTrue(lines, lines.contains("  PCL3GUI: 2 documents (photo.jpg, letter.png) into "
                + pcl3gui.getAbsolutePath() + ", " + pcl3gui.length() + " bytes, 2 pages, "));
        assertTrue(lines, lines.contains("  begin page 2 (letter.png)\n"));
        assertTrue(lines, lines.contains("  direct print: 2 documents (hello.pdf, gradient.jpg) into "
                + target.getAbsolutePath() + ", " + expected.size() + " bytes, 2 pages, "));
        // The VPL job of the bundled images: PJL first, the end-of-job record and UEL last.
        byte[] vpl = Files.readAllBytes(new File(outFolder, "vpl.prn").toPath());
        String vplText = new String(vpl, StandardCharsets.ISO_8859_1);
        assertTrue(vplText.startsWith(Jobs.UEL + "@PJL SET COPIES=1\r\n@PJL SET JOBNAME=\"VPL sample\"\r\n"));
        assertTrue(vplText.contains("@PJL ENTER LANGUAGE = VOXL\r\n"));
        assertTrue(vplText.endsWith("\u0009" + Jobs.UEL));
        assertTrue(lines, lines.contains("  VPL: 2 documents (photo.jpg, letter.png) into "));
        assertFalse(lines, lines.contains("FAILED"));
        // The app complains of nothing; the library's own log lines (the
        // stand-in of the platform log writes them to the standard error
        // stream) may come.
        assertEquals("", run.err.replaceAll("(?m)^E/PDLComposer_native: .*\n", ""));

        // The bundled images as fax pages: one Group 4 file a page.
        File fax = new File(outFolder, "fax");
        assertTrue(lines, lines.contains("  fax: 2 documents (photo.jpg, letter.png) into " + fax.getAbsolutePath()
                + " (page1, page2), "));
        for (String page : new String[] {"page1", "page2"}) {
            BufferedImage image = ImageIO.read(new File(fax, page));
            assertEquals(page, 1728, image.getWidth());
            assertEquals(page, 2383, image.getHeight());
        }
    }

    @Test
    public void theUsersFilesReplaceTheBundledOnes() throws Exception {
        // A real picture, so that the raster jobs can print it too; a PDF
        // goes to direct print alone.
        BufferedImage picture = new BufferedImage(120, 80, BufferedImage.TYPE_INT_RGB);
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 120; ++x) {
                picture.setRGB(x, y, (x * 2) << 16 | (y * 3) << 8 | 0x40);
            }
        }
        Path png = tmp.getRoot().toPath().resolve("Scan 1.PNG");
        assertTrue(ImageIO.write(picture, "png", png.toFile()));
        Path pdf = Jobs.makeFile(tmp.getRoot().toPath(), "notes.pdf", 5000, 7);
        File outFolder = tmp.newFolder("mine");
        Run run = run("--samples", SAMPLES.toString(), "--out", outFolder.getPath(), pdf.toString(), png.toString());
        assertEquals(run.out + run.err, 0, run.status);
        ByteArrayOutputStream expected = new ByteArrayOutputStream();
        expected.write(expectedDocument(pdf, "PDF"));
        expected.write(expectedDocument(png, "PNG"));
        assertArrayEquals(expected.toByteArray(), Files.readAllBytes(new File(outFolder, "direct-print.prn").toPath()));
        assertTrue(run.out, run.out.contains("direct print: 2 documents (notes.pdf, Scan 1.PNG) into "));
        for (String job : new String[] {"fax", "PCL XL", "VPL", "PCL3GUI"}) {
            assertTrue(run.out, run.out.contains("  " + job + ": 1 document (Scan 1.PNG) into "));
        }
        assertTrue(new File(new File(outFolder, "fax"), "page1").isFile());
    }

    @Test
    public void filesThatCannotBePrintedAreNamedAndNothingIsPrinted() throws Exception {
        Path dir = tmp.getRoot().toPath();
        Path good = Jobs.makeFile(dir, "good.pdf", 100, 1);
        Path empty = Files.write(dir.resolve("empty.pdf"), new byte[0]);
        Path folder = Files.createDirectory(dir.resolve("folder.pdf"));
        Path text = Jobs.makeFile(dir, "notes.txt", 10, 2);
        String[][] cases = {
            {dir.resolve("missing.pdf").toString(), "no such file"},
            {empty.toString(), "the file is empty"},
            {folder.toString(), "not a file"},
            {text.toString(), "not a document the printer reads"},
        };
        for (String[] c : cases) {
            File outFolder = new File(dir.toFile(), "out-" + new File(c[0]).getName());
            Run run = run("--samples", SAMPLES.toString(), "--out", outFolder.getPath(), good.toString(), c[0]);
            assertEquals(c[0], 2, run.status);
            assertTrue(run.err, run.err.contains(c[0] + ": " + c[1]));
            assertFalse(c[0], new File(outFolder, "direct-print.prn").exists());
            assertEquals(c[0], "", run.out);
        }
        Run unknown = run("--colour");
        assertEquals(2, unknown.status);
        assertTrue(unknown.err, unknown.err.contains("unknown option --colour"));

        // All of them at once: each is named, and one line of hint ends
        // the complaints, without the whole usage.
        List<String> all = new ArrayList<>(Arrays.asList("--samples", SAMPLES.toString(), "--out",
                new File(dir.toFile(), "out-all").getPath(), good.toString()));
        for (String[] c : cases) {
            all.add(c[0]);
        }
        Run together = run(all.toArray(new String[0]));
        assertEquals(2, together.status);
        for (String[] c : cases) {
            assertTrue(together.err, together.err.contains("SampleApp: " + c[0] + ": " + c[1]));
        }
        assertEquals(together.err, cases.length + 1, together.err.split("\n").length);
        assertTrue(together.err, together.err.endsWith("SampleApp: nothing was printed; --help shows the usage\n"));
        assertFalse(together.err, together.err.contains("usage:"));
    }

    @Test
    public void aFailedJobsOutputIsRenamedAndAMisnamedFileIsWarnedOf() throws Exception {
        // A PNG cut short inside its pixels: its size is known, its rows
        // are not all there, so every raster job fails on it after
        // writing its start.
        BufferedImage noise = new BufferedImage(300, 200, BufferedImage.TYPE_INT_RGB);
        java.util.Random random = new java.util.Random(5);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 300; ++x) {
                noise.setRGB(x, y, random.nextInt(0x1000000));
            }
        }
        Path dir = tmp.getRoot().toPath();
        Path whole = dir.resolve("whole.png");
        assertTrue(ImageIO.write(noise, "png", whole.toFile()));
        byte[] bytes = Files.readAllBytes(whole);
        Path cut = Files.write(dir.resolve("cut.png"), Arrays.copyOf(bytes, bytes.length / 3));
        // A PNG named as a JPEG: direct print goes by the name.
        Path misnamed = Files.copy(whole, dir.resolve("photo.jpg"));
        File outFolder = tmp.newFolder("failed");
        Run run = run("--samples", SAMPLES.toString(), "--out", outFolder.getPath(), cut.toString(),
                misnamed.toString());
        assertEquals(run.out + run.err, 1, run.status);
        assertEquals(run.err, "SampleApp: warning: " + misnamed + " begins like a PNG file, but its name says JPEG:"
                + " direct print sends it as JPEG, which the printer may refuse\n", run.err);
        assertTrue(new File(outFolder, "direct-print.prn").isFile());
        for (String name : new String[] {"fax", "pclxl.prn", "vpl.prn", "pcl3gui.prn"}) {
            assertFalse(name, new File(outFolder, name).exists());
            assertTrue(name, new File(outFolder, name + ".failed").exists());
            assertTrue(run.out, run.out.contains("; its incomplete output is renamed " + name + ".failed\n"));
        }
        // The FAX page that failed leaves no file of its own.
        assertFalse(new File(new File(outFolder, "fax.failed"), "page1").exists());

        // A later run that prints removes what the failed one left.
        Run again = run("--samples", SAMPLES.toString(), "--out", outFolder.getPath(), whole.toString());
        assertEquals(again.out + again.err, 0, again.status);
        for (String name : new String[] {"fax", "pclxl.prn", "vpl.prn", "pcl3gui.prn"}) {
            assertTrue(name, new File(outFolder, name).exists());
            assertFalse(name, new File(outFolder, name + ".failed").exists());
        }
    }
}
