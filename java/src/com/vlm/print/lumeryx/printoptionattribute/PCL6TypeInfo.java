package com.vlm.print.lumeryx.printoptionattribute;

/** PCL XL settings. */
public class PCL6TypeInfo implements IPDLTypeInfo {
    public int pcl6CompressionType;

    public PCL6TypeInfo() {
    }

    public PCL6TypeInfo(int pcl6CompressionType) {
        this.pcl6CompressionType = pcl6CompressionType;
    }
}
