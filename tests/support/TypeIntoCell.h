#pragma once

#include "platform/DataGrid.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <optional>

// The grid's cell editor that is open, if any.
inline QLineEdit* OpenCellEditor(const DataGrid* grid)
{
    for (QLineEdit* open : grid->viewport()->findChildren<QLineEdit*>())
        if (open->isVisible())
            return open;
    return nullptr;
}

// Types text into a grid cell as a user does: the first key, pressed on the grid, opens the
// cell's editor, the rest go to the editor, and Enter stores it. An editor still open on the
// cell (a refused entry's, its text selected) takes all the keys. Gives the editor's text as
// it stood before Enter; none when no editor opened.
inline std::optional<QString> TypeIntoCell(DataGrid* grid, int row, int col, const QString& text)
{
    const auto openEditor = [grid] { return OpenCellEditor(grid); };
    QLineEdit* editor = openEditor();
    if (editor && grid->currentRow() == row && grid->currentColumn() == col) {
        QTest::keyClicks(editor, text);
    } else {
        grid->setFocus();
        grid->setCurrentCell(row, col);
        QTest::keyClick(grid, text.at(0).toLatin1());
        editor = openEditor();
        if (!editor)
            return std::nullopt;
        QTest::keyClicks(editor, text.mid(1));
    }
    const QString typed = editor->text();
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();   // the view stores an edit ended by Enter from the event loop
    return typed;
}
