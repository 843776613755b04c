#include "distribution/instance_transform.h"

#include "distribution/random.h"
#include "settings/representative_settings.h"

#include <cmath>

namespace varnix {

namespace {

double between(double lo, double hi, double h) {
    return lo + (hi - lo) * h;
}

double stepped(double a, double lo, double step) {
    return step == 0.0 ? a : lo + step * std::floor((a - lo) / step);
}

// The aiming step: the rotation that follows b, or false when the mode aims nowhere.
bool aimingRotation(const PreparedRepresentative& rep, const Matrix34& b, Matrix34& aim) {
    switch (rep.rotationType) {
    case RotationType::PointAt:
    case RotationType::PointAtHeading: {
        if (!rep.hasTarget) return false;
        const Vec3 d = normalize(rep.targetPosition - b.column(3));
        const Vec3 l = applyLinear(inverseLinear(b), d);
        if (rep.rotationType == RotationType::PointAt) {
            aim = aimFrame(normalize(l));
            return true;
        }
        // Heading only: the target direction with its Y part removed, at the length of l.
        const Vec3 h{l.x, 0.0, l.z};
        const double h2 = dot(h, h);
        const Vec3 n = h2 > 0.0 ? h * (1.0 / std::sqrt(h2)) : upVector;
        aim = aimFrame(normalize(n * length(l)));
        return true;
    }
    case RotationType::PointDownhill: {
        const Vec3 x = normalize(b.column(0));
        const Vec3 z = normalize(b.column(2));
        const double zlen = length(b.column(2));
        // The direction within b's XZ plane that descends fastest in world Y.
        const double theta = std::atan2(-z.y, -x.y);
        const Vec3 w = (x * std::cos(theta) + z * std::sin(theta)) * zlen;
        aim = aimFrame(normalize(applyLinear(inverseLinear(b), w)));
        return true;
    }
    default:
        return false;
    }
}

inline Vec3 anglesOf(const PreparedRepresentative& rep, double r, std::uint32_t key, int frame) {
    Vec3 a{between(rep.rotationMin.x, rep.rotationMax.x, deriveRandom(r, key + drawHeading)),
           between(rep.rotationMin.y, rep.rotationMax.y, deriveRandom(r, key + drawPitch)),
           between(rep.rotationMin.z, rep.rotationMax.z, deriveRandom(r, key + drawBank))};
    if (rep.orientation == Orientation::Spinning)
        a = a * (frame + 100.0 * deriveRandom(r, key + drawSpinPhase));
    a.x = stepped(a.x, rep.rotationMin.x, rep.rotationStep.x);
    a.y = stepped(a.y, rep.rotationMin.y, rep.rotationStep.y);
    a.z = stepped(a.z, rep.rotationMin.z, rep.rotationStep.z);
    return a;
}

inline Vec3 scaleOf(const PreparedRepresentative& rep, double r, std::uint32_t key,
                    const EmitterLocation& location) {
    Vec3 s;
    s.x = between(rep.scaleMin.x, rep.scaleMax.x, deriveRandom(r, key + drawScaleX));
    if (rep.scaleType == ScaleType::RandomScale) {
        s.y = between(rep.scaleMin.y, rep.scaleMax.y, deriveRandom(r, key + drawScaleY));
        s.z = between(rep.scaleMin.z, rep.scaleMax.z, deriveRandom(r, key + drawScaleZ));
    } else {
        s.y = s.z = s.x;
    }
    if (rep.scaleMap.valid())
        if (const auto w = weightMapAverage(rep.scaleMap, location); w && std::isfinite(*w))
            s = s * *w;
    return s;
}

} // namespace

Vec3 instanceAngles(const PreparedRepresentative& rep, double r, std::uint32_t key, int frame) {
    return anglesOf(rep, r, key, frame);
}

Vec3 instanceScale(const PreparedRepresentative& rep, double r, std::uint32_t key,
                   const EmitterLocation& location) {
    return scaleOf(rep, r, key, location);
}

void instanceTransform(const PreparedRepresentative& rep, Matrix34& b, double r, std::uint32_t key,
                       const EmitterLocation& location, int frame) {
    Matrix34 aim;
    if (aimingRotation(rep, b, aim)) postMultiplyLinear(b, aim);
    const Vec3 a = anglesOf(rep, r, key, frame);
    const Vec3 s = scaleOf(rep, r, key, location);
    // Rotation and scale in one product: Ry·Rx·Rz·diag(s) scales the columns.
    Matrix34 rs = rotationHpb(a.x, a.y, a.z);
    for (int row = 0; row < 3; ++row) {
        rs.m[row * 4 + 0] *= s.x;
        rs.m[row * 4 + 1] *= s.y;
        rs.m[row * 4 + 2] *= s.z;
    }
    postMultiplyLinear(b, rs);
}

} // namespace varnix
