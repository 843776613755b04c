#include "cli/preview_command.h"

#include "cli/command_errors.h"
#include "cli/shared_options.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "refhost/session/module_path.h"
#include "refhost/viewport/scene_preview.h"

namespace cli {

namespace {

constexpr int kMaxSide = refhost::kMaxPreviewSide;

struct PreviewArguments {
    std::string scene;
    std::string output;
    std::string view = "camera";
    std::optional<int> frame;
    std::string size;
    std::string content;
    bool selected = false;
};

int parseSide(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxSide)
        return 0;
    return value;
}

// "WxH" with both sides from 1 to kMaxSide; an empty text keeps the camera's frame size.
std::string checkSize(const std::string& text) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos || !parseSide(std::string_view(text).substr(0, x)) ||
        !parseSide(std::string_view(text).substr(x + 1)))
        return "expected WIDTHxHEIGHT with sides from 1 to " + std::to_string(kMaxSide) +
               ", got \"" + text + "\"";
    return {};
}

void run(const PreviewArguments& a, const std::string& modulePath) {
    refhost::SessionOptions session;
    session.modulePath = refhost::resolveModulePath(modulePath, VARNIX_DEFAULT_MODULE);
    session.messageEcho = stderr; // the module's messages, as the host would show them
    session.contentDirectory = a.content;

    refhost::PreviewOptions options;
    options.view = refhost::viewKindOf(a.view).value_or(refhost::ViewKind::Camera);
    options.frame = a.frame;
    options.selected = a.selected;
    if (!a.size.empty()) {
        const std::size_t x = a.size.find_first_of("xX");
        options.width = parseSide(std::string_view(a.size).substr(0, x));
        options.height = parseSide(std::string_view(a.size).substr(x + 1));
    }
    refhost::previewScene(a.scene, a.output, session, options);
}

} // namespace

void addPreviewCommand(CLI::App& app, const std::string& modulePath) {
    auto arguments = std::make_shared<PreviewArguments>();
    CLI::App* preview = app.add_subcommand(
        "preview", "Draw a scene's viewport with every instancer's preview into an SVG or PNG");
    preview->add_option("scene", arguments->scene, "The scene file (.lws)")->required();
    preview
        ->add_option("-o,--output", arguments->output,
                     "The picture to write: .png, or .svg with at most " +
                         std::to_string(refhost::VectorCanvas::kDefaultLimit) +
                         " lines, points and texts")
        ->required()
        ->check(kOutputFileName);
    preview->add_option("--view", arguments->view, "camera (default), top, front or side")
        ->check(CLI::IsMember({"camera", "top", "front", "side"}));
    preview->add_option("--frame", arguments->frame, "The frame to show (default: the scene's)");
    preview
        ->add_option("--size", arguments->size,
                     "Picture size WIDTHxHEIGHT (default: the camera's frame size)")
        ->check(checkSize, "WIDTHxHEIGHT");
    preview->add_flag("--selected", arguments->selected, "Draw the instancers as selected");
    addContentOption(*preview, arguments->content);
    preview->callback(
        [arguments, &modulePath] { runSubcommand([&] { run(*arguments, modulePath); }); });
}

} // namespace cli
