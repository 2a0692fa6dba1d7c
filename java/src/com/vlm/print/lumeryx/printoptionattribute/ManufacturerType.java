package com.vlm.print.lumeryx.printoptionattribute;

/** The printer maker's type. */
public class ManufacturerType {
    public int manufacturerType;

    public ManufacturerType() {
    }

    public ManufacturerType(int manufacturerType) {
        this.manufacturerType = manufacturerType;
    }
}
