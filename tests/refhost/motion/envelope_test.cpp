#include "refhost/motion/envelope.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace refhost {
namespace {

struct Sample {
    double time;
    double expected;
};

struct SpanCase {
    std::string name;
    std::vector<Key> keys;
    std::vector<Sample> samples;
};

Envelope makeEnvelope(const std::vector<Key>& keys, Behavior pre = Behavior::Constant,
                      Behavior post = Behavior::Constant) {
    Envelope env;
    for (const Key& k : keys)
        env.setKey(k);
    env.setBehaviors(pre, post);
    return env;
}

class SpanTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanTest, MatchesHandWorkedValues) {
    const SpanCase& c = GetParam();
    Envelope env = makeEnvelope(c.keys);
    for (const Sample& s : c.samples)
        EXPECT_NEAR(env.evaluate(s.time), s.expected, 1e-9) << "at time " << s.time;
}

// Hermite basis at t = 0.25: h1 0.84375, h2 0.15625, h3 0.140625, h4 -0.046875; at 0.5:
// 0.5, 0.5, 0.125, -0.125.
INSTANTIATE_TEST_SUITE_P(
    Envelope, SpanTest,
    ::testing::Values(
        SpanCase{"Linear",
                 {Key::linear(0, 0), Key::linear(1, 10), Key::linear(2, 4)},
                 {{0, 0}, {0.25, 2.5}, {0.5, 5}, {1, 10}, {1.5, 7}, {2, 4}}},
        SpanCase{"SteppedHoldsPreviousValue",
                 {Key::stepped(0, 1), Key::stepped(1, 5), Key::stepped(2, 3)},
                 {{0.5, 1}, {0.999, 1}, {1, 5}, {1.99, 5}, {2, 3}}},
        // t=c=b=0: the end keys' free tangents are the span's value change, the middle key's
        // tangent is half the change over both spans (0 here).
        SpanCase{"TcbCatmullRomLike",
                 {Key::tcb(0, 0), Key::tcb(1, 1), Key::tcb(2, 0)},
                 {{0.5, 0.625}, {1, 1}, {1.5, 0.625}, {0.25, 0.15625 + 0.140625}}},
        // Tension 1 zeroes every tangent: a smooth step between keys.
        SpanCase{"TcbFullTension",
                 {Key::tcb(0, 0, 1), Key::tcb(1, 1, 1)},
                 {{0.25, 0.15625}, {0.5, 0.5}}},
        // Continuity and bias change the tangent factors: key 1's incoming tangent with
        // c = 0.5, b = 0 and no next key is (1-c) * d = 0.5.
        SpanCase{"TcbContinuity",
                 {Key::tcb(0, 0, 1), Key::tcb(1, 1, 0, 0.5, 0)},
                 {{0.5, 0.5 - 0.125 * 0.5}}},
        SpanCase{"Hermite",
                 {Key::hermite(0, 0, 0, 2), Key::hermite(1, 1, 2, 0)},
                 {{0.25, 0.15625 + 0.140625 * 2 - 0.046875 * 2}, {0.5, 0.5}}},
        SpanCase{"BezierEqualsHermite",
                 {Key::hermite(0, 0, 0, 2, SpanType::Bezier),
                  Key::hermite(1, 1, 2, 0, SpanType::Bezier)},
                 {{0.25, 0.34375}, {0.5, 0.5}}},
        // A stored tangent is scaled by span / (span + previous span): 4 * 2/3 over 1..3.
        SpanCase{"HermiteTangentScaledByNeighbouringSpans",
                 {Key::hermite(0, 0, 0, 0), Key::hermite(1, 0, 0, 4), Key::hermite(3, 0, 0, 0)},
                 {{2, 0.125 * 4 * 2.0 / 3.0}}},
        // Handles at a third of the span: time is linear in the curve parameter.
        SpanCase{
            "Bezier2DThirdHandles",
            {Key::bezier2D(0, 0, 0, 0, 1.0 / 3, 0.5), Key::bezier2D(1, 1, -1.0 / 3, -0.5, 0, 0)},
            {{0.25, 0.296875}, {0.5, 0.5}}},
        // Half-span handles: time 0.296875 is the curve parameter 0.25, whose value is 0.15625.
        SpanCase{"Bezier2DSolvesForParameter",
                 {Key::bezier2D(0, 0, 0, 0, 0.5, 0), Key::bezier2D(1, 1, -0.5, 0, 0, 0)},
                 {{0.296875, 0.15625}, {0.5, 0.5}}}),
    [](const auto& test) { return test.param.name; });

struct BehaviorCase {
    std::string name;
    Behavior behavior;
    std::vector<Sample> samples;
};

class BehaviorTest : public ::testing::TestWithParam<BehaviorCase> {};

// Keys at 1 s (value 2) and 3 s (value 6), linear: the key range does not start at time 0.
TEST_P(BehaviorTest, PreAndPost) {
    const BehaviorCase& c = GetParam();
    Envelope env = makeEnvelope({Key::linear(1, 2), Key::linear(3, 6)}, c.behavior, c.behavior);
    for (const Sample& s : c.samples)
        EXPECT_NEAR(env.evaluate(s.time), s.expected, 1e-9) << "at time " << s.time;
}

