// While an AllocationLimit lives, every operator new asking for more than its bytes throws
// std::bad_alloc, as on a machine out of memory: tests reach the code that handles an allocation
// failure without using memory up. allocation_limit.cpp replaces the global operator new of the
// test program that compiles it, so only that program is affected.
#pragma once

#include <cstddef>

namespace refhost {

class AllocationLimit {
public:
    explicit AllocationLimit(std::size_t bytes);
    ~AllocationLimit();
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;
};

} // namespace refhost
