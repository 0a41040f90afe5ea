#!/usr/bin/env python3
"""Writes tools/kruvask/erfcx_table.h, the polynomials from which the model
evaluates erfcx(x) = exp(x^2) erfc(x) without exp or erfc.

For 0 <= x < 50 the variable y = 400 / (4 + x) lies in (7.4, 100]; on each
interval [j, j + 1] of y a polynomial of degree 6 in t = 2 (y - j) - 1 is
fitted to erfcx at Chebyshev points in 40-digit arithmetic (relative error
below 2e-17 before rounding to doubles). Larger x takes a continued fraction.
Needs mpmath.  Run from anywhere:  python3 tools/kruvask/make_erfcx.py
The output is deterministic; it records this file's FNV-1a hash, which a test
holds against the file.
"""
import os

import mpmath as mp

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "erfcx_table.h")
SCALE, SHIFT = 400, 4  # y = SCALE / (SHIFT + x)
FIRST, LAST = 7, 99    # the intervals of y that x < 50 reaches
DEGREE = 6

mp.mp.dps = 40


def erfcx(x):
    return mp.exp(x * x) * mp.erfc(x)


def fnv1a(data):
    h = 0xCBF29CE484222325
    for byte in data:
        h ^= byte
        h = (h * 0x100000001B3) % (1 << 64)
    return h


def main():
    with open(__file__, "rb") as f:
        source = f.read().replace(b"\r", b"")
    rows = []
    worst = mp.mpf(0)
    for j in range(FIRST, LAST + 1):
        def f(t, j=j):
            return erfcx(SCALE / (j + (t + 1) / 2) - SHIFT)
        coefficients, error = mp.chebyfit(f, [-1, 1], DEGREE + 1, error=True)
        worst = max(worst, error / f(mp.mpf(-1)))
        rows.append(list(reversed(coefficients)))  # from t^0 up
    lines = [
        "// Made by make_erfcx.py, whose FNV-1a kMadeBy records; do not edit.",
        "// erfcx(x) for 0 <= x < 50: on interval j - %d of y = %d / (%d + x), the" % (FIRST, SCALE, SHIFT),
        "// polynomial in t = 2 (y - j) - 1 with these coefficients from t^0 up.",
        "#pragma once",
        "",
        "namespace kruvask::erfcx_table {",
        "",
        "constexpr unsigned long long kMadeBy = 0x%016XULL;" % fnv1a(source),
        "constexpr double kScale = %d, kShift = %d;" % (SCALE, SHIFT),
        "constexpr int kFirst = %d, kLast = %d, kDegree = %d;" % (FIRST, LAST, DEGREE),
        "constexpr double kCoefficients[kLast - kFirst + 1][kDegree + 1] = {",
    ]
    for j, row in zip(range(FIRST, LAST + 1), rows):
        values = ", ".join(mp.nstr(c, 17, min_fixed=1, max_fixed=0) for c in row)
        lines.append("    {%s},  // %d" % (values, j))
    lines += ["};", "", "}  // namespace kruvask::erfcx_table", ""]
    with open(OUT, "w", newline="\n") as out:
        out.write("\n".join(lines))
    print("wrote %s, largest relative error of the fits %s" % (OUT, mp.nstr(worst, 3)))


if __name__ == "__main__":
    main()
