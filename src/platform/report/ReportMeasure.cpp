#include "platform/report/ReportMeasure.h"

#include "platform/report/ReportPage.h"

#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Report {

namespace {

// A line breaks only at a blank or after a hyphen, so no word is cut ("cis-1,2-" may end a
// line, "(mg/" may not): every other place where Qt would break gets a word joiner. A run
// without a break that is longer than kLongestUnbrokenRun gets one after every so many
// characters (a zero-width space); otherwise a run of any length would widen its column past
// the page, and Qt's line breaker would scan the rest of the run again for every line it
// makes. Both marks are invisible and reach no exported text.
constexpr qsizetype kLongestUnbrokenRun = 32;

bool BreaksAfter(QChar c)
{
    return c.isSpace() || c == QLatin1Char('-') || c == QChar(0x2010);
}

// The lines of one font: what each adds to the height and what it needs to fit a page, and
// the advance of each Latin-1 letter and of the two invisible break marks, in 64ths of a point.
struct FontLines {
    QFont font;
    qreal step = 0;
    qreal height = 0;
    std::array<qint64, 256> advance{};
    qint64 joinerAdvance = 0;
    qint64 spaceAdvance = 0;   // of the zero-width space
};

qreal NaturalWidth(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.setTextOption(LayoutOption());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    return line.naturalTextWidth();
}

FontLines Lines(int role)
{
    FontLines lines;
    lines.font = FontFor(role);
    QTextLayout layout(QStringLiteral("x"), lines.font);
    layout.setTextOption(LayoutOption());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    line.setLineWidth(1e6);
    layout.endLayout();
    lines.step = std::ceil(line.ascent() + line.descent() + line.leading());
    lines.height = line.height();
    // Between two letters, so that a blank is measured too; advances add up, as nothing is
    // kerned or shaped.
    const qreal pair = NaturalWidth(QStringLiteral("xx"), lines.font);
    const auto advance = [&](QChar c) {
        return qint64(std::llround((NaturalWidth(QStringLiteral("x") + c + QStringLiteral("x"), lines.font) - pair) * 64));
    };
    for (int c = 0; c < 256; ++c)
        lines.advance[std::size_t(c)] = (c >= 0x20 && c < 0x7F) || c >= 0xA0 ? advance(QChar(c)) : -1;
    lines.joinerAdvance = advance(kWordJoiner);
    lines.spaceAdvance = advance(kZeroWidthSpace);
    return lines;
}

const FontLines& LinesOf(int role)
{
    static const std::array<FontLines, FontRoleCount> all = [] {
        std::array<FontLines, FontRoleCount> measured;
        for (int each = 0; each < FontRoleCount; ++each)
            measured[std::size_t(each)] = Lines(each);
        return measured;
    }();
    return all.at(std::size_t(role));
}

// Whether every font of the report has the mark: a font that lacks it draws it as a visible
// box. The program's own fonts have both marks; a desktop's font standing in for them when they
// cannot be loaded may not.
bool EveryFontHas(QChar mark)
{
    for (int role = 0; role < FontRoleCount; ++role)
        if (!QRawFont::fromFont(FontFor(role)).supportsCharacter(mark))
            return false;
    return true;
}

bool FontsHaveZeroWidthSpace()
{
    static const bool spaces = EveryFontHas(kZeroWidthSpace);
    return spaces;
}

} // namespace

QString Breakable(const QString& text)
{
    static const bool joins = EveryFontHas(kWordJoiner);
    const QStringView view(text);
    QString result;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype written = 0;   // text before this is in result
    const auto flush = [&](qsizetype upTo) {
        if (result.isNull())
            result.reserve(text.size() + text.size() / kLongestUnbrokenRun + 16);
        result += view.mid(written, upTo - written);
        written = upTo;
    };
    for (qsizetype at = joins ? breaks.toNextBoundary() : -1; at > 0 && at < text.size(); at = breaks.toNextBoundary()) {
        if (BreaksAfter(text.at(at - 1)))
            continue;
        flush(at);
        result += kWordJoiner;
    }
    if (result.isNull())
        result = text;
    else
        flush(text.size());
    if (result.size() <= kLongestUnbrokenRun || !FontsHaveZeroWidthSpace())
        return result;

    // Runs too long for any line: a zero-width space after every kLongestUnbrokenRun
    // characters that no line break divides. Not every hyphen is one: Qt keeps "7439-98-7" whole.
    QString broken;
    broken.reserve(result.size() + result.size() / kLongestUnbrokenRun);
    QTextBoundaryFinder lineBreaks(QTextBoundaryFinder::Line, result);
    qsizetype nextBreak = lineBreaks.toNextBoundary();
    qsizetype length = 0;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (i == nextBreak) {
            length = 0;
            nextBreak = lineBreaks.toNextBoundary();
        }
        if (length >= kLongestUnbrokenRun && !c.isLowSurrogate() && !c.isMark() && c != kWordJoiner) {
            broken += kZeroWidthSpace;
            length = 0;
        }
        broken += c;
        length += c == kWordJoiner ? 0 : 1;
    }
    return broken;
}

