package com.vlm.print.lumeryx.printoptionattribute;

/** VPL settings: the colour-table file, version, compression and width alignment. */
public class VPLTypeInfo implements IPDLTypeInfo {
    public String ctsFilePath;
    public int vplVersion;
    public int compressionType;
    public int widthAlignType;

    public VPLTypeInfo() {
    }

    public VPLTypeInfo(String ctsFilePath, int vplVersion, int compressionType, int widthAlignType) {
        this.ctsFilePath = ctsFilePath;
        this.vplVersion = vplVersion;
        this.compressionType = compressionType;
        this.widthAlignType = widthAlignType;
    }
}
