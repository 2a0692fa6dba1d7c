package com.vlm.print.lumeryx.pagedata;

/** One document file sent as it is, with its page range and document type. */
public class DirectPrintDoc {
    public int startRangePageNo;
    public int endRangePageNo;
    public int directPrintType;
    public String fileFullPath;

    public DirectPrintDoc() {
    }

    public DirectPrintDoc(int startRangePageNo, int endRangePageNo, int directPrintType, String fileFullPath) {
        this.startRangePageNo = startRangePageNo;
        this.endRangePageNo = endRangePageNo;
        this.directPrintType = directPrintType;
        this.fileFullPath = fileFullPath;
    }
}
