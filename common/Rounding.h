#pragma once
// Number rules shared by every layer: rounding goes to the nearest integer with halves to
// even (2.5 -> 2, 3.5 -> 4); "div" drops the fraction toward zero (C++'s own integer /).
#include <cmath>
#include <cstdint>

inline int roundHalfEven(double v)
{
    // nearbyint follows the current rounding mode, which is round-to-nearest-even by default.
    return static_cast<int>(std::nearbyint(v));
}
