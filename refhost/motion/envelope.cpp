#include "refhost/motion/envelope.h"

#include <algorithm>
#include <cmath>

namespace refhost {

Key Key::tcb(double time, double value, double tension, double continuity, double bias) {
    Key k;
    k.time = time;
    k.value = value;
    k.shape = SpanType::Tcb;
    k.params = {tension, continuity, bias, 0.0, 0.0, 0.0};
    return k;
}

Key Key::hermite(double time, double value, double inTangent, double outTangent, SpanType shape) {
    Key k;
    k.time = time;
    k.value = value;
    k.shape = shape;
    k.params = {0.0, 0.0, 0.0, inTangent, outTangent, 0.0};
    return k;
}

Key Key::bezier2D(double time, double value, double inTime, double inValue, double outTime,
                  double outValue) {
    Key k;
    k.time = time;
    k.value = value;
    k.shape = SpanType::Bezier2D;
    k.params = {0.0, 0.0, inTime, inValue, outTime, outValue};
    return k;
}

Key Key::linear(double time, double value) {
    Key k;
    k.time = time;
    k.value = value;
    k.shape = SpanType::Linear;
    return k;
}

Key Key::stepped(double time, double value) {
    Key k;
    k.time = time;
    k.value = value;
    k.shape = SpanType::Stepped;
    return k;
}

bool spanTypeFromCode(int code, SpanType& out) {
    if (code < 0 || code > 5) return false;
    out = static_cast<SpanType>(code);
    return true;
}

bool behaviorFromCode(int code, Behavior& out) {
    if (code < 0 || code > 5) return false;
    out = static_cast<Behavior>(code);
    return true;
}

Envelope::Envelope(double constant) {
    setKey(Key::tcb(0.0, constant));
}

bool Envelope::setKey(const Key& key) {
    if (!std::isfinite(key.time)) return false;
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Key& k, double t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time)
        *it = key;
    else
        keys_.insert(it, key);
    return true;
}

namespace {

// Handle slope of a 2D Bezier key turned into a value change over a span of length `span`. A
// handle of (almost) zero time length stands for a (nearly) vertical tangent.
double bezierSlope(double handleValue, double handleTime, double span) {
    double v = handleValue * span;
    return std::fabs(handleTime) > 1e-5 ? v / handleTime : v * 1e5;
}

// Tangent leaving k0 towards k1, as a value change over the span k0..k1. `prev` is the key
// before k0, or null.
double outgoing(const Key& k0, const Key& k1, const Key* prev) {
    double d = k1.value - k0.value;
    switch (k0.shape) {
    case SpanType::Tcb: {
        double a = (1.0 - k0.tension()) * (1.0 + k0.continuity()) * (1.0 + k0.bias());
        double b = (1.0 - k0.tension()) * (1.0 - k0.continuity()) * (1.0 - k0.bias());
        if (!prev) return b * d;
        double t = (k1.time - k0.time) / (k1.time - prev->time);
        return t * (a * (k0.value - prev->value) + b * d);
    }
    case SpanType::Linear: {
        if (!prev) return d;
        double t = (k1.time - k0.time) / (k1.time - prev->time);
        return t * (k0.value - prev->value + d);
    }
    case SpanType::Hermite:
    case SpanType::Bezier: {
        double out = k0.outgoingTangent();
        if (prev) out *= (k1.time - k0.time) / (k1.time - prev->time);
        return out;
    }
    case SpanType::Bezier2D:
        return bezierSlope(k0.bezierOutValue(), k0.bezierOutTime(), k1.time - k0.time);
    case SpanType::Stepped:
        break;
    }
    return 0.0;
}

// Tangent arriving at k1 from k0, as a value change over the span k0..k1. `next` is the key
// after k1, or null.
double incoming(const Key& k0, const Key& k1, const Key* next) {
    double d = k1.value - k0.value;
    switch (k1.shape) {
    case SpanType::Tcb: {
        double a = (1.0 - k1.tension()) * (1.0 - k1.continuity()) * (1.0 + k1.bias());
        double b = (1.0 - k1.tension()) * (1.0 + k1.continuity()) * (1.0 - k1.bias());
        if (!next) return a * d;
        double t = (k1.time - k0.time) / (next->time - k0.time);
        return t * (b * (next->value - k1.value) + a * d);
    }
    case SpanType::Linear: {
        if (!next) return d;
        double t = (k1.time - k0.time) / (next->time - k0.time);
        return t * (next->value - k1.value + d);
    }
    case SpanType::Hermite:
    case SpanType::Bezier: {
        double in = k1.incomingTangent();
        if (next) in *= (k1.time - k0.time) / (next->time - k0.time);
        return in;
    }
    case SpanType::Bezier2D:
        return bezierSlope(k1.bezierInValue(), k1.bezierInTime(), k1.time - k0.time);
    case SpanType::Stepped:
        break;
    }
    return 0.0;
}

double cubicBezier(double x0, double x1, double x2, double x3, double t) {
    double c = 3.0 * (x1 - x0);
    double b = 3.0 * (x2 - x1) - c;
    double a = x3 - x0 - c - b;
    return ((a * t + b) * t + c) * t + x0;
}

// The span k0..k1 as a 2D Bezier: find the curve parameter whose time is `time` by bisection
// (the time coordinate rises along the curve for handles the host lets a user make), then answer
// the value there. A fixed iteration bound keeps a folded curve from looping forever.
double bezier2DValue(const Key& k0, const Key& k1, const Key* prev, double time) {
    double span = k1.time - k0.time;
    double x1 =
        k0.shape == SpanType::Bezier2D ? k0.time + k0.bezierOutTime() : k0.time + span / 3.0;
    double x2 = k1.time + k1.bezierInTime();
    double lo = 0.0, hi = 1.0, t = 0.5;
    for (int i = 0; i < 64; ++i) {
        t = 0.5 * (lo + hi);
        double x = cubicBezier(k0.time, x1, x2, k1.time, t);
        if (std::fabs(x - time) <= 1e-12 * std::max(1.0, std::fabs(span))) break;
        if (x > time)
            hi = t;
        else
            lo = t;
    }
    double y1 = k0.shape == SpanType::Bezier2D ? k0.value + k0.bezierOutValue()
                                               : k0.value + outgoing(k0, k1, prev) / 3.0;
    double y2 = k1.value + k1.bezierInValue();
    return cubicBezier(k0.value, y1, y2, k1.value, t);
}

} // namespace

