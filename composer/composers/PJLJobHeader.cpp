// The PJL header common to every printer language (WritePJL): secure
// release, confidential hold, job accounting, user name, copies and job
// name; the PJL line writers it and the command writers use; and the
// members that make the secure-print fields.
//
// Option texts go through a 256-byte buffer before they are written. A job
// or user name that does not fit is cut at the last whole character within
// 255 bytes, and a quote or control byte in it goes out as a blank. A
// credential (the secure-print ID, the confidential hold key, the accounting
// ID and password) is never changed, since a changed credential would only
// fail at the printer, where the user could not release the job with the
// key they typed: one that does not fit its field (255 bytes in clear, 43
// bytes encrypted) or that holds a byte a quoted PJL value cannot carry is
// refused. prepareToPrint refuses such a job before anything is written,
// and WritePJL writes nothing of the line and fails.
//
// An option text is judged by all of its bytes (VPC_String's length), not
// up to its first zero byte: a zero byte is a control byte like the others,
// so a name has it blanked and a credential holding it, clear or
// encrypted, is refused rather than sent cut short.
#include <cstring>
#include <string>

#include "composer/common/VPC_String.h"
#include "composer/composers/IPDLComposer.h"
#include "composer/options/OptionAccess.h"
#include "composer/options/StringOptions.h"
#include "composer/options/ValueOptions.h"
#include "composer/pjl/PJLConstants.h"
#include "composer/pjl/SecurePrintFields.h"
#include "composer/pjl/SecurePrintSettings.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {

using Common::Util::VPC_String;
using PrintOptionAttribute::Collate;
using PrintOptionAttribute::ConfidentialPrint;
using PrintOptionAttribute::Copies;
using PrintOptionAttribute::IPrintOptionAttribute;
using PrintOptionAttribute::JobAccounting;
using PrintOptionAttribute::JobName;
using PrintOptionAttribute::SecurePrint;
using PrintOptionAttribute::UserName;

namespace {

constexpr char kDefaultJobNameLine[] = "@PJL SET JOBNAME=\"Lumeryx\"\r\n";
// Decimal text of a 32-bit number and its NUL.
constexpr unsigned long kNumberBufferSize = 12;

// Bytes that may stand inside a quoted PJL value: anything but the quote
// and the control characters (CR and LF end a PJL line).
bool IsQuotablePJLChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u != '"' && u >= 0x20 && u != 0x7F;
}

bool IsQuotablePJLText(const char* text) {
    for (; *text != '\0'; ++text)
        if (!IsQuotablePJLChar(*text)) return false;
    return true;
}

// Turns the n bytes at `text` that a quoted value cannot carry into blanks.
void BlankUnquotable(char* text, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!IsQuotablePJLChar(text[i])) text[i] = ' ';
}

// Whether the C string of `text` is all of it: no zero byte inside.
bool IsWholeCString(const VPC_String& text) {
    return std::strlen(text.GetString()) == text.GetLength();
}

// A credential written in clear: it fits the text buffer and goes out
// exactly as given, so it holds no byte a quoted value cannot carry (a
// zero byte inside among them).
bool IsClearCredential(const VPC_String& text) {
    return text.GetLength() < IPDLComposer::kPJLTextBufferSize && IsWholeCString(text) &&
           IsQuotablePJLText(text.GetString());
}

// A credential sent encrypted: any bytes but a zero one (the field carries
// the text with its terminator), as long as they fit the field.
bool IsEncryptedCredential(const VPC_String& text) {
    return IsWholeCString(text) && FitsEncryptedField(text.GetString());
}

// A text of an option, ready to be written from its own buffer. The buffer
// is cleared when the object goes, as it may hold a password.
class PJLText {
  public:
    PJLText() { m_text[0] = '\0'; }
    ~PJLText() {
        volatile char* p = m_text;
        for (unsigned long i = 0; i < IPDLComposer::kPJLTextBufferSize; ++i) p[i] = 0;
    }
    PJLText(const PJLText&) = delete;
    PJLText& operator=(const PJLText&) = delete;

