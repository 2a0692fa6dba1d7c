package com.vlm.print.lumeryx.e2e;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;

import com.vlm.print.lumeryx.PDLComposer;
import org.junit.Test;

/**
 * The frame methods before any setMediaSize: no calculator exists yet. Runs
 * in a process of its own, as the calculator lives as long as the library.
 */
public class FrameLayoutBeforeMediaTest {
    @Test
    public void everyMethodAnswersNone() {
        PDLComposer composer = new PDLComposer();
        assertEquals(-1, composer.getFrameCnt());
        assertEquals(-1.0, composer.getFrameWidth(), 0.0);
        assertEquals(-1.0, composer.getFrameHeight(), 0.0);
        assertEquals(-1.0, composer.getFramePosX(0), 0.0);
        assertEquals(-1.0, composer.getFramePosY(0), 0.0);
        assertFalse(composer.getFrameRotate(0));
        assertFalse(composer.setNup(2, 50, false));
        assertFalse(composer.setFrameSize(100, 100, 0));
        assertEquals(-1, composer.getFrameCnt());
    }
}
