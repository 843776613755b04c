#include "refhost/formats/interrupt_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace refhost {

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slot states");

enum SlotState : int { kFree = 0, kFilling = 1, kInUse = 2 };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX] = {};
};

// The one table the handler can reach; it has to be global for that.
Slot slots[kMaxRememberedTemporaries];

void onInterrupt(int signal) {
    removeRememberedTemporaries();
    static const char kMessage[] = "\nvarnix: interrupted; temporary files removed\n";
    const ssize_t ignored = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    (void)ignored;
    ::_exit(128 + signal);
}

} // namespace

int rememberTemporary(const std::filesystem::path& path) {
    const std::string& text = path.native();
    if (text.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kMaxRememberedTemporaries; ++i) {
        int expected = kFree;
        if (!slots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire))
            continue;
        std::memcpy(slots[i].path, text.c_str(), text.size() + 1);
        slots[i].state.store(kInUse, std::memory_order_release);
        return i;
    }
    return -1;
}

void forgetTemporary(int ticket) {
    if (ticket < 0 || ticket >= kMaxRememberedTemporaries) return;
    slots[ticket].state.store(kFree, std::memory_order_release);
}

void removeRememberedTemporaries() {
    for (Slot& slot : slots)
        if (slot.state.load(std::memory_order_acquire) == kInUse) ::unlink(slot.path);
}

void removeTemporariesOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // Both signals are held while the handler runs, so it runs once.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

} // namespace refhost
