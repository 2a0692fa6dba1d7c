package com.vlm.print.lumeryx.io;

import java.io.FileOutputStream;
import java.io.IOException;

/** An output stream that writes the job to a file, as a printer would get it. */
public class FileVPSOutputStream implements IVPSOutputStream {
    private final String path;
    private FileOutputStream out;

    public FileVPSOutputStream(String path) {
        this.path = path;
    }

    @Override
    public synchronized boolean open() {
        if (out != null) {
            return true;
        }
        try {
            out = new FileOutputStream(path);
            return true;
        } catch (IOException e) {
            return false;
        }
    }

    @Override
    public synchronized boolean write(byte[] data, int length) {
        if (out == null || data == null || length < 0 || length > data.length) {
            return false;
        }
        try {
            out.write(data, 0, length);
            return true;
        } catch (IOException e) {
            return false;
        }
    }

    @Override
    public synchronized boolean isConnect() {
        return out != null;
    }

    @Override
    public synchronized boolean close() {
        if (out == null) {
            return true;
        }
        try {
            out.close();
            return true;
        } catch (IOException e) {
            return false;
        } finally {
            out = null;
        }
    }
}
