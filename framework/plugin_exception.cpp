#include "framework/plugin_exception.h"

#include "framework/callback_guard.h"

namespace varnix {

MessageFunction messageFunction = nullptr;
std::atomic<bool> messagesSuppressed{false};

void showException(const PluginException& exception) noexcept {
    MessageFunction show = messageFunction;
    if (messagesSuppressed.load() || !show) return;
    show(exceptionTitle, exception.message());
}

void failCallback(const PluginException& exception) noexcept {
    showException(exception);
    messagesSuppressed.store(true);
}

} // namespace varnix
