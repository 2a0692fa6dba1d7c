// Told after each block that a file or stream writer has passed to a data
// output, so that a composer can report progress. It is a second base of
// the composers that use it and is never deleted through, hence the
// protected, non-virtual destructor.
#pragma once

namespace VelmoraPDLComposer {
namespace PDLComposer {

class IWriteStreamNotifier {
  public:
    // `bytes`: the size of the block just written (0 for the empty last
    // block of a file whose size is a multiple of the block size).
    virtual void NotifyWriteStatus(unsigned long bytes) = 0;

  protected:
    ~IWriteStreamNotifier() = default;
};

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
