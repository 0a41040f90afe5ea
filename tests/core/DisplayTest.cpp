/*
 * Tests the zelk::Display helpers that turn numbers into display text and typed text back into
 * numbers. Most tests are a table of inputs and expected results, looped over with EXPECT so that
 * one failing row does not hide the others. Each failure message streams the input so the row can
 * be found. The locale test relies on DecimalCommaLocale to put the C library under a decimal
 * comma while it lives, and it is skipped when that locale is not installed.
 */
#include "core/Display.h"
#include "support/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>

namespace {

struct FormatCase {
    float value;
    const char* text;
};

TEST(FormatValue, PatternsAndLimits)
{
    // The rows mark where FormatValue's forms meet. 1000 and 0.001 print plainly, while 1000.25
    // and 0.0009999 switch to scientific form with two decimals. Zero takes the scientific form,
    // 0.00E+00.
    const FormatCase cases[] = {
        {1234.5f, "1.23E+03"},   {0.0001234f, "1.23E-04"}, {1000.0f, "1000"},
        {0.001f, "0.001"},       {12.3456789f, "12.3457"}, {0.5f, "0.5"},
        {-3.0f, "-3"},           {-2.5f, "-2.5"},          {1000.25f, "1.00E+03"},
        {0.0009999f, "1.00E-03"}, {1000.5f, "1.00E+03"},   {0.0f, "0.00E+00"},
        {-0.0005f, "-5.00E-04"}, {999.99994f, "999.9999"}, {2.00001f, "2."},
        {1.0e8f, "1.00E+08"},    {9.996e-5f, "1.00E-04"},  {1.5e-12f, "1.50E-12"},
        {3.2e22f, "3.20E+22"},   {0.1f, "0.1"},            {999.0f, "999"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zelk::Display::FormatValue(c.value).toStdString(), c.text) << "value " << c.value;
}

// Every form rounds the number as it was typed or stored, halves away from zero, whether or
// not the double holds the half exactly (151503.5 does, 1.005 and 9.995 do not).
TEST(Format, HalvesOfTheDecimalValueRoundAwayFromZero)
{
    using zelk::Display::FormatConstituentValue;
    using zelk::Display::FormatScientific;
    using zelk::Display::GeneralNumber;
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        // All three formatters share the signature QString(double), so one table of function
        // pointers can check them together.
        QString (*format)(double);
        double value;
        const char* text;
    } cases[] = {
        {FormatConstituentValue, 151503.5, "151504"},   {FormatConstituentValue, 81507.25, "81507.3"},
        {FormatConstituentValue, -151503.5, "-151504"}, {FormatConstituentValue, 0.000123456789, "0.000123457"},
        {FormatConstituentValue, 1.69983772586725, "1.69984"}, {FormatConstituentValue, 17000000, "1.7E+07"},
        {FormatConstituentValue, 0.00555, "0.00555"},   {FormatConstituentValue, 999999.5, "1E+06"},
        {FormatConstituentValue, 1e-5, "1E-05"},        {FormatConstituentValue, 0.0, "0"},
        {FormatConstituentValue, 100, "100"},           {FormatConstituentValue, 0.1 + 0.2, "0.3"},
        {FormatScientific, 1.005, "1.01E+00"},          {FormatScientific, 9.995, "1.00E+01"},
        {FormatScientific, 112500, "1.13E+05"},         {FormatScientific, -2.675, "-2.68E+00"},
        {FormatScientific, 0.0, "0.00E+00"},            {FormatScientific, 17000000, "1.70E+07"},
        {FormatScientific, 1e-300, "1.00E-300"},        {FormatScientific, inf, "INF"},
        {GeneralNumber, 0.1 + 0.2, "0.3"},              {GeneralNumber, 2.5e-5, "2.5E-05"},
        {GeneralNumber, 0.15846, "0.15846"},            {GeneralNumber, -inf, "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.format(c.value).toStdString(), c.text) << c.value;
}

// StoredText writes any number as GeneralNumber does, whether it is a double, a float or a
// qlonglong. A string is kept exactly, blanks included, and both a null QVariant and a null typed
// Double give empty text.
TEST(StoredText, NumbersAsGeneralNumbersOtherValuesAsText)
{
    const struct {
        QVariant value;
        const char* text;
    } cases[] = {
        {200000.0, "200000"},     {0.0005, "0.0005"},         {100000.0, "100000"}, {1e-5, "1E-05"},
        {1e15, "1E+15"},          {123456789012345.0, "123456789012345"},           {2.5f, "2.5"},
        {qlonglong(42), "42"},    {QString(" as typed "), " as typed "},            {QVariant(), ""},
        {QVariant(QMetaType(QMetaType::Double)), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zelk::Display::StoredText(c.value).toStdString(), c.text) << c.value.toString().toStdString();
}

// The hyphens split off the last digit and the three digits before it. For 123 the first group is
// empty, giving "-12-3".
TEST(FormatCAS, HyphensBeforeTheLastThreeAndLastDigit)
{
    EXPECT_EQ(zelk::Display::FormatCAS(50000), "50-00-0");
    EXPECT_EQ(zelk::Display::FormatCAS(999999999), "999999-99-9");
    EXPECT_EQ(zelk::Display::FormatCAS(123), "-12-3");
    EXPECT_EQ(zelk::Display::FormatCAS(7440382), "7440-38-2");
    EXPECT_EQ(zelk::Display::FormatCAS(12), "12");  // never passed; must not fail
}

// Only digits count; hyphens and blanks are skipped, and the first other character ends the
// reading ("12-34-5x9" gives 12345). Text with no digits gives 0, and so do eleven digits, which
// are past the int32_t range.
TEST(ParseCAS, ReadsDigitsIgnoringHyphensAndBlanks)
{
    struct Case { const char* text; int32_t cas; };
    const Case cases[] = {
        {"50-00-0", 50000}, {"999999-99-9", 999999999}, {"", 0}, {"50000", 50000},
        {"  79-01-6", 79016}, {"7440 38 2", 7440382}, {"abc", 0}, {"12-34-5x9", 12345},
        {"99999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zelk::Display::ParseCAS(QString::fromLatin1(c.text)), c.cas) << c.text;
}

TEST(ParseCAS, InvertsFormatCAS)
{
    // The round trip covers the smallest and largest values the table above uses.
    for (int32_t cas : {10000, 50000, 71432, 127184, 7440382, 13463677, 999999999})
        EXPECT_EQ(zelk::Display::ParseCAS(zelk::Display::FormatCAS(cas)), cas);
}

// ReadNumber skips leading blanks and ignores whatever follows the number. An exponent sign with
// no digits is dropped ("3E" is 3), an inner blank ends the number ("1 000" is 1), and an
// overflowing exponent gives 0.
TEST(ReadNumber, TakesTheNumberTheTextBeginsWith)
{
    struct Case { const char* text; double value; };
    const Case cases[] = {
        {"12.5", 12.5}, {"  -3.25 m", -3.25}, {"+7", 7}, {"1.5E3", 1500}, {"2e-2x", 0.02},
        {"1.2.3", 1.2}, {"abc", 0}, {"", 0}, {".5", 0.5}, {"3E", 3}, {"4E+", 4}, {"1 000", 1},
        {"-", 0}, {"1e999", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(zelk::Display::ReadNumber(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(ReadTypedNumber, ReadsTheWholeTextOrNothing)
{
    // A comma is neither a decimal point nor a thousands separator: refused, never cut at.
    const double inf = std::numeric_limits<double>::infinity();
    // When value is nullopt, either the text is refused or, for an infinite expectation, the text
    // is a number with no value.
    struct Case {
        const char* text;
        bool skipInnerBlanks;
        const char* unit;
        std::optional<double> value;
    };
    // innerBlanks lets "1 000" and "5 mg/L" through. The unit is matched without regard to case
    // ("5MG/L"), a unit alone is no number, and a different unit is refused.
    const Case cases[] = {
        {"2,5", false, "", std::nullopt},    {"1,000", false, "", std::nullopt}, {"0,05", true, "", std::nullopt},
        {"2,5", true, "mg/L", std::nullopt}, {"12abc", false, "", std::nullopt}, {"1.2.3", false, "", std::nullopt},
        {"2 - 3", true, "", std::nullopt},   {"1e5e3", false, "", std::nullopt}, {"3E", false, "", std::nullopt},
        {"4E+", false, "", std::nullopt},    {"1 000", false, "", std::nullopt}, {"5 mg/L", false, "", std::nullopt},
        {"5 mg/kg", false, "mg/L", std::nullopt}, {"mg/L", false, "mg/L", std::nullopt},
        {"", false, "", std::nullopt},       {"abc", false, "", std::nullopt},   {"-", false, "", std::nullopt},
        {" 12.5 ", false, "", 12.5},         {"+7", false, "", 7.0},             {".5", false, "", 0.5},
        {"1.5E3", false, "", 1500.0},        {"2e-2", false, "", 0.02},          {"1 000", true, "", 1000.0},
        {"5 mg/L", true, "mg/L", 5.0},       {"5MG/L", false, "mg/L", 5.0},      {"1E400", false, "", inf},
    };
    for (const Case& c : cases) {
        // Each row builds a fresh syntax, so nothing set for one row carries into the next.
        zelk::Display::NumberSyntax syntax;
        syntax.innerBlanks = c.skipInnerBlanks;
        syntax.unit = QString::fromLatin1(c.unit);
        const zelk::Display::TypedNumber typed = zelk::Display::ReadTypedNumber(QString::fromLatin1(c.text), syntax);
        EXPECT_EQ(typed.isNumber, c.value.has_value()) << c.text << " " << c.unit;
        // An out-of-range number such as 1E400 is still a number but carries no value, so the
        // infinite expectation becomes nullopt here.
        EXPECT_EQ(typed.value, c.value && std::isfinite(*c.value) ? c.value : std::nullopt)
            << c.text << " " << c.unit;
    }
}

// The wide forms of the toxicity standard boxes: blanks anywhere, "D" for "E", hexadecimal
// and octal; the value is that of the number the text begins with.
TEST(ReadNumber, WideForms)
{
    // whole says whether ReadTypedNumber accepts the entire text. &H marks hexadecimal and &O
    // octal, so "&O8" has no octal digit and reads as 0. "1 e - 3" shows that blanks may fall
    // inside the exponent too.
    const struct {
        const char* text;
        double value;
        bool whole;
    } cases[] = {
        {"", 0, false},       {"abc", 0, false},    {"2.5 mg/L", 2.5, false}, {" 1 000 ", 1000, true},
        {"1,000", 1, false},  {"2,5", 2, false},    {"-3e2", -300, true},     {"1D3", 1000, true},
        {"1e", 1, false},     {".5", 0.5, true},    {"5.", 5, true},          {"&H1F", 31, true},
        {"&O17", 15, true},   {"&O8", 0, false},    {"+", 0, false},          {"1.2.3", 1.2, false},
        {"1 e - 3", 0.001, true},
    };
    zelk::Display::NumberSyntax wide;
    wide.wideForms = true;
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(zelk::Display::ReadNumber(c.text, wide), c.value) << c.text;
        EXPECT_EQ(zelk::Display::ReadTypedNumber(c.text, wide).isNumber, c.whole) << c.text;
    }
}

// A number that no double holds is a number, never the 0 or infinity it would read as, so
// that every page refuses it with its range message; the smallest doubles are still numbers.
TEST(ReadTypedNumber, ANumberNoDoubleHoldsHasNoValue)
{
    // Rows that underflow to zero or overflow have no value. A text that really is zero, such as
    // "0E-400", keeps 0, and subnormals such as 4.9e-324 keep their own value.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1E-400", std::nullopt}, {"1e-324", std::nullopt}, {"-2.5E-999", std::nullopt}, {"1E400", std::nullopt},
        {"0.0000", 0.0},          {"0E-400", 0.0},          {"-0", 0.0},                 {"4.9e-324", 4.9e-324},
        {"1e-310", 1e-310},       {"1.7976931348623157E308", 1.7976931348623157e308},
    };
    for (const auto& c : cases) {
        // The default NumberSyntax is used here, with no unit and no inner blanks.
        const zelk::Display::TypedNumber typed = zelk::Display::ReadTypedNumber(c.text);
        EXPECT_TRUE(typed.isNumber) << c.text;
        EXPECT_EQ(typed.value, c.value) << c.text;
    }
}

TEST(ReadNumber, APeriodIsTheDecimalSignWhateverTheCLibrarysLocale)
{
    // Under a decimal comma strtod read "1.5" as 1: a locale set after start-up (a platform
    // dialog, a plugin) cut every typed decimal without a word.
    const DecimalCommaLocale comma;
    // Without the locale the test cannot show anything, so it is skipped rather than passed.
    if (!comma.Available())
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/install-deps generates it)";
    for (const LocaleNumberCase& c : kLocaleNumberCases) {
        SCOPED_TRACE(c.text);
        const zelk::Display::TypedNumber typed = zelk::Display::ReadTypedNumber(QString::fromLatin1(c.text));
        EXPECT_TRUE(typed.isNumber);
        EXPECT_EQ(typed.value, c.value);
        // The appended " mg/L" checks that ReadNumber stops at trailing text under the comma
        // locale too. A row with no value expects 0.
        EXPECT_EQ(zelk::Display::ReadNumber(QString::fromLatin1(c.text) + QStringLiteral(" mg/L")), c.value.value_or(0.0));
    }
    // The locale's own decimal sign is still refused, the same as under any other locale.
    EXPECT_FALSE(zelk::Display::ReadTypedNumber(QStringLiteral("0,5")).isNumber) << "the locale's decimal comma";
}

// MinOf rounds the smaller value half to even, so 2.5 gives 2 and 3.5 gives 4. The result is then
// clamped to -32768..32767, as the last two checks show.
TEST(MinOf, SmallerRoundedHalfToEven)
{
    EXPECT_EQ(zelk::Display::MinOf(3.0, 5.0), 3);
    EXPECT_EQ(zelk::Display::MinOf(5.0, 3.0), 3);
    EXPECT_EQ(zelk::Display::MinOf(2.5, 9.0), 2);
    EXPECT_EQ(zelk::Display::MinOf(9.0, 3.5), 4);
    EXPECT_EQ(zelk::Display::MinOf(1e9, 2e9), 32767);
    EXPECT_EQ(zelk::Display::MinOf(-1e9, 0), -32768);
}

} // namespace
