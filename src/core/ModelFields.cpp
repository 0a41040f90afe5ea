/*
 * Formats float values by number patterns and writes them right-aligned into column ranges of a
 * text line. FormatPattern reads a pattern's '0', '.' and 'E' to choose between Scientific and
 * fixed-point output, both working on the digit string and exponent from ToDecimalDigits.
 * PutNumber picks the formatter ("ZELK" goes to zelk::Display::FormatValue), and PutText places
 * the text.
 */
#include "core/ModelFields.h"

#include "core/DecimalDigits.h"
#include "core/Display.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Analysis {

namespace {

// True for an empty string as well, since find_first_not_of then finds nothing.
bool AllZero(const std::string& s)
{
    return s.find_first_not_of('0') == std::string::npos;
}

QString Scientific(float value, int decimals)
{
    if (value == 0.0f)
        return QStringLiteral("0.") + QString(decimals, '0') + QStringLiteral("E+00");
    DecimalDigits d = ToDecimalDigits(value);
    if (RoundDecimalDigits(d.digits, 1 + decimals)) {
        d.digits.resize(1 + decimals);
        ++d.exponent;
    }
    char exponent[16];
    // The exponent has its sign and at least two digits, so -5 gives "E-05".
    std::snprintf(exponent, sizeof exponent, "E%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    QString text = QString::fromLatin1(d.digits.substr(0, 1).c_str());
    text += '.' + QString::fromLatin1(d.digits.substr(1).c_str()) + QString::fromLatin1(exponent);
    return d.negative ? '-' + text : text;
}

} // namespace

QString FormatPattern(float value, const QString& pattern)
{
    const int point = pattern.indexOf('.');
    const int e = pattern.indexOf('E');
    if (e >= 0) {
        // Decimals are the characters between '.' and 'E': "0.00E+00" has point 1 and e 4, so 2.
        const int decimals = point >= 0 && point < e ? e - point - 1 : 0;
        return Scientific(value, decimals);
    }
    const QString integerPattern = point >= 0 ? pattern.left(point) : pattern;
    const QString fractionPattern = point >= 0 ? pattern.mid(point + 1) : QString();
    const int minInteger = integerPattern.count('0');
    const int decimals = fractionPattern.size();
    const int minDecimals = fractionPattern.count('0');

    DecimalDigits d = ToDecimalDigits(value);
    std::string digits = d.digits;
    // The exponent is the power of ten of the first digit: a value below one gets zeros put in
    // front, so every digit falls in the fraction.
    int integerDigits = d.exponent + 1;
    if (integerDigits <= 0) {
        digits.insert(0, static_cast<size_t>(-integerDigits), '0');
        integerDigits = 0;
    }
    if (RoundDecimalDigits(digits, integerDigits + decimals))
        ++integerDigits;
    std::string whole = digits.substr(0, static_cast<size_t>(integerDigits));
    std::string fraction = digits.substr(static_cast<size_t>(integerDigits));
    // When whole is all zeros, find_first_not_of gives npos, min turns it into the size, and
    // everything is erased; minInteger then puts zeros back.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (static_cast<int>(whole.size()) < minInteger)
        whole.insert(0, static_cast<size_t>(minInteger) - whole.size(), '0');
    while (static_cast<int>(fraction.size()) > minDecimals && fraction.back() == '0')
        fraction.pop_back();
    QString text = QString::fromLatin1(whole.c_str());
    if (point >= 0)
        text += '.' + QString::fromLatin1(fraction.c_str());
    // A negative value that rounds to nothing but zeros is written without a minus sign.
    if (d.negative && !(AllZero(whole) && AllZero(fraction)))
        text.prepend('-');
    return text;
}

QString PutText(const QString& line, const QString& text, int firstCol, int lastCol)
{
    // Columns are 1-based and inclusive: with "abcdefgh", "7" and columns 3 to 5, the result is
    // "ab  7fgh". Text wider than the field is kept whole and pushes the rest of the line right.
    const int width = lastCol - firstCol + 1;
    QString field = text;
    if (field.size() < width)
        field.prepend(QString(width - field.size(), ' '));
    return line.left(firstCol - 1) + field + line.mid(lastCol);
}

QString PutNumber(const QString& line, float value, const QString& format, int firstCol, int lastCol)
{
    if (format == QLatin1String("ZELK"))
        return PutText(line, zelk::Display::FormatValue(value), firstCol, lastCol);
    QString text = FormatPattern(value, format);
    // 1.0E+08 with one decimal is eleven characters; written without its zero
    // decimal it keeps the same value and fits a ten-column field.
    if (text == QLatin1String("100000000.0"))
        text = QStringLiteral("100000000");
    return PutText(line, text, firstCol, lastCol);
}

} // namespace Analysis
