// The fixed-column field writers of the model input files.
#include <gtest/gtest.h>

#include "core/ModelFields.h"

using Analysis::FormatPattern;
using Analysis::PutNumber;
using Analysis::PutText;

TEST(ModelFields, NumberPatterns)
{
    struct Case {
        const char* pattern;
        float value;
        const char* text;
    };
    const Case cases[] = {
        {"00", 10, "10"},
        {"00", 5, "05"},
        {"#0", 0, "0"},
        {"#0", -1, "-1"},
        {"0", 3, "3"},
        {"0.00", 2, "2.00"},
        {"##0.0", 12.34f, "12.3"},
        {"##0.0", 0.5f, "0.5"},
        {"##0.0##", 0.12345f, "0.123"},
        {"##0.0##", 4, "4.0"},
        {"#######.0", 0.5f, ".5"},
        {"#######.0", 0, ".0"},
        {"#######.0", 45678.9f, "45678.9"},
        {"#######0.0", 0.5f, "0.5"},
        {"####0.0#", 2.456f, "2.46"},
        {"####0.0#", 3, "3.0"},
        {"####0.0#", 3.14159f, "3.14"},
        {"####0.00", 1.25f, "1.25"},
        {"######0", 360, "360"},
        {"###0", 123.6f, "124"},
        {"###0", 0.4f, "0"},
        {"0.00E+00", 0.00012f, "1.20E-04"},
        {"0.00E+00", 0, "0.00E+00"},
        {"0.00E+00", 123456, "1.23E+05"},
        {"###0.####", 0.25f, "0.25"},
        {"###0.####", 2.00001f, "2."},
        {"##0.0", 123456.7f, "123456.7"},  // the integer part always in full
        {"##0.0", -0.04f, "0.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatPattern(c.value, c.pattern), QString::fromLatin1(c.text))
            << c.pattern << " " << c.value;
}

TEST(ModelFields, PutNumberAndPutTextReplaceTheirColumns)
{
    const QString line80 = QString("abcdefghij").repeated(8);
    const QString withTen = PutNumber(line80, 10, "00", 6, 10);
    EXPECT_EQ(withTen.size(), 80);
    EXPECT_EQ(withTen.mid(5, 5), "   10");
    EXPECT_EQ(withTen.left(5), line80.left(5));
    EXPECT_EQ(withTen.mid(10), line80.mid(10));

    EXPECT_EQ(PutText(line80, "T", 11, 15).mid(10, 5), "    T");
    EXPECT_EQ(PutNumber(line80, 0, "ZELK", 16, 25).mid(15, 10), "  0.00E+00");
    EXPECT_EQ(PutNumber(line80, 1, "ZELK", 16, 25).mid(15, 10), "         1");

    // A text wider than its field is written whole and moves the rest of the line.
    const QString wide = PutText(line80, "123456789012", 16, 25);
    EXPECT_EQ(wide.size(), 82);
    EXPECT_EQ(wide.mid(15, 12), "123456789012");
    EXPECT_EQ(wide.mid(27), line80.mid(25));

    // A short line: the field follows its last character directly.
    EXPECT_EQ(PutNumber("abc", 1, "ZELK", 16, 25), "abc         1");

    // Fields that do not overlap give the same line in either order.
    const QString a = PutText(PutText(line80, "7", 14, 15), "1234", 22, 25);
    const QString b = PutText(PutText(line80, "1234", 22, 25), "7", 14, 15);
    EXPECT_EQ(a, b);
}

TEST(ModelFields, OneHundredMillionKeepsItsValue)
{
    // Mended: 1.0E+08 is never written as a different number (not as 10000000).
    const QString field = PutNumber(QString(30, ' '), 1.0e8f, "##0.0", 16, 25).mid(15, 10);
    EXPECT_EQ(field, " 100000000");
    EXPECT_EQ(field.trimmed().toDouble(), 1.0e8);
}
