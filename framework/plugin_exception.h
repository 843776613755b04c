// The module's one exception type, the module-wide message state and the helpers that show
// failures to the user.
//
// Internal failures throw `PluginException` with a fixed text. Named operations that want the
// user to see where a failure passed through wrap their body in `rethrowInContext`, which shows
// the caught message and throws their own "Exception thrown in Class::operation" text; the host
// callback boundary (framework/callback_guard.h) shows what finally arrives and then stays silent
// until the next render pass.
#pragma once

#include <atomic>
#include <new>

namespace varnix {

class PluginException {
public:
    // `message` must outlive the exception: a string literal, never freed.
    explicit PluginException(const char* message) : message_(message) {}
    const char* message() const { return message_; }

private:
    const char* message_;
};

// Fixed texts shared by several units.
inline constexpr const char* outOfMemoryMessage = "Out of memory! Argh!";
inline constexpr const char* exceptionTitle = "Ostrel Digital Exception:";

// The host's information message function (first function of "Info Messages 2"): two lines.
using MessageFunction = void (*)(const char* line1, const char* line2);

// Remembered at every handler object's construction; null when the host offers no message
// service (then nothing is shown and behaviour is otherwise the same). Written on the interface
// thread only.
extern MessageFunction messageFunction;

// True after a host callback boundary has shown a failure; cleared by the init and newTime
// dispatchers. Atomic because render threads may fail concurrently.
extern std::atomic<bool> messagesSuppressed;

// Shows `exception` under the title "Ostrel Digital Exception:" unless messages are suppressed
// or there is no message function. Does not change `messagesSuppressed`. Never throws.
void showException(const PluginException& exception) noexcept;

// Runs `body` and returns its result. A `PluginException` (or an allocation failure, shown as
// "Out of memory! Argh!") leaving `body` is shown and replaced by `PluginException(context)`;
// `context` is the operation's full literal, e.g.
// "Exception thrown in OstrelInstanceObject::getNodes". Other exceptions pass unchanged.
template <class Body> decltype(auto) rethrowInContext(const char* context, Body&& body) {
    try {
        return body();
    } catch (const PluginException& exception) {
        showException(exception);
        throw PluginException(context);
    } catch (const std::bad_alloc&) {
        showException(PluginException(outOfMemoryMessage));
        throw PluginException(context);
    }
}

} // namespace varnix
