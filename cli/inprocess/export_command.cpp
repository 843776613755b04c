/*
 * Registers the `export` subcommand and carries it out. Parsing fills an ExportArguments that the
 * command's callback shares; run then checks the output's extension, opens a session on the scene,
 * lets exportScene build the whole file in memory and fill the summary, and closes the session.
 * Only after that are the files written and the note printed, so an error in any earlier step
 * leaves the disk as it was.
 */
#include "cli/inprocess/export_command.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/command_errors.h"
#include "cli/inprocess/bake_output.h"
#include "cli/inprocess/gltf_scene_export.h"
#include "cli/inprocess/inprocess_session.h"
#include "cli/shared_options.h"

namespace cli {

namespace {

// Filled in by the option parser; an empty `frame` stands for the scene's own frame.
struct ExportArguments {
    std::string scene;
    std::string output;
    std::optional<int> frame;
    std::string content;
};

// Only exactly 1 takes the singular, so a scene without a camera reads "0 cameras".
std::string plural(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "wrote out.glb: 1 host object, 1 instancer with 260 instances (2 sheared, as nodes of their
// own), 1 camera, 2 lights"
std::string note(const std::string& output, const ExportSummary& s) {
    std::string text = "wrote " + output + ": " +
                       plural(s.hostObjects, "host object", "host objects") + ", " +
                       plural(s.instancers, "instancer", "instancers") + " with " +
                       plural(s.instances, "instance", "instances");
    // The remarks in brackets appear only when there is something to tell, so a plain export gets
    // a plain line.
    if (s.shearedInstances > 0)
        text += " (" + std::to_string(s.shearedInstances) +
                " sheared, as nodes of their own; the rest GPU-instanced)";
    text += ", " + plural(s.camera ? 1 : 0, "camera", "cameras") + ", " +
            plural(s.lights, "light", "lights");
    if (s.approximatedLights > 0)
        text += " (" + std::to_string(s.approximatedLights) +
                " linear or area, exported as point lights)";
    return text;
}

void run(const ExportArguments& a, const std::string& modulePath) {
    const std::filesystem::path output(a.output);
    // Tested before the session starts, so that a wrong name fails at once and not after the scene
    // has been loaded. The comparison is case-sensitive: "out.GLB" is refused.
    const std::string extension = output.extension().string();
    if (extension != ".glb" && extension != ".gltf")
        throw std::runtime_error(a.output + ": the output must end in .glb (one binary file) or "
                                            ".gltf (JSON with a .bin beside it)");
    ExportSummary summary;
    std::vector<OutputFile> files;
    {
        // The inner block ends the session before anything is written. This works because `files`
        // owns its bytes and takes nothing from the session with it.
        const std::unique_ptr<refhost::HostSession> session =
            startInProcessSession(a.scene, a.frame, modulePath, "export", a.content);
        files = exportScene(*session, a.scene, summary).files(output);
    }
    // Throws when a file cannot be written, so the note below is printed only for a complete
    // export.
    writeAll(files); // the .gltf last, once its buffer is in place
    std::cout << note(a.output, summary) << "\n";
}

} // namespace

void addExportCommand(CLI::App& app, const std::string& modulePath) {
    // The options write into this object during the parse, after this function has returned, so it
    // cannot be a local variable; the callback's copy of the pointer keeps it alive.
    auto arguments = std::make_shared<ExportArguments>();
    CLI::App* command = app.add_subcommand(
        "export", "Write the scene at one frame as glTF 2.0 (.glb or .gltf), instances included "
                  "(runs the module built into the tool)");
    command->footer(
        "What it writes: the host's objects that the camera sees as meshes; every enabled Varnix "
        "instancer's instances through EXT_mesh_gpu_instancing (each representative's mesh once; "
        "per instance TRANSLATION, ROTATION, SCALE, _ID = the instance's number in `varnix "
        "nodes`, _COLOR_0 = its tint where a tint shader colours it; a sheared instance as a node "
        "of its own with its geometry in place, counted in the note); the render camera; the "
        "lights (KHR_lights_punctual).\n"
        "Axes: the host's frame is left-handed with Y up, glTF's right-handed with Y up, both in "
        "metres: Z is mirrored, (x, y, z) -> (x, y, -z), and every polygon's corners are listed "
        "the other way round so that its front stays its front.\n"
        "Limits: a surface emitter's field is exported up to 1,000,000 instances (refused "
        "above). Base colour, luminosity, reflectivity, glossiness, transparency and sidedness "
        "become material values, a vertex colour map the surface colours from becomes COLOR_0; "
        "image maps are not carried.");
    command->add_option("scene", arguments->scene, "The scene file (.lws)")->required();
    command
        ->add_option("-o,--output", arguments->output,
                     "The file to write: .glb, or .gltf (its buffer then goes to a .bin of the "
                     "same name beside it)")
        ->required()
        ->check(kOutputFileName);
    command->add_option("--frame", arguments->frame, "The frame (default: the scene's)");
    addContentOption(*command, arguments->content);
    // `modulePath` is captured by reference, unlike the arguments, which is why the caller has to
    // keep it until the parse is over.
    command->callback(
        [arguments, &modulePath] { runSubcommand([&] { run(*arguments, modulePath); }); });
}

} // namespace cli
