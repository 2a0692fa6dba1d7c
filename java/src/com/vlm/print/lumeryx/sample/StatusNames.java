package com.vlm.print.lumeryx.sample;

/**
 * The library's status notifications in words: the status types and the
 * error codes sent with type 7, numbered as the library's one table of
 * notifications numbers them (composer/stream/IPrintingStatusMonitor.h).
 */
final class StatusNames {
    static final int START = 0;
    static final int BEGIN_JOB = 1;
    static final int BEGIN_PAGE = 2;
    static final int PROGRESS = 3;
    static final int END_PAGE = 4;
    static final int END_JOB = 5;
    static final int CANCELED = 6;
    static final int ERROR = 7;

    private static final String[] TYPES = {
        "start", "begin job", "begin page", "progress", "end page", "end job", "cancelled", "error",
    };

    private StatusNames() {
    }

    /** "begin page", ...; "status N" for a type the table does not hold. */
    static String type(int type) {
        return type >= 0 && type < TYPES.length ? TYPES[type] : "status " + type;
    }

    /** What an error code sent with type 7 means. */
    static String error(int code) {
        switch (code) {
            case 1:
                return "out of memory";
            case 2:
                return "job refused";
            case 3:
                return "contents not supported";
            case 4:
                return "output stream failed";
            case 6:
                return "compression not supported";
            case 7:
                return "contents not available";
            case 99:
                return "general error";
            default:
                return "unknown error";
        }
    }
}
