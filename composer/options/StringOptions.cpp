#include "composer/options/StringOptions.h"

#include <new>

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

using Common::Util::VPC_String;

TempFolder::TempFolder(const char* folderPath, const char* prefix)
    : IPrintOptionAttribute(ATTRIBUTETYPE_TEMPFOLDER), m_strTempFolderPath(folderPath), m_strPrefix(prefix) {}
TempFolder* TempFolder::CopyAlloc() const {
    return new (std::nothrow) TempFolder(*this);
}
void TempFolder::ReleaseAlloc() {
    delete this;
}

void TempFolder::SetTempFolderInfo(const char* folderPath, const char* prefix) {
    m_strTempFolderPath = folderPath;
    m_strPrefix = prefix;
}

void TempFolder::SetTempFolderInfo(const VPC_String& folderPath, const VPC_String& prefix) {
    m_strTempFolderPath = folderPath;
    m_strPrefix = prefix;
}

JobName::JobName(const char* jobName) : IPrintOptionAttribute(ATTRIBUTETYPE_JOBNAME), m_strJobName(jobName) {}
JobName* JobName::CopyAlloc() const {
    return new (std::nothrow) JobName(*this);
}
void JobName::ReleaseAlloc() {
    delete this;
}

UserName::UserName(const char* userName)
    : IPrintOptionAttribute(ATTRIBUTETYPE_USERNAME), m_strUserName(userName) {}
UserName* UserName::CopyAlloc() const {
    return new (std::nothrow) UserName(*this);
}
void UserName::ReleaseAlloc() {
    delete this;
}

SecurePrint::SecurePrint(const char* id) : IPrintOptionAttribute(ATTRIBUTETYPE_SECUREPRINT), m_strID(id) {}
SecurePrint* SecurePrint::CopyAlloc() const {
    return new (std::nothrow) SecurePrint(*this);
}
void SecurePrint::ReleaseAlloc() {
    delete this;
}

ConfidentialPrint::ConfidentialPrint(const char* id, const char* password)
    : IPrintOptionAttribute(ATTRIBUTETYPE_CONFIDENTIALPRINT), m_strID(id), m_strPW(password) {}
ConfidentialPrint* ConfidentialPrint::CopyAlloc() const {
    return new (std::nothrow) ConfidentialPrint(*this);
}
void ConfidentialPrint::ReleaseAlloc() {
    delete this;
}

JobAccounting::JobAccounting(const char* id, const char* password, int groupPermission, int pwEncryption)
    : IPrintOptionAttribute(ATTRIBUTETYPE_JOBACCOUNTING),
      m_strID(id),
      m_strPW(password),
      m_nIDOnly(m_strPW.GetLength() == 0 ? 1 : 0),
      m_nGroupPermission(groupPermission),
      m_nPWEncryption(pwEncryption) {}

JobAccounting::JobAccounting(const char* id, int groupPermission)
    : IPrintOptionAttribute(ATTRIBUTETYPE_JOBACCOUNTING),
      m_strID(id),
      m_strPW(""),
      m_nIDOnly(1),
      m_nGroupPermission(groupPermission),
      m_nPWEncryption(0) {}

JobAccounting* JobAccounting::CopyAlloc() const {
    return new (std::nothrow) JobAccounting(*this);
}
void JobAccounting::ReleaseAlloc() {
    delete this;
}

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
