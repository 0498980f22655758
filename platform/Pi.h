#pragma once
// Pi, once, in the two precisions the program turns angles in. The float is the double rounded
// to nearest, so its double is exact in float too.
namespace kestrin {

constexpr double kPi = 3.14159265358979323846;
constexpr float kPiF = static_cast<float>(kPi);
constexpr float kTwoPiF = 2 * kPiF;

// An angle in degrees as the smoothing angle and the typed rotations turn it into radians: in
// float, a quotient by the full turn and then a product, the order their stored results keep.
constexpr float RadiansByTurn(float degrees) { return degrees / 360.0f * kTwoPiF; }

}  // namespace kestrin
