/*
 * Turns a window's layout into text lines and writes them to the file an environment variable
 * names. OfWindow gives a line for the window's frame when it has a parent, one for the window
 * itself, then one for each visible descendant with its box in the window's coordinates. Table
 * views also get their column widths, row heights and header height. Write joins the lines,
 * replaces the file and fails the running test when it cannot.
 */
#include "support/LayoutPrint.h"

#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A hidden section counts as 0 and keeps its place, so columns of 80, hidden and 40 read
// "80,0,40".
QString Sizes(const QHeaderView* header)
{
    QStringList sizes;
    for (int i = 0; i < header->count(); ++i)
        sizes << QString::number(header->isSectionHidden(i) ? 0 : header->sectionSize(i));
    return sizes.join(QLatin1Char(','));
}

// A box 200 wide and 30 high at 10,5 reads "10,5 200x30".
QString Box(const QRect& box)
{
    return QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
}

} // namespace

QStringList LayoutPrint::OfWindow(const QWidget* window, const QString& label)
{
    QStringList lines;
    if (const QWidget* frame = window->parentWidget())
        lines << label + QStringLiteral(" frame ") + Box(frame->geometry());
    lines << label + QStringLiteral(" window ") + Box(window->rect());
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        // An unnamed widget goes by its class name, so two unnamed widgets of one class differ
        // only in their boxes.
        const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                            : widget->objectName();
        // mapTo gives the top-left in the window's coordinates, so a nested widget's place does
        // not depend on its parents' offsets.
        QString line = label + QLatin1Char(' ') + name + QLatin1Char(' ') +
                       Box(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
        if (const auto* grid = qobject_cast<const QTableView*>(widget))
            line += QStringLiteral(" columns ") + Sizes(grid->horizontalHeader()) + QStringLiteral(" rows ") +
                    Sizes(grid->verticalHeader()) + QStringLiteral(" header ") +
                    QString::number(grid->horizontalHeader()->height());
        lines << line;
    }
    return lines;
}

void LayoutPrint::Write(const QStringList& lines)
{
    const QString path = qEnvironmentVariable("ZELK_LAYOUT_PRINT");
    if (path.isEmpty())
        return;
    QFile file(path);
    const QByteArray bytes = lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    // Both a failed open and a short write fail the test.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "Could not write the layout print " << path.toStdString();
}
