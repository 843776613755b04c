#include "refhost/messages/message_sink.h"

#include <algorithm>
#include <iterator>

namespace refhost {

namespace {

const int kDefaultAnswers[7] = {0, 0, 0, 1, 1, 2, 1};

// Live sinks, the current one last. The lock is held while a message is recorded, so a sink
// cannot go away under a render thread that is showing a message.
std::mutex sinksMutex;
std::vector<MessageSink*>& sinks() {
    static std::vector<MessageSink*> list;
    return list;
}

int route(MessageKind kind, const char* title, const char* line1, const char* line2) {
    std::lock_guard<std::mutex> lock(sinksMutex);
    if (!sinks().empty()) return sinks().back()->record(kind, title, line1, line2);
    CapturedMessage m;
    m.kind = kind;
    m.title = title != nullptr ? title : "";
    m.line1 = line1 != nullptr ? line1 : "";
    m.hasLine2 = line2 != nullptr;
    m.line2 = line2 != nullptr ? line2 : "";
    m.answer = kDefaultAnswers[static_cast<int>(kind)];
    printMessage(stderr, m);
    return m.answer;
}

void info(const char* line1, const char* line2) {
    route(MessageKind::Info, nullptr, line1, line2);
}
void error(const char* line1, const char* line2) {
    route(MessageKind::Error, nullptr, line1, line2);
}
void warning(const char* line1, const char* line2) {
    route(MessageKind::Warning, nullptr, line1, line2);
}
int okCancel(const char* title, const char* line1, const char* line2) {
    return route(MessageKind::OkCancel, title, line1, line2);
}
int yesNo(const char* title, const char* line1, const char* line2) {
    return route(MessageKind::YesNo, title, line1, line2);
}
int yesNoCancel(const char* title, const char* line1, const char* line2) {
    return route(MessageKind::YesNoCancel, title, line1, line2);
}
int yesNoAll(const char* title, const char* line1, const char* line2) {
    return route(MessageKind::YesNoAll, title, line1, line2);
}

const LWMessageFuncs kTable = {info, error, warning, okCancel, yesNo, yesNoCancel, yesNoAll};

bool isQuestion(MessageKind kind) {
    return kind != MessageKind::Info && kind != MessageKind::Error && kind != MessageKind::Warning;
}

} // namespace

const char* messageKindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::Info:
        return "info";
    case MessageKind::Error:
        return "error";
    case MessageKind::Warning:
        return "warning";
    case MessageKind::OkCancel:
        return "ok/cancel";
    case MessageKind::YesNo:
        return "yes/no";
    case MessageKind::YesNoCancel:
        return "yes/no/cancel";
    case MessageKind::YesNoAll:
        return "yes/no/all";
    }
    return "message";
}

void printMessage(std::FILE* stream, const CapturedMessage& message) {
    if (stream == nullptr) return;
    // The tool's prefix, as on every line it writes to standard error.
    std::string text = "varnix: ";
    text += messageKindName(message.kind);
    text += ": ";
    if (!message.title.empty()) text += message.title + ": ";
    text += message.line1;
    if (message.hasLine2) text += " / " + message.line2;
    if (isQuestion(message.kind)) text += " [answered " + std::to_string(message.answer) + "]";
    text += '\n';
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}

const LWMessageFuncs* MessageSink::table() {
    return &kTable;
}

MessageSink::MessageSink() {
    std::copy(std::begin(kDefaultAnswers), std::end(kDefaultAnswers), answers_);
    std::lock_guard<std::mutex> lock(sinksMutex);
    sinks().push_back(this);
}

MessageSink::~MessageSink() {
    std::lock_guard<std::mutex> lock(sinksMutex);
    sinks().erase(std::remove(sinks().begin(), sinks().end(), this), sinks().end());
}

void MessageSink::setEcho(std::FILE* stream) {
    std::lock_guard<std::mutex> lock(mutex_);
    echo_ = stream;
}

void MessageSink::setAnswer(MessageKind kind, int answer) {
    if (!isQuestion(kind)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[static_cast<int>(kind)] = answer;
}

std::vector<CapturedMessage> MessageSink::messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

void MessageSink::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.clear();
}

int MessageSink::record(MessageKind kind, const char* title, const char* line1, const char* line2) {
    CapturedMessage m;
    m.kind = kind;
    m.title = title != nullptr ? title : "";
    m.line1 = line1 != nullptr ? line1 : "";
    m.hasLine2 = line2 != nullptr;
    m.line2 = line2 != nullptr ? line2 : "";
    std::lock_guard<std::mutex> lock(mutex_);
    m.answer = answers_[static_cast<int>(kind)];
    printMessage(echo_, m);
    messages_.push_back(std::move(m));
    return messages_.back().answer;
}

} // namespace refhost
