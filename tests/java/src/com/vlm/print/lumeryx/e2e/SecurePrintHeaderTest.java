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
import com.vlm.print.lumeryx.printoptionattribute.ConfidentialPrint;
import com.vlm.print.lumeryx.printoptionattribute.JobAccounting;
import com.vlm.print.lumeryx.printoptionattribute.JobName;
import com.vlm.print.lumeryx.printoptionattribute.MediaInfo;
import com.vlm.print.lumeryx.printoptionattribute.PCL6TypeInfo;
import com.vlm.print.lumeryx.printoptionattribute.PDLType;
import com.vlm.print.lumeryx.printoptionattribute.PrintOptionAttributeSet;
import com.vlm.print.lumeryx.printoptionattribute.Resolution;
import com.vlm.print.lumeryx.printoptionattribute.SecurePrint;
import com.vlm.print.lumeryx.printoptionattribute.VPLTypeInfo;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.HashMap;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

/**
 * The secure-print, confidential-print and job-accounting header from Java:
 * the same header in every printer language, and credentials and names
 * holding U+0000 judged by all of their bytes.
 */
public class SecurePrintHeaderTest {
    private static final Path SAMPLES = Paths.get(System.getProperty("vpc.samples", "samples"));
    private static final String JOB_NAME_LINE = "@PJL SET JOBNAME=\"" + Jobs.JOB_NAME + "\"\r\n";
    private static final Pattern SEED_INDEX = Pattern.compile("@PJL SET SEEDTABLEINDEX=(\\d+)\r\n");
    private static final Pattern GOLDEN_KEY = Pattern.compile("@PJL SET VLMGOLDENKEY=([0-9A-F]{32})\r\n");

    @Rule
    public TemporaryFolder tmp = new TemporaryFolder();

    private final PDLComposer composer = new PDLComposer();

    /** The direct-print options of the other tests with the given options added. */
    private static PrintOptionAttributeSet directPrint(Object... extra) {
        PrintOptionAttributeSet options = Jobs.directPrintOptions();
        options.datas.addAll(Arrays.asList(extra));
        return options;
    }

    /** A raster job of one page in the printer language `pdlType`, with the given options added. */
    private static PrintOptionAttributeSet raster(int pdlType, Object... extra) {
        PrintOptionAttributeSet options = new PrintOptionAttributeSet();
        options.datas.add(new Chromaticity(1));
        options.datas.add(new MediaInfo(9, 1, 2480, 3508, 50, 50, 50, 50));
        options.datas.add(new Resolution(600, 600));
        options.datas.add(new JobName(Jobs.JOB_NAME));
        switch (pdlType) {
            case 1:
                options.datas.add(new PDLType(1, new PCL6TypeInfo(1)));
                break;
            case 2:
                String tables = SAMPLES.resolve("colour/standin.cts").toString();
                options.datas.add(new PDLType(2, new VPLTypeInfo(tables, 3, 1, 0)));
                break;
            default:
                options.datas.add(new PDLType(pdlType, null));
                break;
        }
        options.datas.addAll(Arrays.asList(extra));
        return options;
    }

    private static PageSet onePage() {
        PageSet pages = new PageSet();
        Page page = new Page(1);
        page.listPrintedData.add(new FileImageData(0, 0, 0, 0, 0, 0, 0,
                SAMPLES.resolve("images/letter.png").toString()));
        pages.datas.add(page);
        return pages;
    }

    private byte[] print(PrintOptionAttributeSet options, Object pages) {
        RecordingOutputStream out = new RecordingOutputStream();
        RecordingStatusMonitor monitor = new RecordingStatusMonitor();
        assertEquals(1, composer.generatePDLData(options, pages, out, monitor));
        return out.bytes();
    }

    /**
     * The common header of a job: from the end of the first universal exit
     * language (what comes before it differs by language) to the end of the
     * job-name line, its last line.
     */
    private static String header(byte[] job) {
        String text = new String(job, StandardCharsets.ISO_8859_1);
        int start = text.indexOf(Jobs.UEL);
        int end = text.indexOf(JOB_NAME_LINE);
        assertTrue(text.substring(0, Math.min(text.length(), 200)), start >= 0 && end > start);
        return text.substring(start + Jobs.UEL.length(), end + JOB_NAME_LINE.length());
    }

    /**
     * The header with its seed-table index and golden key (drawn from the
     * clock for each job) replaced by marks, after checking that each index
     * always comes with the same golden key.
     */
    private static String withoutDrawnKey(String header, Map<String, String> keyOfIndex) {
        Matcher index = SEED_INDEX.matcher(header);
        Matcher key = GOLDEN_KEY.matcher(header);
        boolean hasIndex = index.find();
        assertEquals(header, hasIndex, key.find());
        if (!hasIndex) {
            return header;
        }
        String known = keyOfIndex.putIfAbsent(index.group(1), key.group(1));
        if (known != null) {
            assertEquals("golden key of row " + index.group(1), known, key.group(1));
        }
        String marked = SEED_INDEX.matcher(header).replaceAll("@PJL SET SEEDTABLEINDEX=<i>\r\n");
        return GOLDEN_KEY.matcher(marked).replaceAll("@PJL SET VLMGOLDENKEY=<key of i>\r\n");
    }

