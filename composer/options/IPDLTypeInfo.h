// Base of the settings that belong to one printer language, carried by the
// PDLType option. The reader of the option casts it by the PDL type:
// 1 PCL6TypeInfo, 2 VPLTypeInfo, 5 FAXTypeInfo.
#pragma once

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

class IPDLTypeInfo {
  public:
    virtual ~IPDLTypeInfo() = default;

    // A new heap copy of the same class (null when memory ran out).
    virtual IPDLTypeInfo* CopyAlloc() const = 0;
    // Deletes this heap object.
    virtual void ReleaseAlloc() = 0;

  protected:
    IPDLTypeInfo() = default;
    IPDLTypeInfo(const IPDLTypeInfo&) = default;
    IPDLTypeInfo& operator=(const IPDLTypeInfo&) = default;
};

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
