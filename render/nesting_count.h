// A module-wide nesting count that every render thread can change several times per pixel
// without sharing a cache line.
//
// It means exactly what one integer changed under a lock means: one count for the whole module;
// raise, lower and "lower if above zero" are each one indivisible step; `raised()` answers whether
// the count is above zero at one instant during the call. What differs is where the count lives.
// Each thread that changes it leases a slot of its own, and the count is the sum of the slots
// minus the units "borrowed" by threads that lowered it without having raised it themselves.
//
// Why that is exact without a shared write on the common paths:
// - A slot only ever holds its thread's raises less its own lowerings, so no slot is below zero,
//   and a thread whose slot is above zero knows the count is above zero whenever nothing is
//   borrowed. That is the pixel filter's case: it raises the count, and the rays it traces ask
//   whether it is raised, or lower it around the host's indirect lighting, on its own slot.
// - Borrowing changes the count's meaning for every slot at once, so it is done with every slot
//   frozen: under a mutex, each slot is marked frozen (its owner waits), the exact sum is taken,
//   the decision is made and applied, and the slots are thawed with a new version. An owner's
//   single compare-and-swap either lands before its slot froze or sees the change, so a fast
//   lowering that succeeds saw a borrowed count that still held when it landed.
// - A thread with no raise of its own (the volumetric handler's rays) reads the slots; with the
//   freeze epoch and every slot's version unchanged between two reads of them all, the values
//   held together at one instant in between.
// A thread beyond the table's slots shares one overflow slot, changed only with every slot
// frozen: slower, still exact.
// A count must outlive every thread that changed it (each gives its slot back as it ends); a
// thread takes a slot in the first count it changes only, and uses the overflow slot of others.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace varnix {

class NestingCount {
public:
    // How a lowering was taken, for `raiseAfter`: not at all (the count was zero), from the
    // caller's own raises, or borrowed from the count the other threads hold.
    enum class Lift { none, own, borrowed };

    NestingCount() = default;
    NestingCount(const NestingCount&) = delete;
    NestingCount& operator=(const NestingCount&) = delete;

    void raise() noexcept;
    // Undoes one `raise` of the calling thread.
    void lower() noexcept;
    // Lowers the count by one if it is above zero, in one indivisible step.
    Lift lowerIfRaised() noexcept;
    // Raises the count again after a `lowerIfRaised` of the calling thread.
    void raiseAfter(Lift lift) noexcept;
    // True when the count is above zero.
    bool raised() const noexcept;
    // The count, exactly, at one instant during the call.
    int value() const noexcept;

    // The calling thread gives its slot back (its raises must all be undone). Threads do this
    // when they end; a thread that raises again takes a slot again.
    void releaseThreadSlot() noexcept;

private:
    static constexpr int kSlots = 256;
    struct alignas(64) Slot {
        // Count in the low 32 bits, the frozen flag in bit 32, a version above: every change
        // gives a new word, so two equal reads mean no change in between.
        std::atomic<std::uint64_t> word{0};
        bool leased = false; // under slowPath_
    };

    // The calling thread's slot in this count, leased on its first change; null for a thread
    // beyond the table, which changes the overflow slot instead.
    struct ThreadLease;
    static ThreadLease& threadLease() noexcept;
    Slot* ownSlot() const noexcept;
    Slot* leaseSlot() noexcept;
    // Adds `delta` to the calling thread's count; never borrows.
    void change(int delta) noexcept;
    // The exclusive path: every slot frozen while `step` reads and changes the count. Holds
    // slowPath_.
    template <class Step> auto withEverySlotFrozen(Step&& step) noexcept;
    int frozenSum() const noexcept;
    // Reads the first `used` slots and the overflow slot into `words`; their counts' sum.
    int collect(std::uint64_t* words, int used) const noexcept;
    // The count at one instant during the call; with `stopAtRaisedSlot`, 1 as soon as a slot
    // shows that it is above zero.
    int exactCount(bool stopAtRaisedSlot) const noexcept;

    std::array<Slot, kSlots> slots_{};
    Slot overflow_;
    // Odd while slots are frozen or a slot is being leased; borrowed_ and the leased range
    // change only then.
    alignas(64) std::atomic<std::uint64_t> epoch_{0};
    std::atomic<int> borrowed_{0};
    std::atomic<int> slotsInUse_{0};
    std::mutex slowPath_;
};

} // namespace varnix
