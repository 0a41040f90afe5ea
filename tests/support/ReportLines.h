#pragma once

#include "platform/report/ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QRawFont>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <cmath>
#include <map>
#include <vector>

// Checks of a laid-out report's lines that the layout tests and the real-report tests share.
namespace ReportLines {

inline QString Plain(QString text)
{
    return text.remove(QChar(0x2060)).remove(QChar(0x200B));
}

inline int PageOf(const Report::Document& document, qreal y)
{
    return int(std::floor(y / document.Text().pageSize().height()));
}

// Calls visit(block, origin, line) for each laid-out line of the report, origin being where its
// block lies in the text.
template <typename Visit>
inline void ForEachLine(const Report::Document& document, Visit visit)
{
    const QTextDocument& text = document.Text();
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const QPointF origin = text.documentLayout()->blockBoundingRect(block).topLeft();
        const QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i)
            visit(block, origin, lines->lineAt(i));
    }
}

// Where a line's cell lies across the text: from its column's left edge to the right edge of its
// last column, as wide as the plan made the columns (a paragraph's: the text area). A line's own
// width is no measure of that: Qt widens a line to a word that does not fit it.
struct Room {
    qreal left = 0;
    qreal right = 0;
};

inline Room RoomOf(const Report::Document& document, const QTextBlock& block)
{
    const QTextCursor at(block);
    QTextTable* table = at.currentTable();
    if (!table)
        return {0, Report::TextArea().width()};
    const QTextTableCell cell = table->cellAt(at);
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    Room room;
    room.left = document.Text().documentLayout()->frameBoundingRect(table).left();
    for (int c = 0; c < cell.column(); ++c)
        room.left += widths.value(c).rawValue();
    room.right = room.left;
    for (int c = cell.column(); c < cell.column() + cell.columnSpan(); ++c)
        room.right += widths.value(c).rawValue();
    return room;
}

// The lines whose text reaches beyond the text area, or beyond the room of their cell or
// paragraph (into the next column), with their page and how far they reach. A cell's text has
// its room inside the cell's padding, which is the same on either side.
inline QStringList BeyondTheirRoom(const Report::Document& document)
{
    const qreal area = Report::TextArea().width();
    QStringList beyond;
    ForEachLine(document, [&](const QTextBlock& block, const QPointF& origin, const QTextLine& line) {
        const Room cell = RoomOf(document, block);
        const qreal left = origin.x() + line.x();
        const qreal right = left + line.naturalTextWidth();
        const qreal roomRight = std::min(area, cell.right - (origin.x() - cell.left));
        if (line.naturalTextWidth() > 0 && right > roomRight + 0.01)
            beyond << QString("page %1: %2 wide in %3 (Qt's line %7), to %4 of %5: \"%6\"")
                          .arg(PageOf(document, origin.y() + line.y()) + 1)
                          .arg(line.naturalTextWidth())
                          .arg(roomRight - left)
                          .arg(right)
                          .arg(roomRight)
                          .arg(Plain(block.text().mid(line.textStart(), line.textLength())))
                          .arg(line.width());
    });
    return beyond;
}

// The glyph runs drawn beyond their room, or beyond the text area, or in a font the program does
// not ship, with their page, where they reach and what they draw. A line's room is its cell's,
// padding included (a glyph may reach a little past its advance), or its paragraph's.
inline QStringList GlyphsBeyondTheirRoom(const Report::Document& document, const QStringList& shippedFamilies)
{
    const qreal area = Report::TextArea().width();
    QStringList beyond;
    ForEachLine(document, [&](const QTextBlock& block, const QPointF& origin, const QTextLine& line) {
        const Room cell = RoomOf(document, block);
        const qreal roomLeft = std::max<qreal>(0, cell.left);
        const qreal roomRight = std::min(area, cell.right);
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QRectF box = run.boundingRect().translated(origin);
            const QString family = run.rawFont().familyName();
            if (box.left() < roomLeft - 0.01 || box.right() > roomRight + 0.01 || !shippedFamilies.contains(family))
                beyond << QString("page %1: %2 glyphs in %3 from %4 to %5, room from %6 to %7: \"%8\"")
                              .arg(PageOf(document, origin.y() + line.y()) + 1)
                              .arg(run.glyphIndexes().size())
                              .arg(family)
                              .arg(box.left())
                              .arg(box.right())
                              .arg(roomLeft)
                              .arg(roomRight)
                              .arg(Plain(block.text().mid(line.textStart(), line.textLength())));
        }
    });
    return beyond;
}

