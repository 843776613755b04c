/*
 * Gives the lens position of a pass from fixed tables of polar points, so the result depends on
 * nothing but the pass count and the pass number. lensOffset picks the table by the exact count,
 * and entry limits the pass to that table and converts its polar point to x and y. A count without
 * a table looks from the centre.
 */
#include "shading_model/lens_offsets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

namespace varnix {
namespace {

// The angle runs from the x axis towards y. No radius in the tables exceeds 0.5, so no offset is
// longer than 0.48 once entry has scaled it.
struct Polar {
    double radius, degrees;
};

// Entry 0 of every pattern is the centre; the pattern for 9 passes ends with the centre again.
constexpr std::array<Polar, 10> kNine{{{0, 0},
                                       {0.5, 300},
                                       {0.5, 120},
                                       {0.2, 330},
                                       {0.5, 180},
                                       {0.5, 0},
                                       {0.2, 210},
                                       {0.5, 60},
                                       {0.5, 240},
                                       {0, 0}}};
// Between the two centres lie ten points at radius 0.5, 36 degrees apart, and six at 0.25, 60
// degrees apart.
constexpr std::array<Polar, 18> kSeventeen{{{0, 0},     {0.5, 288},  {0.25, 150}, {0.5, 36},
                                            {0.5, 216}, {0.25, 270}, {0.5, 108},  {0.25, 30},
                                            {0.5, 180}, {0.5, 0},    {0.25, 210}, {0.5, 72},
                                            {0.25, 90}, {0.5, 324},  {0.5, 144},  {0.25, 330},
                                            {0.5, 252}, {0, 0}}};
constexpr double kThird = 1.0 / 3.0, kSixth = 1.0 / 6.0;
// One centre, then rings of 16, 10 and 6 points at radii 0.5, kThird and kSixth. Unlike the other
// tables it has no closing centre.
constexpr std::array<Polar, 33> kThirtyThree{{{0, 0},          {0.5, 292.5},    {kThird, 144},
                                              {0.5, 45},       {0.5, 202.5},    {kSixth, 270},
                                              {kThird, 72},    {0.5, 337.5},    {kThird, 180},
                                              {0.5, 90},       {kSixth, 30},    {0.5, 247.5},
                                              {kThird, 324},   {0.5, 135},      {0.5, 22.5},
                                              {kSixth, 150},   {kThird, 252},   {0.5, 180},
                                              {kThird, 36},    {0.5, 315},      {kSixth, 90},
                                              {0.5, 225},      {kThird, 0},     {0.5, 157.5},
                                              {0.5, 270},      {kSixth, 330},   {kThird, 216},
                                              {0.5, 112.5},    {kThird, 288},   {0.5, 67.5},
                                              {kSixth, 210},   {0.5, 0},        {kThird, 108}}};

// Pass 1 of kNine is radius 0.5 at 300 degrees, which becomes about (0.24, -0.416).
LensOffset entry(std::span<const Polar> pattern, int usable, int pass) {
    const int i = std::clamp(pass, 0, usable);
    // Reached by pass 33 of kThirtyThree, whose last index is 32: it gets the centre instead of a
    // read past the end.
    if (i >= static_cast<int>(pattern.size())) return {};
    const Polar p = pattern[static_cast<std::size_t>(i)];
    const double a = p.degrees * std::numbers::pi / 180.0;
    return {0.96 * p.radius * std::cos(a), 0.96 * p.radius * std::sin(a)};
}

} // namespace

LensOffset lensOffset(int maxSamples, int pass) {
    switch (maxSamples) {
    case 9:
        return entry(kNine, 9, pass);
    case 17:
        return entry(kSeventeen, 17, pass);
    case 33:
        return entry(kThirtyThree, 33, pass);
    default:
        return {};
    }
}

} // namespace varnix
