// The reference-counted pointer through which decoders, encoders, scalers and
// streams are shared between the image library and the composers.
//
// The counter block is typed by the object's concrete class, so a
// SharedPtr<JPEGDecoder> converted to SharedPtr<ImageDecoder> still deletes a
// JPEGDecoder, even for classes without a virtual destructor. Counts are plain
// integers: a pointer and its copies belong to one thread.
#pragma once

#include <cstdint>

#include "imagelib/core/Noncopyable.h"

namespace LumImgLib {

class SPCountedBase : private Noncopyable {
  public:
    SPCountedBase() : useCount(1) {}
    virtual ~SPCountedBase() {}
    // Destroys the held object.
    virtual void dispose() = 0;

    void addRef() { ++useCount; }
    // Drops one reference; the last one disposes of the object, then of the block.
    void release() {
        if (--useCount == 0) {
            dispose();
            delete this;
        }
    }
    int32_t getUseCount() const { return useCount; }

  private:
    int32_t useCount;  // SharedPtr objects that refer to this block
};

template <class T>
class SPCountedImpl : public SPCountedBase {
  public:
    explicit SPCountedImpl(T* p) : object(p) {}
    void dispose() override {
        if (object != nullptr) delete object;
        object = nullptr;
    }

  private:
    T* object;
};

template <class T>
class SharedPtr {
  public:
    SharedPtr() : ptr(nullptr), counter(nullptr) {}

    // Takes ownership of a new object; a null pointer gives an empty SharedPtr.
    template <class U>
    explicit SharedPtr(U* p) : ptr(p), counter(nullptr) {
        if (p != nullptr) {
            try {
                counter = new SPCountedImpl<U>(p);
            } catch (...) {
                delete p;
                throw;
            }
        }
    }

    SharedPtr(const SharedPtr& other) : ptr(other.ptr), counter(other.counter) {
        if (counter != nullptr) counter->addRef();
    }

    template <class U>
    SharedPtr(const SharedPtr<U>& other) : ptr(other.ptr), counter(other.counter) {
        if (counter != nullptr) counter->addRef();
    }

    ~SharedPtr() {
        if (counter != nullptr) counter->release();
    }

    // The new block is referenced before the old one is released, so that
    // assigning a pointer to itself (or to a copy) keeps the object alive.
    SharedPtr& operator=(const SharedPtr& other) {
        assign(other.ptr, other.counter);
        return *this;
    }
    template <class U>
    SharedPtr& operator=(const SharedPtr<U>& other) {
        assign(other.ptr, other.counter);
        return *this;
    }

    void reset() {
        SPCountedBase* old = counter;
        ptr = nullptr;
        counter = nullptr;
        if (old != nullptr) old->release();
    }

    T* get() const { return ptr; }
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    int32_t useCount() const { return counter != nullptr ? counter->getUseCount() : 0; }

  private:
    template <class U>
    friend class SharedPtr;

    void assign(T* p, SPCountedBase* c) {
        if (c != nullptr) c->addRef();
        SPCountedBase* old = counter;
        ptr = p;
        counter = c;
        if (old != nullptr) old->release();
    }

    T* ptr;
    SPCountedBase* counter;  // null for an empty pointer
};

}  // namespace LumImgLib
