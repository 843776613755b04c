// Options several varnix commands share, declared once so they read the same everywhere.
#pragma once

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "refhost/formats/lws_statements.h"
#include "refhost/render/frame_list.h"

namespace cli {

// `--content DIR` on `command`, into `folder`: where the scene's objects and images are looked up.
inline CLI::Option* addContentOption(CLI::App& command, std::string& folder) {
    return command
        .add_option("--content", folder,
                    "The content directory: objects and images are looked up in it and nothing "
                    "outside it is opened (default: the scene's folder and its parent)")
        ->option_text("DIR");
}

// A file a command writes: an empty name is refused before anything is loaded.
inline const CLI::Validator kOutputFileName(
    [](std::string& name) {
        return name.empty() ? std::string("the output file name is empty") : std::string();
    },
    "FILE");

// Refuses an output whose extension (in any case) is not `extension`, before anything is loaded,
// so that a slip of `-o` never writes scene text over an object or PNG bytes into an SVG.
// `kind` names what the command writes, with its article ("a scene", "an object"). The system's
// device files (/dev/stdout, /dev/null) and an existing output that is no regular file (a FIFO, a
// folder) are left to the writer, which writes streams in place and refuses the rest with its own
// reason.
inline void requireOutputKind(const std::string& output, const std::string& extension,
                              const std::string& kind) {
    if (output.rfind("/dev/", 0) == 0) return;
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(output, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return;
    std::string e = std::filesystem::path(output).extension().string();
    std::transform(e.begin(), e.end(), e.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (e != extension)
        throw std::runtime_error(output + ": the output must be " + kind + " file (" + extension +
                                 ")");
}

// An image size WIDTHxHEIGHT inside the frame limits the scene reader also holds to.
inline const CLI::Validator kImageSize(
    [](std::string& text) {
        auto parse = [](std::string_view t, int& v) {
            const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), v);
            return error == std::errc() && end == t.data() + t.size();
        };
        const std::size_t x = text.find_first_of("xX");
        int w = 0, h = 0;
        if (x == std::string::npos || !parse(std::string_view(text).substr(0, x), w) ||
            !parse(std::string_view(text).substr(x + 1), h) || w < 1 || h < 1 ||
            w > refhost::lws::kMaxFrameSide || h > refhost::lws::kMaxFrameSide ||
            static_cast<long long>(w) * h > refhost::lws::kMaxFramePixels)
            return "expected WIDTHxHEIGHT with sides from 1 to " +
                   std::to_string(refhost::lws::kMaxFrameSide) + " and at most " +
                   std::to_string(refhost::lws::kMaxFramePixels) + " pixels, got \"" + text + "\"";
        return std::string();
    },
    "WIDTHxHEIGHT");

// A frame list as --frames takes it (`1,5,10-20,30-40:2`), refused with the reason.
inline const CLI::Validator kFrameList(
    [](std::string& text) {
        try {
            refhost::render::parseFrameList(text);
            return std::string();
        } catch (const refhost::render::FrameListError& e) {
            return std::string(e.what());
        }
    },
    "LIST");

} // namespace cli
