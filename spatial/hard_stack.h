// HardStack: a stack of fixed capacity whose overflow is an error, never a silent loss.
#pragma once

#include "framework/plugin_exception.h"

#include <cstdint>

namespace varnix {

// Capacity of every HardStack: the deepest nesting of instance levels (and surface-emitter path
// entries) a ray may descend through. An overflow means the scene nests instances deeper than
// this; the query cannot tell such paths apart any more, so it fails loudly instead.
inline constexpr int hardStackCapacity = 64;

template <class Item> class HardStack {
public:
    static constexpr int capacity = hardStackCapacity;
    static_assert(capacity > 0, "a HardStack must hold at least one item");

    HardStack() = default;
    // Copies only the items held: rays carry two stacks and are copied at every query level, so
    // copying the whole capacity would dominate the cost of entering an instance.
    HardStack(const HardStack& other) : top_(other.top_) { copyItems(other); }
    HardStack& operator=(const HardStack& other) {
        top_ = other.top_;
        copyItems(other);
        return *this;
    }

    // Throws PluginException "HardStack Full!" when `capacity` items are held already; the stack
    // is then unchanged.
    void push(const Item& value) {
        requireRoom();
        items_[++top_] = value;
    }
    // Throws what push would throw: PluginException "HardStack Full!" when `capacity` items are
    // held. Lets a caller that pushes onto a copy later fail at the moment the push is due.
    void requireRoom() const {
        if (top_ + 1 >= capacity) throw PluginException("HardStack Full!");
    }
    // Removes the top item; the stack must not be empty.
    void pop() { --top_; }

    bool empty() const { return top_ < 0; }
    // Number of items held (top + 1).
    int size() const { return top_ + 1; }
    // Index of the top item, -1 when empty.
    int top() const { return top_; }
    // Item i from the bottom, 0 <= i < size().
    const Item& operator[](int i) const { return items_[i]; }
    const Item& back() const { return items_[top_]; }

    // Same size and the same items in the same order.
    friend bool operator==(const HardStack& a, const HardStack& b) {
        if (a.top_ != b.top_) return false;
        for (int i = 0; i <= a.top_; ++i)
            if (!(a.items_[i] == b.items_[i])) return false;
        return true;
    }

private:
    void copyItems(const HardStack& other) {
        for (int i = 0; i <= top_; ++i)
            items_[i] = other.items_[i];
    }

    // Slots above top_ are never read, so they are left uninitialised.
    Item items_[capacity];
    int top_ = -1;
};

} // namespace varnix
