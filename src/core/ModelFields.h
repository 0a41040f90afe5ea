#pragma once

#include <QString>

// Fixed-column fields of the model input files: each value replaces a range of
// columns (counted from 1, both ends included) of a template line.
namespace Analysis {

// value formatted by `format` (a number pattern, or "ZELK" for FormatValue),
// right-aligned in columns firstCol..lastCol of line. A text wider than the
// field is written whole and pushes the rest of the line to the right.
QString PutNumber(const QString& line, float value, const QString& format, int firstCol, int lastCol);

// text right-aligned in columns firstCol..lastCol of line, as PutNumber.
QString PutText(const QString& line, const QString& text, int firstCol, int lastCol);

// value by a number pattern of "0", "#", "." and "E+00" (see PutNumber).
QString FormatPattern(float value, const QString& pattern);

} // namespace Analysis
