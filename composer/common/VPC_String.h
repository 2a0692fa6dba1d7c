// The composer's own string class, used for every path, name and PJL value.
// It holds a NUL-terminated byte buffer of its own and its length; a string
// made from a null C string has no buffer at all and counts as empty.
// Alongside it sit the static C-string helpers the composers use to fill
// fixed-size buffers: each one checks the destination size first and writes
// nothing when the text does not fit.
#pragma once

#include <cstdint>
#include <cwchar>

namespace VelmoraPDLComposer {
namespace Common {
namespace Util {

class VPC_String {
  public:
    // The answer of the position searches when nothing is found.
    static constexpr uint32_t kNotFound = 0xFFFFFFFFu;

    VPC_String();                  // empty, with a one-byte buffer
    VPC_String(const char* text);  // null gives the empty string without a buffer
    // The `length` bytes at `text`, zero bytes included (GetString then ends
    // at the first of them, GetLength does not); null gives the empty
    // string without a buffer.
    VPC_String(const char* text, uint32_t length);
    VPC_String(const VPC_String& other);
    ~VPC_String();

    // Replace the content with a copy of the source. A null source, or a
    // string without a buffer, gives the empty string without a buffer.
    // Nothing happens when the source is this string's own buffer.
    bool SetString(const char* text);
    VPC_String& operator=(const char* text);
    VPC_String& operator=(const VPC_String& other);

    // The buffer. Never null: a string without a buffer answers "".
    const char* GetString() const;
    uint32_t GetLength() const { return m_nLength; }

    // Appends `other`; answers true (false only when memory ran out).
    bool AttachString(const VPC_String& other);
    // Appends the decimal digits of `value`.
    bool AttachIntegerValue(uint32_t value);

    // Same length and the same bytes once a-z are mapped onto A-Z.
    bool CompareIgnore(const VPC_String& other) const;
    static char ToUpper(char c);

    // Index of the first occurrence of `part`, or kNotFound when `part` is
    // empty or longer than this string, this string is empty, or it is absent.
    uint32_t FindContainFirstPos(const VPC_String& part) const;
    bool Contains(const VPC_String& part) const;

    // Replaces the first occurrence of `from` by `to`; false when absent.
    bool Replace(const VPC_String& from, const VPC_String& to);

    // Removes leading and trailing blanks (0x20 only); false for a string
    // without a buffer.
    bool TrimAll();

    // One more than the index of the last `c`, 0 when there is none.
    uint32_t FindNextPosBack(char c) const;
    // Where the file name starts: one more than the index of the last '/'
    // or '\\', 0 when there is none.
    uint32_t FindFileName() const;
    // One more than the index of the last '.' of `path`, 0 when none.
    static uint32_t FindExtensionNamePos(const VPC_String& path);

    // Units before the terminator; 0 for a null pointer.
    static unsigned long GetLength(const char* text);
    static unsigned long GetLength(const wchar_t* text);

    // Copy `src` with its terminator when `dstSize` is at least its length
    // plus one; else copy nothing and answer false.
    static bool CopyString(char* dst, unsigned long dstSize, const char* src);
    static bool CopyString(wchar_t* dst, unsigned long dstSize, const wchar_t* src);
    // Copies `n` bytes when `dstSize` is at least `n`; else answers false.
    static bool CopyTChar(char* dst, unsigned long dstSize, const char* src, unsigned long n);

    // Writes the decimal text of `value` ("-" first when negative)
    // right-aligned, its NUL at buffer[size - 1], and answers the index where
    // the text starts. Answers -1 and writes nothing for a null buffer or a
    // buffer too small for the text and its NUL.
    static int32_t IntegerToString(long value, char* buffer, unsigned long size);
    // The same text from the start of the buffer; answers 0, or -1 as above.
    static int32_t IntegerToACharString(long value, char* buffer, unsigned long size);
    // Copies `src` into `dst` and answers 1. When it does not fit (or a
    // pointer is null) `dst` is left empty (when it has room for a NUL) and
    // the answer is 0.
    static int32_t GetACharString(const char* src, char* dst, unsigned long size);
    // No wide-to-narrow conversion is made on this platform: writes nothing
    // and answers 0.
    static int32_t wideCharToMultibyteChar(const wchar_t* src, unsigned long srcLength, char* dst,
                                           unsigned long dstSize);

  private:
    // Takes a copy of `n` bytes of `text` into a new buffer; on failure
    // logs and leaves the string empty without a buffer.
    bool Assign(const char* text, unsigned long n);
    // Frees the buffer; the string is then empty without a buffer.
    void Clear();

    char* m_pString;     // own NUL-terminated buffer, or null
    uint32_t m_nLength;  // bytes before the NUL
};

}  // namespace Util
}  // namespace Common
}  // namespace VelmoraPDLComposer
