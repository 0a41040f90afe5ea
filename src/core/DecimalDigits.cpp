/*
 * Turns floats and doubles into their shortest decimal digits, sign and exponent, then rounds
 * those digits half-up to a fixed count and writes them in scientific form. Shortest fills the
 * DecimalDigits, and ScientificDigits rounds them through RoundDecimalDigits before writing the
 * text.
 */
#include "core/DecimalDigits.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace {

// to_chars in scientific form without a precision writes the shortest digits that read back
// as the same value: "1.515035e+05".
template <typename Real> DecimalDigits Shortest(Real value)
{
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    *written.ptr = '\0';
    DecimalDigits d;
    const char* p = buffer;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    // Only digits are kept and the point is skipped, so 1.515035e+05 gives digits 1515035 and
    // exponent 5.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
    // With no e the value was inf or nan, and the digits are emptied.
    if (*p == 'e')
        d.exponent = std::atoi(p + 1);
    else
        d.digits.clear();   // inf, nan
    return d;
}

} // namespace

DecimalDigits ToDecimalDigits(float value)
{
    return Shortest(value);
}

DecimalDigits ToDecimalDigits(double value)
{
    return Shortest(value);
}

bool RoundDecimalDigits(std::string& digits, int keep)
{
    if (keep < 0) {
        digits.clear();
        return false;
    }
    if (keep >= static_cast<int>(digits.size())) {
        digits.append(keep - digits.size(), '0');
        return false;
    }
    // Half-up on the first dropped digit: 1996 kept to 3 becomes 199, then carries to 200.
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (!up)
        return false;
    for (int i = keep - 1; i >= 0; --i) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return false;
        }
    }
    // Every kept digit was 9, so 999 becomes 1000, one digit longer; true tells the caller to
    // raise the exponent.
    digits.insert(digits.begin(), '1');
    return true;
}

std::string ScientificDigits(DecimalDigits d, int decimals)
{
    // All zeros, or no digits, are written as an unsigned zero with exponent 0.
    if (d.digits.find_first_not_of('0') == std::string::npos) {
        d.digits.assign(1 + decimals, '0');
        d.exponent = 0;
        d.negative = false;
    } else if (RoundDecimalDigits(d.digits, 1 + decimals)) {
        // The carry added a leading 1, so the extra last digit goes: 9.96 at one decimal becomes
        // 1.0E+01.
        d.digits.resize(1 + decimals);
        ++d.exponent;
    }
    std::string text = d.negative ? "-" : "";
    text += d.digits[0];
    if (decimals > 0)
        text += '.' + d.digits.substr(1);
    char exponent[16];
    // The exponent has at least two digits: E+05, E-12.
    std::snprintf(exponent, sizeof exponent, "E%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    return text + exponent;
}
