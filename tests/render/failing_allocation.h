// A test switch for allocation failure: the replaced global operator new of the render test
// program throws std::bad_alloc on a chosen allocation, so that the renderer's handling of a set
// that cannot be built can be seen without exhausting memory.
#pragma once

namespace varnix::test {

// The next `count` allocations succeed and the one after them fails; then allocation works again.
// Single-threaded tests only.
void failAllocationAfter(int count);
// Cancels a failure that has not happened yet.
void cancelAllocationFailure();

} // namespace varnix::test
