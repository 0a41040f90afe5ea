#include "core/Display.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <optional>

namespace {

struct FormatCase {
    float value;
    const char* text;
};

TEST(FormatValue, PatternsAndLimits)
{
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

TEST(FormatCAS, HyphensBeforeTheLastThreeAndLastDigit)
{
    EXPECT_EQ(zelk::Display::FormatCAS(50000), "50-00-0");
    EXPECT_EQ(zelk::Display::FormatCAS(999999999), "999999-99-9");
    EXPECT_EQ(zelk::Display::FormatCAS(123), "-12-3");
    EXPECT_EQ(zelk::Display::FormatCAS(7440382), "7440-38-2");
    EXPECT_EQ(zelk::Display::FormatCAS(12), "12");  // never passed; must not fail
}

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
    for (int32_t cas : {10000, 50000, 71432, 127184, 7440382, 13463677, 999999999})
        EXPECT_EQ(zelk::Display::ParseCAS(zelk::Display::FormatCAS(cas)), cas);
}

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
    struct Case {
        const char* text;
        bool skipInnerBlanks;
        const char* unit;
        std::optional<double> value;
    };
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
    for (const Case& c : cases)
        EXPECT_EQ(zelk::Display::ReadTypedNumber(QString::fromLatin1(c.text), c.skipInnerBlanks,
                                                 QString::fromLatin1(c.unit)),
                  c.value)
            << c.text << " " << c.unit;
}

TEST(ReadNumber, APeriodIsTheDecimalSignInAnyLocale)
{
    // Qt applications start in the user's locale; a comma locale must not change the reading.
    const char* const commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
    bool switched = false;
    for (const char* name : commaLocales)
        switched = switched || std::setlocale(LC_NUMERIC, name) != nullptr;
    if (!switched)
        GTEST_SKIP() << "no decimal-comma locale installed";
    zelk::Display::UsePeriodForCNumbers();
    const double value = zelk::Display::ReadNumber(QStringLiteral("0.5"));
    const std::optional<double> typed = zelk::Display::ReadTypedNumber(QStringLiteral("0.5"));
    const std::optional<double> comma = zelk::Display::ReadTypedNumber(QStringLiteral("0,5"));
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_DOUBLE_EQ(value, 0.5);
    EXPECT_EQ(typed, 0.5);
    EXPECT_EQ(comma, std::nullopt) << "the locale's decimal comma";
}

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
