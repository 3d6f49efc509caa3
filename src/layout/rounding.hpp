// The two ways a fractional layout or scaling value becomes a pixel: ties-to-even rounding and truncation.
#pragma once

namespace gemsight::layout {

// Nearest integer, ties to the even neighbour (2528.5 -> 2528, 450.5 -> 450), independent of the
// floating-point environment's current rounding mode. Throws std::range_error when the result does
// not fit an int or the value is not finite.
[[nodiscard]] int round_half_even(double value);

// Drops the fraction toward zero (283.75 -> 283, -0.5 -> 0). Same range checks as round_half_even.
[[nodiscard]] int truncate_toward_zero(double value);

} // namespace gemsight::layout
