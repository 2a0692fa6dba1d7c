package com.vlm.print.lumeryx.e2e;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import com.vlm.print.lumeryx.PDLComposer;
import com.vlm.print.lumeryx.RecordingStatusMonitor;
import com.vlm.print.lumeryx.io.RecordingOutputStream;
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
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.function.Supplier;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

/**
 * Raster jobs of every raster language, of the bundled photo and letter, cancelled from another
 * thread through the real library: the application's cancel arrives while
 * the second page is being composed. The job stops at the next band and
 * answers 0; the monitor hears exactly what it heard of the sound job up to
 * that moment, then the cancel notification; the printer got the start of
 * the sound job and no more; and the next job prints as if nothing had
 * happened. (Direct print, which stops between documents, has its own
 * cancel tests.)
 */
public class CancelJobTest {
    private static final Path SAMPLES = Paths.get(System.getProperty("vpc.samples", "samples"));

    @Rule
    public TemporaryFolder tmp = new TemporaryFolder();

    private final PDLComposer composer = new PDLComposer();

    /** Cancels the job from a thread of its own at the nth progress notification. */
    private final class CancellingMonitor extends RecordingStatusMonitor {
        private final int atProgress;
        private int progress;
        /** The events, counted in type and value pairs, up to and including the trigger. */
        int triggeredAt = -1;

        CancellingMonitor(int atProgress) {
            this.atProgress = atProgress;
        }

        @Override
        public void Notify(int type, int value) {
            super.Notify(type, value);
            if (type != 3 || ++progress != atProgress) {
                return;
            }
            triggeredAt = events().length;
            Jobs.cancelFromAnotherThread(composer);
        }
    }

    private static PrintOptionAttributeSet a4(PDLType language) {
        PrintOptionAttributeSet options = new PrintOptionAttributeSet();
        options.datas.add(new Chromaticity(1));
        options.datas.add(new MediaInfo(9, 1, 2480, 3508, 50, 50, 50, 50));
        options.datas.add(new Resolution(600, 600));
        options.datas.add(new JobName("e2e cancel"));
        options.datas.add(language);
        return options;
    }

    private static int count(int[] events, int type) {
        int n = 0;
        for (int i = 0; i < events.length; i += 2) {
            n += events[i] == type ? 1 : 0;
        }
        return n;
    }

    private static boolean startsWith(byte[] whole, byte[] start) {
        return start.length <= whole.length && Arrays.equals(Arrays.copyOf(whole, start.length), start);
    }

    /**
     * Runs the job sound, then cancelled in the middle of its second page,
     * then sound again; {@code pageFiles} gives what a FAX job wrote instead
     * of output.
     */
    private void cancelInTheSecondPage(Supplier<PrintOptionAttributeSet> options, Runnable clearPageFiles) {
        RecordingOutputStream soundOut = new RecordingOutputStream();
        RecordingStatusMonitor soundMonitor = new RecordingStatusMonitor();
        assertEquals(1, composer.generatePDLData(options.get(), Jobs.bundledImagePages(), soundOut, soundMonitor));
        int[] sound = soundMonitor.events();
        int progressOfFirstPage = 0;
        for (int i = 0; i < sound.length && sound[i] != 4; i += 2) {
            progressOfFirstPage += sound[i] == 3 ? 1 : 0;
        }
        assertTrue("the first page has bands", progressOfFirstPage >= 4);
        clearPageFiles.run();

        RecordingOutputStream out = new RecordingOutputStream();
        CancellingMonitor monitor = new CancellingMonitor(progressOfFirstPage + 3);
        assertEquals(0, composer.generatePDLData(options.get(), Jobs.bundledImagePages(), out, monitor));
        int[] events = monitor.events();
        assertTrue("the cancel came", monitor.triggeredAt > 0);
        int[] expected = Arrays.copyOf(sound, monitor.triggeredAt + 2);
        expected[monitor.triggeredAt] = 6;
        expected[monitor.triggeredAt + 1] = 0;
        assertArrayEquals(expected, events);
        assertEquals(0, count(events, 7));
        byte[] got = out.bytes();
        assertTrue("the output is the start of the job", startsWith(soundOut.bytes(), got));
        assertTrue(got.length < soundOut.bytes().length || soundOut.bytes().length == 0);
        clearPageFiles.run();

        // The cancel ended with its job.
        RecordingOutputStream again = new RecordingOutputStream();
        RecordingStatusMonitor againMonitor = new RecordingStatusMonitor();
        assertEquals(1, composer.generatePDLData(options.get(), Jobs.bundledImagePages(), again, againMonitor));
        assertArrayEquals(sound, againMonitor.events());
        assertArrayEquals(soundOut.bytes(), again.bytes());
    }

    @Test
    public void aPclXlJobStopsAtTheNextBand() {
        cancelInTheSecondPage(() -> a4(new PDLType(1, new PCL6TypeInfo(4))), () -> { });
    }

    @Test
    public void aVplJobStopsAtTheNextBand() {
        String tables = SAMPLES.resolve("colour/standin.cts").toString();
        cancelInTheSecondPage(() -> a4(new PDLType(2, new VPLTypeInfo(tables, 3, 3, 0))), () -> { });
    }

    @Test
    public void aPcl3guiJobStopsAtTheNextBand() {
        cancelInTheSecondPage(() -> a4(new PDLType(4, null)), () -> { });
    }

    @Test
    public void aFaxJobStopsAtTheNextBand() throws Exception {
        File folder = tmp.newFolder("pages");
        cancelInTheSecondPage(() -> a4(new PDLType(5, new FAXTypeInfo(folder.getPath(), "fax", 0))), () -> {
            for (File page : folder.listFiles()) {
                assertTrue(page.delete());
            }
        });
    }
}
