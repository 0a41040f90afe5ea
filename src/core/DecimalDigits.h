#pragma once

#include <string>

// A single-precision value as the seven significant decimal digits it carries, for
// formats that round in decimal the way the user reads the number.
struct DecimalDigits {
    bool negative = false;
    std::string digits;   // seven digits, the first non-zero unless the value is zero
    int exponent = 0;     // value = d.dddddd x 10^exponent
};

DecimalDigits ToDecimalDigits(float value);

// Keeps the first `keep` digits, rounding half away from zero (padding with zeros when
// there are fewer); returns true when the rounding carried into a new leading digit.
bool RoundDecimalDigits(std::string& digits, int keep);