    // Takes a credential whole; false, leaving the buffer empty, when it
    // does not fit or holds a byte a quoted value cannot carry.
    bool TakeCredential(const VPC_String& text) {
        if (!IsClearCredential(text)) {
            m_text[0] = '\0';
            return false;
        }
        return VPC_String::GetACharString(text.GetString(), m_text, sizeof m_text) == 1;
    }
    // Takes a name whole, its bytes that a quoted value cannot carry
    // blanked; false, leaving the buffer empty, when it does not fit.
    bool TakeWhole(const VPC_String& text) {
        if (text.GetLength() >= sizeof m_text) {
            m_text[0] = '\0';
            return false;
        }
        TakeName(text.GetString(), text.GetLength());
        return true;
    }
    // Takes a name, cut when it does not fit at the last character that
    // ends within the buffer (a UTF-8 sequence is never split), its bytes
    // that a quoted value cannot carry blanked.
    void TakeCut(const VPC_String& text) {
        unsigned long n = text.GetLength();
        const char* s = text.GetString();
        if (n >= sizeof m_text) {
            n = sizeof m_text - 1;
            while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
        }
        TakeName(s, n);
    }
    const char* Get() const { return m_text; }

  private:
    // n bytes of a name, n under the buffer size. Its zero bytes are blanked
    // here, where its length is still known (the line writer sees a C
    // string), and with them the other bytes the line writer would blank.
    void TakeName(const char* s, unsigned long n) {
        std::memcpy(m_text, s, n);
        BlankUnquotable(m_text, n);
        m_text[n] = '\0';
    }

    char m_text[IPDLComposer::kPJLTextBufferSize];
};

// The encrypted field of a text, ready to be written.
class EncryptedText {
  public:
    EncryptedText() { m_field[0] = '\0'; }
    // False for a credential that cannot be sent encrypted as given.
    bool Make(const IPDLComposer& composer, const VPC_String& plain) {
        if (!IsEncryptedCredential(plain)) return false;
        return composer.doAesEncryptData(plain.GetString(), 0, m_field, sizeof m_field) == 1;
    }
    bool Make(const IPDLComposer& composer, const char* plain) {
        return composer.doAesEncryptData(plain, 0, m_field, sizeof m_field) == 1;
    }
    const char* Get() const { return m_field; }

  private:
    char m_field[kSecureFieldBufferSize];
};

}  // namespace

// --- Line writers ---

int IPDLComposer::writePJLData(const char* name, const char* value, unsigned long) const {
    return m_pDataOutput != nullptr && m_pDataOutput->Write(name) && m_pDataOutput->Write(value) &&
                   m_pDataOutput->Write(kPJLLineEnd)
               ? 1
               : 0;
}

int IPDLComposer::writePJLDataInt(const char* name, uint32_t value, char* buffer,
                                  unsigned long bufferSize) const {
    if (VPC_String::IntegerToACharString(static_cast<long>(value), buffer, bufferSize) != 0) return 0;
    return writePJLData(name, buffer);
}

int IPDLComposer::writePJLDataDQ(const char* name, const char* value, unsigned long) const {
    if (m_pDataOutput == nullptr || value == nullptr) return 0;
    // The value comes from the app (job, user and account names). A quote
    // or a line break in it would end the PJL string and let the rest of
    // the text stand as PJL commands of its own, so such bytes are written
    // as blanks.
    std::string quoted;
    const char* safe = value;
    if (!IsQuotablePJLText(value)) {
        quoted = value;
        BlankUnquotable(&quoted[0], quoted.size());
        safe = quoted.c_str();
    }
    const bool ok = m_pDataOutput->Write(name) && m_pDataOutput->Write("\"") && m_pDataOutput->Write(safe) &&
                    m_pDataOutput->Write("\"") && m_pDataOutput->Write(kPJLLineEnd);
    if (!quoted.empty()) {
        volatile char* p = &quoted[0];
        for (std::size_t i = 0; i < quoted.size(); ++i) p[i] = 0;
    }
    return ok ? 1 : 0;
}

// --- Secure-print fields ---

int IPDLComposer::getAesSeedTableIDX() const {
    return DrawSeedTableIndex();
}

