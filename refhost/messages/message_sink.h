// "Info Messages 2" of the reference host: the module's messages are kept in order so that tests
// can check the exact texts, and optionally echoed to standard error (the command-line tool does).
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "framework/host/lwglobsrv.h"

namespace refhost {

enum class MessageKind { Info, Error, Warning, OkCancel, YesNo, YesNoCancel, YesNoAll };

// "info", "error", … as the echo prints them.
const char* messageKindName(MessageKind kind);

struct CapturedMessage {
    MessageKind kind = MessageKind::Info;
    std::string title; // empty for info, error and warning, which have none
    std::string line1;
    std::string line2; // empty when the module passed null
    bool hasLine2 = false;
    int answer = 0; // what a question was answered; 0 for info, error and warning
};

// The LWMessageFuncs callbacks carry no context, so the table routes to the current sink: the
// most recently constructed one still alive. With no sink alive, messages go to standard error
// only and questions get their default answers.
//
// Threading: the module may show messages from render threads (its exception boundary does), so
// routing and recording are locked; a sink may be destroyed while other threads show messages.
class MessageSink {
public:
    // The table handed out as "Info Messages 2"; static, valid for the whole program.
    static const LWMessageFuncs* table();

    MessageSink();
    ~MessageSink();
    MessageSink(const MessageSink&) = delete;
    MessageSink& operator=(const MessageSink&) = delete;

    // Echo every message to `stream` (standard error for the tool); null turns the echo off.
    void setEcho(std::FILE* stream);

    // Answers given to questions. Defaults: okCancel 1 (OK), yesNo 1 (yes), yesNoCancel 2 (yes),
    // yesNoAll 1 (yes). Asking Info, Error or Warning is ignored.
    void setAnswer(MessageKind kind, int answer);

    std::vector<CapturedMessage> messages() const;
    void clear();

    // Used by the table's functions.
    int record(MessageKind kind, const char* title, const char* line1, const char* line2);

private:
    mutable std::mutex mutex_;
    std::vector<CapturedMessage> messages_;
    std::FILE* echo_ = nullptr;
    int answers_[7] = {};
};

// Prints one message as the echo does: "varnix: <kind>: [title: ]line1[ / line2]".
void printMessage(std::FILE* stream, const CapturedMessage& message);

} // namespace refhost
