// Base of classes that own handles or buffers and must never be copied.
#pragma once

namespace LumImgLib {

class Noncopyable {
  protected:
    Noncopyable() = default;
    ~Noncopyable() = default;

  public:
    Noncopyable(const Noncopyable&) = delete;
    Noncopyable& operator=(const Noncopyable&) = delete;
};

}  // namespace LumImgLib
