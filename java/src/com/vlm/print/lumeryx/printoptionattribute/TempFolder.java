package com.vlm.print.lumeryx.printoptionattribute;

/** Folder and file-name prefix for temporary files. */
public class TempFolder {
    public String folderPath;
    public String prefixString;

    public TempFolder() {
    }

    public TempFolder(String folderPath, String prefixString) {
        this.folderPath = folderPath;
        this.prefixString = prefixString;
    }
}
