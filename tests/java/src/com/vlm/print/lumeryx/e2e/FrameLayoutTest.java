package com.vlm.print.lumeryx.e2e;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertTrue;

import com.vlm.print.lumeryx.PDLComposer;
import java.util.ArrayList;
import java.util.List;
import org.junit.Test;

/** N-up frame geometry queried from Java, and values no layout can come from. */
public class FrameLayoutTest {
    private static final double EPS = 1e-9;
    private final PDLComposer composer = new PDLComposer();

    private void a4() {
        composer.setMediaSize(2480, 3508, 0, 0, 0, 0);
    }

    @Test
    public void twoUpOnA4() {
        a4();
        assertTrue(composer.setNup(2, 50, false));
        assertEquals(2, composer.getFrameCnt());
        assertEquals(1654, composer.getFrameWidth(), EPS);
        assertEquals(2380, composer.getFrameHeight(), EPS);
        assertEquals(50, composer.getFramePosX(0), EPS);
        assertEquals(50, composer.getFramePosY(0), EPS);
        assertEquals(50, composer.getFramePosX(1), EPS);
        assertEquals(1804, composer.getFramePosY(1), EPS);
        assertTrue(composer.getFrameRotate(0));
        assertTrue(composer.getFrameRotate(1));
        assertEquals(-1.0, composer.getFramePosY(2), 0.0);
        assertFalse(composer.getFrameRotate(2));
    }

    @Test
    public void fourUpOnA4UpAndRight() {
        a4();
        assertTrue(composer.setNup(4, 50, true));
        assertEquals(4, composer.getFrameCnt());
        assertEquals(1140, composer.getFrameWidth(), EPS);
        assertEquals(1654, composer.getFrameHeight(), EPS);
        double[][] corners = {{50, 1804}, {50, 50}, {1290, 1804}, {1290, 50}};
        for (int i = 0; i < corners.length; ++i) {
            assertEquals("x of " + i, corners[i][0], composer.getFramePosX(i), EPS);
            assertEquals("y of " + i, corners[i][1], composer.getFramePosY(i), EPS);
            assertFalse(composer.getFrameRotate(i));
        }
    }

    @Test
    public void aNewMediaSizeDiscardsTheLayout() {
        a4();
        assertTrue(composer.setNup(4, 50, false));
        a4();
        assertEquals(-1, composer.getFrameCnt());
        assertEquals(-1.0, composer.getFramePosX(0), 0.0);
        assertFalse(composer.setNup(3, 50, false));
    }

    @Test
    public void unusableValuesGiveNoneAnswers() {
        double nan = Double.NaN;
        double inf = Double.POSITIVE_INFINITY;
        double[][] sheets = {
            {0, 0, 0, 0, 0, 0}, {-2480, 3508, 0, 0, 0, 0}, {nan, 3508, 0, 0, 0, 0},
            {2480, inf, 0, 0, 0, 0}, {2480, 3508, -1, 0, 0, 0}, {2480, 3508, 0, 0, nan, 0},
        };
        for (double[] s : sheets) {
            composer.setMediaSize(s[0], s[1], s[2], s[3], s[4], s[5]);
            assertFalse(composer.setNup(4, 10, false));
            assertFalse(composer.setFrameSize(100, 100, 0));
            assertEquals(-1, composer.getFrameCnt());
            assertEquals(-1.0, composer.getFrameWidth(), 0.0);
        }

        a4();
        int[] counts = {0, -4, 3, 5, 17, Integer.MAX_VALUE, Integer.MIN_VALUE};
        for (int n : counts) {
            assertFalse("n = " + n, composer.setNup(n, 10, false));
        }
        double[] margins = {nan, inf, -1, 1e300, Double.MAX_VALUE};
        for (double m : margins) {
            assertFalse("margin " + m, composer.setNup(4, m, false));
        }
        double[][] frames = {
            {0, 100, 0}, {100, 0, 0}, {-100, 100, 0}, {nan, 100, 0}, {100, inf, 0}, {100, 100, nan},
            {100, 100, -5}, {Double.MIN_VALUE, Double.MIN_VALUE, 0}, {1, 1, 0},
        };
        for (double[] f : frames) {
            assertFalse(f[0] + " x " + f[1], composer.setFrameSize(f[0], f[1], f[2]));
        }
        assertEquals(-1, composer.getFrameCnt());
        assertEquals(-1.0, composer.getFramePosX(Integer.MIN_VALUE), 0.0);
        assertEquals(-1.0, composer.getFramePosY(-1), 0.0);

        // A huge sheet with a small frame would ask for countless frames.
        composer.setMediaSize(Double.MAX_VALUE, Double.MAX_VALUE, 0, 0, 0, 0);
        assertFalse(composer.setFrameSize(1, 1, 0));

        // A frame larger than the sheet is an empty layout, not a refusal.
        a4();
        assertTrue(composer.setFrameSize(Double.MAX_VALUE, Double.MAX_VALUE, 0));
        assertEquals(0, composer.getFrameCnt());
        assertEquals(-1.0, composer.getFramePosX(0), 0.0);
        assertFalse(composer.getFrameRotate(0));
    }

    @Test
    public void framesAreSafeToQueryFromManyThreads() throws Exception {
        List<Thread> threads = new ArrayList<>();
        final List<Throwable> failures = new ArrayList<>();
        for (int t = 0; t < 4; ++t) {
            final int id = t;
            threads.add(new Thread(() -> {
                try {
                    for (int i = 0; i < 500; ++i) {
                        if (id == 0) {
                            composer.setMediaSize(2480, 3508, 0, 0, 0, 0);
                            composer.setNup(i % 2 == 0 ? 4 : 16, 20, true);
                        } else {
                            int count = composer.getFrameCnt();
                            double x = composer.getFramePosX(i % 16);
                            composer.getFrameRotate(i % 16);
                            if (count > 0 && !(x == -1.0 || x >= 0)) {
                                throw new AssertionError("x " + x);
                            }
                        }
                    }
                } catch (Throwable e) {
                    synchronized (failures) {
                        failures.add(e);
                    }
                }
            }));
        }
        for (Thread thread : threads) {
            thread.start();
        }
        for (Thread thread : threads) {
            thread.join();
        }
        assertTrue(failures.toString(), failures.isEmpty());
    }
}
