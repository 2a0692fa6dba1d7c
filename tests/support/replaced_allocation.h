// The allocation operators of a test program, replaced so that the test can
// watch or fail allocations: every form of operator new and new[] goes to
// vpc_test::TestAllocate and every operator delete and delete[] to
// vpc_test::TestFree, which the test defines (over malloc and free).
//
// Include this in exactly one source file of a test program: the operators
// are defined here, not declared.
#pragma once

#include <cstddef>
#include <new>

namespace vpc_test {

// Memory for `size` bytes (size may be 0), or null to fail the allocation;
// `nothrowArray` is true for the nothrow form of new[].
void* TestAllocate(std::size_t size, bool nothrowArray);
// Releases what TestAllocate gave (p may be null).
void TestFree(void* p);

}  // namespace vpc_test

void* operator new(std::size_t size) {
    void* p = vpc_test::TestAllocate(size, false);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return vpc_test::TestAllocate(size, false);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return vpc_test::TestAllocate(size, true);
}
void operator delete(void* p) noexcept {
    vpc_test::TestFree(p);
}
void operator delete[](void* p) noexcept {
    vpc_test::TestFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
    vpc_test::TestFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    vpc_test::TestFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    vpc_test::TestFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    vpc_test::TestFree(p);
}
