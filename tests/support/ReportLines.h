#pragma once

#include "platform/report/ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <cmath>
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

// The lines whose text reaches beyond the text area, or beyond the room of their cell or
// paragraph (into the next column), with their page and how far they reach.
inline QStringList BeyondTheirRoom(const Report::Document& document)
{
    const QTextDocument& text = document.Text();
    const qreal area = Report::TextArea().width();
    QStringList beyond;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const QPointF origin = text.documentLayout()->blockBoundingRect(block).topLeft();
        const QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal right = origin.x() + line.x() + line.naturalTextWidth();
            if (right > area + 0.01 || line.naturalTextWidth() > line.width() + 0.01)
                beyond << QString("page %1: %2 wide in %3, to %4 of %5: \"%6\"")
                              .arg(PageOf(document, origin.y() + line.y()) + 1)
                              .arg(line.naturalTextWidth())
                              .arg(line.width())
                              .arg(right)
                              .arg(area)
                              .arg(Plain(block.text().mid(line.textStart(), line.textLength())));
        }
    }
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

} // namespace ReportLines
