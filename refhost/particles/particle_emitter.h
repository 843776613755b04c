// The built-in particle emitter an item may carry: particle state as a pure function of time.
//
// Particle k (k = 0, 1, ...; its ID, stable over its life) is born at k / birthRate seconds,
// while k < maxParticles: the system holds maxParticles particles over its whole run and never
// reuses one. It lives for `lifetime` seconds, [birth, birth + lifetime), or forever when
// lifetime <= 0. At birth it leaves the item's pivot (world position at the birth time) with
//   v0 = A(birth) * initialVelocity + jitter(seed, k)
// where A(birth) is the item's world rotation at birth (its world axes, normalized, so scaling
// the emitter does not change speeds) and the jitter is a stateless draw within
// +-velocityVariation per world axis. At age a:
//   position = pivot(birth) + v0 * a + 0.5 * gravity * a^2,  velocity = v0 + gravity * a.
// Size is `size`, scale (1, 1, 1), rotation (0, 0, 0). Nothing depends on earlier frames: any
// time can be evaluated on its own, in any order, with the same answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "refhost/motion/vec3.h"
#include "refhost/scene/item_id.h"
#include "refhost/scene/item_properties.h"

namespace refhost {

class Scene;

// Most particles one system holds, whatever maxParticles asks: a scene file that asks for
// billions would otherwise exhaust memory on the first evaluation.
inline constexpr std::size_t kParticleCapacity = std::size_t{1} << 20;

// Enable states of ParticleState::enable, the values of the particle services' enable buffer.
inline constexpr std::uint8_t kParticleDead = 0;  // died of age
inline constexpr std::uint8_t kParticleAlive = 1; // LWPST_ALIVE

// Every particle born by the evaluated time, alive or dead, in ID order (index i holds ID i).
// Vectors hold x, y, z per particle; world space, metres, seconds, radians.
struct ParticleState {
    std::vector<std::uint8_t> enable; // kParticleAlive or kParticleDead
    std::vector<std::uint32_t> id;    // k
    std::vector<float> position;      // 3 per particle; where a dead one died
    std::vector<float> size;          // 1 per particle
    std::vector<float> scale;         // 3 per particle
    std::vector<float> rotation;      // 3 per particle: heading, pitch, bank
    std::vector<float> velocity;      // 3 per particle, metres per second; at death for the dead
    std::vector<float> age;           // 1 per particle, seconds since birth

    std::size_t count() const { return id.size(); }
    std::size_t aliveCount() const;
};

// Birth time of particle `k` in seconds (k / birthRate).
double particleBirthTime(const ParticleEmitterSettings& settings, std::uint32_t k);

// How many particles are born at or before `time`: those with k / birthRate <= time, at most
// min(maxParticles, kParticleCapacity). Zero before time 0 and for a rate that is not positive.
std::size_t particlesBornBy(const ParticleEmitterSettings& settings, double time);

// The seeded variation of particle `k`'s initial velocity: each component a stateless hash of
// (seed, k, axis) mapped to [-1, 1), times the matching component of `variation`.
Vec3 particleVelocityJitter(std::uint32_t seed, std::uint32_t k, Vec3 variation);

// The particles of `item`'s emitter at `time` (seconds). Empty when the item is unknown or
// carries no emitter. Const; safe from several threads while nobody changes the scene.
ParticleState evaluateParticles(const Scene& scene, ItemId item, double time);

} // namespace refhost
