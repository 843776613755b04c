/*
 * Converts between typed frame lists and frame numbers, and builds the output path of a frame.
 * Parsing splits the text at commas, reads each entry as a single frame or a range, and sends both
 * through one step that drops duplicates and enforces the size limit. Formatting goes the other
 * way, folding evenly spaced frames back into ranges. The path functions share one scan for '#' in
 * the file name, so the check and the substitution see the same runs.
 */
#include "refhost/render/frame_list.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <unordered_set>

namespace refhost::render {

namespace {

bool parseInt(std::string_view text, long long& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character it can't use, so the end is compared too;
    // otherwise "12x" would pass as 12. Spaces and a leading plus sign are refused as well.
    return error == std::errc() && end == text.data() + text.size();
}

[[noreturn]] void refuse(std::string_view part, const std::string& why) {
    throw FrameListError("\"" + std::string(part) + "\": " + why);
}

int frameNumber(std::string_view part, std::string_view text) {
    long long value = 0;
    if (!parseInt(text, value)) refuse(part, "expected a frame, FIRST-LAST or FIRST-LAST:STEP");
    // The value is read in 64 bits so that 3000000000 gets this message; a number too long even
    // for that fails in parseInt and gets the one above.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        refuse(part, "frame " + std::string(text) + " is outside the frame numbers a scene has");
    return static_cast<int>(value);
}

// Where the file name's run of '#' starts and how long it is; length 0 without one.
struct HashRun {
    std::size_t start = 0, length = 0;
    int runs = 0;
};

HashRun hashRunOf(const std::string& name) {
    HashRun run;
    for (std::size_t i = 0; i < name.size();) {
        if (name[i] != '#') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < name.size() && name[end] == '#')
            ++end;
        // Each run overwrites start and length, so they describe the last one, while runs counts
        // them all.
        run.start = i;
        run.length = end - i;
        ++run.runs;
        i = end;
    }
    return run;
}

} // namespace

std::vector<int> parseFrameList(std::string_view text) {
    if (text.empty()) throw FrameListError("the frame list is empty");
    std::vector<int> frames;
    std::unordered_set<int> seen;
    auto add = [&](std::string_view part, long long frame) {
        // The set decides whether a frame is new and the vector keeps the order, so "5,1-5" gives
        // 5,1,2,3,4. Repeats don't count towards the limit.
        if (seen.insert(static_cast<int>(frame)).second) frames.push_back(static_cast<int>(frame));
        if (frames.size() > kMaxFramesInList)
            refuse(part,
                   "the list holds more than " + std::to_string(kMaxFramesInList) + " frames");
    };
    std::size_t begin = 0;
    while (true) {
        const std::size_t comma = text.find(',', begin);
        const std::string_view part = text.substr(
            begin, comma == std::string_view::npos ? std::string_view::npos : comma - begin);
        if (part.empty()) throw FrameListError("the frame list has an empty entry");
        // The dash between the ends comes after the first character, which may be a minus sign.
        const std::size_t dash = part.find('-', 1);
        // For "-5--2" the dash found is the one at index 2, leaving -5 and -2 as the ends; "-3"
        // has none after its sign and is a single frame.
        if (dash == std::string_view::npos) {
            add(part, frameNumber(part, part));
        } else {
            const std::size_t colon = part.find(':', dash);
            const int first = frameNumber(part, part.substr(0, dash));
            const int last = frameNumber(part, part.substr(dash + 1, colon == std::string_view::npos
                                                                         ? std::string_view::npos
                                                                         : colon - dash - 1));
            long long step = 1;
            if (colon != std::string_view::npos &&
                (!parseInt(part.substr(colon + 1), step) || step < 1))
                refuse(part, "the step must be a whole number of 1 or more");
            if (last < first) refuse(part, "the range ends before it starts");
            // Counted in 64 bits: a range that ends at the largest frame never steps past it.
            const long long count = (static_cast<long long>(last) - first) / step + 1;
            // Checked before the loop, so an enormous range is refused without adding a frame. The
            // check in add still covers several entries that are too long only together.
            if (count > static_cast<long long>(kMaxFramesInList))
                refuse(part, "the range holds " + std::to_string(count) + " frames, more than " +
                                 std::to_string(kMaxFramesInList));
            for (long long k = 0; k < count; ++k)
                add(part, first + k * step);
        }
        if (comma == std::string_view::npos) break;
        // After a trailing comma this equals the text's length, so the next part is empty and is
        // refused.
        begin = comma + 1;
    }
    return frames;
}

std::string formatFrameList(const std::vector<int>& frames) {
    std::string text;
    for (std::size_t i = 0; i < frames.size();) {
        // The longest run from i with one step >= 1; two frames alone stay a list.
        std::size_t end = i + 1;
        long long step = 0;
        // Only a rising pair can open a run, since a range can't go down; falling frames are
        // written one by one.
        if (end < frames.size() && frames[end] > frames[i]) {
            step = static_cast<long long>(frames[end]) - frames[i];
            while (end + 1 < frames.size() &&
                   static_cast<long long>(frames[end + 1]) - frames[end] == step)
                ++end;
            ++end;
        }
        if (!text.empty()) text += ',';
        // With fewer than three frames only the first is written, and the second may open a run of
        // its own: 1,3,4,5 becomes "1,3-5", not "1-3:2,4,5".
        if (end - i >= 3) {
            text += std::to_string(frames[i]) + "-" + std::to_string(frames[end - 1]);
            if (step != 1) text += ":" + std::to_string(step);
            i = end;
        } else {
            text += std::to_string(frames[i]);
            ++i;
        }
    }
    return text;
}

void checkOutputPattern(const std::filesystem::path& pattern) {
    if (hashRunOf(pattern.filename().string()).runs > 1)
        throw FrameListError("the file name holds more than one run of # for the frame number");
}

std::filesystem::path frameOutput(const std::filesystem::path& pattern, int frame, bool numbered) {
    std::string name = pattern.filename().string();
    const HashRun run = hashRunOf(name);
    char number[32];
    if (run.length > 0) {
        // The cap keeps the padded text within the buffer. A minus sign counts towards the width,
        // so frame -5 in "####" becomes "-005".
        const int width = static_cast<int>(std::min<std::size_t>(run.length, 20));
        std::snprintf(number, sizeof number, "%0*d", width, frame);
        name.replace(run.start, run.length, number);
    } else if (numbered) {
        std::snprintf(number, sizeof number, "_%04d", frame);
        name = pattern.stem().string() + number + pattern.extension().string();
    } else {
        return pattern;
    }
    std::filesystem::path p = pattern;
    // Only the last path component changes, so a '#' in a folder name stays as it is.
    p.replace_filename(name);
    return p;
}

} // namespace refhost::render