INSTANTIATE_TEST_SUITE_P(
    Envelope, BehaviorTest,
    ::testing::Values(
        BehaviorCase{"Reset", Behavior::Reset, {{0, 0}, {4, 0}, {2, 4}}},
        BehaviorCase{"Constant", Behavior::Constant, {{0, 2}, {4, 6}, {-100, 2}}},
        BehaviorCase{"Repeat", Behavior::Repeat, {{4, 4}, {0.5, 5}, {5, 2}, {7.5, 3}}},
        // Every other copy runs backwards: just past either end mirrors back.
        BehaviorCase{
            "Oscillate", Behavior::Oscillate, {{3.5, 5}, {4, 4}, {0.5, 3}, {5.5, 3}, {-1.5, 5}}},
        // Copies shifted by (last - first) = 4: a straight line continues.
        BehaviorCase{"OffsetRepeat", Behavior::OffsetRepeat, {{4, 8}, {0.5, 1}, {7, 14}, {-3, -6}}},
        BehaviorCase{"Linear", Behavior::Linear, {{4, 8}, {0, 0}, {-1, -2}}}),
    [](const auto& test) { return test.param.name; });

TEST(Envelope, NoKeysIsZeroAndOneKeyIsConstant) {
    Envelope empty;
    EXPECT_EQ(empty.evaluate(3.0), 0.0);
    Envelope one(2.5);
    one.setBehaviors(Behavior::Reset, Behavior::Reset);
    EXPECT_EQ(one.evaluate(-10.0), 2.5);
    EXPECT_EQ(one.evaluate(10.0), 2.5);
}

TEST(Envelope, KeyAtExistingTimeReplacesIt) {
    Envelope env = makeEnvelope({Key::linear(0, 0), Key::linear(1, 1), Key::linear(1, 3)});
    ASSERT_EQ(env.keys().size(), 2u);
    EXPECT_DOUBLE_EQ(env.evaluate(0.5), 1.5);
}

TEST(Envelope, KeysSortByTimeWhateverTheInsertionOrder) {
    Envelope env = makeEnvelope({Key::linear(2, 4), Key::linear(0, 0), Key::linear(1, 1)});
    EXPECT_DOUBLE_EQ(env.evaluate(1.5), 2.5);
}

TEST(Envelope, NonFiniteTimesAnswerEndValues) {
    Envelope env = makeEnvelope({Key::linear(0, 1), Key::linear(1, 3)}, Behavior::Repeat,
                                Behavior::OffsetRepeat);
    EXPECT_EQ(env.evaluate(std::numeric_limits<double>::quiet_NaN()), 1.0);
    EXPECT_EQ(env.evaluate(-INFINITY), 1.0);
    EXPECT_EQ(env.evaluate(INFINITY), 3.0);
    EXPECT_FALSE(env.setKey(Key::linear(std::numeric_limits<double>::quiet_NaN(), 5)));
    EXPECT_FALSE(env.setKey(Key::linear(INFINITY, 5)));
    EXPECT_EQ(env.keys().size(), 2u);
}

// Channel 0 of shared/samples/move_x.lws: three TCB keys (t = c = b = 0), constant behaviours,
// at 30 frames per second.
TEST(Envelope, SampleSceneChannel) {
    const double v1 = 2.0691125392913818, v2 = -2.3748657703399658;
    Envelope env = makeEnvelope(
        {Key::tcb(0, 0), Key::tcb(0.66666666666666663, v1), Key::tcb(1.3333333333333333, v2)});
    auto atFrame = [&](double f) { return env.evaluate(f / 30.0); };
    EXPECT_DOUBLE_EQ(atFrame(40), v2);
    EXPECT_DOUBLE_EQ(atFrame(20), v1);
    EXPECT_EQ(atFrame(0), 0.0);
    EXPECT_DOUBLE_EQ(atFrame(60), v2);
    // Mid-spans: out/in tangents (v1, v2/2) and (v2/2, v2 - v1) at t = 0.5.
    EXPECT_NEAR(atFrame(10), 0.5 * v1 + 0.125 * v1 - 0.125 * (0.5 * v2), 1e-12);
    EXPECT_NEAR(atFrame(30), 0.5 * (v1 + v2) + 0.125 * (0.5 * v2) - 0.125 * (v2 - v1), 1e-12);
}

TEST(Envelope, CodesMapToEnumsAndRejectOthers) {
    SpanType s = SpanType::Tcb;
    EXPECT_TRUE(spanTypeFromCode(5, s));
    EXPECT_EQ(s, SpanType::Bezier2D);
    EXPECT_FALSE(spanTypeFromCode(6, s));
    EXPECT_FALSE(spanTypeFromCode(-1, s));
    EXPECT_EQ(s, SpanType::Bezier2D);
    Behavior b = Behavior::Reset;
    EXPECT_TRUE(behaviorFromCode(4, b));
    EXPECT_EQ(b, Behavior::OffsetRepeat);
    EXPECT_FALSE(behaviorFromCode(6, b));
}

} // namespace
} // namespace refhost
