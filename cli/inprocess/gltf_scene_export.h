// A scene as the renderer sees it at the session's time, put into a glTF 2.0 file: the host's
// own objects that the camera sees as plain meshes; every enabled instancer's instances through
// EXT_mesh_gpu_instancing, each representative's mesh written once (per tint shader that colours
// it) with per-instance TRANSLATION, ROTATION and SCALE, `_ID` (the instance's number within its
// instancer) and, where a tint shader colours the mesh, `_COLOR_0` (the gradient's colour at the
// instance's random value, which multiplies the base colour); an instance whose matrix is no
// rotation and scale (sheared, or flattened) as a node of its own with its geometry moved into
// place, since glTF's node matrices must decompose into translation, rotation and scale. Then the
// render camera and the lights (KHR_lights_punctual). Everything in glTF's right-handed frame
// (gltf_frame.h); materials carry the surfaces' base colour, luminosity, reflectivity as
// metalness, glossiness as roughness, transparency as alpha and double-sidedness, and vertex
// colouring from a map as COLOR_0; image maps and procedural textures are not carried.
#pragma once

#include <cstdint>
#include <string>

#include "cli/inprocess/gltf_file.h"
#include "refhost/session/host_session.h"

namespace cli {

// Most instances one surface emitter's field may export: its instances are made only where rays
// meet them, and a field of 64 per polygon corner can reach billions; the export holds 56 bytes
// per instance.
inline constexpr std::uint64_t kExportSurfaceInstanceLimit = 1000000;

// What an export holds, for the note the command prints.
struct ExportSummary {
    std::size_t hostObjects = 0;
    std::size_t instancers = 0;
    std::uint64_t instances = 0;        // every instance with geometry
    std::uint64_t shearedInstances = 0; // of those, exported as nodes of their own
    std::size_t lights = 0;
    std::size_t approximatedLights = 0; // linear and area lights, exported as point lights
    bool camera = false;
};

// Builds the export of the session's scene (attached, at its time). `sceneFile` names the scene
// in messages. Throws std::runtime_error naming the scene and the item: a surface emitter above
// kExportSurfaceInstanceLimit, instances that fail to build.
GltfFile exportScene(refhost::HostSession& session, const std::string& sceneFile,
                     ExportSummary& summary);

} // namespace cli
