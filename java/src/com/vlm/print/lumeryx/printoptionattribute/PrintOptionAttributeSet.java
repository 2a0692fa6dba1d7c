package com.vlm.print.lumeryx.printoptionattribute;

import java.util.ArrayList;

/** The print options of a job: a list of option objects; a later option of a kind replaces an earlier one. */
public class PrintOptionAttributeSet {
    /** the options */
    public ArrayList<Object> datas = new ArrayList<>();

    public PrintOptionAttributeSet() {
    }
}
