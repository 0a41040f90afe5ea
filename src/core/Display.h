#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <optional>

// Shared display functions: CAS numbers, computed values and typed numbers.
// In namespace zelk because the X11 headers that Qt includes declare a global type Display.
namespace zelk::Display {

// 50000 -> "50-00-0".
QString FormatCAS(int32_t cas);

// "50-00-0" -> 50000; hyphens and blanks are ignored, no readable digits give 0.
int32_t ParseCAS(const QString& text);

// A computed single-precision value as grids, labels and the model input files show it.
QString FormatValue(float value);

// A constituent's stored property as the properties page shows it, the "Scientific"
// form "0.00E+00": 1.7E+07 -> "1.70E+07", 0.5 -> "5.00E-01".
QString FormatScientific(double value);

// Any other value of the constituent database as the browser and the reports show it: up to
// six significant digits, in the exponent form below 1E-04 and from 1E+06 up
// (1.69983772586725 -> "1.69984", 17000000 -> "1.7E+07", 0.00555 -> "0.00555").
QString FormatConstituentValue(double value);

// The number a typed text begins with: leading blanks, an optional sign, digits
// with at most one period, an optional exponent; anything else reads as 0.
// With skipInnerBlanks, blanks anywhere in the number are passed over too.
double ReadNumber(const QString& text, bool skipInnerBlanks = false);
// The same number, but none when the text does not begin with one, and infinite (with
// its sign) when it is too large for a double: "1E400" is no 0.
std::optional<double> ReadLeadingNumber(const QString& text, bool skipInnerBlanks = false);
// A typed value: the same number, but none unless it is all the text holds besides blanks.
// The program reads a period as the decimal point in every locale, so a comma is never
// guessed at: "2,5" may mean 2.5 or 25, "1,000" 1 or 1000, and both are refused rather than
// read as 2 and 1; so are "12abc", "1.2.3" and "2 - 3". The unit of the value's own column
// after the number ("5 mg/L", any letter case) says what the number is and passes.
std::optional<double> ReadTypedNumber(const QString& text, bool skipInnerBlanks = false,
                                      const QString& unit = QString());

// Qt applications start in the user's locale, where the C library may read "0,5" and stop
// at "0.5". Typed values, stored files and the feasibility library are read through the C
// library with a period, so its number format is put back once the application exists.
void UsePeriodForCNumbers();

// The smaller of a and b (b when equal), rounded half to even, as a 16-bit integer.
int16_t MinOf(double a, double b);

// The definitions window's 30 positions (0 to 29): titles and texts, stored by the
// window when it loads.
QStringList& DefinitionTitles();
QStringList& DefinitionTexts();

// "General number" text of a stored value: up to 15 significant digits.
QString GeneralNumber(double value);

// A stored value as the program shows it: a number through GeneralNumber, any other value
// as its text, Null as empty text.
QString StoredText(const QVariant& value);

// Rounds half to even, as the program's whole-number conversions do.
int64_t RoundHalfEven(double value);

} // namespace zelk::Display
