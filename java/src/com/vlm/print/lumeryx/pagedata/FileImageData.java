package com.vlm.print.lumeryx.pagedata;

/** An image file placed on a page, with its rotation and an optional crop area. */
public class FileImageData {
    /** not used by the library */
    public int outputMode;
    /** 1: crop to the rotated crop area */
    public int cropping;
    /** rotation in degrees */
    public int rotate;
    public int rotatedCropAreaX;
    public int rotatedCropAreaY;
    public int rotatedCropAreaWidth;
    public int rotatedCropAreaHeight;
    public String fileFullPath;

    public FileImageData() {
    }

    public FileImageData(int outputMode, int cropping, int rotate, int rotatedCropAreaX, int rotatedCropAreaY, int rotatedCropAreaWidth, int rotatedCropAreaHeight, String fileFullPath) {
        this.outputMode = outputMode;
        this.cropping = cropping;
        this.rotate = rotate;
        this.rotatedCropAreaX = rotatedCropAreaX;
        this.rotatedCropAreaY = rotatedCropAreaY;
        this.rotatedCropAreaWidth = rotatedCropAreaWidth;
        this.rotatedCropAreaHeight = rotatedCropAreaHeight;
        this.fileFullPath = fileFullPath;
    }
}