bool EndsParagraph(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator || c == QChar(0xFDD0)
        || c == QChar(0xFDD1);
}

QTextOption LayoutOption()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setUseDesignMetrics(true);
    return option;
}

Measured Measure(const QString& shown, int role, qreal room)
{
    const FontLines& font = LinesOf(role);
    Measured measured;
    qsizetype start = 0;
    while (true) {
        qsizetype end = start;
        while (end < shown.size() && !EndsParagraph(shown.at(end)))
            ++end;
        // Letters of Latin-1 alone: their advances tell a paragraph of one line.
        qint64 width = 0;
        bool simple = true;
        for (qsizetype i = start; i < end && simple; ++i) {
            const char16_t c = shown.at(i).unicode();
            const qint64 advance = c < 256 ? font.advance[c]
                : c == kWordJoiner.unicode()   ? font.joinerAdvance
                : c == kZeroWidthSpace.unicode() ? font.spaceAdvance
                                                 : -1;
            simple = advance >= 0;
            width += advance;
        }
        if (simple && width / 64.0 + kOneLineSlack <= room) {
            measured.lines.push_back({start, end, font.step, font.height});
            measured.height += font.step;
            measured.natural = std::max(measured.natural, width / 64.0);
            measured.widest = std::max(measured.widest, width / 64.0);
        } else {
            QTextLayout layout(shown.mid(start, end - start), font.font);
            layout.setTextOption(LayoutOption());
            layout.beginLayout();
            while (true) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                line.setLeadingIncluded(true);
                line.setLineWidth(room);
                const qreal step = std::ceil(line.ascent() + line.descent() + line.leading());
                measured.lines.push_back({start + line.textStart(), end, step, line.height()});
                measured.height += step;
                measured.widest = std::max(measured.widest, line.naturalTextWidth());
                // A line wider than its room holds one piece that no break divides. Qt's own
                // minimum width counts such a piece only from its last change of script on
                // ("γHexachlorocyclohexane" as "Hexachlorocyclohexane"), so it is taken from here.
                if (line.naturalTextWidth() > room)
                    measured.minWidth = std::max(measured.minWidth, line.naturalTextWidth());
            }
            layout.endLayout();
            measured.minWidth = std::max(measured.minWidth, layout.minimumWidth());
            measured.natural = std::max(measured.natural, layout.lineCount() == 1 ? layout.lineAt(0).naturalTextWidth()
                                                                                  : std::numeric_limits<qreal>::infinity());
        }
        if (end >= shown.size())
            break;
        start = end + 1;
    }
    return measured;
}

qreal WidestWord(const QString& shown, int role)
{
    // Laid out at no width, every piece goes on a line of its own.
    return Measure(shown, role, 0).minWidth;
}

QString BreakWithin(const QString& shown, int role, qreal room)
{
    if (!FontsHaveZeroWidthSpace())
        return shown;
    QTextOption option = LayoutOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QStringView view(shown);
    QString broken;
    qsizetype written = 0;   // shown before this is in broken
    qsizetype start = 0;
    while (true) {
        qsizetype end = start;
        while (end < shown.size() && !EndsParagraph(shown.at(end)))
            ++end;
        const QString paragraph = shown.mid(start, end - start);
        QTextLayout layout(paragraph, LinesOf(role).font);
        layout.setTextOption(option);
        // Where the report's own wrapping breaks a line too; anywhere else it needs a mark.
        QTextBoundaryFinder lineBreaks(QTextBoundaryFinder::Line, paragraph);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(room);
            qsizetype at = start + line.textStart();
            lineBreaks.setPosition(at - start);
            if (at == start || lineBreaks.isAtBoundary())
                continue;
            // A word joiner forbids a break before it, so the mark goes after it.
            if (at < shown.size() && shown.at(at) == kWordJoiner)
                ++at;
            broken += view.mid(written, at - written);
            broken += kZeroWidthSpace;
            written = at;
        }
        layout.endLayout();
        if (end >= shown.size())
            break;
        start = end + 1;
    }
    if (written == 0)
        return shown;
    broken += view.mid(written);
    return broken;
}

qreal RowHeight(qreal content, qreal top, qreal bottom)
{
    return std::floor(content + top + bottom + 0.5);
}

} // namespace Report
