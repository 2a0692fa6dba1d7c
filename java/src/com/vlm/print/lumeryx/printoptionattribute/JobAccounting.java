package com.vlm.print.lumeryx.printoptionattribute;

/** Job accounting: user ID, password and their flags. */
public class JobAccounting {
    public String userID;
    public String password;
    public int idOnly;
    public int groupPermission;
    public int requiredIDEncryption;
    public int requiredPWEncryption;

    public JobAccounting() {
    }

    public JobAccounting(String userID, String password, int idOnly, int groupPermission, int requiredIDEncryption, int requiredPWEncryption) {
        this.userID = userID;
        this.password = password;
        this.idOnly = idOnly;
        this.groupPermission = groupPermission;
        this.requiredIDEncryption = requiredIDEncryption;
        this.requiredPWEncryption = requiredPWEncryption;
    }
}
