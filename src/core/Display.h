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

// The forms in which the program shows a number, on its screens and in its reports alike:
// each rounds the number as it was typed or stored, the fewest decimal digits that give the
// value back (of the single-precision value for Computed, which shows singles), halves away
// from zero: 151503.5 to six digits is 151504, 1.005 to three is 1.01 (as a double 1.005 is
// a little less than 1.005).
enum class NumberForm {
    Computed,     // FormatValue: "0.00E+00" outside 0.001 to 1000, else "###0" or "###0.####"
    Scientific,   // "0.00E+00": 1.7E+07 -> "1.70E+07", 0.5 -> "5.00E-01"
    Property,     // six significant digits, the exponent form below 1E-04 and from 1E+06 up
    Stored,       // fifteen significant digits, the exponent form below 1E-04 and from 1E+15 up
    Plain,        // fifteen significant digits, never the exponent form: 0.00001, 100000000
};

// The one formatter of numbers that are shown; inf and NaN show as "INF", "-INF" and "NAN".
QString Format(double value, NumberForm form);

// A computed single-precision value as grids, labels and the model input files show it.
QString FormatValue(float value);

// A constituent's stored property as the properties page shows it, the "Scientific" form.
QString FormatScientific(double value);

// Any other value of the constituent database as the browser and the reports show it
// (1.69983772586725 -> "1.69984", 17000000 -> "1.7E+07", 0.00555 -> "0.00555").
QString FormatConstituentValue(double value);

// How a typed text may write a number. Every form is an optional sign, digits with at most
// one period (one digit at least) and an optional exponent: "E" or "e", a sign, digits.
struct NumberSyntax {
    // Blanks before and after the number (leading blanks, tabs and line breaks for a text the
    // number begins; any white space around a typed value).
    bool blanksAround = true;
    // Blanks inside the number are passed over too ("1 000").
    bool innerBlanks = false;
    // Besides: blanks anywhere, also in the exponent, "D" for the exponent's "E", and "&H" and
    // "&O" before hexadecimal and octal digits.
    bool wideForms = false;
    // The unit of the value's own column may follow a typed value ("5 mg/L", any letter case).
    QString unit;
};

// A typed value read once: whether the text is a number and what number. The program reads
// a period as the decimal point in every locale, so a comma is never guessed at: "2,5" may
// mean 2.5 or 25, "1,000" 1 or 1000, and both are no numbers; neither are "12abc", "1.2.3"
// or "2 - 3".
struct TypedNumber {
    bool isNumber = false;          // all the text is a number, besides what the syntax allows
    std::optional<double> value;    // its value; none also when no double holds it: "1E400",
                                    // and "1E-400", which would read as 0
    // A number that no double holds: it lies outside every range a page allows.
    bool OutOfDoubleRange() const { return isNumber && !value; }
};
TypedNumber ReadTypedNumber(const QString& text, const NumberSyntax& syntax = {});

// The number a text begins with, by the same syntax (its unit aside), and 0 when it begins
// with none or no double holds it: " -3.25 m" reads -3.25, "1.2.3" 1.2, "abc" 0.
double ReadNumber(const QString& text, const NumberSyntax& syntax = {});

// Qt applications start in the user's locale, where the C library reads and writes "0,5".
// The program's own numbers never go through it (from_chars and Qt's conversions, and the
// feasibility library under a locale of its own), and anything may set the locale again;
// this puts the period back for whatever else in the process uses the C library.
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
