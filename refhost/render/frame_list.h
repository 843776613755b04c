// Which frames a render covers, as an artist types them ("1,5,10-20,30-40:2"), and the file each
// frame is written to ("shots/sh010_####.png" gives "shots/sh010_0012.png" for frame 12).
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace refhost::render {

// The most frames one list may hold: a million frames is more than eleven hours at 24 frames a
// second; a longer list is a typing error, and its frame numbers alone would fill memory.
inline constexpr std::size_t kMaxFramesInList = 1'000'000;

// A frame list that cannot be read; what() says why, quoting the part at fault.
class FrameListError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Reads a comma-separated list of frames (`12`, `-3`) and ranges `FIRST-LAST` or
// `FIRST-LAST:STEP` (FIRST <= LAST, STEP >= 1, both ends inside the 32-bit range; a range ends at
// the last frame FIRST + k*STEP not above LAST). Frames keep the order given; a frame named twice
// is rendered once, at its first place. Throws FrameListError for anything else, for an empty
// list and for more than kMaxFramesInList frames (counted without rendering a single one).
std::vector<int> parseFrameList(std::string_view text);

// The list written back compactly: runs of equal steps become ranges ("1-5,7,10-20:2").
// parseFrameList(formatFrameList(f)) == f for every list parseFrameList returns.
std::string formatFrameList(const std::vector<int>& frames);

// Where frame `frame` is written. A run of `#` in the file name (not in its folders) becomes the
// frame number padded with zeros to at least that many digits, up to 20 ("sh010_####.png", frame
// 12: "sh010_0012.png"; frame 12345: "sh010_12345.png"). Without `#`, a numbered output gets "_"
// and four digits before the extension ("out.png" -> "out_0012.png") and an output that is not
// numbered (a single frame rendered on its own) is the pattern itself.
std::filesystem::path frameOutput(const std::filesystem::path& pattern, int frame, bool numbered);

// Throws FrameListError when the pattern's file name holds more than one run of `#` (which one
// would be the frame is not clear).
void checkOutputPattern(const std::filesystem::path& pattern);

} // namespace refhost::render
