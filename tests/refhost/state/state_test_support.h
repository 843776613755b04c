// Both encodings behind one switch, so a table of cases runs against the scene text and the
// object bytes alike.
#pragma once

#include <memory>
#include <string>

#include "framework/host/lwio.h"
#include "refhost/state/binary_load_state.h"
#include "refhost/state/binary_save_state.h"
#include "refhost/state/text_load_state.h"
#include "refhost/state/text_save_state.h"

namespace refhost::test {

enum class Encoding { Text, Binary };

inline std::string encodingName(Encoding e) {
    return e == Encoding::Text ? "Text" : "Binary";
}

class AnySaveState {
public:
    explicit AnySaveState(Encoding e) : encoding_(e) {}
    const LWSaveState* state() const {
        return encoding_ == Encoding::Text ? text_.state() : binary_.state();
    }
    std::string finish() { return encoding_ == Encoding::Text ? text_.finish() : binary_.finish(); }
    bool ok() const { return encoding_ == Encoding::Text ? text_.ok() : binary_.ok(); }

private:
    Encoding encoding_;
    TextSaveState text_;
    BinarySaveState binary_;
};

class AnyLoadState {
public:
    AnyLoadState(Encoding e, std::string data) {
        if (e == Encoding::Text)
            text_ = std::make_unique<TextLoadState>(std::move(data));
        else
            binary_ = std::make_unique<BinaryLoadState>(std::move(data));
    }
    const LWLoadState* state() const { return text_ ? text_->state() : binary_->state(); }

private:
    std::unique_ptr<TextLoadState> text_;
    std::unique_ptr<BinaryLoadState> binary_;
};

inline LWBlockIdent ident(const char* token) {
    return LWBlockIdent{LWID_(token[0], token[1], token[2], token[3]), token};
}

} // namespace refhost::test
