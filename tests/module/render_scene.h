// A small scene rendered by the reference host with the module linked into the test: a camera at
// (0, 0, -5) looking along +Z at the origin, the module's volumetric handler (and, on request, its
// pixel filter) on the scene, and a null at the origin carrying an instancer that clones one
// object, the "representative", which itself stays out of the host's own render (unseen, and far
// below everything else). No ambient
// light, black backdrop, ray-traced shadows, reflections and refractions on.
//
//   RenderScene s;
//   s.surface().setScalar(refhost::sc::kLuminosity, 1.0);
//   s.start();
//   const Pixel p = s.render().at(4, 4);
#pragma once

#include <filesystem>

#include "refhost/render/frame_image.h"
#include "refhost/scene/scene_builder.h"
#include "refhost/session/host_session.h"

#include <memory>
#include <string>

namespace varnix::test {

struct Pixel {
    float r = 0, g = 0, b = 0, alpha = 0, depth = 0;
};

struct RenderedImage {
    refhost::render::FrameImage image;
    Pixel at(int x, int y) const;
    // The middle pixel (images have odd sizes here, so it looks straight down the axis).
    Pixel centre() const { return at(image.width / 2, image.height / 2); }
};

// A quad of half-size `s` at depth `z`, facing the camera (-Z), with surface `surface`.
void addFacingQuad(refhost::ObjectMesh& mesh, double s, double z, const std::string& surface);
// One quad of half-size 0.5 at z = -0.5 facing the camera, surface `surface` ("Default", the
// representative's, unless told), so that the camera's middle ray meets it at (0, 0, -0.5), 4.5
// from the camera, with normal (0, 0, -1).
refhost::ObjectMesh facingQuad(const std::string& surface = "Default");

class RenderScene {
public:
    // `representative`: the mesh the instancer clones, placed at the origin; surface "Default".
    explicit RenderScene(refhost::ObjectMesh representative = refhost::unitCube(1.0));

    refhost::SceneBuilder builder;
    refhost::ItemId camera = 0, representative = 0, instancer = 0;
    // Where images are looked up (set before start()); empty: the scene's folder and its parent,
    // which for this never-saved scene is the working directory.
    std::filesystem::path contentDirectory;

    // The representative's surface (channels set before start()).
    refhost::Surface& surface();
    // A light of `type` at `position`, pointing along +Z unless turned; white, intensity 1.
    refhost::ItemBuilder light(refhost::LightType type, refhost::Vec3 position = {});
    // The module's pixel filter on the scene (camera rays then go through it).
    void withPixelFilter(bool enabled = true);
    // The module's saved "Just Cast Shadows" option.
    void justCastShadows() { justCastShadows_ = true; }

    void start();
    // One frame of `size` x `size` pixels, one pass.
    RenderedImage render(int size = 9, int threads = 1);
    refhost::HostSession& session() { return *session_; }

private:
    std::unique_ptr<refhost::HostSession> session_;
    bool pixelFilter_ = false, pixelFilterEnabled_ = true, justCastShadows_ = false;
};

} // namespace varnix::test
