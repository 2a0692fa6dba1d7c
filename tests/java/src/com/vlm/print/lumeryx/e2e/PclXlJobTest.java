package com.vlm.print.lumeryx.e2e;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import com.vlm.print.lumeryx.PDLComposer;
import com.vlm.print.lumeryx.RecordingStatusMonitor;
import com.vlm.print.lumeryx.io.RecordingOutputStream;
import com.vlm.print.lumeryx.pagedata.FileImageData;
import com.vlm.print.lumeryx.pagedata.Page;
import com.vlm.print.lumeryx.pagedata.PageSet;
import com.vlm.print.lumeryx.printoptionattribute.Chromaticity;
import com.vlm.print.lumeryx.printoptionattribute.JobName;
import com.vlm.print.lumeryx.printoptionattribute.MediaInfo;
import com.vlm.print.lumeryx.printoptionattribute.PCL6TypeInfo;
import com.vlm.print.lumeryx.printoptionattribute.PDLType;
import com.vlm.print.lumeryx.printoptionattribute.PrintOptionAttributeSet;
import com.vlm.print.lumeryx.printoptionattribute.Resolution;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.junit.Test;

/** PCL XL jobs of the bundled images from Java through the library. */
public class PclXlJobTest {
    private static final Path IMAGES = Paths.get(System.getProperty("vpc.samples", "samples"), "images");

    private final PDLComposer composer = new PDLComposer();

    private static PrintOptionAttributeSet options(boolean colour, int compression, boolean media) {
        PrintOptionAttributeSet options = new PrintOptionAttributeSet();
        options.datas.add(new Chromaticity(colour ? 1 : 0));
        if (media) {
            options.datas.add(new MediaInfo(9, 1, 2480, 3508, 50, 50, 50, 50));
        }
        options.datas.add(new Resolution(600, 600));
        options.datas.add(new JobName(Jobs.JOB_NAME));
        options.datas.add(new PDLType(1, new PCL6TypeInfo(compression)));
        return options;
    }

    private static PageSet pages(Path... files) {
        PageSet set = new PageSet();
        for (Path file : files) {
            Page page = new Page(1);
            page.listPrintedData.add(new FileImageData(1, 0, 0, 0, 0, 0, 0, file.toString()));
            set.datas.add(page);
        }
        return set;
    }

    private static int indexOf(byte[] haystack, byte[] needle) {
        outer:
        for (int i = 0; i + needle.length <= haystack.length; ++i) {
            for (int j = 0; j < needle.length; ++j) {
                if (haystack[i + j] != needle[j]) {
                    continue outer;
                }
            }
            return i;
        }
        return -1;
    }

    @Test
    public void aJPEGFileTravelsWholeInsideTheImage() throws Exception {
        Path photo = IMAGES.resolve("photo.jpg");
        byte[] jpeg = Files.readAllBytes(photo);
        RecordingOutputStream out = new RecordingOutputStream();
        RecordingStatusMonitor monitor = new RecordingStatusMonitor();

        assertEquals(1, composer.generatePDLData(options(true, 3, true), pages(photo), out, monitor));

        byte[] job = out.bytes();
        String text = new String(job, StandardCharsets.ISO_8859_1);
        assertTrue(text.startsWith(Jobs.UEL + "@PJL SET COPIES=1\r\n@PJL SET JOBNAME=\"" + Jobs.JOB_NAME + "\"\r\n"
                + "@PJL SET COLORMODE=COLOR\r\n@PJL SET RENDERMODE=COLOR\r\n@PJL SET PAPERTYPE=OFF\r\n"
                + "@PJL SET RESOLUTION=600\r\n@PJL SET BITSPERPIXEL=1\r\n@PJL ENTER LANGUAGE=PCLXL\r\n"
                + ") HP-PCL XL;2;1;"));
        assertTrue(text.endsWith(Jobs.UEL));
        // The file's bytes follow the data length (0xFA and 4 bytes, low byte first).
        int at = indexOf(job, jpeg);
        assertTrue("the JPEG's bytes are not in the job", at > 5);
        int length = (job[at - 4] & 0xFF) | (job[at - 3] & 0xFF) << 8 | (job[at - 2] & 0xFF) << 16
                | (job[at - 1] & 0xFF) << 24;
        assertEquals(0xFA, job[at - 5] & 0xFF);
        assertEquals(jpeg.length, length);
        assertEquals(0xB2, job[at + jpeg.length] & 0xFF);  // EndImage

        // Start, job, page, the progress of the file's blocks of 10240 bytes
        // (the first, then one per 100000 bytes), page end, job end.
        List<Integer> expected = new ArrayList<>(Arrays.asList(0, 0, 1, 1, 2, 1));
        long written = 0;
        long next = 0;
        for (long left = jpeg.length; left >= 0; left -= 10240) {
            written += Math.min(left, 10240);
            if (written >= next) {
                next += 100000;
                expected.add(3);
                expected.add((int) (written * 100 / jpeg.length));
            }
            if (left < 10240) {
                break;
            }
        }
        expected.addAll(Arrays.asList(4, 1, 5, 1));
        assertArrayEquals(expected.stream().mapToInt(Integer::intValue).toArray(), monitor.events());
    }

    @Test
    public void aMonochromeDeltaRowJobReportsItsBands() throws Exception {
        RecordingOutputStream out = new RecordingOutputStream();
        RecordingStatusMonitor monitor = new RecordingStatusMonitor();

        assertEquals(1, composer.generatePDLData(options(false, 1, true), pages(IMAGES.resolve("letter.png")), out,
                monitor));

        int[] events = monitor.events();
        assertArrayEquals(new int[] {0, 0, 1, 1, 2, 1}, Arrays.copyOfRange(events, 0, 6));
        assertArrayEquals(new int[] {4, 1, 5, 1}, Arrays.copyOfRange(events, events.length - 4, events.length));
        int progress = 0;
        int last = -1;
        for (int i = 6; i < events.length - 4; i += 2) {
            assertEquals(3, events[i]);
            assertTrue(events[i + 1] >= last);
            last = events[i + 1];
            ++progress;
        }
        assertTrue("one report per band", progress > 1);
        String text = new String(out.bytes(), StandardCharsets.ISO_8859_1);
        assertTrue(text.contains("@PJL SET COLORMODE=MONO\r\n@PJL SET RENDERMODE=GRAYSCALE\r\n"));
    }

    @Test
    public void withoutAMediaOptionNothingIsWritten() throws Exception {
        RecordingOutputStream out = new RecordingOutputStream();
        RecordingStatusMonitor monitor = new RecordingStatusMonitor();

        assertEquals(0, composer.generatePDLData(options(true, 4, false), pages(IMAGES.resolve("letter.png")), out,
                monitor));

        assertArrayEquals(new int[] {0, 0, 7, 99}, monitor.events());
        assertEquals(0, out.openCalls);
        assertEquals(0, out.writeCalls);
    }
}
