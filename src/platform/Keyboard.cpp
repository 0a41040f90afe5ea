#include "platform/Keyboard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionFocusRect>
#include <QRadioButton>
#include <QTabBar>

namespace Keyboard {

namespace {

// Which option of each group Tab stops on: the checked one, else the first that can take
// the keyboard. The others take the focus only by a click or the arrows.
class OptionGroups : public QObject {
public:
    explicit OptionGroups(QWidget* window) : QObject(window)
    {
        const auto options = window->findChildren<QRadioButton*>();
        for (QRadioButton* option : options) {
            option->setProperty(kOwnPolicy, static_cast<int>(option->focusPolicy()));
            option->installEventFilter(this);
            connect(option, &QAbstractButton::toggled, this, [option] { Update(option); });
        }
        for (QRadioButton* option : options)
            Update(option);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::EnabledChange:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            if (auto* option = qobject_cast<QRadioButton*>(watched))
                Update(option);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr const char* kOwnPolicy = "keyboardOwnFocusPolicy";

    static QList<QRadioButton*> GroupOf(QRadioButton* option)
    {
        QList<QRadioButton*> group;
        if (const QButtonGroup* buttons = option->group()) {
            for (QAbstractButton* button : buttons->buttons())
                if (auto* radio = qobject_cast<QRadioButton*>(button))
                    group.append(radio);
        } else if (option->autoExclusive() && option->parentWidget()) {
            const auto siblings = option->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
            for (QRadioButton* sibling : siblings)
                if (sibling->autoExclusive() && !sibling->group())
                    group.append(sibling);
        } else {
            group.append(option);
        }
        return group;
    }

    static bool CanStop(const QRadioButton* option)
    {
        return option->isEnabled() && !option->isHidden();
    }

    static void Update(QRadioButton* member)
    {
        const QList<QRadioButton*> group = GroupOf(member);
        QRadioButton* stop = nullptr;
        for (QRadioButton* option : group)
            if (option->isChecked() && CanStop(option))
                stop = option;
        for (QRadioButton* option : group) {
            if (!stop && CanStop(option))
                stop = option;
        }
        for (QRadioButton* option : group) {
            const QVariant own = option->property(kOwnPolicy);
            if (!own.isValid())
                continue;
            const auto policy = static_cast<Qt::FocusPolicy>(own.toInt());
            if (!(policy & Qt::TabFocus))
                continue;
            option->setFocusPolicy(option == stop ? policy : Qt::ClickFocus);
        }
    }
};

// A pale selection in a list or grid that does not have the keyboard, a full one in the
// one that has it.
class SelectionShade : public QObject {
public:
    explicit SelectionShade(QAbstractItemView* view) : QObject(view), view_(view)
    {
        const QPalette own = view->palette();
        highlight_ = own.brush(QPalette::Active, QPalette::Highlight);
        highlightedText_ = own.brush(QPalette::Active, QPalette::HighlightedText);
        const QColor full = highlight_.color();
        const QColor base = own.color(QPalette::Active, QPalette::Base);
        pale_ = QColor((full.red() + 3 * base.red()) / 4, (full.green() + 3 * base.green()) / 4,
                       (full.blue() + 3 * base.blue()) / 4);
        // The keyboard in a cell editor is in the view too, also when it comes back there with
        // the window's activation and the view itself sees no focus event.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (Holds(old) || Holds(now))
                Update();
        });
        Update();
    }

private:
    bool Holds(const QWidget* widget) const { return widget && (widget == view_ || view_->isAncestorOf(widget)); }

    void Update()
    {
        // An open cell editor is part of the view.
        const QWidget* focus = QApplication::focusWidget();
        const bool focused = view_->hasFocus() || (focus && view_->isAncestorOf(focus));
        QPalette palette = view_->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            palette.setBrush(group, QPalette::Highlight, focused ? highlight_ : QBrush(pale_));
            palette.setBrush(group, QPalette::HighlightedText,
                             focused ? highlightedText_ : palette.brush(group, QPalette::Text));
        }
        if (palette != view_->palette())
            view_->setPalette(palette);
    }

    QAbstractItemView* view_;
    QBrush highlight_;
    QBrush highlightedText_;
    QColor pale_;
};

// A drop-down list opens on an item one sees: the chosen one, or the first while none is
// chosen. Left to itself the list would take the first item as its place without showing
// it, and the first Down would go on to the second.
class ListOpensOnItem : public QObject {
public:
    explicit ListOpensOnItem(QComboBox* box) : QObject(box), box_(box) { box->view()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::FocusIn) && watched == box_->view())
            ShowPlace(box_->view());
        return QObject::eventFilter(watched, event);
    }

private:
    void ShowPlace(QAbstractItemView* view) const
    {
        QItemSelectionModel* selection = view->selectionModel();
        if (!selection || box_->count() == 0)
            return;
        QModelIndex place = view->currentIndex();
        if (!place.isValid())
            place = box_->model()->index(0, box_->modelColumn(), box_->rootModelIndex());
        if (!selection->isSelected(place))
            selection->setCurrentIndex(place, QItemSelectionModel::ClearAndSelect);
    }

    QComboBox* box_;
};

class PlainFocus : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_PushButton || !(option->state & State_HasFocus))
            return;
        QStyleOptionFocusRect frame;
        frame.QStyleOption::operator=(*option);
        frame.rect = subElementRect(SE_PushButtonFocusRect, option, widget);
        frame.backgroundColor = option->palette.color(QPalette::Button);
        frame.state |= State_KeyboardFocusChange;
        QProxyStyle::drawPrimitive(PE_FrameFocusRect, &frame, painter, widget);
    }
};

} // namespace

void ShowFocusPlainly()
{
    QApplication::setStyle(new PlainFocus(QApplication::style()->name()));
}

void SetUpWindow(QWidget* window)
{
    if (!window)
        return;
    window->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    new OptionGroups(window);
    // A text box that can only be read shows the keyboard by its caret, which the arrows
    // move and the box follows.
    for (QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>()) {
        if (!box->isReadOnly() || !(box->focusPolicy() & Qt::TabFocus))
            continue;
        box->setTextInteractionFlags(box->textInteractionFlags() | Qt::TextSelectableByKeyboard);
        // The box turns its caret on as the keyboard comes in; one that took the keyboard
        // as its window showed, before it could be selected by keys, is told so again.
        if (box->hasFocus()) {
            QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(box, &in);
        }
    }
    for (QComboBox* box : window->findChildren<QComboBox*>())
        new ListOpensOnItem(box);
    const auto views = window->findChildren<QAbstractItemView*>();
    for (QAbstractItemView* view : views) {
        // A combo box's list is a window of its own and has the keyboard while it is open.
        if (view->window() == window->window())
            new SelectionShade(view);
    }
}

bool IsStepKey(const QKeyEvent* key)
{
    if (!(key->modifiers() & Qt::ControlModifier) || (key->modifiers() & (Qt::AltModifier | Qt::MetaModifier)))
        return false;
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return !(key->modifiers() & Qt::ShiftModifier);
    default:
        return false;
    }
}

int StepDirection(const QKeyEvent* key)
{
    if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_Backtab)
        return -1;
    if (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier))
        return -1;
    return 1;
}

QWidget* FirstControl(QWidget* window)
{
    if (!window)
        return nullptr;
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        if (!window->isAncestorOf(widget) || !widget->isVisible() || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() || qobject_cast<QTabBar*>(widget))
            continue;
        return widget;
    }
    return nullptr;
}

} // namespace Keyboard
