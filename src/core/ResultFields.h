#pragma once

#include <QList>
#include <QString>

#include <optional>

// The result values of the model's result file and of a saved analysis's result lines,
// read only in the one form and at the one place their writers put them: a field that is
// not exactly that is no result, never a number read from part of it.
namespace ResultFields {

// A result value as both files hold it: "1.2345E-03", 0 as "0.0000E+00" and the failed
// read -999 as "-9.9900E+02".
QString ValueText(double value);

// The value of one field of the model's percentile line: twelve columns holding two blanks
// and a value "0.0000E+00" of at least 0. The model writes 0 below 1E-99, and its results
// never reach 1E+100 (they stay below its leachate concentration, which it refuses above
// 1E+6), so a three-digit exponent is no value of its.
std::optional<double> ModelField(QStringView field);

// One saved result line: the result file's name filled with blanks to 40 columns, then
// the values three blanks apart, with three blanks after the third.
QString SavedLine(const QString& resultFileName, const QList<double>& values);

// The values of a saved result line: a name ending in ".sat" (any case) and blanks in
// columns 1 to 40, then from column 41 three values as the model's fields hold them, or
// -9.9900E+02, three blanks apart, and optionally three blanks and a fourth; blanks at
// most after the last. None when anything else stands anywhere in the line.
std::optional<QList<double>> SavedValues(QStringView line);

} // namespace ResultFields
