package com.vlm.print.lumeryx.printoptionattribute;

/** Media size and type with the margins. */
public class MediaInfo {
    public int mediaSizeID;
    public int mediaTypeID;
    public int width;
    public int height;
    public int marginLeft;
    public int marginTop;
    public int marginRight;
    public int marginBottom;

    public MediaInfo() {
    }

    public MediaInfo(int mediaSizeID, int mediaTypeID, int width, int height, int marginLeft, int marginTop, int marginRight, int marginBottom) {
        this.mediaSizeID = mediaSizeID;
        this.mediaTypeID = mediaTypeID;
        this.width = width;
        this.height = height;
        this.marginLeft = marginLeft;
        this.marginTop = marginTop;
        this.marginRight = marginRight;
        this.marginBottom = marginBottom;
    }
}
