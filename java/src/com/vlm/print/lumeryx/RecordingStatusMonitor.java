package com.vlm.print.lumeryx;

import java.util.ArrayList;
import java.util.List;

/** A status monitor for tests: records every (type, value) pair; can throw. */
public class RecordingStatusMonitor extends PrintingStatusMonitor {
    private final List<int[]> events = new ArrayList<>();
    /** When set, Notify records the event and then throws. */
    public boolean throwOnNotify;

    @Override
    public synchronized void Notify(int type, int value) {
        events.add(new int[] {type, value});
        if (throwOnNotify) {
            throw new IllegalStateException("Notify refused by the test");
        }
    }

    /** The events as a flat array: type, value, type, value, ... */
    public synchronized int[] events() {
        int[] flat = new int[events.size() * 2];
        for (int i = 0; i < events.size(); ++i) {
            flat[2 * i] = events.get(i)[0];
            flat[2 * i + 1] = events.get(i)[1];
        }
        return flat;
    }
}
