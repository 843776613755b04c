// Codes and classes the scene reader and writer share, so both sides agree on them.
#pragma once

#include <string>

#include "refhost/scene/scene_settings.h"

namespace refhost::lws {

// Limits of what a scene may ask the renderer for; larger values are refused where they are
// read, so that a typo cannot ask for gigabytes of buffers or endless recursion.
inline constexpr int kMaxFrameSide = 16384;                 // pixels per side
inline constexpr long long kMaxFramePixels = 67108864;      // 8192 x 8192
inline constexpr int kMaxSamplesPerPixel = 1024;            // AASamples
inline constexpr int kMaxRecursionDepth = 64;               // RayRecursionLimit
// Every envelope key and every animated value (positions, angles, scales, intensities): within
// this magnitude the host's single-precision geometry and its ray tracer hold the result.
inline constexpr double kMaxAnimatedValue = 1e15;
// LensFStop: a smaller f-stop makes the lens (focal length / f-stop) wider than a scene can hold.
inline constexpr double kMinFStop = 0.01;
inline constexpr int kRayTraceEffectBits = 15; // RayTraceEffects: the four bits below

// Plug-in classes that belong to the item they follow in the file; every other class (volumetric,
// pixel filter, image filter, master, ...) belongs to the scene.
bool isItemPluginClass(const std::string& className);

// Antialiasing: the file's level (-1 off, 0 low, 1 medium, 2 high, 3 extreme, 4 enhanced
// extreme) and the passes it renders (1, 5, 9, 17, 33, 65). Passes between two levels are written
// as the lower level.
int passesOfLevel(int level);
int levelOfPasses(int passes);

// RayTraceEffects bits: 1 shadows, 2 reflection, 4 refraction, 8 transparency.
void setRayTraceEffects(RenderOptions& render, int bits);
int rayTraceEffects(const RenderOptions& render);

} // namespace refhost::lws
