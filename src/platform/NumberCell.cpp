#include "platform/NumberCell.h"

#include "platform/DataGrid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

// Keys with which the editor's own delegate or the grid end the edit and move on.
bool EndsEdit(const QKeyEvent* key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// Takes the mouse press that moved the keyboard away from a refused entry: the click would
// otherwise go on to press a button or choose another cell once the refusal is answered.
// It lives for the press under way only.
class PressTaker : public QObject {
public:
    PressTaker()
    {
        qApp->installEventFilter(this);
        QTimer::singleShot(0, this, [this] { delete this; });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        deleteLater();
        qApp->removeEventFilter(this);
        return true;
    }
};

} // namespace

void NumberRule::Refusal::Show() const
{
    MessageBox::Show(text, MessageBox::Buttons::Ok, title, icon);
}

NumberCell::NumberCell(DataGrid* grid, NumberRule rule)
    : QStyledItemDelegate(grid), grid_(grid), rule_(std::move(rule))
{
}

QWidget* NumberCell::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (qobject_cast<QLineEdit*>(editor)) {
        cells_.insert(editor, index);
        connect(editor, &QObject::destroyed, this, [this](QObject* gone) { cells_.remove(gone); });
    }
    return editor;
}

std::optional<NumberRule::Refusal> NumberCell::Refusal(int row, const QString& text) const
{
    if (rule_.blankAllowed && text.trimmed().isEmpty())
        return std::nullopt;
    return rule_.refuse ? rule_.refuse(row, text, false) : std::nullopt;
}

bool NumberCell::Passes(QLineEdit* editor, const QModelIndex& index, bool focusLost) const
{
    const QString text = editor->text();
    if (!editor->isModified() || (editor == passed_ && text == passedText_))
        return true;
    std::optional<NumberRule::Refusal> refusal;
    if (!rule_.blankAllowed || !text.trimmed().isEmpty())
        refusal = rule_.refuse ? rule_.refuse(index.row(), text, focusLost) : std::nullopt;
    if (!refusal) {
        passed_ = editor;
        passedText_ = text;
        return true;
    }
    const QPointer<QLineEdit> guard(editor);
    showing_ = true;
    refusal->Show();
    showing_ = false;
    if (guard)
        KeepKeyboard(guard, index);
    return false;
}

void NumberCell::KeepKeyboard(QLineEdit* editor, const QModelIndex& index) const
{
    if (!editor->isVisible())
        return;
    // The window the keyboard went to gives it back to the refused entry.
    if (!editor->window()->isActiveWindow())
        editor->window()->activateWindow();
    if (grid_->currentIndex() == index)
        editor->selectAll();
    editor->setFocus(Qt::OtherFocusReason);
}

bool NumberCell::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QLineEdit*>(object);
    const QModelIndex index = editor ? QModelIndex(cells_.value(editor)) : QModelIndex();
    if (!index.isValid())
        return QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
        if (EndsEdit(static_cast<QKeyEvent*>(event)) && !Passes(editor, index, false))
            return true;
    } else if (event->type() == QEvent::FocusOut) {
        // The refusal's own message takes the keyboard: the edit stays open for its answer.
        if (showing_)
            return true;
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* now = QApplication::focusWidget();
        const bool withinEditor = now && (now == editor || editor->isAncestorOf(now));
        // A page or a grid going hides its editor first: nothing is left to return to.
        if (reason != Qt::PopupFocusReason && !withinEditor && editor->isVisible() && grid_->isVisible()) {
            const bool focusLost = !(now && (now == grid_ || grid_->isAncestorOf(now)));
            if (!Passes(editor, index, focusLost)) {
                if (reason == Qt::MouseFocusReason)
                    new PressTaker;
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void NumberCell::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    // An editor opened and left without typing makes no edit; nor does one whose refusal is
    // being answered.
    if (!line || !line->isModified() || showing_)
        return;
    if (!Passes(line, index, false)) {
        grid_->EditRefusedAtEnd(index, line->text());
        return;
    }
    grid_->StoreEdit(line, index);
}
