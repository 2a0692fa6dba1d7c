// Decoder of the pipeline's parameter strings.
//
// Every setting reaches the colour pipeline as comma-separated entries
// "KEY=VALUE". The decoder normalises the text once (quotes dropped, blanks
// and line breaks outside quotes dropped, letters outside quotes upper-cased,
// a final comma appended) and then answers look-ups by key. The first entry
// with a key answers; later ones are never seen.
//
// Key prefixes: ID_ keys are enumerated and named by the key table of the
// decoder, N_ keys are integers, S_ keys strings, XA_ keys hexadecimal byte
// runs. Look-up keys are compared exactly, so callers pass them upper-case.
#pragma once

class CStringDecoder {
  public:
    CStringDecoder();
    virtual ~CStringDecoder();
    CStringDecoder(const CStringDecoder&) = delete;
    CStringDecoder& operator=(const CStringDecoder&) = delete;

    // Normalises and keeps `text`, replacing an earlier one. Returns the
    // length of the normalised text including the final comma; 0 for a null
    // text or when the copy cannot be allocated (nothing is kept then).
    int SetStringInfo(const char* text);

    // Copies the value of the first entry named `key` into `value`, which
    // holds `valueSize` bytes, with a terminating zero, and returns its
    // length. Returns 0 with an empty destination when the key is absent, its
    // value is empty, or the value does not fit (a value is never cut, so a
    // file name is never shortened into a different one).
    int GetStringValue(const char* key, char* value, int valueSize);

    // 1 and the decimal value of the first entry named `key`; 0 with `value`
    // untouched when the key is absent, its value does not begin with a
    // decimal number (an optional sign, then digits), or the number does not
    // fit a 32-bit int.
    int GetIntegerValue(const char* key, int* value);

    // Reads the value of the first entry named `key` as pairs of hexadecimal
    // digits, min(2 x maxBytes, value length) / 2 pairs, one byte per pair
    // (0 for a pair that is not hexadecimal; an odd last digit is ignored).
    // Bytes past the pairs read are left untouched. Returns 1 when the key is
    // present, even with an empty value, and 0 when it is absent.
    int GetXAValue(const char* key, unsigned char* bytes, int maxBytes);

    // For one of the ID_ keys of the key table: 1 and the code of the value
    // name that the first entry's value equals, or else the number the value
    // begins with. Otherwise the key's default is stored and, when the key
    // has an alternative N_ key, the result is GetIntegerValue of that key
    // (which replaces the default when present), else 0. A key that is not
    // in the table gives 0 and leaves `value` untouched.
    int GetIDValue(const char* key, int* value);

    // True exactly when `name` has `length` characters and they equal the
    // first `length` characters of `text`.
    static bool StringCompare(const char* name, const char* text, int length);

    // Frees the normalised text.
    void ReleaseStringBuffer();

  private:
    // Finds the first entry named `key`; on success points `value` at its
    // value (not terminated: it ends at the entry's comma) with its length.
    bool FindValue(const char* key, const char** value, int* length) const;

    char* m_pszString;  // normalised text, owned; null before SetStringInfo
};
