// The secure-print settings shared with the printers: the key-seed table and
// the secure-release marker. Their contents come from the build settings
// (VPC_KEYSEED_TABLE_FILE, VPC_SECURE_RELEASE_MARKER) through a source file
// generated at configure time; a real printer needs the values supplied with
// it. Nothing may log or show them.
#pragma once

#include <cstdint>

namespace VelmoraPDLComposer {
namespace PDLComposer {

constexpr uint32_t kKeySeedRowCount = 100;
constexpr uint32_t kKeySeedRowSize = 16;  // one AES-128 key
constexpr uint32_t kSecureReleaseMarkerLength = 12;

// Row 0 is the AES-128 key of the encrypted fields (the key row); every row
// is the second operand of a golden key (the row XOR the key row).
extern const uint8_t tbl_streamingkeyseed[kKeySeedRowCount][kKeySeedRowSize];

// The text whose encrypted field stands in the secure-release password line;
// NUL-terminated.
extern const char SecureReleaseMarker[kSecureReleaseMarkerLength + 1];

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
