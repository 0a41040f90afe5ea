#include "core/ResultFields.h"

#include <algorithm>
#include <utility>

namespace ResultFields {

namespace {

constexpr qsizetype kNameWidth = 40;
constexpr qsizetype kModelFieldWidth = 12;
// "1.2345E-03": one digit, a period, four digits, E, a sign and two digits.
constexpr qsizetype kValueWidth = 10;
constexpr QLatin1StringView kFailedRead("-9.9900E+02");
constexpr QLatin1StringView kSeparator("   ");

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool AllBlanks(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == QLatin1Char(' '); });
}

// A value of at least 0 exactly as the writers form it: a first digit of 0 only in
// 0.0000E+00, and the exponent of 1.0000 written +00, never -00.
std::optional<double> Value(QStringView text)
{
    if (text.size() != kValueWidth || text[1] != QLatin1Char('.') || text[6] != QLatin1Char('E') ||
        (text[7] != QLatin1Char('+') && text[7] != QLatin1Char('-')))
        return std::nullopt;
    for (const qsizetype i : {0, 2, 3, 4, 5, 8, 9})
        if (!IsDigit(text[i]))
            return std::nullopt;
    if (text[0] == QLatin1Char('0')) {
        if (text != QLatin1StringView("0.0000E+00"))
            return std::nullopt;
        return 0.0;
    }
    if (text.sliced(7) == QLatin1StringView("-00"))
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The value that a saved line holds from position at, with its width; the failed read included.
std::optional<std::pair<double, qsizetype>> SavedValueAt(QStringView line, qsizetype at)
{
    const QStringView rest = line.sliced(at);
    if (rest.startsWith(kFailedRead))
        return std::pair{-999.0, kFailedRead.size()};
    if (const std::optional<double> value = Value(rest.first(std::min(kValueWidth, rest.size()))))
        return std::pair{*value, kValueWidth};
    return std::nullopt;
}

} // namespace

QString ValueText(double value)
{
    return QString::number(value, 'E', 4);
}

std::optional<double> ModelField(QStringView field)
{
    if (field.size() != kModelFieldWidth || !AllBlanks(field.first(kModelFieldWidth - kValueWidth)))
        return std::nullopt;
    return Value(field.sliced(kModelFieldWidth - kValueWidth));
}

QString SavedLine(const QString& resultFileName, const QList<double>& values)
{
    QString line = resultFileName.leftJustified(kNameWidth, QLatin1Char(' '));
    for (qsizetype i = 0; i < values.size(); ++i) {
        line += ValueText(values.at(i));
        if (i < 3)
            line += kSeparator;
    }
    return line;
}

std::optional<QList<double>> SavedValues(QStringView line)
{
    if (line.size() <= kNameWidth)
        return std::nullopt;
    // A name column one short would give the minus sign of a first -9.9900E+02 to the
    // name and leave 999.
    QStringView name = line.first(kNameWidth);
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    if (!name.endsWith(QLatin1StringView(".sat"), Qt::CaseInsensitive))
        return std::nullopt;

    QList<double> values;
    qsizetype at = kNameWidth;
    auto take = [&] {
        const std::optional<std::pair<double, qsizetype>> value = SavedValueAt(line, at);
        if (value) {
            values.append(value->first);
            at += value->second;
        }
        return value.has_value();
    };
    auto separator = [&] {
        if (!line.sliced(at).startsWith(kSeparator))
            return false;
        at += kSeparator.size();
        return true;
    };
    if (!take() || !separator() || !take() || !separator() || !take())
        return std::nullopt;
    // The three blanks after the third value, and the fourth where there is one.
    const QStringView after = line.sliced(at);
    if (after.size() > kSeparator.size() && after.startsWith(kSeparator) && after[kSeparator.size()] != QLatin1Char(' ')) {
        at += kSeparator.size();
        if (!take())
            return std::nullopt;
    }
    if (!AllBlanks(line.sliced(at)))
        return std::nullopt;
    return values;
}

} // namespace ResultFields
