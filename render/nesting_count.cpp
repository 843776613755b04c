#include "render/nesting_count.h"

#include <algorithm>
#include <thread>

namespace varnix {

namespace {

constexpr std::uint64_t kCountBits = 0xffffffffu;
constexpr std::uint64_t kFrozen = std::uint64_t{1} << 32;
constexpr std::uint64_t kVersionStep = std::uint64_t{1} << 33;

int countOf(std::uint64_t word) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(word & kCountBits));
}
bool isFrozen(std::uint64_t word) { return (word & kFrozen) != 0; }
std::uint64_t withCount(std::uint64_t word, int count) {
    return (word & ~kCountBits) | static_cast<std::uint32_t>(count);
}
// The same count and frozen flag under a new version.
std::uint64_t renewed(std::uint64_t word) { return word + kVersionStep; }

// Waits a little for a frozen slot or an odd epoch: the freezing thread holds them for a few
// hundred instructions.
void backOff(int& spins) {
    if (++spins < 64) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        return;
    }
    spins = 0;
    std::this_thread::yield();
}

} // namespace

struct NestingCount::ThreadLease {
    NestingCount* owner = nullptr; // the count this thread took (or tried to take) a slot of
    Slot* slot = nullptr;          // null: the table was full, the thread uses the overflow slot
    ~ThreadLease() {
        if (owner) owner->releaseThreadSlot();
    }
};

NestingCount::Slot* NestingCount::ownSlot() const noexcept {
    const ThreadLease& lease = threadLease();
    return lease.owner == this ? lease.slot : nullptr;
}

NestingCount::Slot* NestingCount::leaseSlot() noexcept {
    ThreadLease& lease = threadLease();
    if (lease.owner) return lease.owner == this ? lease.slot : nullptr;
    std::lock_guard guard(slowPath_);
    // Readers that collect the slots retry when the range they read may have grown.
    epoch_.fetch_add(1);
    for (int i = 0; i < kSlots; ++i)
        if (!slots_[i].leased) {
            slots_[i].leased = true;
            if (slotsInUse_.load() <= i) slotsInUse_.store(i + 1);
            lease.slot = &slots_[i];
            break;
        }
    lease.owner = this;
    epoch_.fetch_add(1);
    return lease.slot;
}

void NestingCount::releaseThreadSlot() noexcept {
    ThreadLease& lease = threadLease();
    if (lease.owner != this) return;
    if (lease.slot) {
        // A slot still holding raises keeps them in the count: it stays leased.
        if (countOf(lease.slot->word.load()) != 0) return;
        std::lock_guard guard(slowPath_);
        lease.slot->leased = false;
    }
    lease.owner = nullptr;
    lease.slot = nullptr;
}

template <class Step> auto NestingCount::withEverySlotFrozen(Step&& step) noexcept {
    std::lock_guard guard(slowPath_);
    epoch_.fetch_add(1);
    const int used = slotsInUse_.load();
    const auto freeze = [](Slot& slot) {
        std::uint64_t word = slot.word.load();
        while (!slot.word.compare_exchange_weak(word, word | kFrozen)) {
        }
    };
    // Only the freezing thread writes a frozen slot.
    const auto thaw = [](Slot& slot) {
        slot.word.store(renewed(slot.word.load()) & ~kFrozen);
    };
    for (int i = 0; i < used; ++i)
        freeze(slots_[i]);
    freeze(overflow_);
    const auto result = step();
    for (int i = 0; i < used; ++i)
        thaw(slots_[i]);
    thaw(overflow_);
    epoch_.fetch_add(1);
    return result;
}

int NestingCount::frozenSum() const noexcept {
    const int used = slotsInUse_.load();
    int sum = countOf(overflow_.word.load());
    for (int i = 0; i < used; ++i)
        sum += countOf(slots_[i].word.load());
    return sum - borrowed_.load();
}

