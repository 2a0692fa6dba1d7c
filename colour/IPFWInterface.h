// The C interface of the colour pipeline.
//
// A handle is created from a create string (file names, selections),
// set up for one conversion by a conversion string (formats, rendering,
// resolution, adjustments), fed consecutive bands of one page, and
// released. Every call answers 0 (null for IPFW_CreateHandle) on failure.
#pragma once

#include "colour/VCMSTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// A new handle, or null when an argument is missing or the services cannot
// be created. `flag` (zeroed by the caller) gets 2 in its second word.
void* IPFW_CreateHandle(char* createString, TVCMSReturnFlag* flag);

// Sets the handle up for one conversion. `info` (zeroed by the caller, its
// fourth word optionally the address of a CTS file image) gets the output's
// plane count, bits per plane and overlap rows. A format pair that no chain
// serves is accepted; its bands are refused.
int IPFW_InitializeConversion(void* handle, char* conversionString, TVCMSReturnInfo* info);

// Converts one band: `source` and `destination` are TVCMSImageDataInfo
// records; the destination's data word gets the pipeline's output buffer,
// valid until the next band or the release. `type` must be 3. Returns 1 for
// a converted band and for a blank one (every pixel white: the output is
// white), 0 for a refused record or a failure.
int IPFW_Process(void* handle, unsigned type, void* source, void* destination);

// Releases the handle. 0 for null, else 1.
int IPFW_ReleaseHandle(void* handle);

#ifdef __cplusplus
}
#endif
