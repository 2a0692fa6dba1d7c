package com.vlm.print.lumeryx.pagedata;

import java.util.ArrayList;

/** The pages of an image job, in print order. */
public class PageSet {
    /** the pages */
    public ArrayList<Page> datas = new ArrayList<>();

    public PageSet() {
    }
}
