// The shader access record of a host surface point: filled from a shading sample for the
// module's shader handlers (and for rayShade), and read back after a shader changed it.
#pragma once

#include <vector>

#include "framework/host/lwshader.h"
#include "framework/host/lwtxtr.h"
#include "refhost/loader/handler_server.h"
#include "refhost/render/volume_handlers.h"
#include "refhost/shading/surface_sample.h"

namespace refhost::render {

// Inputs from `mp` (position, normals, ray, transforms, corners, surface, polygon) and outputs
// from `s`; roughness is 1 / exponent. `rayFlags` are the LWRT_* bits of the ray.
void fillShaderAccess(const shading::SurfaceSample& s, const LWMicropol& mp,
                      const RayFunctions& functions, int rayFlags, int bounces,
                      LWShaderAccess& access);

// Takes back what a shader may change: normal, colour, luminosity, diffuse, specularity, mirror,
// transparency, eta, roughness (exponent = 1 / roughness, glossiness = log1024(exponent / 4)),
// translucency, colour highlights and filter, blurring. Non-finite values are ignored.
void readShaderAccess(const LWShaderAccess& access, shading::SurfaceSample& s);

// Runs `shaders` in order on the sample (each sees what the one before wrote).
void applyShaders(const std::vector<Instance*>& shaders, const LWMicropol& mp,
                  const RayFunctions& functions, int rayFlags, int bounces,
                  shading::SurfaceSample& s);

} // namespace refhost::render
