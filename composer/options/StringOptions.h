// The print options made of text: temporary folder, job and user names,
// secure and confidential print identities and job accounting. Each object
// owns deep copies of its strings, so it may outlive the buffers it was
// built from; the getters hand out references to the stored strings.
//
// The names and credentials can also be made from VPC_Strings, whose every
// byte they keep: the Java reader makes them so, and a zero byte inside a
// text then stays in it for the PJL header's checks to see, where a C
// string would have ended there.
#pragma once

#include <cstdint>

#include "composer/common/VPC_String.h"
#include "composer/options/HeapCopyable.h"
#include "composer/options/IPrintOptionAttribute.h"

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

class TempFolder : public HeapCopyable<TempFolder, IPrintOptionAttribute> {
  public:
    TempFolder(const char* folderPath, const char* prefix);
    ~TempFolder() override = default;

    const Common::Util::VPC_String& GetTempFolderPath() const { return m_strTempFolderPath; }
    const Common::Util::VPC_String& GetPrefixString() const { return m_strPrefix; }
    void SetTempFolderInfo(const char* folderPath, const char* prefix);
    void SetTempFolderInfo(const Common::Util::VPC_String& folderPath,
                           const Common::Util::VPC_String& prefix);

  private:
    Common::Util::VPC_String m_strTempFolderPath;  // folder for temporary files
    Common::Util::VPC_String m_strPrefix;          // file-name prefix
};

class JobName : public HeapCopyable<JobName, IPrintOptionAttribute> {
  public:
    explicit JobName(const char* jobName);
    explicit JobName(const Common::Util::VPC_String& jobName);
    ~JobName() override = default;

    const Common::Util::VPC_String& GetJobName() const { return m_strJobName; }

  private:
    Common::Util::VPC_String m_strJobName;
};

class UserName : public HeapCopyable<UserName, IPrintOptionAttribute> {
  public:
    explicit UserName(const char* userName);
    ~UserName() override = default;

    const Common::Util::VPC_String& GetUserName() const { return m_strUserName; }

  private:
    Common::Util::VPC_String m_strUserName;
};

class SecurePrint : public HeapCopyable<SecurePrint, IPrintOptionAttribute> {
  public:
    explicit SecurePrint(const char* id);
    explicit SecurePrint(const Common::Util::VPC_String& id);
    ~SecurePrint() override = default;

    const Common::Util::VPC_String& GetID() const { return m_strID; }

  private:
    Common::Util::VPC_String m_strID;  // secure print ID
};

class ConfidentialPrint : public HeapCopyable<ConfidentialPrint, IPrintOptionAttribute> {
  public:
    ConfidentialPrint(const char* id, const char* password);
    ConfidentialPrint(const Common::Util::VPC_String& id, const Common::Util::VPC_String& password);
    ~ConfidentialPrint() override = default;

    const Common::Util::VPC_String& GetID() const { return m_strID; }
    const Common::Util::VPC_String& GetPW() const { return m_strPW; }

  private:
    Common::Util::VPC_String m_strID;  // user ID
    Common::Util::VPC_String m_strPW;  // password
};

class JobAccounting : public HeapCopyable<JobAccounting, IPrintOptionAttribute> {
  public:
    // ID-only exactly when the password is empty (or null).
    JobAccounting(const char* id, const char* password, int groupPermission, int pwEncryption);
    JobAccounting(const Common::Util::VPC_String& id, const Common::Util::VPC_String& password,
                  int groupPermission, int pwEncryption);
    // ID only: empty password, no password encryption.
    JobAccounting(const char* id, int groupPermission);
    JobAccounting(const Common::Util::VPC_String& id, int groupPermission);
    ~JobAccounting() override = default;

    const Common::Util::VPC_String& GetID() const { return m_strID; }
    const Common::Util::VPC_String& GetPW() const { return m_strPW; }
    bool IsIDOnly() const { return m_nIDOnly != 0; }
    bool IsGroupPermission() const { return m_nGroupPermission != 0; }
    bool IsPWEncription() const { return m_nPWEncryption != 0; }

  private:
    Common::Util::VPC_String m_strID;  // user ID
    Common::Util::VPC_String m_strPW;  // password, empty for ID-only accounting
    int32_t m_nIDOnly;
    int32_t m_nGroupPermission;
    int32_t m_nPWEncryption;  // the password goes to the printer encrypted
};

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