    @Test
    public void everyRasterLanguageWritesTheDirectPrintHeader() throws Exception {
        Path doc = Jobs.makeFile(tmp.getRoot().toPath(), "doc.pdf", 300, 7);
        Object[][] credentials = {
            {new SecurePrint("release-7")},
            {new ConfidentialPrint("holder", "1234")},
            {new JobAccounting("acct", "pw", 0, 0, 0, 0)},
            {new JobAccounting("acct", "secret", 0, 1, 0, 1)},
            {new JobAccounting("acct", "", 1, 1, 1, 0)},
            {new ConfidentialPrint("holder", "1234"), new JobAccounting("acct", "secret", 0, 0, 0, 1)},
        };
        String[] firstLines = {
            "@PJL QZR_SECURERELEASEPRINT\r\n" + Jobs.UEL + "@PJL SET HOLD=OFF\r\n",
            "@PJL SET HOLD=ON\r\n",
            "@PJL SET HOLD=OFF\r\n@PJL SET LDAPPERMISSION=PERSONAL\r\n"
                    + "@PJL SET ACCOUNTING_INFORMATION_USERID=\"acct\"\r\n"
                    + "@PJL SET ACCOUNTING_INFORMATION_PASSWORD=\"pw\"\r\n",
            "@PJL SET HOLD=OFF\r\n@PJL SET LDAPPERMISSION=GROUP\r\n",
            "@PJL SET HOLD=OFF\r\n@PJL SET LDAPPERMISSION=GROUP\r\n@PJL SET ACCOUNTING_INFORMATION_SECUREID=\"",
            "@PJL SET HOLD=ON\r\n",
        };
        String[] languages = {"", "PCL XL", "VPL", "", "PCL3GUI"};
        Map<String, String> keyOfIndex = new HashMap<>();
        for (int c = 0; c < credentials.length; ++c) {
            String direct = header(print(directPrint(credentials[c]), Jobs.docSet(doc)));
            assertTrue(direct, direct.startsWith(firstLines[c]));
            String expected = withoutDrawnKey(direct, keyOfIndex);
            for (int pdlType : new int[] {1, 2, 4}) {
                String got = header(print(raster(pdlType, credentials[c]), onePage()));
                assertEquals(languages[pdlType] + ", case " + c, expected, withoutDrawnKey(got, keyOfIndex));
            }
        }
    }

    private static final int[] GENERAL_ERROR = {0, 0, 7, 99};

    @Test
    public void aCredentialHoldingAZeroByteRefusesTheJobBeforeAnyByte() throws Exception {
        Path doc = Jobs.makeFile(tmp.getRoot().toPath(), "doc.pdf", 300, 8);
        // One field a case: each would go out cut at the zero byte.
        Object[] refused = {
            new SecurePrint("ab\u0000cd"),
            new ConfidentialPrint("holder", "12\u000034"),
            new JobAccounting("ac\u0000ct", "pw", 0, 0, 0, 0),
            new JobAccounting("ac\u0000ct", "", 1, 0, 1, 0),
            new JobAccounting("acct", "pw\u0000tail", 0, 0, 0, 0),
            new JobAccounting("acct", "pw\u0000tail", 0, 0, 0, 1),
            new JobAccounting("acct", "\u0000", 0, 0, 0, 1),
        };
        StringBuilder notRefused = new StringBuilder();
        for (int i = 0; i < refused.length; ++i) {
            RecordingOutputStream out = new RecordingOutputStream();
            RecordingStatusMonitor monitor = new RecordingStatusMonitor();
            int result = composer.generatePDLData(directPrint(refused[i]), Jobs.docSet(doc), out, monitor);
            if (result != 0 || !Arrays.equals(GENERAL_ERROR, monitor.events()) || out.writeCalls != 0) {
                notRefused.append(" ").append(i);
            }
        }
        assertEquals("cases not refused before any byte:", "", notRefused.toString());
    }

    @Test
    public void aNameHoldingAZeroByteHasItBlanked() throws Exception {
        Path doc = Jobs.makeFile(tmp.getRoot().toPath(), "doc.pdf", 300, 9);
        // The job name, as a quote or another control byte in it would be.
        byte[] job = print(directPrint(new JobName("j\u0000k\"l")), Jobs.docSet(doc));
        assertArrayEquals(Jobs.expectedDocument(doc, "j k l", 1, 3, "PDF"), job);

        // The confidential ID, written as the user name of the held job.
        String held = header(print(directPrint(new ConfidentialPrint("hol\u0000der", "1234")), Jobs.docSet(doc)));
        assertEquals("@PJL SET HOLD=ON\r\n@PJL SET HOLDTYPE=PRIVATE\r\n@PJL SET PRINTMODE=PRINT\r\n"
                + "@PJL SET HOLDKEY=\"1234\"\r\n@PJL SET USERNAME=\"hol der\"\r\n@PJL SET COPIES=1\r\n"
                + JOB_NAME_LINE, held);
    }
}
