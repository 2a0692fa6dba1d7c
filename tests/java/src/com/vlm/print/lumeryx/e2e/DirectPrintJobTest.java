package com.vlm.print.lumeryx.e2e;

import static org.junit.Assert.assertArrayEquals;
import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertTrue;

import com.vlm.print.lumeryx.PDLComposer;
import com.vlm.print.lumeryx.RecordingStatusMonitor;
import com.vlm.print.lumeryx.io.RecordingOutputStream;
import com.vlm.print.lumeryx.pagedata.DirectPrintDoc;
import com.vlm.print.lumeryx.pagedata.DirectPrintDocSet;
import com.vlm.print.lumeryx.pagedata.PageSet;
import com.vlm.print.lumeryx.printoptionattribute.Collate;
import com.vlm.print.lumeryx.printoptionattribute.ColorScaleMode;
import com.vlm.print.lumeryx.printoptionattribute.ConfidentialPrint;
import com.vlm.print.lumeryx.printoptionattribute.Copies;
import com.vlm.print.lumeryx.printoptionattribute.DocumentQuality;
import com.vlm.print.lumeryx.printoptionattribute.Duplex;
import com.vlm.print.lumeryx.printoptionattribute.ImageSize;
import com.vlm.print.lumeryx.printoptionattribute.JobAccounting;
import com.vlm.print.lumeryx.printoptionattribute.ManufacturerType;
import com.vlm.print.lumeryx.printoptionattribute.NUP;
import com.vlm.print.lumeryx.printoptionattribute.Orientation;
import com.vlm.print.lumeryx.printoptionattribute.PDLType;
import com.vlm.print.lumeryx.printoptionattribute.PrintOptionAttributeSet;
import com.vlm.print.lumeryx.printoptionattribute.Resolution;
import com.vlm.print.lumeryx.printoptionattribute.SecurePrint;
import com.vlm.print.lumeryx.printoptionattribute.TempFolder;
import com.vlm.print.lumeryx.printoptionattribute.VPLTypeInfo;
import java.io.ByteArrayOutputStream;
import java.nio.file.Path;
import java.util.Arrays;
import org.junit.Rule;
import org.junit.Test;
import org.junit.rules.TemporaryFolder;

/** Direct-print jobs from Java through the library, and the jobs it refuses. */
public class DirectPrintJobTest {
    private static final int[] REFUSED = {7, 2};

    @Rule
    public TemporaryFolder tmp = new TemporaryFolder();

    private final PDLComposer composer = new PDLComposer();

    private Path file(String name, int size, long seed) throws Exception {
        return Jobs.makeFile(tmp.getRoot().toPath(), name, size, seed);
    }

    private static void assertNoStreamCalls(RecordingOutputStream out) {
        assertEquals(0, out.openCalls);
        assertEquals(0, out.writeCalls);
        assertEquals(0, out.isConnectCalls);
        assertEquals(0, out.closeCalls);
    }

    @Test
    public void twoDocumentsArriveByteExactInKilobyteWrites() throws Exception {
        Path first = file("first.pdf", 3000, 1);
        Path second = file("second.pdf", 25000, 2);
        RecordingOutputStream out = new RecordingOutputStream();
        RecordingStatusMonitor monitor = new RecordingStatusMonitor();

        assertEquals(1, composer.generatePDLData(Jobs.directPrintOptions(), Jobs.docSet(first, second), out, monitor));

        byte[] expected = Jobs.expectedJob(first, second);
        assertArrayEquals(expected, out.bytes());
        int[] sizes = out.writeSizes();
        assertEquals((expected.length + 1023) / 1024, sizes.length);
        for (int i = 0; i + 1 < sizes.length; ++i) {
            assertEquals("write " + i, 1024, sizes[i]);
        }
        assertEquals(1, out.openCalls);
        assertEquals(1, out.closeCalls);
        // Start, the job (value 1), each document as page 0 with its progress
        // (3000 bytes in one block; 25000 in blocks of 10240), the job's end.
        int[] statuses = {0, 0, 1, 1, 2, 0, 3, 100, 4, 0, 2, 0, 3, 40, 3, 81, 3, 100, 4, 0, 5, 1};
        assertArrayEquals(statuses, monitor.events());
    }

