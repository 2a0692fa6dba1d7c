package com.vlm.print.lumeryx.printoptionattribute;

/** Duplex mode. */
public class Duplex {
    public int duplexValue;

    public Duplex() {
    }

    public Duplex(int duplexValue) {
        this.duplexValue = duplexValue;
    }
}
