#pragma once

#include <QStringList>

class QWidget;

// Every text a window shows that a person cannot read whole where it stands: labels,
// buttons, options, group titles, tabs, combo boxes, read-only text boxes, grid cells
// and grid headers. A text is cut when the room its widget gives it is narrower or
// lower than the text, when the widget elides it, or when an ancestor's edge hides part
// of the widget (rows and columns a grid or a scroll area scrolls to count as reachable).
// Each entry names the widget and the text, with what it needs and what it has.
QStringList CutTexts(QWidget* window);
