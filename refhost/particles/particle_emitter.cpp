#include "refhost/particles/particle_emitter.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "refhost/scene/scene.h"
#include "refhost/scene/scene_transform.h"

namespace refhost {
namespace {

// SplitMix64 finalizer: a bijective 64-bit mix, so distinct inputs never collide.
std::uint64_t mix64(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// In [-1, 1): 53 bits of the hash of (seed, k, axis).
double signedUnit(std::uint32_t seed, std::uint32_t k, std::uint32_t axis) {
    std::uint64_t h = mix64(mix64((std::uint64_t{seed} << 32) | k) + axis);
    return static_cast<double>(h >> 11) * 0x1.0p-52 - 1.0;
}

// Unit vector along `v`; the zero vector stays zero (a collapsed axis gives no speed).
Vec3 unit(Vec3 v) {
    double l = length(v);
    return l > 0.0 ? v * (1.0 / l) : Vec3{};
}

void push3(std::vector<float>& out, Vec3 v) {
    out.push_back(static_cast<float>(v.x));
    out.push_back(static_cast<float>(v.y));
    out.push_back(static_cast<float>(v.z));
}

std::size_t capacity(const ParticleEmitterSettings& s) {
    if (s.maxParticles <= 0) return 0;
    return std::min(static_cast<std::size_t>(s.maxParticles), kParticleCapacity);
}

} // namespace

std::size_t ParticleState::aliveCount() const {
    return static_cast<std::size_t>(std::count(enable.begin(), enable.end(), kParticleAlive));
}

double particleBirthTime(const ParticleEmitterSettings& settings, std::uint32_t k) {
    return static_cast<double>(k) / settings.birthRate;
}

std::size_t particlesBornBy(const ParticleEmitterSettings& settings, double time) {
    const double rate = settings.birthRate;
    if (!(rate > 0.0) || !std::isfinite(rate) || !(time >= 0.0)) return 0;
    const std::size_t cap = capacity(settings);
    const double estimate = std::floor(time * rate) + 1.0;
    std::size_t n = estimate < static_cast<double>(cap) ? static_cast<std::size_t>(estimate) : cap;
    // The product may round across a birth; settle on the exact rule k / rate <= time.
    auto bornBy = [&](std::size_t k) {
        return particleBirthTime(settings, static_cast<std::uint32_t>(k)) <= time;
    };
    while (n > 0 && !bornBy(n - 1))
        --n;
    while (n < cap && bornBy(n))
        ++n;
    return n;
}

Vec3 particleVelocityJitter(std::uint32_t seed, std::uint32_t k, Vec3 variation) {
    return {signedUnit(seed, k, 0) * variation.x, signedUnit(seed, k, 1) * variation.y,
            signedUnit(seed, k, 2) * variation.z};
}

ParticleState evaluateParticles(const Scene& scene, ItemId item, double time) {
    ParticleState state;
    const Item* it = scene.item(item);
    if (!it || !it->particles) return state;
    const ParticleEmitterSettings& s = *it->particles;
    const std::size_t n = particlesBornBy(s, time);
    const bool forever = !(s.lifetime > 0.0);

    state.enable.reserve(n);
    state.id.reserve(n);
    state.position.reserve(3 * n);
    state.size.reserve(n);
    state.scale.reserve(3 * n);
    state.rotation.reserve(3 * n);
    state.velocity.reserve(3 * n);
    state.age.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto k = static_cast<std::uint32_t>(i);
        const double birth = particleBirthTime(s, k);
        const double age = time - birth;
        const bool alive = forever || age < s.lifetime;
        const double a = alive ? age : s.lifetime; // a dead particle stays where it died

        // The emitter as it stood at the particle's birth.
        std::optional<Matrix34> m = worldMatrix(scene, item, birth);
        const Matrix34 world = m ? *m : Matrix34::identity();
        const Vec3 origin = applyPoint(world, it->pivot);
        const Vec3 v0 = unit(world.column(0)) * s.initialVelocity.x +
                        unit(world.column(1)) * s.initialVelocity.y +
                        unit(world.column(2)) * s.initialVelocity.z +
                        particleVelocityJitter(s.seed, k, s.velocityVariation);

        state.enable.push_back(alive ? kParticleAlive : kParticleDead);
        state.id.push_back(k);
        push3(state.position, origin + v0 * a + s.gravity * (0.5 * a * a));
        state.size.push_back(static_cast<float>(s.size));
        push3(state.scale, {1.0, 1.0, 1.0});
        push3(state.rotation, {0.0, 0.0, 0.0});
        push3(state.velocity, v0 + s.gravity * a);
        state.age.push_back(static_cast<float>(age));
    }
    return state;
}

} // namespace refhost
