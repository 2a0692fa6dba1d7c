package com.vlm.print.lumeryx.e2e;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import com.vlm.print.lumeryx.PDLComposer;
import com.vlm.print.lumeryx.RecordingStatusMonitor;
import com.vlm.print.lumeryx.io.RecordingOutputStream;
import com.vlm.print.lumeryx.printoptionattribute.Chromaticity;
import com.vlm.print.lumeryx.printoptionattribute.JobName;
import com.vlm.print.lumeryx.printoptionattribute.MediaInfo;
import com.vlm.print.lumeryx.printoptionattribute.PDLType;
import com.vlm.print.lumeryx.printoptionattribute.PrintOptionAttributeSet;
import com.vlm.print.lumeryx.printoptionattribute.Resolution;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.junit.Test;

/**
 * PCL3GUI jobs (PDL type 4) of the bundled sample images from Java through
 * the library: the status sequence, and the job's frame and raster walked
 * here from the printer's command format.
 */
public class Pcl3guiJobTest {
    private static final String ESC = "\u001b";
    private static final String RESET_UEL = ESC + "E" + ESC + "%-12345X";

    private final PDLComposer composer = new PDLComposer();

    private static PrintOptionAttributeSet options(int dpi) {
        PrintOptionAttributeSet options = new PrintOptionAttributeSet();
        options.datas.add(new Chromaticity(1));
        options.datas.add(new MediaInfo(9, 1, 2480, 3508, 50, 50, 50, 50));
        options.datas.add(new JobName(Jobs.JOB_NAME));
        options.datas.add(new Resolution(dpi, dpi));
        options.datas.add(new PDLType(4, null));
        return options;
    }

    /** What one page's raster carried. */
    private static final class Raster {
        int width;
        int rowsSent;
        int offsetRows;
    }

    private static int indexOf(byte[] b, String text, int from) {
        byte[] t = text.getBytes(StandardCharsets.ISO_8859_1);
        for (int i = from; i + t.length <= b.length; ++i) {
            int k = 0;
            while (k < t.length && b[i + k] == t[k]) {
                ++k;
            }
            if (k == t.length) {
                return i;
            }
        }
        return -1;
    }

    /**
     * Each page's raster: the width of ESC*r#S, then after ESC*r1A ESC*b the
     * rows ("#w" and # bytes of data) and vertical offsets ("#y") up to the
     * ESC*rC and form feed that end the page.
     */
    private static List<Raster> rasters(byte[] job) {
        List<Raster> pages = new ArrayList<>();
        int at = 0;
        while ((at = indexOf(job, ESC + "*r", at)) >= 0 && job[at + 3] != 'C') {
            Raster page = new Raster();
            int end = indexOf(job, "S", at);
            page.width = Integer.parseInt(new String(job, at + 3, end - at - 3, StandardCharsets.ISO_8859_1));
            at = indexOf(job, ESC + "*r1A" + ESC + "*b", end) + 8;
            while (job[at] != 0x1b) {
                int value = 0;
                while (job[at] >= '0' && job[at] <= '9') {
                    value = value * 10 + job[at++] - '0';
                }
                char parameter = (char) job[at++];
                if (parameter == 'w') {
                    at += value;
                    ++page.rowsSent;
                } else {
                    assertEquals('y', parameter);
                    page.offsetRows += value;
                }
            }
            assertEquals(ESC + "*rC\f", new String(job, at, 5, StandardCharsets.ISO_8859_1));
            at += 5;
            pages.add(page);
        }
        return pages;
    }

    @Test
    public void theSampleImagesPrintAsAPcl3guiJob() throws Exception {
        RecordingOutputStream out = new RecordingOutputStream();
        RecordingStatusMonitor monitor = new RecordingStatusMonitor();
        assertEquals(1, composer.generatePDLData(options(600), Jobs.bundledImagePages(), out, monitor));

        // Start, the job of 2 pages, each page with its progress, the end.
        int[] events = monitor.events();
        assertArrayEquals(new int[] {0, 0, 1, 2, 2, 1}, Arrays.copyOf(events, 6));
        assertArrayEquals(new int[] {4, 2, 5, 2}, Arrays.copyOfRange(events, events.length - 4, events.length));
        int pagesBegun = 0;
        int lastProgress = -1;
        for (int i = 0; i < events.length; i += 2) {
            if (events[i] == 2) {
                assertEquals(++pagesBegun, events[i + 1]);
                lastProgress = -1;
            } else if (events[i] == 3) {
                assertTrue("progress rises", events[i + 1] > lastProgress && events[i + 1] < 100);
                lastProgress = events[i + 1];
            } else {
                assertTrue("status " + events[i], events[i] <= 5);
            }
        }
        assertEquals(2, pagesBegun);

        byte[] job = out.bytes();
        for (int i = 0; i < 10240; ++i) {
            assertEquals("padding byte " + i, 0, job[i]);
        }
        String text = new String(job, StandardCharsets.ISO_8859_1);
        assertTrue(text.startsWith(RESET_UEL + "@PJL SET COPIES=1\r\n", 10240));
        assertTrue(text.contains("@PJL SET JOBNAME=\"" + Jobs.JOB_NAME + "\"\r\n@PJL ENTER LANGUAGE = PCL3GUI\r\n"));
        assertTrue(text.endsWith(RESET_UEL + "@PJL EOJ\n" + RESET_UEL));
        // A4 at 600 dpi: 4960 x 7016 pixels, 55 bands of 128 rows.
        List<Raster> pages = rasters(job);
        assertEquals(2, pages.size());
        for (Raster page : pages) {
            assertEquals(4960, page.width);
            assertEquals(55 * 128, page.rowsSent + page.offsetRows);
            assertTrue(page.rowsSent > 0);
        }
    }

    @Test
    public void aResolutionThePrinterDoesNotReadIsRefusedBeforeTheStreamOpens() throws Exception {
        RecordingOutputStream out = new RecordingOutputStream();
        RecordingStatusMonitor monitor = new RecordingStatusMonitor();
        assertEquals(0, composer.generatePDLData(options(1200), Jobs.bundledImagePages(), out, monitor));
        assertArrayEquals(new int[] {0, 0, 7, 99}, monitor.events());
        assertEquals(0, out.openCalls);
        assertEquals(0, out.writeCalls);
    }
}
