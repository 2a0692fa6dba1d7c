package com.vlm.print.lumeryx.printoptionattribute;

/** N-up layout: pages per sheet, margin and direction. */
public class NUP {
    public int valueNUP;
    public int marginNUP;
    public boolean directionUpAndRight;

    public NUP() {
    }

    public NUP(int valueNUP, int marginNUP, boolean directionUpAndRight) {
        this.valueNUP = valueNUP;
        this.marginNUP = marginNUP;
        this.directionUpAndRight = directionUpAndRight;
    }
}
