#include "tests/render/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {

int allocationsLeft = -1; // -1: no failure planned

void* allocate(std::size_t size) {
    if (allocationsLeft == 0) {
        allocationsLeft = -1;
        throw std::bad_alloc();
    }
    if (allocationsLeft > 0) --allocationsLeft;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

} // namespace

namespace varnix::test {

void failAllocationAfter(int count) {
    allocationsLeft = count;
}

void cancelAllocationFailure() {
    allocationsLeft = -1;
}

} // namespace varnix::test

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
