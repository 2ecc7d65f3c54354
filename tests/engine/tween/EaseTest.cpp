/*
 * Checks the easing curves by value. A table of expected samples drives the first test, which
 * compares them with Evaluate within a small tolerance and then demands exact ends. The second
 * test covers what five samples miss: the extremes of the back curves between them, and times
 * outside 0 to 1. Evaluate is called with nothing but a curve and a time, so no World is needed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/tween/Ease.h"

namespace {

using engine::Ease;
using engine::Evaluate;

struct Curve {
  Ease ease;
  float at[5];  // t = 0, 0.25, 0.5, 0.75, 1, from the standard formulas
};

// Each Out row mirrors its In row as 1 - In(1 - t): OutQuad at 0.25 is 1 - 0.5625 = 0.4375. A
// corrected value therefore usually means changing its mirror too.
const std::vector<Curve> kCurves = {
    {Ease::Linear, {0, 0.25f, 0.5f, 0.75f, 1}},
    {Ease::InQuad, {0, 0.0625f, 0.25f, 0.5625f, 1}},
    {Ease::OutQuad, {0, 0.4375f, 0.75f, 0.9375f, 1}},
    {Ease::InOutQuad, {0, 0.125f, 0.5f, 0.875f, 1}},
    {Ease::InCubic, {0, 0.015625f, 0.125f, 0.421875f, 1}},
    {Ease::OutCubic, {0, 0.578125f, 0.875f, 0.984375f, 1}},
    {Ease::InOutCubic, {0, 0.0625f, 0.5f, 0.9375f, 1}},
    {Ease::InQuart, {0, 0.00390625f, 0.0625f, 0.3164062f, 1}},
    {Ease::OutQuart, {0, 0.6835938f, 0.9375f, 0.9960938f, 1}},
    {Ease::InOutQuart, {0, 0.03125f, 0.5f, 0.96875f, 1}},
    {Ease::InQuint, {0, 0.0009765625f, 0.03125f, 0.2373047f, 1}},
    {Ease::OutQuint, {0, 0.7626953f, 0.96875f, 0.9990234f, 1}},
    {Ease::InOutQuint, {0, 0.015625f, 0.5f, 0.984375f, 1}},
    {Ease::InSine, {0, 0.07612047f, 0.2928932f, 0.6173166f, 1}},
    {Ease::OutSine, {0, 0.3826834f, 0.7071068f, 0.9238795f, 1}},
    {Ease::InOutSine, {0, 0.1464466f, 0.5f, 0.8535534f, 1}},
    {Ease::InExpo, {0, 0.005524272f, 0.03125f, 0.1767767f, 1}},
    {Ease::OutExpo, {0, 0.8232233f, 0.96875f, 0.9944757f, 1}},
    {Ease::InOutExpo, {0, 0.015625f, 0.5f, 0.984375f, 1}},
    {Ease::InCirc, {0, 0.03175416f, 0.1339746f, 0.3385622f, 1}},
    {Ease::OutCirc, {0, 0.6614378f, 0.8660254f, 0.9682458f, 1}},
    {Ease::InOutCirc, {0, 0.0669873f, 0.5f, 0.9330127f, 1}},
    {Ease::InBack, {0, -0.06413656f, -0.0876975f, 0.1825903f, 1}},
    {Ease::OutBack, {0, 0.8174097f, 1.087697f, 1.064137f, 1}},
    {Ease::InOutBack, {0, -0.09968184f, 0.5f, 1.099682f, 1}},
    {Ease::InElastic, {0, -0.005524272f, -0.015625f, 0.08838835f, 1}},
    {Ease::OutElastic, {0, 0.9116117f, 1.015625f, 1.005524f, 1}},
    {Ease::InOutElastic, {0, 0.01196944f, 0.5f, 0.9880306f, 1}},
    {Ease::InBounce, {0, 0.02734375f, 0.234375f, 0.5273438f, 1}},
    {Ease::OutBounce, {0, 0.4726562f, 0.765625f, 0.9726562f, 1}},
    {Ease::InOutBounce, {0, 0.1171875f, 0.5f, 0.8828125f, 1}},
};

TEST(EaseTest, CurvesMatchTheStandardFormulas) {
  ASSERT_EQ(kCurves.size(), 31u) << "every curve is in the table";
  // Has to match the columns of Curve::at, as both are read with the same index.
  const float ts[5] = {0, 0.25f, 0.5f, 0.75f, 1};
  for (const Curve& c : kCurves) {
    const char* name = engine::EnumNames<Ease>::names[static_cast<int>(c.ease)];
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(Evaluate(c.ease, ts[i]), c.at[i], 2e-6f) << name << " at t = " << ts[i];
    // The ends are exact, so a finished tween lands on its end value.
    EXPECT_EQ(Evaluate(c.ease, 0), 0.f) << name;
    // The plain OutExpo formula, 1 - 2^(-10t), gives about 0.99902 here, so this end does not come
    // out right by itself.
    EXPECT_EQ(Evaluate(c.ease, 1), 1.f) << name;
  }
}

TEST(EaseTest, BackOvershootsAndBounceAndElasticSettleExactly) {
  float lowest = 1, highest = 0;
  // InBack is lowest near t = 0.42 and OutBack highest near 0.58, both between the table's
  // samples; steps of 0.001 come close enough for the tolerance below.
  for (int i = 0; i <= 1000; ++i) {
    const float t = static_cast<float>(i) / 1000;
    lowest = std::min(lowest, Evaluate(Ease::InBack, t));
    highest = std::max(highest, Evaluate(Ease::OutBack, t));
  }
  // The standard overshoot of 1.70158 dips and peaks by about 10%.
  EXPECT_NEAR(lowest, -0.1f, 0.001f);
  EXPECT_NEAR(highest, 1.1f, 0.001f);
  for (Ease e : {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, Ease::InElastic, Ease::OutElastic, Ease::InOutElastic})
    EXPECT_EQ(Evaluate(e, 1.f), 1.f);
  // Out of range time is clamped.
  EXPECT_EQ(Evaluate(Ease::OutBack, 2.f), 1.f);
  // Unclamped, the InBack cubic would give -2.70158 - 1.70158, about -4.4, at t = -1.
  EXPECT_EQ(Evaluate(Ease::InBack, -1.f), 0.f);
}

}  // namespace
