/*
 * Matches text against wildcard patterns where "?" is any one character, "*" any run, "#" a digit
 * and brackets a set of characters or ranges, negated by a leading "!". FindEntry uses it for a
 * case-insensitive prefix search over constituent entries. ReadConcentration and
 * ConcentrationInRange read a typed concentration and accept only values above 0 up to 1000, and
 * MasterEntries lists CAS and name entries from the Chemical Data table.
 */
#include "tier2_constituents/ChemListRules.h"

#include "core/ConstituentEntry.h"
#include "core/Database.h"

#include <QList>
#include <QRegularExpression>

#include <optional>

namespace ChemList {

namespace {

// One element of a pattern: a literal, "?", "*", "#" or a bracketed list.
struct Element {
    // literal serves Literal elements only; ranges and negated serve List elements only.
    enum class Kind { Literal, AnyOne, AnyRun, Digit, List } kind;
    QChar literal;
    QList<QPair<QChar, QChar>> ranges;
    bool negated = false;
    bool empty = false;   // "[]" matches no character at all: it takes none
};

std::optional<QList<Element>> Parse(const QString& pattern)
{
    QList<Element> elements;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('?')) {
            elements.append({Element::Kind::AnyOne, {}, {}});
        } else if (c == QLatin1Char('*')) {
            // Runs of "*" collapse into one element, which matches the same texts with fewer retry
            // points.
            if (elements.isEmpty() || elements.last().kind != Element::Kind::AnyRun)
                elements.append({Element::Kind::AnyRun, {}, {}});
        } else if (c == QLatin1Char('#')) {
            elements.append({Element::Kind::Digit, {}, {}});
        } else if (c == QLatin1Char('[')) {
            // The first "]" closes the list, so "]" cannot be listed; an unclosed "[" makes the
            // whole pattern fail to match anything.
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                return std::nullopt;
            Element list{Element::Kind::List, {}, {}};
            qsizetype j = i + 1;
            if (j < close && pattern.at(j) == QLatin1Char('!')) {
                list.negated = true;
                ++j;
            }
            // "[]" is dropped, so "a[]b" matches "ab"; "[!]" is kept as a negated list with no
            // ranges and matches any one character.
            list.empty = j == close && !list.negated;
            while (j < close) {
                QChar from = pattern.at(j);
                QChar to = from;
                // A "-" is a range only with a character on each side inside the brackets, so
                // "[a-]" lists "a" and "-".
                if (j + 2 < close && pattern.at(j + 1) == QLatin1Char('-')) {
                    to = pattern.at(j + 2);
                    j += 3;
                } else {
                    ++j;
                }
                // A reversed range such as "[z-a]" makes the pattern invalid.
                if (to < from)
                    return std::nullopt;
                list.ranges.append({from, to});
            }
            if (!list.empty)
                elements.append(list);
            i = close;
        } else {
            elements.append({Element::Kind::Literal, c, {}});
        }
    }
    return elements;
}

bool Matches(const Element& element, QChar c)
{
    switch (element.kind) {
    case Element::Kind::Literal:
        return c == element.literal;
    case Element::Kind::AnyOne:
        return true;
    case Element::Kind::Digit:
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    case Element::Kind::List: {
        bool in = false;
        for (const auto& [from, to] : element.ranges)
            in = in || (c >= from && c <= to);
        return in != element.negated;
    }
    case Element::Kind::AnyRun:
        break;
    }
    return false;
}

} // namespace

bool LikeMatch(const QString& text, const QString& pattern)
{
    const std::optional<QList<Element>> parsed = Parse(pattern);
    if (!parsed)
        return false;
    const QList<Element>& elements = *parsed;
    // Every element but "*" takes exactly one character, so the last "*" seen is the only
    // point to go back to: a failed match retries it one character further on.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    // E.g. "ABC" against "A*C": "A" matches, the star is noted at t = 1, "C" fails on "B", so the
    // retry starts at t = 2 and "C" matches there.
    while (t < text.size()) {
        if (p < elements.size() && elements.at(p).kind == Element::Kind::AnyRun) {
            starP = p++;
            starT = t;
        } else if (p < elements.size() && Matches(elements.at(p), text.at(t))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Stars left at the end match the empty rest of the text.
    while (p < elements.size() && elements.at(p).kind == Element::Kind::AnyRun)
        ++p;
    return p == elements.size();
}

int FindEntry(const QStringList& entries, const QString& typed, bool byName)
{
    // Uppercasing both sides makes the search case-insensitive and the added "*" makes the typed
    // text a prefix; wildcard characters typed by the user keep their meaning.
    const QString pattern = typed.toUpper() + QLatin1Char('*');
    for (int i = 0; i < entries.size(); ++i) {
        const QString compared = byName ? ConstituentEntry::Name(entries.at(i)) : entries.at(i);
        if (LikeMatch(compared.toUpper(), pattern))
            return i;
    }
    return -1;
}

zelk::Display::TypedNumber ReadConcentration(const QString& text)
{
    zelk::Display::NumberSyntax syntax;
    syntax.blanksAround = false;
    return zelk::Display::ReadTypedNumber(text, syntax);
}

bool ConcentrationInRange(std::optional<double> value)
{
    // An empty value, zero or a negative value fails; 1000 itself passes.
    return value && *value > 0.0 && *value <= 1000.0;
}

QStringList MasterEntries(const QString& filter, const QString& sortOrder)
{
    QString sql = QStringLiteral("SELECT [CAS], [ChemicalName] FROM [Chemical Data]");
    QVariantList params;
    // Any other filter lists every constituent; the type letter is bound as a parameter.
    if (filter == QLatin1String("Metals") || filter == QLatin1String("Organics")) {
        sql += QStringLiteral(" WHERE [ChemicalType] = ?");
        params.append(filter == QLatin1String("Metals") ? QStringLiteral("M") : QStringLiteral("O"));
    }
    // Any order other than "CAS" sorts by name.
    sql += sortOrder == QLatin1String("CAS") ? QStringLiteral(" ORDER BY [CAS]") : QStringLiteral(" ORDER BY [ChemicalName]");
    QStringList entries;
    QSqlQuery query = Db::Run(sql, params);
    while (query.next())
        entries.append(ConstituentEntry::Text(query.value(0).toInt(), query.value(1).toString()));
    return entries;
}

} // namespace ChemList
