package com.vlm.print.lumeryx.printoptionattribute;

/** Colour scale mode. */
public class ColorScaleMode {
    public int scaleMode;

    public ColorScaleMode() {
    }

    public ColorScaleMode(int scaleMode) {
        this.scaleMode = scaleMode;
    }
}
