#include "composer/options/StringOptions.h"

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

using Common::Util::VPC_String;

TempFolder::TempFolder(const char* folderPath, const char* prefix)
    : HeapCopyable(ATTRIBUTETYPE_TEMPFOLDER), m_strTempFolderPath(folderPath), m_strPrefix(prefix) {}

void TempFolder::SetTempFolderInfo(const char* folderPath, const char* prefix) {
    m_strTempFolderPath = folderPath;
    m_strPrefix = prefix;
}

void TempFolder::SetTempFolderInfo(const VPC_String& folderPath, const VPC_String& prefix) {
    m_strTempFolderPath = folderPath;
    m_strPrefix = prefix;
}

JobName::JobName(const char* jobName) : JobName(VPC_String(jobName)) {}

JobName::JobName(const VPC_String& jobName) : HeapCopyable(ATTRIBUTETYPE_JOBNAME), m_strJobName(jobName) {}

UserName::UserName(const char* userName) : HeapCopyable(ATTRIBUTETYPE_USERNAME), m_strUserName(userName) {}

SecurePrint::SecurePrint(const char* id) : SecurePrint(VPC_String(id)) {}

SecurePrint::SecurePrint(const VPC_String& id) : HeapCopyable(ATTRIBUTETYPE_SECUREPRINT), m_strID(id) {}

ConfidentialPrint::ConfidentialPrint(const char* id, const char* password)
    : ConfidentialPrint(VPC_String(id), VPC_String(password)) {}

ConfidentialPrint::ConfidentialPrint(const VPC_String& id, const VPC_String& password)
    : HeapCopyable(ATTRIBUTETYPE_CONFIDENTIALPRINT), m_strID(id), m_strPW(password) {}

JobAccounting::JobAccounting(const char* id, const char* password, int groupPermission, int pwEncryption)
    : JobAccounting(VPC_String(id), VPC_String(password), groupPermission, pwEncryption) {}

JobAccounting::JobAccounting(const VPC_String& id, const VPC_String& password, int groupPermission,
                             int pwEncryption)
    : HeapCopyable(ATTRIBUTETYPE_JOBACCOUNTING),
      m_strID(id),
      m_strPW(password),
      m_nIDOnly(m_strPW.GetLength() == 0 ? 1 : 0),
      m_nGroupPermission(groupPermission),
      m_nPWEncryption(pwEncryption) {}

JobAccounting::JobAccounting(const char* id, int groupPermission)
    : JobAccounting(VPC_String(id), groupPermission) {}

JobAccounting::JobAccounting(const VPC_String& id, int groupPermission)
    : HeapCopyable(ATTRIBUTETYPE_JOBACCOUNTING),
      m_strID(id),
      m_strPW(""),
      m_nIDOnly(1),
      m_nGroupPermission(groupPermission),
      m_nPWEncryption(0) {}

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
