// The C interface through which the colour services read CTS tables.
//
// A handle is opened on a CTS file (and optionally a UCS file that overrides
// single tables), or on a complete CTS file image in memory, asked for any
// number of tables, and released. Tables are returned in host byte order and
// belong to the caller, who frees them with VCMS_ReleaseCTSTable.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Opens the tables of `ctsPath` (and `ucsPath`, which may be null), or of the
// file image `image` when it is given; an image must hold at least the length
// its header states and stay alive until the handle is released. Returns
// null when no valid CTS file or image could be read.
void* VCMS_CreateCTSHandle(char* ctsPath, char* ucsPath, unsigned char* image);

// Returns a copy of the first table with `tableId` whose additional signature
// matches the first `signatureLength` bytes of `signature`, or null (also for
// a null handle). Its size is told by VCMS_GetCTSTableSize.
unsigned char* VCMS_GetCTSService(void* handle, unsigned tableId, signed char* signature,
                                  int signatureLength);

// Size in bytes of a table returned by VCMS_GetCTSService; 0 for null. A
// table may be shorter than its own header promises: readers check what they
// read against this size.
unsigned VCMS_GetCTSTableSize(unsigned char* table);

// Frees a table returned by VCMS_GetCTSService (nothing for null). Returns 1.
int VCMS_ReleaseCTSTable(unsigned char* table);

// Closes the files of the handle and frees it. Returns 0 for null, else 1.
int VCMS_ReleaseCTSHandle(void* handle);

#ifdef __cplusplus
}
#endif
