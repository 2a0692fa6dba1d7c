# The two secure-print settings that must match the printers that receive the
# jobs: the key-seed table (100 rows of 16 bytes; row 0 is the AES-128 key of
# the encrypted fields) and the 12-character secure-release marker. Both are
# cache settings; the defaults are development values committed for tests.
# They are compiled into a generated source of the build tree and are never
# printed here.
set(VPC_DEV_KEYSEED_TABLE_FILE "${CMAKE_CURRENT_SOURCE_DIR}/pjl/dev-keyseed.hex")
set(VPC_DEV_SECURE_RELEASE_MARKER "#DEVMARKR_DV")
set(VPC_KEYSEED_TABLE_FILE "${VPC_DEV_KEYSEED_TABLE_FILE}" CACHE FILEPATH
  "Key-seed table of the secure-print fields: 100 lines of 32 hexadecimal digits ('#' starts a comment line)")
set(VPC_SECURE_RELEASE_MARKER "${VPC_DEV_SECURE_RELEASE_MARKER}" CACHE STRING
  "Secure-release marker: '#', eight capital letters, '_', two capital letters")

if(NOT EXISTS "${VPC_KEYSEED_TABLE_FILE}")
  message(FATAL_ERROR "VPC_KEYSEED_TABLE_FILE does not name a file: ${VPC_KEYSEED_TABLE_FILE}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VPC_KEYSEED_TABLE_FILE}")

include("${CMAKE_CURRENT_LIST_DIR}/KeySeedTable.cmake")
vpc_read_keyseed_table("${VPC_KEYSEED_TABLE_FILE}" vpc_keyseed_rows)

if(NOT VPC_SECURE_RELEASE_MARKER MATCHES "^#[A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z][A-Z]_[A-Z][A-Z]$")
  message(FATAL_ERROR "VPC_SECURE_RELEASE_MARKER must be '#', eight capital letters, '_' and two capital letters")
endif()
string(HEX "${VPC_SECURE_RELEASE_MARKER}" marker_hex)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " vpc_marker_bytes "${marker_hex}")

if(VPC_KEYSEED_TABLE_FILE STREQUAL VPC_DEV_KEYSEED_TABLE_FILE OR VPC_SECURE_RELEASE_MARKER STREQUAL VPC_DEV_SECURE_RELEASE_MARKER)
  message(STATUS "Secure print: the development key-seed table or marker is in use. A real printer needs its own: "
                 "set VPC_KEYSEED_TABLE_FILE and VPC_SECURE_RELEASE_MARKER to the values supplied with it.")
else()
  message(STATUS "Secure print: key-seed table and marker from the build settings")
endif()

set(vpc_secure_settings_src "${CMAKE_CURRENT_BINARY_DIR}/SecurePrintSettings.cpp")
file(CONFIGURE OUTPUT "${vpc_secure_settings_src}" @ONLY CONTENT
"// Generated at configure time from VPC_KEYSEED_TABLE_FILE and
// VPC_SECURE_RELEASE_MARKER; do not edit.
#include \"composer/pjl/SecurePrintSettings.h\"

namespace VelmoraPDLComposer {
namespace PDLComposer {

const uint8_t tbl_streamingkeyseed[kKeySeedRowCount][kKeySeedRowSize] = {
@vpc_keyseed_rows@};

const char SecureReleaseMarker[kSecureReleaseMarkerLength + 1] = {@vpc_marker_bytes@0x00};

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
")
target_sources(vpc_composer PRIVATE "${vpc_secure_settings_src}")
unset(vpc_keyseed_rows)
unset(vpc_marker_bytes)
