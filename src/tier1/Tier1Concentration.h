#pragma once

#include <QString>

#include <optional>

// The checks of the Tier 1 leachate concentrations (mg/L).
namespace Tier1Concentration {

inline constexpr double kLimit = 1000.0;
// The column's unit, which a typed concentration may carry ("5 mg/L").
inline const QString kUnit = QStringLiteral("mg/L");

// The number a concentration cell's text holds (blanks anywhere skipped, the column's unit
// allowed after it); 0 when it holds anything else, as an empty text does.
double Read(const QString& text);

enum class CellCheck { Accepted, OutOfRange, NotPositive, NotANumber };
// The check of one edited cell: 0 < x <= 1000 is accepted. A number too large or too small
// for a double ("1E400", "1E-400") is out of range; a text that holds anything besides one number ("2,5",
// "1,000", "12abc") is none, never the number it begins with.
CellCheck CheckCell(const QString& text);

// A recorded solubility that the value exceeds; equal passes.
bool ExceedsSolubility(double value, std::optional<double> solubility);

// Whether a new cell text changes the concentration the old one gave.
bool Changes(const QString& oldText, const QString& newText);

} // namespace Tier1Concentration
