#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// What a layout test leaves for the same test run under another desktop's fonts to be
// compared with (tests/fonts): where each thing it laid out stands, a line each.
namespace LayoutPrint {

// Where every shown widget of a window stands, and the widths of its grids' columns and
// heights of their rows, each line starting with the label.
QStringList OfWindow(const QWidget* window, const QString& label);

// Writes the lines to the file ZELK_LAYOUT_PRINT names, replacing it; nothing when it is not set.
void Write(const QStringList& lines);

} // namespace LayoutPrint
