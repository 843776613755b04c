#include "allocation_limit.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

std::atomic<std::size_t> largestAllowed{std::numeric_limits<std::size_t>::max()};

void* allocate(std::size_t bytes) {
    if (bytes > largestAllowed.load(std::memory_order_relaxed)) throw std::bad_alloc();
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
}

} // namespace

// The aligned and the no-throw forms are left to the standard library, which builds them on these
// or pairs them with its own deletes.
void* operator new(std::size_t bytes) {
    return allocate(bytes);
}
void* operator new[](std::size_t bytes) {
    return allocate(bytes);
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

namespace refhost {

AllocationLimit::AllocationLimit(std::size_t bytes) {
    largestAllowed.store(bytes);
}

AllocationLimit::~AllocationLimit() {
    largestAllowed.store(std::numeric_limits<std::size_t>::max());
}

} // namespace refhost
