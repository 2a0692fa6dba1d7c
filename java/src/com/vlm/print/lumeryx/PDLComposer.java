package com.vlm.print.lumeryx;

/**
 * The composer as the application sees it: the native methods of the print
 * data library. {@link #generatePDLData} prints one job; {@link #cancelJob}
 * may be called from another thread while it runs; the frame methods query
 * the N-up frame geometry of a media size.
 */
public class PDLComposer {
    static {
        System.loadLibrary("VelmoraPDLComposer_MD2");
    }

    /**
     * Composes and writes one job.
     *
     * @param printOptions a print option set (its "datas" list of option objects)
     * @param pageData a {@code PageSet} or a {@code DirectPrintDocSet}
     * @param outputStream an {@code IVPSOutputStream}
     * @param statusMonitor a {@code PrintingStatusMonitor}
     * @return 1 when the job was printed, 0 otherwise
     */
    public native int generatePDLData(Object printOptions, Object pageData, Object outputStream,
            Object statusMonitor);

    public native void cancelJob();

    public native void setMediaSize(double a, double b, double c, double d, double e, double f);

    public native boolean setNup(int nup, double margin, boolean upAndRight);

    public native boolean setFrameSize(double a, double b, double c);

    public native int getFrameCnt();

    public native double getFrameWidth();

    public native double getFrameHeight();

    public native double getFramePosX(int index);

    public native double getFramePosY(int index);

    public native boolean getFrameRotate(int index);
}
