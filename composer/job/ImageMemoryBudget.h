// The image memory budget as its readers see it: how many bytes the
// composers may offer the image library for decoding and scaling page
// images. The value is the print job's class-wide one
// (PrintJob::GetAvailableImageLirarySize, rewritten by every job's
// constructor); this header lets the image controllers and the composers
// read it without including the job, which includes every composer.
#pragma once

#include <cstdint>

namespace VelmoraPDLComposer {

// The budget in bytes: 2000000 before any job was made, then the value the
// latest job set.
uint32_t GetImageMemoryBudget();

}  // namespace VelmoraPDLComposer
