package com.vlm.print.lumeryx.pagedata;

import java.util.ArrayList;

/** One printed page: the images placed on it (FileImageData; other elements are ignored). */
public class Page {
    /** the page's images */
    public ArrayList<Object> listPrintedData = new ArrayList<>();
    /** copies of this page (not used by the library) */
    public int copies;

    public Page() {
    }

    public Page(int copies) {
        this.copies = copies;
    }
}
