// Stand-in functions for the service tables the reference host does not implement yet: each
// answers the neutral value of its return type (null, zero, false) and does nothing else, so a
// module that calls one sees "nothing there" instead of jumping through a null pointer.
#pragma once

#include <type_traits>

namespace refhost {

template <typename F> struct ZeroStub;

template <typename R, typename... A> struct ZeroStub<R (*)(A...)> {
    static R call(A...) {
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

// Points a function-pointer slot of a table at its neutral stand-in.
template <typename F> void stubOut(F& slot) {
    slot = &ZeroStub<F>::call;
}

// A table of type T with every listed function slot pointed at its neutral stand-in (the other
// fields zero).
template <typename T, typename... M> T stubTable(M T::*... members) {
    T t{};
    (stubOut(t.*members), ...);
    return t;
}

} // namespace refhost
