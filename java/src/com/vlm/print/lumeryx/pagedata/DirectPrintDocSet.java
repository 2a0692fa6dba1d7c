package com.vlm.print.lumeryx.pagedata;

import java.util.ArrayList;

/** The documents of a direct-print job, sent to the printer as they are. */
public class DirectPrintDocSet {
    /** the documents */
    public ArrayList<DirectPrintDoc> datas = new ArrayList<>();

    public DirectPrintDocSet() {
    }
}
