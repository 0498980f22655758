// The normal pass decides each pair of neighbouring faces with one threshold on their dot
// product; it must decide exactly as the arc cosine of that dot product against the limit
// does, above all next to the limit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "platform/Pi.h"
#include "scene/Geometry.h"

namespace {

// The rule itself: averaged when acos of the clamped dot product is below the limit.
bool ByArcCosine(float d, float limit) {
  d = d > 1.0f ? 1.0f : (d < -1.0f ? -1.0f : d);
  return std::acos(d) < limit;
}

}  // namespace

TEST(SmoothingTest, DecidesEveryPairAsTheArcCosineDoes) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  std::mt19937 random(5);
  std::uniform_real_distribution<float> anyDot(-1.0f, 1.0f);
  for (float degrees : {0.0f, 1e-6f, 0.01f, 1.0f, 30.0f, 45.0f, 59.5f, 60.0f, 89.99f, 90.0f, 90.01f, 120.0f, 179.99f,
                        180.0f, 180.01f, 360.0f, -1.0f, nan, inf, -inf}) {
    const float limit = kestrin::RadiansByTurn(degrees);  // as the pass computes it
    const SmoothingTest smooths(limit);
    std::vector<float> dots = {-inf, -2.0f, std::nextafter(-1.0f, -2.0f), -1.0f, -0.5f, -0.0f, 0.0f, 0.5f,
                               std::nextafter(1.0f, 0.0f), 1.0f, std::nextafter(1.0f, 2.0f), 2.0f, inf, nan};
    // Every float within 300 steps of the limit's cosine, where the two could part.
    float near = static_cast<float>(std::cos(static_cast<double>(limit)));
    if (std::isfinite(near)) {
      for (int i = 0; i < 300; ++i) near = std::nextafter(near, -2.0f);
      for (int i = 0; i < 600 && near <= 1.0f; ++i, near = std::nextafter(near, 2.0f)) dots.push_back(near);
    }
    for (int i = 0; i < 5000; ++i) dots.push_back(anyDot(random));
    for (float d : dots) ASSERT_EQ(smooths(d), ByArcCosine(d, limit)) << "angle " << degrees << ", dot " << d;
  }
}
