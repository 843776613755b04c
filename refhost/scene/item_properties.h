// Per-type properties of scene items: objects, lights and cameras.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "refhost/motion/envelope.h"
#include "refhost/motion/vec3.h"
#include "refhost/scene/item_id.h"
#include "refhost/scene/object_mesh.h"
#include "refhost/scene/texture_layer.h"

namespace refhost {

struct ObjectProperties {
    // The file's geometry, shared by every item that shows one of its layers; null for a null
    // object (no mesh).
    std::shared_ptr<ObjectMesh> mesh;
    int layer = 1;        // layer number within `mesh`
    std::string filePath; // as the scene names it; empty for built and null objects
    int subdivisionDisplayLevel = 3;
    int subdivisionRenderLevel = 3;
    bool castShadow = true;
    bool receiveShadow = true;
    bool selfShadow = true;
    Envelope dissolve{0.0}; // 0 fully visible .. 1 invisible
    bool matte = false;
    Vec3 matteColor{0.0, 0.0, 0.0};
    // The clip map: a texture whose value, from 0, cuts the object's surface away where it is
    // 0.5 or more (images named by path, resolved like object images). None when absent.
    std::optional<TextureLayer> clipMap;
    bool unseenByRays = false;
    bool unseenByCamera = false;
    std::vector<ItemId> excludedLights;
    bool excludeRadiosity = false;
    bool excludeCaustics = false;
};

// Light types in the host's numbering.
enum class LightType : int { Distant = 0, Point = 1, Spot = 2, Linear = 3, Area = 4 };

// Falloff types in the host's numbering.
enum class LightFalloff : int {
    Off = 0,
    Linear = 1,
    InverseDistance = 2,
    InverseDistanceSquared = 3
};

// Shadow types in the host's numbering.
enum class ShadowType : int { Off = 0, RayTrace = 1, ShadowMap = 2 };

struct LightProperties {
    LightType type = LightType::Distant;
    Vec3 color{1.0, 1.0, 1.0};
    Envelope intensity{1.0};
    LightFalloff falloff = LightFalloff::Off;
    double range = 1.0;                    // metres; where falloff reaches its end
    double coneAngle = 0.5235987755982988; // radians, half angle of a spot light (30 deg)
    double edgeAngle = 0.0872664625997165; // radians, soft edge width (5 deg)
    ShadowType shadowType = ShadowType::RayTrace;
    Vec3 shadowColor{0.0, 0.0, 0.0};
    int quality = 4; // area and linear light sampling quality (1..5)
    bool affectDiffuse = true;
    bool affectSpecular = true;
    bool affectOpenGL = true;
};

struct CameraProperties {
    double zoomFactor = 3.2;
    int frameWidth = 640;  // pixels
    int frameHeight = 480; // pixels
    double pixelAspect = 1.0;
    int antialiasing = 1; // antialiasing passes; 1 means none
    int samplesPerPixel = 1;
    bool depthOfField = false;
    double focalDistance = 1.0; // metres
    double fStop = 4.0;
    // Motion blur: each antialiasing pass renders at its own time within an interval of
    // `blurLength` frames that ends at the frame's time.
    bool motionBlur = false;
    double blurLength = 0.5; // fraction of a frame, 0 .. 1
};

// A built-in particle emitter carried by an item. Particle state is a pure function of time.
struct ParticleEmitterSettings {
    double birthRate = 10.0;               // particles per second
    double lifetime = 2.0;                 // seconds; 0 or less means forever
    Vec3 initialVelocity{0.0, 1.0, 0.0};   // metres per second, in the item's frame
    Vec3 velocityVariation{0.0, 0.0, 0.0}; // per component, +/- range of the seeded variation
    std::uint32_t seed = 0;
    Vec3 gravity{0.0, -9.8, 0.0}; // metres per second squared, world frame
    double size = 0.1;            // metres
    int maxParticles = 1000;
};

} // namespace refhost
