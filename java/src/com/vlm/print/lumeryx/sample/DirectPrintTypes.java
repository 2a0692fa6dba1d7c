package com.vlm.print.lumeryx.sample;

import java.io.File;
import java.io.FileInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.Locale;

/**
 * The direct-print document types, told by the file's extension as the app
 * tells them; and, since the printer is told nothing else, a look at the
 * file's first bytes that finds a name that does not match what the file
 * holds.
 */
final class DirectPrintTypes {
    static final int PDF = 0;
    static final int TIFF = 1;
    static final int JPEG = 2;
    static final int BMP = 3;
    static final int PNG = 4;
    /** The type's name, by its number. */
    private static final String[] NAMES = {"PDF", "TIFF", "JPEG", "BMP", "PNG"};
    /** A PDF file's header may follow some other bytes, within its first 1024. */
    private static final int HEAD_BYTES = 1024;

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

    /** "PDF", "JPEG", ... */
    static String name(int type) {
        return NAMES[type];
    }

    /** The type the bytes begin like, or -1 for none of the five. */
    static int ofContent(byte[] head, int length) {
        if (startsWith(head, length, 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A)) {
            return PNG;
        }
        if (startsWith(head, length, 0xFF, 0xD8, 0xFF)) {
            return JPEG;
        }
        if (startsWith(head, length, 'I', 'I', '*', 0) || startsWith(head, length, 'M', 'M', 0, '*')) {
            return TIFF;
        }
        if (startsWith(head, length, 'B', 'M')) {
            return BMP;
        }
        if (new String(head, 0, length, StandardCharsets.ISO_8859_1).contains("%PDF-")) {
            return PDF;
        }
        return -1;
    }

    /**
     * A warning when the file's first bytes are not those of the type its
     * extension announces (a PNG file named photo.jpg goes out as JPEG),
     * or null when they are or the file cannot be read.
     */
    static String mismatch(File file, int announced) {
        byte[] head = new byte[HEAD_BYTES];
        int length = 0;
        try (InputStream in = new FileInputStream(file)) {
            int got;
            while (length < head.length && (got = in.read(head, length, head.length - length)) > 0) {
                length += got;
            }
        } catch (IOException e) {
            return null;
        }
        int found = ofContent(head, length);
        if (found == announced) {
            return null;
        }
        String holds = found < 0 ? "does not begin like a " + name(announced) + " file"
                : "begins like a " + name(found) + " file";
        return file.getPath() + " " + holds + ", but its name says " + name(announced)
                + ": direct print sends it as " + name(announced) + ", which the printer may refuse";
    }

    private static boolean startsWith(byte[] head, int length, int... bytes) {
        if (length < bytes.length) {
            return false;
        }
        for (int i = 0; i < bytes.length; ++i) {
            if ((head[i] & 0xFF) != bytes[i]) {
                return false;
            }
        }
        return true;
    }
}
