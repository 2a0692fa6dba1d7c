package com.vlm.print.lumeryx.io;

/**
 * Where the library sends the job's bytes: opened once, then written in
 * blocks (the first {@code length} bytes of {@code data}), tested for the
 * connection between pages, and closed. Each method answers true on success.
 */
public interface IVPSOutputStream {
    boolean open();

    boolean write(byte[] data, int length);

    boolean isConnect();

    boolean close();
}
