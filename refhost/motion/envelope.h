// Animation envelopes as the host evaluates them: keys with a span shape each, interpolated
// between keys and extended before the first and after the last key by pre/post behaviours.
#pragma once

#include <array>
#include <vector>

namespace refhost {

// Shape of the curve that ends at a key (the span from the previous key to this one). The
// numbers are the scene file's span type codes.
enum class SpanType : int {
    Tcb = 0,      // Kochanek-Bartels with tension, continuity, bias
    Hermite = 1,  // Hermite with explicit incoming/outgoing tangents
    Bezier = 2,   // 1D Bezier with the same tangents (the same curve as Hermite)
    Linear = 3,   // straight line
    Stepped = 4,  // holds the previous key's value until this key
    Bezier2D = 5, // 2D Bezier in (time, value), solved for the curve parameter at a time
};

// What the envelope does before its first key (pre) or after its last key (post). The numbers
// are the scene file's behaviour codes.
enum class Behavior : int {
    Reset = 0,        // value 0
    Constant = 1,     // the end key's value
    Repeat = 2,       // the key range repeats
    Oscillate = 3,    // the key range repeats, every other copy mirrored in time
    OffsetRepeat = 4, // repeats, each copy shifted by (last value - first value)
    Linear = 5,       // continues along the end key's tangent
};

// One key. Times in seconds. The six curve parameters are kept exactly as the scene file stores
// them ("Key value time spantype p1 p2 p3 p4 p5 p6") so a scene writes back unchanged:
//  - TCB: p1 tension, p2 continuity, p3 bias (each typically in [-1, 1]);
//  - Hermite / Bezier: p4 incoming tangent, p5 outgoing tangent, both as a value change over the
//    whole adjacent span;
//  - Bezier2D: p3 incoming handle time offset, p4 incoming handle value offset, p5 outgoing
//    handle time offset, p6 outgoing handle value offset (offsets relative to this key, time in
//    seconds; the incoming time offset is normally negative).
struct Key {
    double time = 0.0;
    double value = 0.0;
    SpanType shape = SpanType::Tcb;
    std::array<double, 6> params{};

    double tension() const { return params[0]; }
    double continuity() const { return params[1]; }
    double bias() const { return params[2]; }
    double incomingTangent() const { return params[3]; }
    double outgoingTangent() const { return params[4]; }
    double bezierInTime() const { return params[2]; }
    double bezierInValue() const { return params[3]; }
    double bezierOutTime() const { return params[4]; }
    double bezierOutValue() const { return params[5]; }

    static Key tcb(double time, double value, double tension = 0.0, double continuity = 0.0,
                   double bias = 0.0);
    static Key hermite(double time, double value, double inTangent, double outTangent,
                       SpanType shape = SpanType::Hermite);
    static Key bezier2D(double time, double value, double inTime, double inValue, double outTime,
                        double outValue);
    static Key linear(double time, double value);
    static Key stepped(double time, double value);
};

// A curve of keys over time. With no keys the value is 0 everywhere, with one key it is that
// key's value everywhere. Not thread-safe for writing; evaluation is const and may run on any
// number of threads at once.
class Envelope {
public:
    Envelope() = default;
    // A constant envelope: one key at time 0.
    explicit Envelope(double constant);

    // Inserts a key in time order; a key at the time of an existing key replaces it. A key
    // whose time is not finite is refused (false, nothing changes).
    bool setKey(const Key& key);
    // Removes every key (the envelope then evaluates to 0).
    void clear() { keys_.clear(); }
    const std::vector<Key>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }

    Behavior preBehavior() const { return pre_; }
    Behavior postBehavior() const { return post_; }
    void setBehaviors(Behavior pre, Behavior post) {
        pre_ = pre;
        post_ = post;
    }

    // The value at `time` seconds. Non-finite times answer the first (NaN, -inf) or last (+inf)
    // key's value.
    double evaluate(double time) const;

private:
    std::vector<Key> keys_; // sorted by time, times distinct
    Behavior pre_ = Behavior::Constant;
    Behavior post_ = Behavior::Constant;
};

// Maps scene file codes to the enums; out-of-range codes answer false and leave `out` alone.
bool spanTypeFromCode(int code, SpanType& out);
bool behaviorFromCode(int code, Behavior& out);

} // namespace refhost