    @Test
    public void cancelWithoutAJobRefusesTheNextOneOnly() throws Exception {
        Path doc = file("doc.pdf", 500, 3);
        composer.cancelJob();
        RecordingOutputStream refusedOut = new RecordingOutputStream();
        RecordingStatusMonitor refused = new RecordingStatusMonitor();
        assertEquals(0, composer.generatePDLData(Jobs.directPrintOptions(), Jobs.docSet(doc), refusedOut, refused));
        assertArrayEquals(REFUSED, refused.events());
        // The stream was never opened nor written (its wrapper only closes it).
        assertEquals(0, refusedOut.openCalls);
        assertEquals(0, refusedOut.writeCalls);

        RecordingOutputStream out = new RecordingOutputStream();
        assertEquals(1, composer.generatePDLData(Jobs.directPrintOptions(), Jobs.docSet(doc), out,
                new RecordingStatusMonitor()));
        assertArrayEquals(Jobs.expectedJob(doc), out.bytes());
    }

    @Test
    public void pageDataOfAnotherKindIsRefusedWithoutTouchingTheStream() throws Exception {
        Path doc = file("doc.pdf", 500, 4);
        DirectPrintDocSet foreignElement = new DirectPrintDocSet();
        @SuppressWarnings({"unchecked", "rawtypes"})
        java.util.List<Object> raw = (java.util.List) foreignElement.datas;
        raw.add("not a document");
        Object[] refusedPageData = {new Object(), null, "a string", new PrintOptionAttributeSet(), foreignElement};
        for (Object pageData : refusedPageData) {
            RecordingOutputStream out = new RecordingOutputStream();
            RecordingStatusMonitor monitor = new RecordingStatusMonitor();
            assertEquals(String.valueOf(pageData), 0,
                    composer.generatePDLData(Jobs.directPrintOptions(), pageData, out, monitor));
            assertArrayEquals(String.valueOf(pageData), REFUSED, monitor.events());
            assertNoStreamCalls(out);
        }
        // Options that cannot be read are refused the same way.
        Object[] refusedOptions = {null, new Object(), "options"};
        for (Object options : refusedOptions) {
            RecordingOutputStream out = new RecordingOutputStream();
            RecordingStatusMonitor monitor = new RecordingStatusMonitor();
            assertEquals(0, composer.generatePDLData(options, Jobs.docSet(doc), out, monitor));
            assertArrayEquals(REFUSED, monitor.events());
            assertNoStreamCalls(out);
        }
        // A list without options is read as no options: no PDL type, so the
        // job ends after its start.
        RecordingStatusMonitor noOptions = new RecordingStatusMonitor();
        assertEquals(0, composer.generatePDLData(Jobs.docSet(doc), Jobs.docSet(doc), new RecordingOutputStream(),
                noOptions));
        assertArrayEquals(new int[] {0, 0}, noOptions.events());
    }

    @Test
    public void nullElementsAreSkippedAndANullPathIsAMissingFile() throws Exception {
        Path doc = file("doc.pdf", 700, 5);
        PrintOptionAttributeSet options = Jobs.directPrintOptions();
        options.datas.add(0, null);
        DirectPrintDocSet docs = Jobs.docSet(doc);
        docs.datas.add(0, null);
        RecordingOutputStream out = new RecordingOutputStream();
        assertEquals(1, composer.generatePDLData(options, docs, out, new RecordingStatusMonitor()));
        assertArrayEquals(Jobs.expectedJob(doc), out.bytes());

        DirectPrintDocSet nullPath = new DirectPrintDocSet();
        nullPath.datas.add(new DirectPrintDoc(1, 1, 0, null));
        RecordingStatusMonitor monitor = new RecordingStatusMonitor();
        assertEquals(0, composer.generatePDLData(Jobs.directPrintOptions(), nullPath, new RecordingOutputStream(),
                monitor));
        assertTrue(Arrays.toString(monitor.events()), containsEvent(monitor.events(), 7, 7));
    }