void NestingCount::change(int delta) noexcept {
    Slot* slot = delta > 0 ? leaseSlot() : ownSlot();
    if (!slot) {
        withEverySlotFrozen([&] {
            const std::uint64_t word = overflow_.word.load();
            overflow_.word.store(withCount(word, countOf(word) + delta));
            return 0;
        });
        return;
    }
    std::uint64_t word = slot->word.load();
    for (int spins = 0;;) {
        if (isFrozen(word)) {
            backOff(spins);
            word = slot->word.load();
            continue;
        }
        if (slot->word.compare_exchange_weak(word, renewed(withCount(word, countOf(word) + delta))))
            return;
    }
}

void NestingCount::raise() noexcept { change(+1); }

void NestingCount::lower() noexcept { change(-1); }

NestingCount::Lift NestingCount::lowerIfRaised() noexcept {
    Slot* own = ownSlot();
    if (own) {
        // No slot is below zero, so with nothing borrowed the count is at least this slot's.
        // The borrowed units change only while this slot is frozen, and freezing changes the
        // slot's word: a compare-and-swap that lands proves they did not change since read.
        std::uint64_t word = own->word.load();
        while (!isFrozen(word) && countOf(word) > 0 && borrowed_.load() == 0)
            if (own->word.compare_exchange_weak(word, renewed(withCount(word, countOf(word) - 1))))
                return Lift::own;
    }
    return withEverySlotFrozen([&] {
        if (frozenSum() <= 0) return Lift::none;
        if (own) {
            const std::uint64_t word = own->word.load();
            if (countOf(word) > 0) {
                own->word.store(withCount(word, countOf(word) - 1));
                return Lift::own;
            }
        }
        borrowed_.fetch_add(1);
        return Lift::borrowed;
    });
}

void NestingCount::raiseAfter(Lift lift) noexcept {
    switch (lift) {
    case Lift::none: return;
    case Lift::own: change(+1); return;
    case Lift::borrowed:
        withEverySlotFrozen([&] { return borrowed_.fetch_sub(1); });
        return;
    }
}

int NestingCount::collect(std::uint64_t* words, int used) const noexcept {
    int sum = 0;
    for (int i = 0; i < used; ++i) {
        words[i] = slots_[i].word.load();
        sum += countOf(words[i]);
    }
    words[used] = overflow_.word.load();
    return sum + countOf(words[used]);
}

int NestingCount::exactCount(bool stopAtRaisedSlot) const noexcept {
    std::uint64_t first[kSlots + 1], second[kSlots + 1];
    for (int spins = 0;; backOff(spins)) {
        const std::uint64_t epoch = epoch_.load();
        if (epoch & 1) continue;
        const int used = slotsInUse_.load();
        const int borrowed = borrowed_.load();
        const int sum = collect(first, used);
        // A slot above zero while nothing is borrowed: the count was above zero when it was read.
        if (stopAtRaisedSlot && borrowed == 0 &&
            std::any_of(first, first + used + 1, [](std::uint64_t w) { return countOf(w) > 0; })) {
            if (epoch_.load() == epoch) return 1;
            continue;
        }
        collect(second, used);
        // With no freeze or lease begun (an even, unchanged epoch) the borrowed units and the
        // range held still; with every word unchanged, each slot held its value from its first
        // read to its second, so all of them at once between the two collections.
        if (epoch_.load() == epoch && std::equal(first, first + used + 1, second))
            return sum - borrowed;
    }
}

int NestingCount::value() const noexcept { return exactCount(false); }

bool NestingCount::raised() const noexcept {
    if (const Slot* own = ownSlot())
        if (countOf(own->word.load()) > 0 && borrowed_.load() == 0) return true;
    return exactCount(true) > 0;
}

// A render thread's slot, given back when the thread ends.
NestingCount::ThreadLease& NestingCount::threadLease() noexcept {
    thread_local ThreadLease lease;
    return lease;
}

} // namespace varnix
