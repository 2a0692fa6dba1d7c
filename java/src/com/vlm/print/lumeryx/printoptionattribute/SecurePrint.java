package com.vlm.print.lumeryx.printoptionattribute;

/** Secure print ID. */
public class SecurePrint {
    public String id;

    public SecurePrint() {
    }

    public SecurePrint(String id) {
        this.id = id;
    }
}
