package com.vlm.print.lumeryx.sample;

import java.io.File;
import java.util.Locale;

/** The direct-print document types, told by the file's extension. */
final class DirectPrintTypes {
    static final int PDF = 0;
    static final int TIFF = 1;
    static final int JPEG = 2;
    static final int BMP = 3;
    static final int PNG = 4;

    private DirectPrintTypes() {
    }

    /** The type of the file; throws, naming the file, for an extension the printer does not read. */
    static int of(File file) throws SampleArguments.Problem {
        String name = file.getName().toLowerCase(Locale.ROOT);
        int dot = name.lastIndexOf('.');
        switch (dot < 0 ? "" : name.substring(dot + 1)) {
            case "pdf":
                return PDF;
            case "tif":
            case "tiff":
                return TIFF;
            case "jpg":
            case "jpeg":
                return JPEG;
            case "bmp":
                return BMP;
            case "png":
                return PNG;
            default:
                throw new SampleArguments.Problem(file.getPath()
                        + ": not a document the printer reads (name it .pdf, .tif, .jpg, .bmp or .png)");
        }
    }
}
