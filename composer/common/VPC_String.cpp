#include "composer/common/VPC_String.h"

#include <cstring>
#include <new>

#include "composer/common/NativeLog.h"

namespace VelmoraPDLComposer {
namespace Common {
namespace Util {

namespace {

// Longest decimal text of a 64-bit value with its sign.
constexpr unsigned long kMaxDecimalText = 20;

// Writes the decimal text of `magnitude`, with a "-" before it when
// `negative`, backwards ending just before `end`; answers the number of
// characters written (at most kMaxDecimalText).
unsigned long FormatDecimalBackwards(unsigned long long magnitude, bool negative, char* end) {
    unsigned long n = 0;
    do {
        *--end = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++n;
    } while (magnitude != 0);
    if (negative) {
        *--end = '-';
        ++n;
    }
    return n;
}

unsigned long FormatDecimalBackwards(long value, char* end) {
    // The magnitude is taken in unsigned arithmetic so that the most
    // negative value needs no negation that overflows.
    const unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    return FormatDecimalBackwards(magnitude, value < 0, end);
}

}  // namespace

VPC_String::VPC_String() : m_pString(new (std::nothrow) char[1]), m_nLength(0) {
    if (m_pString != nullptr) m_pString[0] = '\0';
}

VPC_String::VPC_String(const char* text) : m_pString(nullptr), m_nLength(0) {
    if (text != nullptr) Assign(text, GetLength(text));
}

VPC_String::VPC_String(const char* text, uint32_t length) : m_pString(nullptr), m_nLength(0) {
    if (text != nullptr) Assign(text, length);
}

VPC_String::VPC_String(const VPC_String& other) : m_pString(nullptr), m_nLength(0) {
    if (other.m_pString != nullptr) Assign(other.m_pString, other.m_nLength);
}

VPC_String::~VPC_String() {
    Clear();
}

void VPC_String::Clear() {
    delete[] m_pString;
    m_pString = nullptr;
    m_nLength = 0;
}

bool VPC_String::Assign(const char* text, unsigned long n) {
    char* buffer = nullptr;
    if (n < kNotFound) buffer = new (std::nothrow) char[n + 1];
    if (buffer == nullptr || !CopyTChar(buffer, n + 1, text, n)) {
        delete[] buffer;
        Clear();
        VPC_LOGE("Error : Fail to copy string");
        return false;
    }
    buffer[n] = '\0';
    // The source may lie inside the old buffer, so it is freed only now.
    delete[] m_pString;
    m_pString = buffer;
    m_nLength = static_cast<uint32_t>(n);
    return true;
}

bool VPC_String::SetString(const char* text) {
    if (text != nullptr && text == m_pString) return true;
    if (text == nullptr) {
        Clear();
        return true;
    }
    return Assign(text, GetLength(text));
}

VPC_String& VPC_String::operator=(const char* text) {
    SetString(text);
    return *this;
}

VPC_String& VPC_String::operator=(const VPC_String& other) {
    if (this == &other) return *this;
    if (other.m_pString == nullptr)
        Clear();
    else
        Assign(other.m_pString, other.m_nLength);
    return *this;
}

const char* VPC_String::GetString() const {
    return m_pString != nullptr ? m_pString : "";
}

bool VPC_String::AttachString(const VPC_String& other) {
    if (other.m_nLength == 0) return true;
    unsigned long long total = static_cast<unsigned long long>(m_nLength) + other.m_nLength;
    char* buffer = nullptr;
    if (total < kNotFound) buffer = new (std::nothrow) char[total + 1];
    if (buffer == nullptr) {
        VPC_LOGE("Error : Fail to copy string");
        return false;
    }
    if (m_nLength != 0) std::memcpy(buffer, m_pString, m_nLength);
    std::memcpy(buffer + m_nLength, other.m_pString, other.m_nLength);
    buffer[total] = '\0';
    delete[] m_pString;
    m_pString = buffer;
    m_nLength = static_cast<uint32_t>(total);
    return true;
}

bool VPC_String::AttachIntegerValue(uint32_t value) {
    // Formatted as the unsigned value it is: through a 32-bit long, values
    // of 2^31 and more would read negative.
    char digits[kMaxDecimalText + 1];
    char* end = digits + kMaxDecimalText;
    *end = '\0';
    const unsigned long n = FormatDecimalBackwards(static_cast<unsigned long long>(value), false, end);
    return AttachString(VPC_String(end - n));
}

char VPC_String::ToUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool VPC_String::CompareIgnore(const VPC_String& other) const {
    if (m_nLength != other.m_nLength) return false;
    for (uint32_t i = 0; i < m_nLength; ++i)
        if (ToUpper(m_pString[i]) != ToUpper(other.m_pString[i])) return false;
    return true;
}

uint32_t VPC_String::FindContainFirstPos(const VPC_String& part) const {
    if (m_nLength == 0 || part.m_nLength == 0 || part.m_nLength > m_nLength) return kNotFound;
    for (uint32_t i = 0; i + part.m_nLength <= m_nLength; ++i)
        if (std::memcmp(m_pString + i, part.m_pString, part.m_nLength) == 0) return i;
    return kNotFound;
}

bool VPC_String::Contains(const VPC_String& part) const {
    return FindContainFirstPos(part) != kNotFound;
}

bool VPC_String::Replace(const VPC_String& from, const VPC_String& to) {
    uint32_t pos = FindContainFirstPos(from);
    if (pos == kNotFound) return false;
    if (from.m_nLength == to.m_nLength) {
        std::memcpy(m_pString + pos, to.m_pString, to.m_nLength);
        return true;
    }
    unsigned long long total = static_cast<unsigned long long>(m_nLength) - from.m_nLength + to.m_nLength;
    char* buffer = nullptr;
    if (total < kNotFound) buffer = new (std::nothrow) char[total + 1];
    if (buffer == nullptr) {
        VPC_LOGE("Error : Fail to copy string");
        return false;
    }
    std::memcpy(buffer, m_pString, pos);
    if (to.m_nLength != 0) std::memcpy(buffer + pos, to.m_pString, to.m_nLength);
    uint32_t tail = pos + from.m_nLength;
    std::memcpy(buffer + pos + to.m_nLength, m_pString + tail, m_nLength - tail);
    buffer[total] = '\0';
    delete[] m_pString;
    m_pString = buffer;
    m_nLength = static_cast<uint32_t>(total);
    return true;
}

bool VPC_String::TrimAll() {
    if (m_pString == nullptr) return false;
    uint32_t first = 0;
    while (first < m_nLength && m_pString[first] == ' ') ++first;
    uint32_t end = m_nLength;
    while (end > first && m_pString[end - 1] == ' ') --end;
    uint32_t n = end - first;
    if (first != 0 && n != 0) std::memmove(m_pString, m_pString + first, n);
    m_pString[n] = '\0';
    m_nLength = n;
    return true;
}

uint32_t VPC_String::FindNextPosBack(char c) const {
    for (uint32_t i = m_nLength; i > 0; --i)
        if (m_pString[i - 1] == c) return i;
    return 0;
}

uint32_t VPC_String::FindFileName() const {
    for (uint32_t i = m_nLength; i > 0; --i)
        if (m_pString[i - 1] == '/' || m_pString[i - 1] == '\\') return i;
    return 0;
}

uint32_t VPC_String::FindExtensionNamePos(const VPC_String& path) {
    return path.FindNextPosBack('.');
}

unsigned long VPC_String::GetLength(const char* text) {
    return text != nullptr ? std::strlen(text) : 0;
}

unsigned long VPC_String::GetLength(const wchar_t* text) {
    return text != nullptr ? std::wcslen(text) : 0;
}

bool VPC_String::CopyString(char* dst, unsigned long dstSize, const char* src) {
    if (dst == nullptr || src == nullptr) return false;
    unsigned long n = GetLength(src);
    if (dstSize <= n) return false;
    std::memcpy(dst, src, n + 1);
    return true;
}

bool VPC_String::CopyString(wchar_t* dst, unsigned long dstSize, const wchar_t* src) {
    if (dst == nullptr || src == nullptr) return false;
    unsigned long n = GetLength(src);
    if (dstSize <= n) return false;
    std::wmemcpy(dst, src, n + 1);
    return true;
}

bool VPC_String::CopyTChar(char* dst, unsigned long dstSize, const char* src, unsigned long n) {
    if (n == 0) return true;
    if (dst == nullptr || src == nullptr || dstSize < n) return false;
    std::memcpy(dst, src, n);
    return true;
}

int32_t VPC_String::IntegerToString(long value, char* buffer, unsigned long size) {
    if (buffer == nullptr) return -1;
    char text[kMaxDecimalText];
    unsigned long n = FormatDecimalBackwards(value, text + sizeof text);
    if (size < n + 1 || size - 1 - n > 0x7FFFFFFFul) return -1;
    unsigned long start = size - 1 - n;
    std::memcpy(buffer + start, text + sizeof text - n, n);
    buffer[size - 1] = '\0';
    return static_cast<int32_t>(start);
}

int32_t VPC_String::IntegerToACharString(long value, char* buffer, unsigned long size) {
    if (buffer == nullptr) return -1;
    char text[kMaxDecimalText];
    unsigned long n = FormatDecimalBackwards(value, text + sizeof text);
    if (size < n + 1) return -1;
    std::memcpy(buffer, text + sizeof text - n, n);
    buffer[n] = '\0';
    return 0;
}

int32_t VPC_String::GetACharString(const char* src, char* dst, unsigned long size) {
    if (CopyString(dst, size, src)) return 1;
    if (dst != nullptr && size > 0) dst[0] = '\0';
    return 0;
}

int32_t VPC_String::wideCharToMultibyteChar(const wchar_t*, unsigned long, char*, unsigned long) {
    return 0;
}

}  // namespace Util
}  // namespace Common
}  // namespace VelmoraPDLComposer
