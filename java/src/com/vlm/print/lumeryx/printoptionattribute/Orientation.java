package com.vlm.print.lumeryx.printoptionattribute;

/** Portrait (1) or landscape. */
public class Orientation {
    public int orientationType;

    public Orientation() {
    }

    public Orientation(int orientationType) {
        this.orientationType = orientationType;
    }
}
