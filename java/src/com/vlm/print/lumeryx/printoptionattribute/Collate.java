package com.vlm.print.lumeryx.printoptionattribute;

/** Collation. */
public class Collate {
    public int collateType;

    public Collate() {
    }

    public Collate(int collateType) {
        this.collateType = collateType;
    }
}
