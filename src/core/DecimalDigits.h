#pragma once

#include <string>

// A value as the decimal digits a person reads in it: the fewest significant digits that give
// the value back (0.15 is "15" at exponent -1, not the binary 0.1499999999999999944...), so
// that formats round the number as it was typed or stored, not its binary neighbour.
struct DecimalDigits {
    bool negative = false;
    std::string digits;   // the first non-zero unless the value is zero ("0"); none for inf and NaN
    int exponent = 0;     // value = d.ddd... x 10^exponent
};

DecimalDigits ToDecimalDigits(float value);
DecimalDigits ToDecimalDigits(double value);

// Keeps the first `keep` digits, rounding half away from zero (padding with zeros when
// there are fewer); returns true when the rounding carried into a new leading digit.
bool RoundDecimalDigits(std::string& digits, int keep);

// "d.ddE+xx": one digit, `decimals` decimals, at least two exponent digits; zero gives
// "0.00E+00". The digits of a finite value only.
std::string ScientificDigits(DecimalDigits d, int decimals);