// The lines of text just above a table's column titles (as blocks has them) whose last line
// is on another page than the table's first row (its titles, when it has no rows), with
// both pages; and each such line that the text does not hold.
inline QStringList LeadInsApartFromTheirTables(const Report::Document& document, const std::vector<Report::Block>& blocks)
{
    QStringList leadIns;
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
        if (blocks[i].kind == Report::Block::Kind::Text && blocks[i + 1].kind == Report::Block::Kind::TableHead
            && !blocks[i].cells.value(0).isEmpty())
            leadIns << blocks[i].cells.value(0).section(QLatin1Char('\n'), -1);
    const QTextDocument& text = document.Text();
    const QAbstractTextDocumentLayout* layout = text.documentLayout();
    QStringList apart;
    qsizetype next = 0;
    for (QTextBlock block = text.begin(); block.isValid() && next < leadIns.size(); block = block.next()) {
        if (Plain(block.text()) != leadIns.at(next))
            continue;
        const QString leadIn = leadIns.at(next++);
        const QTextLayout* lines = block.layout();
        const qreal top = layout->blockBoundingRect(block).top();
        const int leadInPage = PageOf(document, top + lines->lineAt(lines->lineCount() - 1).y());
        QTextTable* own = QTextCursor(block).currentTable();   // a line under headings is in a table of its own
        QTextBlock first = block.next();
        for (; first.isValid(); first = first.next()) {
            const QTextCursor at(first);
            QTextTable* table = at.currentTable();
            if (!table || table == own)
                continue;
            const int header = table->format().headerRowCount();
            if (table->cellAt(at).row() < header && table->rows() > header)
                continue;
            break;
        }
        if (!first.isValid()) {
            apart << QString("\"%1\" has no table after it").arg(leadIn);
            continue;
        }
        const int tablePage = PageOf(document, layout->blockBoundingRect(first).top());
        if (tablePage != leadInPage)
            apart << QString("\"%1\" on page %2, its table's first row \"%3\" on page %4")
                         .arg(leadIn)
                         .arg(leadInPage + 1)
                         .arg(Plain(first.text()))
                         .arg(tablePage + 1);
    }
    for (; next < leadIns.size(); ++next)
        apart << QString("\"%1\" is not in the text").arg(leadIns.at(next));
    return apart;
}

// Where each page of a laid-out report begins and ends: its first and last line, and the foot
// of its lowest, for the same report laid out under other fonts to be compared with.
inline QStringList PagePrint(const Report::Document& document, const QString& label)
{
    struct Page {
        QString first;
        QString last;
        qreal foot = 0;
    };
    std::map<int, Page> pages;
    ForEachLine(document, [&](const QTextBlock& block, const QPointF& origin, const QTextLine& line) {
        if (line.textLength() == 0)
            return;
        const qreal top = origin.y() + line.y();
        Page& page = pages[PageOf(document, top)];
        const QString shown = block.text().mid(line.textStart(), line.textLength());
        if (page.first.isNull())
            page.first = shown;
        page.last = shown;
        page.foot = std::max(page.foot, top + line.height());
    });
    QStringList print{QString("%1: %2 pages").arg(label).arg(document.PageCount())};
    for (const auto& [number, page] : pages)
        print << QString("%1: page %2 from \"%3\" to \"%4\", foot %5")
                     .arg(label)
                     .arg(number + 1)
                     .arg(page.first, page.last)
                     .arg(page.foot, 0, 'f', 2);
    return print;
}

} // namespace ReportLines
