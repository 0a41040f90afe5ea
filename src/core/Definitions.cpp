/*
 * Keeps the definitions window's titles and texts as two function-local lists of thirty empty
 * strings, and opens that window at a chosen position.
 */
#include "core/Display.h"

#include "platform/Forms.h"

#include <QMetaObject>

namespace zelk::Display {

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

void ShowDefinition(int position)
{
    // The titles list sets the range, so only positions 0 to 29 open anything.
    if (position < 0 || position >= DefinitionTitles().size())
        return;
    // Loading the window stores the definitions before they are read.
    ChildForm* window = Forms::Load(QStringLiteral("frmDefWin"));
    if (!window)
        return;
    QMetaObject::invokeMethod(window, "ShowPosition", Q_ARG(int, position));
    Forms::Show(QStringLiteral("frmDefWin"));
}

} // namespace zelk::Display
