// The module's one exception type: an internal failure with a fixed, statically allocated message.
#pragma once

namespace varnix {

class PluginException {
public:
    // `message` must outlive the exception: a string literal, never freed.
    explicit PluginException(const char* message) : message_(message) {}
    const char* message() const { return message_; }

private:
    const char* message_;
};

}  // namespace varnix
