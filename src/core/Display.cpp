/*
 * Turns numbers into display text and typed text into numbers. Output goes through Format, which
 * takes the fewest round-tripping digits from ToDecimalDigits and lays them out by NumberForm with
 * ScientificDigits, FourDecimals or General; the wrappers below each fix one form, and StoredText
 * sends numeric variants to GeneralNumber. Input goes through Scan, which gathers what a
 * NumberSyntax allows into a plain ASCII string and reads it through DecimalValue. ReadTypedNumber
 * needs the whole text used, while ReadNumber takes the number a text begins with. ParseCAS and
 * MinOf turn doubles into integers through RoundHalfEven.
 */
#include "core/Display.h"

#include "core/DecimalDigits.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace zelk::Display {

namespace {

// The digits of a value that is not finite, as Qt writes them: "INF", "-INF", "NAN".
QString NotFinite(double value)
{
    return std::isnan(value) ? QStringLiteral("NAN") : value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// "###0.####": up to four decimals, trailing zeros dropped, the point always kept.
QString FourDecimals(const DecimalDigits& d)
{
    // Digits before the point: exponent + 1 (at least one, a leading "0" when below 1).
    const int integerDigits = d.exponent + 1;
    // Below 1 the digits are padded to start at the tenths: 0.0123 ("123", exponent -2) becomes
    // "0123", so keeping intCount + 4 digits keeps four decimals.
    std::string digits = d.digits;
    if (integerDigits <= 0) {
        digits.insert(0, static_cast<size_t>(-integerDigits), '0');
    }
    const int intCount = std::max(integerDigits, 0);
    // 12.345678 keeps six digits, "123457", split as "12" and "3457"; a carry, as when 0.99996
    // rounds up, widens the whole part by one digit.
    const bool carried = RoundDecimalDigits(digits, intCount + 4);
    const int intLen = intCount + (carried ? 1 : 0);
    std::string whole = digits.substr(0, intLen);
    std::string fraction = digits.substr(intLen);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    const QString wholeText = whole.empty() ? QStringLiteral("0") : QString::fromStdString(whole);
    QString result = wholeText + QLatin1Char('.') + QString::fromStdString(fraction);
    // The sign is dropped when all that shows is zero, so nothing prints as "-0.".
    if (d.negative && (wholeText != QLatin1String("0") || !fraction.empty()))
        result.prepend('-');
    return result;
}

// The "general" form of `significant` digits: plain decimals, and (unless plainOnly) the
// exponent form ("1.7E+07") for a magnitude below 1E-04 or of 10^significant and up, after
// rounding; trailing zeros dropped.
QString General(DecimalDigits d, int significant, bool plainOnly = false)
{
    if (d.digits.find_first_not_of('0') == std::string::npos)
        return QStringLiteral("0");
    // A carry moves the value up a power of ten: 999999.7 to six digits becomes "100000" at
    // exponent 6, and then shows as "1E+06".
    if (RoundDecimalDigits(d.digits, significant)) {
        d.digits.resize(significant);
        ++d.exponent;
    }
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    std::string text;
    // The exponent after rounding decides: 17000000 to six digits is "1.7E+07", while 0.00555
    // (exponent -3) stays plain.
    if (!plainOnly && (d.exponent < -4 || d.exponent >= significant)) {
        text = d.digits.substr(0, 1);
        if (d.digits.size() > 1)
            text += '.' + d.digits.substr(1);
        char exponent[16];
        std::snprintf(exponent, sizeof exponent, "E%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
        text += exponent;
    } else if (d.exponent < 0) {
        // An exponent e below 0 puts -e - 1 zeros after the point: 0.00555 gives "0." + "00" +
        // "555".
        text = "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
    } else {
        // Otherwise e + 1 digits go before the point, padded with zeros when the digits run out:
        // Plain 100000000 is "1" at exponent 8.
        const size_t whole = static_cast<size_t>(d.exponent) + 1;
        if (d.digits.size() <= whole)
            text = d.digits + std::string(whole - d.digits.size(), '0');
        else
            text = d.digits.substr(0, whole) + '.' + d.digits.substr(whole);
    }
    return QString::fromLatin1(d.negative ? "-" + text : text);
}

} // namespace

QString Format(double value, NumberForm form)
{
    if (!std::isfinite(value))
        return NotFinite(value);
    switch (form) {
    case NumberForm::Computed: {
        // Computed shows the single; a double beyond a float's range turns infinite here and shows
        // as "INF" or "-INF".
        const float single = static_cast<float>(value);
        if (!std::isfinite(single))
            return NotFinite(single);
        const float magnitude = std::fabs(single);
        const DecimalDigits d = ToDecimalDigits(single);
        // Zero falls below 0.001 and shows as "0.00E+00"; 1000 itself stays plain, while 1000.5
        // does not.
        if (magnitude < 0.001f || magnitude > 1000.0f)
            return QString::fromStdString(ScientificDigits(d, 2));
        if (single == std::floor(single))
            return QString::number(static_cast<long long>(single));
        return FourDecimals(d);
    }
    case NumberForm::Scientific:
        return QString::fromStdString(ScientificDigits(ToDecimalDigits(value), 2));
    case NumberForm::Property:
        return General(ToDecimalDigits(value), 6);
    case NumberForm::Stored:
        return General(ToDecimalDigits(value), 15);
    case NumberForm::Plain:
        return General(ToDecimalDigits(value), 15, true);
    }
    return QString();
}

QString FormatCAS(int32_t cas)
{
    const QString s = QString::number(cas);
    if (s.size() < 3)
        return s;
    const QString last3 = s.right(3);
    // The last digit stands alone and the two before it form the middle group: 7732185 gives
    // "7732-18-5".
    return s.left(s.size() - 3) + '-' + last3.left(2) + '-' + last3.right(1);
}

int32_t ParseCAS(const QString& text)
{
    // With hyphens gone and inner blanks allowed, "50-00-0" and "50 00 0" both read 50000; any
    // text after the digits is ignored.
    QString digits = text;
    digits.remove('-');
    NumberSyntax blanksPassed;
    blanksPassed.innerBlanks = true;
    const double value = ReadNumber(digits, blanksPassed);
    // Fractions round half to even (12.5 to 12); a value beyond 32 bits gives 0, not a clamped
    // number.
    const int64_t rounded = RoundHalfEven(value);
    if (rounded > std::numeric_limits<int32_t>::max() || rounded < std::numeric_limits<int32_t>::min())
        return 0;
    return static_cast<int32_t>(rounded);
}

QString FormatValue(float value)
{
    return Format(value, NumberForm::Computed);
}

QString FormatScientific(double value)
{
    return Format(value, NumberForm::Scientific);
}

QString FormatConstituentValue(double value)
{
    return Format(value, NumberForm::Property);
}

namespace {

bool IsBlank(QChar c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The power of ten of the first digit other than 0 of a decimal text (a sign, digits with at
// most one period, an optional exponent), the exponent held within a million: enough to tell
// a number too large for a double from one too small.
long DecimalPower(std::string_view number)
{
    // Counts integer digits and the zeros before the first non-zero digit: "0.00123e-400" has one
    // and three, 1 - 1 - 3 = -3, then -3 - 400 = -403; "123e400" gives 2 + 400 = 402.
    long integerDigits = 0, leadingZeros = 0;
    bool point = false, significant = false;
    std::size_t i = 0;
    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
        const char c = number[i];
        if (c == '.') {
            point = true;
            continue;
        }
        if (c < '0' || c > '9')
            continue;
        integerDigits += point ? 0 : 1;
        significant = significant || c != '0';
        leadingZeros += significant ? 0 : 1;
    }
    long exponent = 0;
    bool negative = false;
    // The ++ steps over the "e" (with no exponent, i is already past the end); digits stop being
    // added at a million, so the long cannot overflow.
    for (++i; i < number.size(); ++i) {
        if (number[i] == '-')
            negative = true;
        else if (number[i] >= '0' && number[i] <= '9' && exponent < 1000000)
            exponent = exponent * 10 + (number[i] - '0');
    }
    return integerDigits - 1 - leadingZeros + (negative ? -exponent : exponent);
}

// The value of a decimal text as Scan gathers it, read by from_chars, which no locale of the
// C library changes (strtod follows LC_NUMERIC, which anything in the process may set):
// infinite when too large for a double and 0 when too small, as strtod gives them.
double DecimalValue(std::string_view number)
{
    // The sign is taken off and put back, as from_chars accepts a leading "-" but not "+".
    const bool negative = !number.empty() && number.front() == '-';
    if (!number.empty() && (negative || number.front() == '+'))
        number.remove_prefix(1);
    double value = 0.0;
    // Only an out-of-range result is replaced: "1E400" (power 400) becomes infinite, and "1E-400"
    // becomes 0.
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec == std::errc::result_out_of_range)
        value = DecimalPower(number) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

struct Scanned {
    double value = 0.0;   // infinite when too large, 0 when too small
    qsizetype end = 0;    // the position after the last character read
    bool tooSmall = false;
};

// The number the text begins with, by the syntax (its unit aside); none when it begins with none.
std::optional<Scanned> Scan(QStringView text, const NumberSyntax& syntax)
{
    const bool blanksInside = syntax.innerBlanks || syntax.wideForms;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < n && IsBlank(text.at(i)))
            ++i;
    };
    if (syntax.blanksAround)
        skipBlanks();
    // "&H" and "&O" read hexadecimal or octal digits with no sign or point, blanks passed over:
    // "&H1F" is 31, "&O17" is 15. After any other letter the decimal path finds no digit at "&".
    if (syntax.wideForms && i + 1 < n && text.at(i) == QLatin1Char('&')) {
        const QChar kind = text.at(i + 1).toUpper();
        const int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
        if (base) {
            Scanned read;
            bool any = false;
            for (i += 2; i < n; ++i) {
                if (IsBlank(text.at(i)))
                    continue;
                const char16_t c = text.at(i).toUpper().unicode();
                const int digit = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10 : 99;
                if (digit >= base)
                    break;
                read.value = read.value * base + digit;
                any = true;
                read.end = i + 1;
            }
            return any ? std::optional(read) : std::nullopt;
        }
    }
    std::string number;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        number.push_back(text.at(i).toLatin1());
        ++i;
    }
    bool anyDigit = false;
    bool nonZeroDigit = false;
    bool seenPoint = false;
    // A second point ends the number: "1.2.3" reads 1.2 and the rest stays unread.
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (IsDigit(c)) {
            number.push_back(c.toLatin1());
            anyDigit = true;
            nonZeroDigit = nonZeroDigit || c != QLatin1Char('0');
        } else if (c == QLatin1Char('.') && !seenPoint) {
            number.push_back('.');
            seenPoint = true;
        } else if (!(blanksInside && IsBlank(c))) {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    Scanned read;
    // The end is set before the exponent, so an "e" without digits stays unread: "5e" reads 5,
    // leaving "e".
    read.end = i;
    const auto isExponent = [&](QChar c) {
        return c == QLatin1Char('e') || c == QLatin1Char('E') ||
               (syntax.wideForms && (c == QLatin1Char('d') || c == QLatin1Char('D')));
    };
    if (i < n && isExponent(text.at(i))) {
        qsizetype j = i + 1;
        std::string exponent = "e";
        if (syntax.wideForms)
            while (j < n && IsBlank(text.at(j)))
                ++j;
        if (j < n && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            exponent.push_back(text.at(j++).toLatin1());
        bool expDigit = false;
        for (; j < n; ++j) {
            if (syntax.wideForms && IsBlank(text.at(j)))
                continue;
            if (!IsDigit(text.at(j)))
                break;
            exponent.push_back(text.at(j).toLatin1());
            expDigit = true;
            read.end = j + 1;
        }
        if (expDigit)
            number += exponent;
    }
    read.value = DecimalValue(number);
    // Non-zero digits that read as 0 mark an underflow, as in "1E-400"; "0E5" is a true zero.
    read.tooSmall = read.value == 0.0 && nonZeroDigit;
    return read;
}

} // namespace

TypedNumber ReadTypedNumber(const QString& text, const NumberSyntax& syntax)
{
    QStringView view(text);
    if (syntax.blanksAround)
        view = view.trimmed();
    const std::optional<Scanned> read = Scan(view, syntax);
    if (!read)
        return {};
    QStringView rest = view.sliced(read->end);
    if (syntax.blanksAround || syntax.wideForms)
        rest = rest.trimmed();
    // The unit is matched on a trimmed copy, in any letter case: with unit "mg/L", both "5 mg/L"
    // and "5 MG/L" read 5.
    if (!syntax.unit.isEmpty() && rest.trimmed().compare(syntax.unit, Qt::CaseInsensitive) == 0)
        rest = {};
    if (!rest.isEmpty())
        return {};
    TypedNumber typed;
    typed.isNumber = true;
    // An infinite or underflowed value keeps isNumber true with no value, which is the
    // out-of-range case.
    if (std::isfinite(read->value) && !read->tooSmall)
        typed.value = read->value;
    return typed;
}

double ReadNumber(const QString& text, const NumberSyntax& syntax)
{
    const std::optional<Scanned> read = Scan(text, syntax);
    return read && std::isfinite(read->value) ? read->value : 0.0;
}

void UsePeriodForCNumbers()
{
    std::setlocale(LC_NUMERIC, "C");
}

int16_t MinOf(double a, double b)
{
    // If a is NaN the comparison fails and b is taken; a NaN result rounds to 0. MinOf(40000,
    // 50000) clamps to 32767.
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
    // The bounds lie just inside the 64-bit range, so the cast below never overflows.
    if (value > 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (value < -9.2e18)
        return std::numeric_limits<int64_t>::min();
    // nearbyint uses the current rounding mode, by default to nearest with halves to even: 2.5
    // gives 2.
    return static_cast<int64_t>(std::nearbyint(value));
}

QString GeneralNumber(double value)
{
    return Format(value, NumberForm::Stored);
}

QString StoredText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    // The listed numeric types take the fifteen-digit form; any other type, text included, goes
    // through toString.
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
