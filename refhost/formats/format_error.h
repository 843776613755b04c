// The one error every file reader and writer of the reference host throws: which file, where in
// it, and what is wrong, so a user can find the fault without a debugger.
#pragma once

#include <stdexcept>
#include <string>

namespace refhost {

// `place` names the position in the file as readers count it: "line 12" in scenes,
// "chunk POLS at byte 268" in object files; empty when the fault is the file as a whole (it
// cannot be opened, it is empty). what() is "<file>: <place>: <message>".
class FormatError : public std::runtime_error {
public:
    FormatError(std::string file, std::string place, std::string message);

    const std::string& file() const { return file_; }
    const std::string& place() const { return place_; }
    const std::string& message() const { return message_; }

private:
    std::string file_, place_, message_;
};

} // namespace refhost
