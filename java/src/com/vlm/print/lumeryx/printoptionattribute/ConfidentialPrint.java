package com.vlm.print.lumeryx.printoptionattribute;

/** Confidential print: user ID and password. */
public class ConfidentialPrint {
    public String userID;
    public String password;

    public ConfidentialPrint() {
    }

    public ConfidentialPrint(String userID, String password) {
        this.userID = userID;
        this.password = password;
    }
}
