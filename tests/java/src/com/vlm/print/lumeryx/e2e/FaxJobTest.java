package com.vlm.print.lumeryx.e2e;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertNotNull;
import static org.junit.Assert.assertTrue;

import com.vlm.print.lumeryx.PDLComposer;
import com.vlm.print.lumeryx.RecordingStatusMonitor;
import com.vlm.print.lumeryx.io.RecordingOutputStream;
import com.vlm.print.lumeryx.pagedata.FileImageData;
import com.vlm.print.lumeryx.pagedata.Page;
import com.vlm.print.lumeryx.pagedata.PageSet;
import com.vlm.print.lumeryx.printoptionattribute.FAXTypeInfo;
import com.vlm.print.lumeryx.printoptionattribute.MediaInfo;
import com.vlm.print.lumeryx.printoptionattribute.PDLType;
import com.vlm.print.lumeryx.printoptionattribute.PrintOptionAttributeSet;
import java.awt.Color;
import java.awt.Graphics2D;
import java.awt.image.BufferedImage;
import java.io.File;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import javax.imageio.ImageIO;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

/**
 * FAX jobs from Java: each printed page becomes a Group 4 TIFF file in the
 * folder of the FAX type info, read back here with the JDK's own TIFF
 * reader; nothing reaches the output stream.
 */
public class FaxJobTest {
    @Rule
    public TemporaryFolder tmp = new TemporaryFolder();

    private final PDLComposer composer = new PDLComposer();

    /** A picture with a black block in its upper left quarter, as a file. */
    private File picture(String name, String format, int width, int height) throws Exception {
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        Graphics2D g = image.createGraphics();
        g.setColor(Color.WHITE);
        g.fillRect(0, 0, width, height);
        g.setColor(Color.BLACK);
        g.fillRect(width / 8, height / 8, width / 4, height / 4);
        g.dispose();
        File file = new File(tmp.getRoot(), name);
        assertTrue(ImageIO.write(image, format, file));
        return file;
    }

    private static PrintOptionAttributeSet faxOptions(File folder, int quality) {
        PrintOptionAttributeSet options = new PrintOptionAttributeSet();
        options.datas.add(new MediaInfo(9, 1, 2480, 3507, 50, 50, 50, 50));
        options.datas.add(new PDLType(5, new FAXTypeInfo(folder.getPath(), "fax", quality)));
        return options;
    }

    private static PageSet pages(File... files) {
        PageSet set = new PageSet();
        for (File file : files) {
            Page page = new Page(1);
            page.listPrintedData.add(new FileImageData(0, 0, 0, 0, 0, 0, 0, file.getPath()));
            set.datas.add(page);
        }
        return set;
    }

    /** The expected notifications of a job of {@code pages} A4 pages. */
    private static int[] expectedEvents(int pages) {
        List<Integer> events = new ArrayList<>(Arrays.asList(0, 0, 1, pages));
        for (int page = 1; page <= pages; ++page) {
            events.addAll(Arrays.asList(2, page));
            for (int percent = 0; percent < 100; percent += 5) {
                events.addAll(Arrays.asList(3, percent));
            }
            events.addAll(Arrays.asList(4, page));
        }
        events.addAll(Arrays.asList(5, pages));
        return events.stream().mapToInt(Integer::intValue).toArray();
    }

    @Test
    public void twoPagesBecomeTwoFaxFiles() throws Exception {
        File photo = picture("photo.jpg", "jpg", 1200, 800);
        File letter = picture("letter.png", "png", 850, 1100);
        File folder = tmp.newFolder("pages");
        final int[][] cases = {{0, 1179}, {1, 2383}};  // faxQualityType: 0 standard, 1 fine
        for (int[] c : cases) {
            RecordingOutputStream out = new RecordingOutputStream();
            RecordingStatusMonitor monitor = new RecordingStatusMonitor();
            assertEquals(1, composer.generatePDLData(faxOptions(folder, c[0]), pages(photo, letter), out, monitor));
            assertArrayEquals(expectedEvents(2), monitor.events());
            assertEquals(0, out.writeCalls);
            assertEquals(0, out.bytes().length);
            assertEquals(1, out.openCalls);
            assertEquals(2, out.isConnectCalls);
            assertTrue(out.closeCalls >= 1);
            for (int page = 1; page <= 2; ++page) {
                BufferedImage fax = ImageIO.read(new File(folder, "fax" + page));
                assertNotNull("page " + page, fax);
                assertEquals(1728, fax.getWidth());
                assertEquals(c[1], fax.getHeight());
                assertEquals(1, fax.getColorModel().getPixelSize());
                // The picture's black block lies left of the page's middle
                // and above its middle; the right half of the page is white.
                assertTrue(black(fax, 0, 0, 864, c[1] / 2) > 10000);
                assertEquals(0, black(fax, 864, 0, 1728, c[1]));
            }
        }
        String[] names = folder.list();
        Arrays.sort(names);
        assertArrayEquals(new String[] {"fax1", "fax2"}, names);
    }

    @Test
    public void aFolderThatIsMissingIsRefusedBeforeAnyFile() throws Exception {
        File photo = picture("photo.png", "png", 400, 300);
        File missing = new File(tmp.getRoot(), "missing");
        RecordingOutputStream out = new RecordingOutputStream();
        RecordingStatusMonitor monitor = new RecordingStatusMonitor();
        assertEquals(0, composer.generatePDLData(faxOptions(missing, 1), pages(photo), out, monitor));
        assertArrayEquals(new int[] {0, 0, 7, 99}, monitor.events());
        assertEquals(0, out.openCalls);
        assertTrue(!missing.exists());
    }

    private static int black(BufferedImage image, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if ((image.getRGB(x, y) & 0xFFFFFF) == 0) {
                    ++n;
                }
            }
        }
        return n;
    }
}
