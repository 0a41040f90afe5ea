#pragma once

#include "platform/MessageBox.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class DataGrid;
class QLineEdit;

// What a number column of a grid takes: its page's rule, and the messages that say why a
// text is refused.
struct NumberRule {
    struct Refusal {
        explicit Refusal(QString said, QString caption = QString(), MessageBox::Icon shown = MessageBox::Icon::None)
            : text(std::move(said)), title(std::move(caption)), icon(shown)
        {
        }
        void Show() const;

        QString text;
        QString title;   // empty: the program's own
        MessageBox::Icon icon;
    };
    // The refusal of a text typed into row's cell, or none when the text passes. focusLost:
    // the edit ended as the keyboard went to another control or window, which a page's
    // message may say.
    std::function<std::optional<Refusal>(int row, const QString& text, bool focusLost)> refuse;
    // A blank text passes without the rule, and empties the cell.
    bool blankAllowed = true;
};

// The cell of every number column of the program's grids (DataGrid::SetNumberColumn). Every
// typed character reaches its editor. The text is checked once, as the edit ends, whatever
// ends it: Enter, Tab, Shift+Tab, an arrow, a click elsewhere, another window taking the
// keyboard, or a commit by Next, a save or the like. A refused text stays in the open
// editor, selected, with the keyboard, and nothing of it reaches the cell, nor through the
// grid's update events the tables, until it passes; Esc gives back what the cell holds. An
// editor opened and left without typing makes no edit.
class NumberCell : public QStyledItemDelegate {
    Q_OBJECT

public:
    NumberCell(DataGrid* grid, NumberRule rule);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The rule's refusal of a text, said to no one: for a page's check of values it did not
    // get through the cell, such as those read from the tables.
    std::optional<NumberRule::Refusal> Refusal(int row, const QString& text) const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // Checks the editor's text as its edit ends; a refusal is shown, and the editor keeps the
    // text, selected, and the keyboard. A text found passing is not checked again.
    bool Passes(QLineEdit* editor, const QModelIndex& index, bool focusLost) const;
    void KeepKeyboard(QLineEdit* editor, const QModelIndex& index) const;

    DataGrid* grid_;
    NumberRule rule_;
    // The cell of each open editor.
    mutable QHash<const QObject*, QPersistentModelIndex> cells_;
    // A refusal's message is up: the edit waits for its answer.
    mutable bool showing_ = false;
    mutable QPointer<QLineEdit> passed_;
    mutable QString passedText_;
};
