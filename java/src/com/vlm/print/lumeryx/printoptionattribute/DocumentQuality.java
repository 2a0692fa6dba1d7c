package com.vlm.print.lumeryx.printoptionattribute;

/** Document quality. */
public class DocumentQuality {
    public int documentQualityValue;

    public DocumentQuality() {
    }

    public DocumentQuality(int documentQualityValue) {
        this.documentQualityValue = documentQualityValue;
    }
}