double Envelope::evaluate(double time) const {
    if (keys_.empty()) return 0.0;
    if (keys_.size() == 1) return keys_.front().value;

    const Key& first = keys_.front();
    const Key& last = keys_.back();
    if (std::isnan(time) || time == -INFINITY) return first.value;
    if (time == INFINITY) return last.value;

    // Behaviours outside the key range: either an answer, or a time folded into the range
    // plus a value offset.
    double offset = 0.0;
    bool before = time < first.time;
    if (before || time > last.time) {
        Behavior beh = before ? pre_ : post_;
        double range = last.time - first.time;
        switch (beh) {
        case Behavior::Reset:
            return 0.0;
        case Behavior::Constant:
            return before ? first.value : last.value;
        case Behavior::Linear:
            if (before) {
                const Key& k1 = keys_[1];
                double slope = outgoing(first, k1, nullptr) / (k1.time - first.time);
                return first.value + slope * (time - first.time);
            } else {
                const Key& k0 = keys_[keys_.size() - 2];
                double slope = incoming(k0, last, nullptr) / (last.time - k0.time);
                return last.value + slope * (time - last.time);
            }
        case Behavior::Repeat:
        case Behavior::Oscillate:
        case Behavior::OffsetRepeat: {
            double cycles = std::floor((time - first.time) / range);
            double folded = std::clamp(time - cycles * range, first.time, last.time);
            if (beh == Behavior::Oscillate && std::fmod(cycles, 2.0) != 0.0)
                folded = last.time - (folded - first.time);
            if (beh == Behavior::OffsetRepeat) offset = cycles * (last.value - first.value);
            time = folded;
            break;
        }
        }
    }

    // The span that holds `time`: keys_[i - 1] .. keys_[i].
    auto it = std::lower_bound(keys_.begin(), keys_.end(), time,
                               [](const Key& k, double t) { return k.time < t; });
    if (it == keys_.end()) return last.value + offset;
    if (it->time == time) return it->value + offset;
    if (it == keys_.begin()) return first.value + offset;
    std::size_t i = static_cast<std::size_t>(it - keys_.begin());
    const Key& k0 = keys_[i - 1];
    const Key& k1 = keys_[i];
    const Key* prev = i >= 2 ? &keys_[i - 2] : nullptr;
    const Key* next = i + 1 < keys_.size() ? &keys_[i + 1] : nullptr;

    double t = (time - k0.time) / (k1.time - k0.time);
    switch (k1.shape) {
    case SpanType::Tcb:
    case SpanType::Hermite:
    case SpanType::Bezier: {
        double out = outgoing(k0, k1, prev);
        double in = incoming(k0, k1, next);
        double t2 = t * t, t3 = t2 * t;
        double h2 = 3.0 * t2 - 2.0 * t3;
        double h1 = 1.0 - h2;
        double h4 = t3 - t2;
        double h3 = h4 - t2 + t;
        return h1 * k0.value + h2 * k1.value + h3 * out + h4 * in + offset;
    }
    case SpanType::Bezier2D:
        return bezier2DValue(k0, k1, prev, time) + offset;
    case SpanType::Linear:
        return k0.value + t * (k1.value - k0.value) + offset;
    case SpanType::Stepped:
        return k0.value + offset;
    }
    return offset;
}

} // namespace refhost
