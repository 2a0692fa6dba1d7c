package com.vlm.print.lumeryx.printoptionattribute;

/** Colour (1) or monochrome (0). */
public class Chromaticity {
    public int chromaticityType;

    public Chromaticity() {
    }

    public Chromaticity(int chromaticityType) {
        this.chromaticityType = chromaticityType;
    }
}
