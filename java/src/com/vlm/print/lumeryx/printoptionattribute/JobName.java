package com.vlm.print.lumeryx.printoptionattribute;

/** Name of the job. */
public class JobName {
    public String jobName;

    public JobName() {
    }

    public JobName(String jobName) {
        this.jobName = jobName;
    }
}
