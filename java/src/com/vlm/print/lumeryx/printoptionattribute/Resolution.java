package com.vlm.print.lumeryx.printoptionattribute;

/** Resolution in dots per inch. */
public class Resolution {
    public int resolutionX;
    public int resolutionY;

    public Resolution() {
    }

    public Resolution(int resolutionX, int resolutionY) {
        this.resolutionX = resolutionX;
        this.resolutionY = resolutionY;
    }
}
