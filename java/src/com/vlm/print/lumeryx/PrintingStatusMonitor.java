package com.vlm.print.lumeryx;

/**
 * Receives the job's status notifications: a status type (0 start, 1 begin
 * job, 2 begin page, 3 progress, 4 end page, 5 end job, 6 cancelled, 7
 * error) and its value. The application subclasses it.
 */
public class PrintingStatusMonitor {
    public void Notify(int type, int value) {
    }
}
