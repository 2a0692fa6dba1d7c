package com.vlm.print.lumeryx.printoptionattribute;

/** The settings that go with a printer language (PCL6TypeInfo, VPLTypeInfo, FAXTypeInfo). */
public interface IPDLTypeInfo {
}
