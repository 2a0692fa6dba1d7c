package com.vlm.print.lumeryx.printoptionattribute;

/** The printer language (1 PCL XL, 2 VPL, 3 direct print, 4 PCL3GUI, 5 FAX) and, for 1, 2 and 5, its type info. */
public class PDLType {
    public int pdlType;
    public IPDLTypeInfo pdlTypeInfo;

    public PDLType() {
    }

    public PDLType(int pdlType, IPDLTypeInfo pdlTypeInfo) {
        this.pdlType = pdlType;
        this.pdlTypeInfo = pdlTypeInfo;
    }
}
