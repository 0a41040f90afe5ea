#include "core/Display.h"

#include "core/DecimalDigits.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace zelk::Display {

namespace {

QString Scientific(float value)
{
    DecimalDigits d = ToDecimalDigits(value);
    if (value == 0.0f)
        return QStringLiteral("0.00E+00");
    if (RoundDecimalDigits(d.digits, 3)) {
        d.digits.resize(3);
        ++d.exponent;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%c.%c%cE%c%02d", d.negative ? "-" : "", d.digits[0],
                  d.digits[1], d.digits[2], d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    return QString::fromLatin1(buffer);
}

// "###0.####": up to four decimals, trailing zeros dropped, the point always kept.
QString FourDecimals(float value)
{
    DecimalDigits d = ToDecimalDigits(value);
    // Digits before the point: exponent + 1 (at least one, a leading "0" when below 1).
    const int integerDigits = d.exponent + 1;
    std::string digits = d.digits;
    if (integerDigits <= 0) {
        digits.insert(0, static_cast<size_t>(-integerDigits), '0');
    }
    const int intCount = std::max(integerDigits, 0);
    const bool carried = RoundDecimalDigits(digits, intCount + 4);
    const int intLen = intCount + (carried ? 1 : 0);
    std::string whole = digits.substr(0, intLen);
    std::string fraction = digits.substr(intLen);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    const QString wholeText = whole.empty() ? QStringLiteral("0") : QString::fromStdString(whole);
    QString result = wholeText + QLatin1Char('.') + QString::fromStdString(fraction);
    if (d.negative && (wholeText != QLatin1String("0") || !fraction.empty()))
        result.prepend('-');
    return result;
}

} // namespace

QString FormatCAS(int32_t cas)
{
    const QString s = QString::number(cas);
    if (s.size() < 3)
        return s;
    const QString last3 = s.right(3);
    return s.left(s.size() - 3) + '-' + last3.left(2) + '-' + last3.right(1);
}

int32_t ParseCAS(const QString& text)
{
    QString digits = text;
    digits.remove('-');
    const double value = ReadNumber(digits, true);
    const int64_t rounded = RoundHalfEven(value);
    if (rounded > std::numeric_limits<int32_t>::max() || rounded < std::numeric_limits<int32_t>::min())
        return 0;
    return static_cast<int32_t>(rounded);
}

QString FormatValue(float value)
{
    const float magnitude = std::fabs(value);
    if (magnitude < 0.001f || magnitude > 1000.0f)
        return Scientific(value);
    if (value == std::floor(value))
        return QString::number(static_cast<long long>(value));
    return FourDecimals(value);
}

QString FormatScientific(double value)
{
    return QString::asprintf("%.2E", value);
}

QString FormatConstituentValue(double value)
{
    return QString::asprintf("%.6G", value);
}

double ReadNumber(const QString& text, bool skipInnerBlanks)
{
    const std::optional<double> value = ReadLeadingNumber(text, skipInnerBlanks);
    return value && std::isfinite(*value) ? *value : 0.0;
}

namespace {

bool IsBlank(QChar c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The number a text begins with, and in end the position after its last character read;
// none when the text does not begin with one.
std::optional<double> ScanLeadingNumber(const QString& text, bool skipInnerBlanks, int* end)
{
    int i = 0;
    const int n = text.size();
    auto skip = [&] {
        while (i < n && IsBlank(text.at(i)))
            ++i;
    };
    auto skipInner = [&] {
        if (skipInnerBlanks)
            skip();
    };
    skip();
    std::string number;
    if (i < n && (text.at(i) == '+' || text.at(i) == '-')) {
        number.push_back(text.at(i).toLatin1());
        ++i;
        skipInner();
    }
    bool anyDigit = false;
    bool seenPoint = false;
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            number.push_back(c.toLatin1());
            anyDigit = true;
        } else if (c == '.' && !seenPoint) {
            number.push_back('.');
            seenPoint = true;
        } else if (skipInnerBlanks && IsBlank(c)) {
            // passed over
        } else {
            break;
        }
        ++i;
    }
    if (!anyDigit)
        return std::nullopt;
    *end = i;
    if (i < n && (text.at(i) == 'e' || text.at(i) == 'E')) {
        int j = i + 1;
        std::string exponent = "e";
        if (j < n && (text.at(j) == '+' || text.at(j) == '-'))
            exponent.push_back(text.at(j++).toLatin1());
        bool expDigit = false;
        while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128) {
            exponent.push_back(text.at(j++).toLatin1());
            expDigit = true;
        }
        if (expDigit) {
            number += exponent;
            *end = j;
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

} // namespace

std::optional<double> ReadLeadingNumber(const QString& text, bool skipInnerBlanks)
{
    int end = 0;
    return ScanLeadingNumber(text, skipInnerBlanks, &end);
}

std::optional<double> ReadTypedNumber(const QString& text, bool skipInnerBlanks, const QString& unit)
{
    int end = 0;
    const std::optional<double> value = ScanLeadingNumber(text, skipInnerBlanks, &end);
    QStringView rest = QStringView(text).sliced(end).trimmed();
    if (!unit.isEmpty() && rest.compare(unit, Qt::CaseInsensitive) == 0)
        rest = {};
    return rest.isEmpty() ? value : std::nullopt;
}

void UsePeriodForCNumbers()
{
    std::setlocale(LC_NUMERIC, "C");
}

int16_t MinOf(double a, double b)
{
    const double smaller = a < b ? a : b;
    const int64_t rounded = RoundHalfEven(smaller);
    if (rounded > std::numeric_limits<int16_t>::max())
        return std::numeric_limits<int16_t>::max();
    if (rounded < std::numeric_limits<int16_t>::min())
        return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(rounded);
}

int64_t RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    if (value > 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (value < -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::nearbyint(value));
}

QString GeneralNumber(double value)
{
    return QString::number(value, 'g', 15).toUpper();
}

QString StoredText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return GeneralNumber(value.toDouble());
    default:
        return value.toString();
    }
}

QStringList& DefinitionTitles()
{
    static QStringList titles(30);
    return titles;
}

QStringList& DefinitionTexts()
{
    static QStringList texts(30);
    return texts;
}

} // namespace zelk::Display
