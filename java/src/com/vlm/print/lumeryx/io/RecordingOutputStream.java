package com.vlm.print.lumeryx.io;

import java.io.ByteArrayOutputStream;
import java.util.ArrayList;
import java.util.List;

/**
 * An output stream for tests: keeps the bytes in memory, records the size
 * of every write and counts the calls. The public fields make it fail: a
 * write that answers false from the nth one on, a method that throws, a
 * lost connection, an open or close that answers false.
 */
public class RecordingOutputStream implements IVPSOutputStream {
    private final ByteArrayOutputStream bytes = new ByteArrayOutputStream();
    private final List<Integer> writeSizes = new ArrayList<>();

    /** From this write on (counting from 1) write answers false; 0: never. */
    public int failWriteFrom;
    /** Name of the method ("open", "write", "isConnect", "close") that throws. */
    public String throwIn;
    public boolean connected = true;
    public boolean openAnswer = true;
    public boolean closeAnswer = true;

    public int openCalls;
    public int writeCalls;
    public int isConnectCalls;
    public int closeCalls;

    private void maybeThrow(String method) {
        if (method.equals(throwIn)) {
            throw new IllegalStateException(method + " refused by the test");
        }
    }

    @Override
    public synchronized boolean open() {
        ++openCalls;
        maybeThrow("open");
        return openAnswer;
    }

    @Override
    public synchronized boolean write(byte[] data, int length) {
        ++writeCalls;
        maybeThrow("write");
        if (failWriteFrom > 0 && writeCalls >= failWriteFrom) {
            return false;
        }
        if (data == null || length < 0 || length > data.length) {
            return false;
        }
        bytes.write(data, 0, length);
        writeSizes.add(length);
        return true;
    }

    @Override
    public synchronized boolean isConnect() {
        ++isConnectCalls;
        maybeThrow("isConnect");
        return connected;
    }

    @Override
    public synchronized boolean close() {
        ++closeCalls;
        maybeThrow("close");
        return closeAnswer;
    }

    public synchronized byte[] bytes() {
        return bytes.toByteArray();
    }

    /** The sizes of the accepted writes, in order. */
    public synchronized int[] writeSizes() {
        int[] sizes = new int[writeSizes.size()];
        for (int i = 0; i < sizes.length; ++i) {
            sizes[i] = writeSizes.get(i);
        }
        return sizes;
    }
}
