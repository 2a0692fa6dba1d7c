// One print job. For now this holds the job's class-wide image memory
// budget: how many bytes the composers may offer the image library for
// decoding and scaling page images. Every job's constructor rewrites it from
// the memory limit the JNI entry hands over; the image controllers and the
// PCL XL composer read it when they set up an image reader.
#pragma once

#include <cstdint>

namespace VelmoraPDLComposer {

class PrintJob {
  public:
    // The image memory budget in bytes: 2000000 before any job was made,
    // then the value the latest job set. (The name is spelled so.)
    static uint32_t GetAvailableImageLirarySize();

  protected:
    // Sets the budget from a job's memory limit: 90 % of what the limit has
    // above 7000000 bytes, truncated, and never less than 131072. Called by
    // every constructor; the value stays when the job ends.
    static void SetAvailableMemorySize(uint32_t memoryLimit);

  private:
    static uint32_t ms_nAvailableMemorySize;
};

}  // namespace VelmoraPDLComposer
