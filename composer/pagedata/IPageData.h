// One piece of a printed page: in practice one image (see ImageData). A
// page owns copies of its page data made with CopyAlloc and gives them back
// with ReleaseAlloc, which deletes the object itself; call it only on heap
// objects, and only on non-null pointers.
#pragma once

#include <cstdint>

namespace VelmoraPDLComposer {
namespace PageData {

class IPageData {
  public:
    enum Enum_PageDataType : int32_t {
        PAGEDATA_TYPE_IMAGE = 0,  // the object is an ImageData
    };

    virtual ~IPageData() = default;

    // A new heap copy of the same class (null when memory ran out).
    virtual IPageData* CopyAlloc() const = 0;
    // Deletes this heap object.
    virtual void ReleaseAlloc() = 0;

    // What the object is, so that the layout step can skip what is not an image.
    Enum_PageDataType GetPageDataType() const { return m_nPageDataType; }

  protected:
    explicit IPageData(Enum_PageDataType type) : m_nPageDataType(type) {}
    IPageData(const IPageData&) = default;
    IPageData& operator=(const IPageData&) = default;

  private:
    Enum_PageDataType m_nPageDataType;
};

}  // namespace PageData
}  // namespace VelmoraPDLComposer
