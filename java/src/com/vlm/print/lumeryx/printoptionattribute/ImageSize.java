package com.vlm.print.lumeryx.printoptionattribute;

/** Image frame size and margin. */
public class ImageSize {
    public int frameWidth;
    public int frameHeight;
    public int frameMargin;

    public ImageSize() {
    }

    public ImageSize(int frameWidth, int frameHeight, int frameMargin) {
        this.frameWidth = frameWidth;
        this.frameHeight = frameHeight;
        this.frameMargin = frameMargin;
    }
}
