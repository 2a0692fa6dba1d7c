package com.vlm.print.lumeryx.printoptionattribute;

/** Number of copies. */
public class Copies {
    public int noCopies;

    public Copies() {
    }

    public Copies(int noCopies) {
        this.noCopies = noCopies;
    }
}