int IPDLComposer::getGoldenKeyString(uint32_t index, char* out, unsigned long size) const {
    return MakeGoldenKeyString(index, out, size) ? 1 : 0;
}

int IPDLComposer::doAesEncryptData(const char* plain, unsigned long, char* out, unsigned long size) const {
    return MakeEncryptedField(plain, out, size) ? 1 : 0;
}

bool IPDLComposer::securePrintFieldsFit() const {
    const SecurePrint* secure =
        GetOption<SecurePrint>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_SECUREPRINT);
    if (secure != nullptr) return IsClearCredential(secure->GetID());

    // The confidential ID is the name the held job is listed under: it is
    // written as a user name, blanked where needed, and only has to fit.
    const ConfidentialPrint* confidential = GetOption<ConfidentialPrint>(
        m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_CONFIDENTIALPRINT);
    if (confidential != nullptr &&
        !(confidential->GetID().GetLength() < kPJLTextBufferSize && IsClearCredential(confidential->GetPW())))
        return false;

    const JobAccounting* accounting =
        GetOption<JobAccounting>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_JOBACCOUNTING);
    if (accounting != nullptr) {
        if (accounting->IsIDOnly()) return IsEncryptedCredential(accounting->GetID());
        if (!IsClearCredential(accounting->GetID())) return false;
        return accounting->IsPWEncription() ? IsEncryptedCredential(accounting->GetPW())
                                            : IsClearCredential(accounting->GetPW());
    }
    return true;
}

// --- The header ---

int IPDLComposer::writeCopiesPJL(const PrintOptionSet& options) const {
    const Copies* copies = GetOption<Copies>(options, IPrintOptionAttribute::ATTRIBUTETYPE_COPIES);
    const Collate* collate = GetOption<Collate>(options, IPrintOptionAttribute::ATTRIBUTETYPE_COLLATE);
    const uint32_t count = copies == nullptr ? 1 : copies->GetValue();
    char number[kPJLTextBufferSize];
    if (collate != nullptr && collate->GetValue() == Collate::COLLATE_PRINTER_COPIES) {
        return writePJLDataInt("@PJL SET QTY=", count, number, sizeof number);
    }
    // With collated passes the page loop repeats the document set itself,
    // so the printer makes one copy of each pass.
    if (collate == nullptr || collate->GetValue() == Collate::COLLATE_SET_COPIES) {
        return writePJLDataInt("@PJL SET COPIES=", 1, number, sizeof number);
    }
    return writePJLDataInt("@PJL SET COPIES=", count, number, sizeof number);
}

