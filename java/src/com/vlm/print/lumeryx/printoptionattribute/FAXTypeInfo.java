package com.vlm.print.lumeryx.printoptionattribute;

/** FAX settings: where the page files go and the quality (1 fine). */
public class FAXTypeInfo implements IPDLTypeInfo {
    public String strFolderPath;
    public String strPrefix;
    public int faxQualityType;

    public FAXTypeInfo() {
    }

    public FAXTypeInfo(String strFolderPath, String strPrefix, int faxQualityType) {
        this.strFolderPath = strFolderPath;
        this.strPrefix = strPrefix;
        this.faxQualityType = faxQualityType;
    }
}
