// The temporary streams of an image. One holds what the image library must
// keep whole while it reads the image (a progressive JPEG its coefficients,
// an interlaced PNG or GIF its rows): where the job names a temporary
// folder (the TempFolder option), a new file in that folder, removed when
// the stream is destroyed, so the bytes stay out of the job's memory;
// without the option a growable stream in memory. The other serves a turned
// image, which the reader walks again for every band: a file in the same
// folder where the decoder may keep what it decoded for the walks after the
// first (a baseline JPEG its coefficients); without the folder none, and
// every walk decodes the file again.
#pragma once

#include <string>

#include "composer/options/PrintOptionSet.h"
#include "imagelib/core/SharedPtr.h"
#include "imagelib/io/FileIOStream.h"
#include "imagelib/io/IOStream.h"

namespace VelmoraPDLComposer {
namespace PDLComposer {

// A readable, writable, seekable file of a name of its own in a folder,
// created empty and removed when the stream is destroyed (also when the
// image that used it failed), unless Keep gave it its lasting name. The
// name is the prefix followed by six characters chosen so that no existing
// file is taken over.
class TempFileIOStream : public LumImgLib::FileIOStream {
  public:
    // Null when the file cannot be created (or memory ran out). A prefix
    // holding a '/' is not used: the file always lies in `folder` itself.
    static TempFileIOStream* Create(const std::string& folder, const std::string& prefix);
    ~TempFileIOStream() override;

    // Closes the file and renames it to `path`, which must lie on the same
    // filesystem (a file of that name is replaced); the stream then removes
    // nothing. False when the close or the renaming fails: the file keeps
    // its own name and is removed with the stream.
    bool Keep(const std::string& path);

    // The file's own name; empty once Keep has renamed it.
    const std::string& GetPath() const { return m_strPath; }

  private:
    TempFileIOStream(FILE* file, const std::string& path);

    std::string m_strPath;
};

// The temporary stream for one image: a TempFileIOStream in the TempFolder
// option's folder when the job has a non-empty one, else (also when that
// file cannot be created, which is logged) a growable memory stream. Empty
// only when memory ran out.
LumImgLib::SharedPtr<LumImgLib::IOStream> CreateTemporaryImageStream(
    const PrintOptionAttribute::PrintOptionSet& options);

// The reread stream of a turned image (ImageReader::setRereadTmpStream): a
// TempFileIOStream in the TempFolder option's folder. Empty without a
// non-empty option, when the file cannot be created (which is logged) and
// when memory ran out.
LumImgLib::SharedPtr<LumImgLib::IOStream> CreateRereadImageStream(
    const PrintOptionAttribute::PrintOptionSet& options);

}  // namespace PDLComposer
}  // namespace VelmoraPDLComposer
