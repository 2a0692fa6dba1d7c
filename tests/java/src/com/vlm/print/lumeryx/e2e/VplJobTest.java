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
import com.vlm.print.lumeryx.printoptionattribute.VPLTypeInfo;
import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import org.junit.Test;

/**
 * VPL jobs from Java through the library: the bundled photo and letter as
 * a version 3 JBIG job, its status sequence, and its bytes walked record by
 * record from the VPL layout with every checksum added up again.
 */
public class VplJobTest {
    private static final Path SAMPLES = Paths.get(System.getProperty("vpc.samples", "samples"));
    private static final int PAGES = 2;
    // A4 less 100 dots each way, doubled at 600 dpi: 6816 lines in bands of 128.
    private static final int BANDS = 54;

    private final PDLComposer composer = new PDLComposer();

    private static PrintOptionAttributeSet options(int version, int compression, int colour) {
        PrintOptionAttributeSet options = new PrintOptionAttributeSet();
        options.datas.add(new Chromaticity(colour));
        options.datas.add(new MediaInfo(9, 1, 2480, 3508, 50, 50, 50, 50));
        options.datas.add(new JobName("e2e VPL"));
        options.datas.add(new Resolution(600, 600));
        String tables = SAMPLES.resolve("colour/standin.cts").toString();
        options.datas.add(new PDLType(2, new VPLTypeInfo(tables, version, compression, 0)));
        return options;
    }

    /** What a version 3 JBIG page holds, counted while its records are walked. */
    private static final class Walk {
        int pages;
        int compressedHeaders;
        int planeBands;
        boolean exit;
    }

    private static int u8(byte[] b, int at) {
        return b[at] & 0xFF;
    }

    private static long u32(byte[] b, int at) {
        return ((long) u8(b, at) << 24) | (u8(b, at + 1) << 16) | (u8(b, at + 2) << 8) | u8(b, at + 3);
    }

    private static long sum(byte[] b, int from, int length) {
        long s = 0;
        for (int i = from; i < from + length; ++i) {
            s += u8(b, i);
        }
        return s & 0xFFFFFFFFL;
    }

    /** Walks the VPL records from {@code at} to the end of job, checking each checksum. */
    private static Walk walk(byte[] b, int at) {
        Walk w = new Walk();
        while (at < b.length && !w.exit) {
            int code = u8(b, at);
            switch (code) {
                case 0x00: // begin page
                    ++w.pages;
                    at += 17;
                    break;
                case 0x13: { // band compressed header: 13, u32 35, mode, 0, u32 0, 0, u32 n, data, sum
                    assertEquals(35, u32(b, at + 1));
                    assertEquals(21, u8(b, at + 5));
                    int n = (int) u32(b, at + 12);
                    assertEquals(20, n);
                    assertEquals("header checksum", sum(b, at + 16, n), u32(b, at + 16 + n));
                    ++w.compressedHeaders;
                    at += 16 + n + 4;
                    break;
                }
                case 0x0C: { // plane band header, then banded data: u32 n + 4, data, sum
                    assertEquals(21, u8(b, at + 7));
                    int n = (int) u32(b, at + 8) - 4;
                    assertEquals("band checksum", sum(b, at + 12, n), u32(b, at + 12 + n));
                    ++w.planeBands;
                    at += 8 + 4 + n + 4;
                    break;
                }
                case 0x01: // end page
                    at += 3;
                    break;
                case 0x09:
                    w.exit = true;
                    ++at;
                    break;
                default:
                    throw new AssertionError("unknown record " + code + " at " + at);
            }
        }
        assertEquals("only the UEL after the end of job", b.length, at + Jobs.UEL.length());
        return w;
    }

    @Test
    public void theSampleImagesPrintAsAVersion3JbigJob() throws Exception {
        RecordingOutputStream out = new RecordingOutputStream();
        RecordingStatusMonitor monitor = new RecordingStatusMonitor();
        assertEquals(1, composer.generatePDLData(options(3, 3, 1), Jobs.bundledImagePages(), out, monitor));

        // Start, the job, each page with one progress value per band, the end.
        int[] expected = new int[4 + PAGES * (4 + 2 * BANDS) + 2];
        int i = 0;
        expected[i++] = 0;
        expected[i++] = 0;
        expected[i++] = 1;
        expected[i++] = PAGES;
        for (int page = 1; page <= PAGES; ++page) {
            expected[i++] = 2;
            expected[i++] = page;
            for (int band = 0; band < BANDS; ++band) {
                expected[i++] = 3;
                expected[i++] = (int) ((double) band / BANDS * 100);
            }
            expected[i++] = 4;
            expected[i++] = page;
        }
        expected[i++] = 5;
        expected[i++] = PAGES;
        assertArrayEquals(expected, monitor.events());

        byte[] bytes = out.bytes();
        String header = Jobs.UEL + "@PJL SET COPIES=1\r\n@PJL SET JOBNAME=\"e2e VPL\"\r\n"
                + "@PJL SET COLORMODE=COLOR\r\n@PJL SET PAPERTYPE=OFF\r\n@PJL ENTER LANGUAGE = VOXL\r\n";
        ByteArrayOutputStream head = new ByteArrayOutputStream();
        head.write(header.getBytes(StandardCharsets.US_ASCII));
        // Begin page: 600 dpi, 1 copy, A4 (paper id 2, 2480 x 3508), tray 1, simplex, version 3.
        head.write(new byte[] {0x00, 6, 0, 1, 2, 0x09, (byte) 0xB0, 0x0D, (byte) 0xB4, 1, 0, 0, 0, 0, 3, 1, 6});
        byte[] expectedHead = head.toByteArray();
        assertArrayEquals(expectedHead, Arrays.copyOf(bytes, expectedHead.length));
        String tail = new String(Arrays.copyOfRange(bytes, bytes.length - 13, bytes.length),
                StandardCharsets.ISO_8859_1);
        assertEquals("\u0001\u0000\u0001\u0009" + Jobs.UEL, tail);

        Walk w = walk(bytes, header.length());
        assertEquals(PAGES, w.pages);
        assertEquals("one JBIG header a page", PAGES, w.compressedHeaders);
        assertEquals("four planes a band", 0, w.planeBands % 4);
        assertTrue("the photo and the letter have bands", w.planeBands >= 8);
        assertEquals(1, out.openCalls);
        assertEquals(1, out.closeCalls);
    }

    @Test
    public void anUnsupportedCompressionIsRefusedBeforeAnythingIsWritten() {
        RecordingOutputStream out = new RecordingOutputStream();
        RecordingStatusMonitor monitor = new RecordingStatusMonitor();
        assertEquals(0, composer.generatePDLData(options(1, 3, 0), Jobs.bundledImagePages(), out, monitor));
        assertArrayEquals(new int[] {0, 0, 7, 6}, monitor.events());
        assertEquals(0, out.openCalls);
        assertEquals(0, out.writeCalls);
    }
}
