// What a frame-buffer composer (VPL, PCL3GUI, FAX) receives from its frame
// buffer while a page is painted: each finished band, the cancellation of
// the job, and the failure of the page. Nothing is deleted through this
// interface.
#pragma once

namespace VelmoraPDLComposer {
namespace PDLComposer {

class IFrameBufferNotifier {
  public:
    // One finished band. `bandData` is the frame buffer's own band buffer,
    // valid during the call only (it is painted over for the next band);
    // `lines` is always the band height, also for the last band of the page;
    // `rowStride` is the band's bytes per row; `hasImage` is 1 when at least
    // one image reached into the band. Answering 0 stops the page, and the
    // frame buffer then notifies nothing: the composer has sent its own.
    virtual int completedToMakeBandDataFB(int bandIndex, unsigned char* bandData, int width, int lines,
                                          int rowStride, int hasImage) = 0;
    // The job was found cancelled during the page; the answer is not looked at.
    virtual int notifyCanceledFB() = 0;
    // The page failed with one of the composer error codes (1, 3, 7 or 99).
    virtual void notifyErrorFB(long code) = 0;

  protected:
    IFrameBufferNotifier() = default;
    IFrameBufferNotifier(const IFrameBufferNotifier&) = default;
    IFrameBufferNotifier& operator=(const IFrameBufferNotifier&) = default;
    ~IFrameBufferNotifier() = default;
};

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
