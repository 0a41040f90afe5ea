#include "platform/DisplayWindows.h"

#include "core/Display.h"
#include "platform/Forms.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QScreen>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace zelk::Display {

void ShowDefinition(int position)
{
    if (position < 0 || position >= DefinitionTitles().size())
        return;
    // Loading the window stores the definitions before they are read.
    ChildForm* window = Forms::Load(QStringLiteral("frmDefWin"));
    if (!window)
        return;
    QMetaObject::invokeMethod(window, "ShowPosition", Q_ARG(int, position));
    Forms::Show(QStringLiteral("frmDefWin"));
}

namespace {

// An Esc that no control of the window used reaches the window, and closes it.
class EscapeCloser : public QObject {
public:
    explicit EscapeCloser(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                window_->close();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window_;
};

} // namespace

void CloseOnEscape(QWidget* window)
{
    if (window)
        new EscapeCloser(window);
}

void PlaceBesideCaller(QWidget* window)
{
    if (!window)
        return;
    QMdiArea* area = Forms::MdiArea();
    // The caller: another free window that has the focus, else the active page, else the workspace.
    QRect caller;
    QWidget* active = QApplication::activeWindow();
    if (active && active != window && (!area || active != area->window())) {
        caller = active->frameGeometry();
    } else if (area) {
        const QWidget* workspace = area->viewport();
        caller = QRect(workspace->mapToGlobal(QPoint(0, 0)), workspace->size());
        if (const QMdiSubWindow* page = area->currentSubWindow(); page && page->isVisible())
            caller = QRect(workspace->mapToGlobal(page->pos()), page->frameGeometry().size());
    }
    QScreen* screen = caller.isValid() ? QGuiApplication::screenAt(caller.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen || !caller.isValid())
        return;
    QRect room = screen->availableGeometry();
    // Below the menu bar and tool bar of the main window when it starts at the top of the room.
    if (area && area->isVisible()) {
        const int workspaceTop = area->viewport()->mapToGlobal(QPoint(0, 0)).y();
        if (workspaceTop > room.top() && workspaceTop < room.bottom() - 200)
            room.setTop(workspaceTop);
    }
    // The frame's decoration is not known before the first show; the title bar is allowed for.
    const QSize frame = window->frameGeometry().size().expandedTo(window->size() + QSize(0, 30));
    int left = caller.right() + 1;
    if (left + frame.width() > room.right() + 1)
        left = caller.left() - frame.width();
    if (left < room.left())
        left = room.right() + 1 - frame.width();
    int top = std::clamp(caller.top(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height()));
    left = std::max(left, room.left());
    window->move(left, top);
    // Once shown, its frame and any minimum size it keeps are known: it stays on the screen.
    QMetaObject::invokeMethod(
        window,
        [window, room] {
            const QRect shown = window->frameGeometry();
            const int x = std::max(room.left(), std::min(shown.left(), room.right() + 1 - shown.width()));
            const int y = std::max(room.top(), std::min(shown.top(), room.bottom() + 1 - shown.height()));
            if (x != shown.left() || y != shown.top())
                window->move(x, y);
        },
        Qt::QueuedConnection);
}

void CenterForm(QWidget* form)
{
    if (!form)
        return;
    QWidget* window = form;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        window = sub;
    QSize client;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window); sub && sub->mdiArea()) {
        client = sub->mdiArea()->viewport()->size();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        client = screen->availableGeometry().size();
    } else {
        return;
    }
    const QSize size = window->frameGeometry().size();
    window->move(client.width() / 2 - size.width() / 2, client.height() / 2 - size.height() / 2);
}

} // namespace zelk::Display
