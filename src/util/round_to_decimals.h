#pragma once

namespace k27305 {

// Rounds half away from zero to the given number of decimals (negative: to tens, hundreds, ...), on the
// decimal value of the double to 15 significant digits, so 2.345 gives 2.35 although 2.345 is not exact
// in binary, and 1.15 * 3 (3.4499999999999997) gives 3.5 with one decimal. A value that already has no
// more than the requested decimals, NaN and infinities are returned unchanged; a zero result is +0.
double RoundToDecimals(double value, int decimals);

}  // namespace k27305