    @Test
    public void anImagePageSetHasNoDirectPrintDocuments() throws Exception {
        // Direct print keeps only direct-print documents: the job opens and
        // closes the stream with nothing written.
        RecordingOutputStream out = new RecordingOutputStream();
        RecordingStatusMonitor monitor = new RecordingStatusMonitor();
        assertEquals(1, composer.generatePDLData(Jobs.directPrintOptions(), new PageSet(), out, monitor));
        assertEquals(0, out.bytes().length);
        assertArrayEquals(new int[] {0, 0, 1, 1, 5, 1}, monitor.events());
    }

    @Test
    public void everyOptionKindCrossesTheBoundary() throws Exception {
        // Each option class once, a VPL type with its type info that the
        // direct-print type after it replaces, and no documents: the job is
        // begun and ended with nothing written.
        PrintOptionAttributeSet options = Jobs.directPrintOptions();
        options.datas.add(0, new PDLType(2, new VPLTypeInfo("/data/colour.cts", 3, 1, 2)));
        options.datas.add(new Copies(1));
        options.datas.add(new Orientation(1));
        options.datas.add(new Resolution(600, 600));
        options.datas.add(new TempFolder(tmp.getRoot().getPath(), "tmp"));
        options.datas.add(new Duplex(0));
        options.datas.add(new ConfidentialPrint("user", "1234"));
        options.datas.add(new ManufacturerType(1));
        options.datas.add(new NUP(1, 0, false));
        options.datas.add(new JobAccounting("user", "pw", 0, 1, 0, 1));
        options.datas.add(new ColorScaleMode(1));
        options.datas.add(new SecurePrint("secure"));
        options.datas.add(new DocumentQuality(1));
        options.datas.add(new Collate(2));
        options.datas.add(new ImageSize(100, 100, 0));
        RecordingOutputStream out = new RecordingOutputStream();
        RecordingStatusMonitor monitor = new RecordingStatusMonitor();
        assertEquals(1, composer.generatePDLData(options, new DirectPrintDocSet(), out, monitor));
        assertArrayEquals(new int[] {0, 0, 1, 1, 5, 1}, monitor.events());
        assertEquals(0, out.bytes().length);
    }

    @Test
    public void aSecondJobWhileOneRunsIsRefusedAndTheFirstGoesOn() throws Exception {
        Path running = file("running.pdf", 5000, 30);
        Path other = file("other.pdf", 100, 31);
        final int[] secondResult = {-1};
        final RecordingStatusMonitor secondMonitor = new RecordingStatusMonitor();
        final RecordingOutputStream secondOut = new RecordingOutputStream();
        RecordingOutputStream out = new RecordingOutputStream() {
            private boolean started;

            @Override
            public synchronized boolean write(byte[] data, int length) {
                if (!started) {
                    started = true;
                    Thread second = new Thread(() -> secondResult[0] = composer.generatePDLData(
                            Jobs.directPrintOptions(), Jobs.docSet(other), secondOut, secondMonitor));
                    second.start();
                    try {
                        second.join();
                    } catch (InterruptedException e) {
                        Thread.currentThread().interrupt();
                    }
                }
                return super.write(data, length);
            }
        };
        assertEquals(1, composer.generatePDLData(Jobs.directPrintOptions(), Jobs.docSet(running), out,
                new RecordingStatusMonitor()));
        assertArrayEquals(Jobs.expectedJob(running), out.bytes());
        assertEquals(0, secondResult[0]);
        assertArrayEquals(REFUSED, secondMonitor.events());
        assertEquals(0, secondOut.openCalls);
        assertEquals(0, secondOut.writeCalls);
    }