int IPDLComposer::WritePJL() const {
    if (m_pDataOutput == nullptr) return 0;
    IDataOutput& out = *m_pDataOutput;
    const SecurePrint* secure =
        GetOption<SecurePrint>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_SECUREPRINT);
    const UserName* userName =
        GetOption<UserName>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_USERNAME);
    const ConfidentialPrint* confidential = GetOption<ConfidentialPrint>(
        m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_CONFIDENTIALPRINT);
    const JobAccounting* accounting =
        GetOption<JobAccounting>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_JOBACCOUNTING);
    const JobName* jobName =
        GetOption<JobName>(m_printOptionSet, IPrintOptionAttribute::ATTRIBUTETYPE_JOBNAME);

    // One index per header: its seed-table line, golden key and encrypted
    // fields belong together.
    char number[kNumberBufferSize];
    char goldenKey[kSecureFieldBufferSize];
    PJLText text;

    if (secure != nullptr) {
        // Secure release: held at the printer until the user releases it.
        if (!(out.Write("@PJL QZR_SECURERELEASEPRINT\r\n") && out.Write(kPJLUniversalExitLanguage) &&
              out.Write("@PJL SET HOLD=OFF\r\n")))
            return 0;
        const int32_t index = getAesSeedTableIDX();
        EncryptedText marker;
        if (!out.Write("@PJL SET LDAPPERMISSION=PERSONAL\r\n")) return 0;
        if (!writePJLDataInt("@PJL SET SEEDTABLEINDEX=", static_cast<uint32_t>(index), number, sizeof number))
            return 0;
        if (!getGoldenKeyString(static_cast<uint32_t>(index), goldenKey, sizeof goldenKey)) return 0;
        if (!writePJLData("@PJL SET VLMGOLDENKEY=", goldenKey)) return 0;
        if (!text.TakeCredential(secure->GetID())) return 0;
        if (!writePJLDataDQ("@PJL SET ACCOUNTING_INFORMATION_USERID=", text.Get())) return 0;
        if (!marker.Make(*this, SecureReleaseMarker)) return 0;
        if (!writePJLDataDQ("@PJL SET ACCOUNTING_INFORMATION_SECUREPASSWORD=", marker.Get())) return 0;
        if (userName != nullptr) {
            text.TakeCut(userName->GetUserName());
            if (!writePJLDataDQ("@PJL SET USERNAME=", text.Get())) return 0;
        }
    } else {
        if (confidential != nullptr) {
            // Confidential print: held until the user gives the key.
            if (!(out.Write("@PJL SET HOLD=ON\r\n") && out.Write("@PJL SET HOLDTYPE=PRIVATE\r\n") &&
                  out.Write("@PJL SET PRINTMODE=PRINT\r\n")))
                return 0;
            if (!text.TakeCredential(confidential->GetPW()) ||
                !writePJLDataDQ("@PJL SET HOLDKEY=", text.Get()))
                return 0;
            if (!text.TakeWhole(confidential->GetID()) || !writePJLDataDQ("@PJL SET USERNAME=", text.Get()))
                return 0;
        } else if (userName != nullptr) {
            text.TakeCut(userName->GetUserName());
            if (!writePJLDataDQ("@PJL SET USERNAME=", text.Get())) return 0;
        }

        if (accounting != nullptr) {
            if (confidential == nullptr && !out.Write("@PJL SET HOLD=OFF\r\n")) return 0;
            const int32_t index = getAesSeedTableIDX();
            if (!out.Write(accounting->IsGroupPermission() ? "@PJL SET LDAPPERMISSION=GROUP\r\n"
                                                           : "@PJL SET LDAPPERMISSION=PERSONAL\r\n"))
                return 0;
            if (accounting->IsIDOnly()) {
                EncryptedText id;
                if (!id.Make(*this, accounting->GetID())) return 0;
                if (!writePJLDataDQ("@PJL SET ACCOUNTING_INFORMATION_SECUREID=", id.Get())) return 0;
            } else {
                if (!text.TakeCredential(accounting->GetID())) return 0;
                if (!writePJLDataDQ("@PJL SET ACCOUNTING_INFORMATION_USERID=", text.Get())) return 0;
            }
            if (accounting->IsIDOnly() || accounting->IsPWEncription()) {
                if (!writePJLDataInt("@PJL SET SEEDTABLEINDEX=", static_cast<uint32_t>(index), number,
                                     sizeof number))
                    return 0;
                if (!getGoldenKeyString(static_cast<uint32_t>(index), goldenKey, sizeof goldenKey)) return 0;
                if (!writePJLData("@PJL SET VLMGOLDENKEY=", goldenKey)) return 0;
            }
            if (!accounting->IsIDOnly()) {
                if (accounting->IsPWEncription()) {
                    EncryptedText pw;
                    if (!pw.Make(*this, accounting->GetPW())) return 0;
                    if (!writePJLDataDQ("@PJL SET ACCOUNTING_INFORMATION_SECUREPASSWORD=", pw.Get()))
                        return 0;
                } else {
                    if (!text.TakeCredential(accounting->GetPW())) return 0;
                    if (!writePJLDataDQ("@PJL SET ACCOUNTING_INFORMATION_PASSWORD=", text.Get())) return 0;
                }
            }
        }
    }

    if (!writeCopiesPJL(m_printOptionSet)) return 0;
    if (jobName == nullptr) return out.Write(kDefaultJobNameLine) ? 1 : 0;
    text.TakeCut(jobName->GetJobName());
    return writePJLDataDQ("@PJL SET JOBNAME=", text.Get());
}

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
