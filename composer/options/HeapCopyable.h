// The heap-copy pair of every option and type-info class: CopyAlloc makes a
// copy of the object's own class with new (std::nothrow), null when memory
// ran out, and ReleaseAlloc deletes the object itself. An option set or a
// PDLType option stores only such copies and gives them back with
// ReleaseAlloc. A class gets both by deriving from HeapCopyable of itself
// and its base:
//
//   class Copies : public HeapCopyable<Copies, IPrintOptionAttribute> { ... };
//
// The copy is made with the class's copy constructor, so a class that owns
// memory (PDLType) copies it there.
#pragma once

#include <new>

namespace VelmoraPDLComposer {
namespace PrintOptionAttribute {

template <class Derived, class Base>
class HeapCopyable : public Base {
  public:
    Base* CopyAlloc() const override {
        return new (std::nothrow) Derived(static_cast<const Derived&>(*this));
    }
    void ReleaseAlloc() override { delete this; }

  protected:
    using Base::Base;
};

}  // namespace PrintOptionAttribute
}  // namespace VelmoraPDLComposer