    /** Cancels through the composer from a thread of its own, at the nth write. */
    private final class CancellingStream extends RecordingOutputStream {
        private final int cancelAtWrite;
        private int seen;

        CancellingStream(int cancelAtWrite) {
            this.cancelAtWrite = cancelAtWrite;
        }

        @Override
        public synchronized boolean write(byte[] data, int length) {
            if (++seen == cancelAtWrite) {
                Jobs.cancelFromAnotherThread(composer);
            }
            return super.write(data, length);
        }
    }

    @Test
    public void cancelFromAnotherThreadStopsBetweenDocuments() throws Exception {
        Path[] docs = new Path[5];
        for (int i = 0; i < docs.length; ++i) {
            docs[i] = file("doc" + i + ".pdf", 30000, 10 + i);
        }
        // The fifth write lies inside the first document: that document is
        // finished, and the job stops before the second.
        CancellingStream out = new CancellingStream(5);
        RecordingStatusMonitor monitor = new RecordingStatusMonitor();
        assertEquals(0, composer.generatePDLData(Jobs.directPrintOptions(), Jobs.docSet(docs), out, monitor));
        assertArrayEquals(Jobs.expectedJob(docs[0]), out.bytes());
        int[] events = monitor.events();
        assertArrayEquals(new int[] {6, 0}, Arrays.copyOfRange(events, events.length - 2, events.length));
        assertTrue(!containsEvent(events, 5, 1));

        // The cancel was forgotten with that job.
        RecordingOutputStream next = new RecordingOutputStream();
        assertEquals(1, composer.generatePDLData(Jobs.directPrintOptions(), Jobs.docSet(docs[1]), next,
                new RecordingStatusMonitor()));
        assertArrayEquals(Jobs.expectedJob(docs[1]), next.bytes());
    }

    @Test
    public void aCancelRacingTheJobLeavesOnlyWholeDocuments() throws Exception {
        Path[] docs = new Path[8];
        for (int i = 0; i < docs.length; ++i) {
            docs[i] = file("race" + i + ".pdf", 20000, 20 + i);
        }
        final Object started = new Object();
        final boolean[] written = {false};
        RecordingOutputStream out = new RecordingOutputStream() {
            @Override
            public synchronized boolean write(byte[] data, int length) {
                synchronized (started) {
                    written[0] = true;
                    started.notifyAll();
                }
                return super.write(data, length);
            }
        };
        Thread canceller = new Thread(() -> {
            synchronized (started) {
                while (!written[0]) {
                    try {
                        started.wait();
                    } catch (InterruptedException e) {
                        return;
                    }
                }
            }
            composer.cancelJob();
        });
        canceller.start();
        RecordingStatusMonitor monitor = new RecordingStatusMonitor();
        int result = composer.generatePDLData(Jobs.directPrintOptions(), Jobs.docSet(docs), out, monitor);
        canceller.join();

        byte[] got = out.bytes();
        ByteArrayOutputStream whole = new ByteArrayOutputStream();
        int documents = 0;
        while (whole.size() < got.length && documents < docs.length) {
            whole.write(Jobs.expectedDocument(docs[documents++]));
        }
        assertArrayEquals("the output ends inside a document", whole.toByteArray(), got);
        assertEquals(documents == docs.length ? 1 : 0, result);
        if (result == 0) {
            int[] events = monitor.events();
            assertArrayEquals(new int[] {6, 0}, Arrays.copyOfRange(events, events.length - 2, events.length));
        } else {
            // The cancel may have come after the job: it then refuses the
            // next job, which is spent here.
            composer.generatePDLData(Jobs.directPrintOptions(), Jobs.docSet(docs[0]), new RecordingOutputStream(),
                    new RecordingStatusMonitor());
        }
    }

    private static boolean containsEvent(int[] events, int type, int value) {
        for (int i = 0; i + 1 < events.length; i += 2) {
            if (events[i] == type && events[i + 1] == value) {
                return true;
            }
        }
        return false;
    }
}
