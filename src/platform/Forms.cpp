/*
 * Keeps a process-wide registry of window factories and of loaded windows, both by form name, and
 * gives each window its frame handling, twip geometry, keyboard conventions and close sequence.
 * Load builds a window from its factory once, records it, puts a child window into a sub-window of
 * the workspace, then runs FormLoad. Show displays the loaded window; a modal one runs in a local
 * event loop until it is destroyed. A close passes through closeEvent: grid edits are committed
 * and FormQueryUnload is asked, then FormUnload runs, the registry entry is dropped and Unloaded
 * is emitted. Guarded pointers make a destroyed window read as null.
 */
#include "platform/Forms.h"

#include "platform/DataGrid.h"
#include "platform/DisplayWindows.h"
#include "platform/Keyboard.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHash>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>

namespace {

// The loaded forms are held by QPointer, so a deleted form reads as null in Find and Loaded
// instead of dangling.
struct Registry {
    QHash<QString, Forms::Factory> factories;
    QHash<QString, QPointer<ChildForm>> loaded;
    QPointer<QMdiArea> mdiArea;
};

// A function-local static is built on its first call, so registrations made by ZELK_REGISTER_FORM
// during static initialisation find it ready in any order.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

ChildForm::ChildForm(const QString& formName, Kind kind, QWidget* parent)
    : QWidget(parent), formName_(formName), kind_(kind)
{
    setObjectName(formName);
    // An accepted close deletes the form later, which is why Unload and Show test a QPointer after
    // closing or showing.
    setAttribute(Qt::WA_DeleteOnClose);
}

ChildForm::~ChildForm()
{
    Registry& registry = TheRegistry();
    // The entry is erased only when it is empty or still names this form, so a form loaded again
    // under the same name after this one closed keeps its entry.
    auto it = registry.loaded.find(formName_);
    if (it != registry.loaded.end() && (it->isNull() || it->data() == this))
        registry.loaded.erase(it);
}

void ChildForm::AttachFrame()
{
    // For a child window the frame is the sub-window; watching it lets eventFilter turn the
    // frame's resizes into FormResize calls.
    QWidget* frame = FrameWindow();
    if (frame != this)
        frame->installEventFilter(this);
}

QWidget* ChildForm::FrameWindow() const
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return const_cast<ChildForm*>(this);
}

void ChildForm::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
    // A sub-window shows its own title, so the caption goes on both the form and its frame.
    if (FrameWindow() != this)
        FrameWindow()->setWindowTitle(caption);
}

QString ChildForm::Caption() const
{
    return windowTitle();
}

// Left and top come from geometry(), width and height from frameGeometry(), so the size includes
// the frame's border and title bar.
int ChildForm::LeftTwips() const { return Twips::FromPixels(FrameWindow()->geometry().x()); }
int ChildForm::TopTwips() const { return Twips::FromPixels(FrameWindow()->geometry().y()); }
int ChildForm::WidthTwips() const { return Twips::FromPixels(FrameWindow()->frameGeometry().width()); }
int ChildForm::HeightTwips() const { return Twips::FromPixels(FrameWindow()->frameGeometry().height()); }

void ChildForm::MoveTwips(int left, int top)
{
    FrameWindow()->move(Twips::ToPixels(left), Twips::ToPixels(top));
}

void ChildForm::ResizeTwips(int width, int height)
{
    FrameWindow()->resize(Twips::ToPixels(width), Twips::ToPixels(height));
}

void ChildForm::SetGeometryTwips(int left, int top, int width, int height)
{
    ResizeTwips(width, height);
    MoveTwips(left, top);
}

int ChildForm::WindowStateCode() const
{
    const QWidget* frame = FrameWindow();
    // Minimised is tested first: a maximised window that is minimised reports 1.
    if (frame->isMinimized())
        return 1;
    if (frame->isMaximized())
        return 2;
    return 0;
}

bool ChildForm::Unload()
{
    // The close may schedule deletion of the form or its sub-window; a destroyed form, or
    // unloading_ set by an accepted closeEvent, means it closed. A refused grid edit or
    // FormQueryUnload leaves both false.
    QPointer<ChildForm> guard(this);
    FrameWindow()->close();
    return guard.isNull() || unloading_;
}

bool ChildForm::eventFilter(QObject* watched, QEvent* event)
{
    // For a form without a separate frame, watched is the form itself and nothing is done here.
    if (watched == FrameWindow() && watched != this) {
        if (event->type() == QEvent::Resize)
            FormResize();
    }
    return QWidget::eventFilter(watched, event);
}

void ChildForm::SetEscapeButton(QAbstractButton* button)
{
    escapeButton_ = button;
}

void ChildForm::keyPressEvent(QKeyEvent* event)
{
    // A button counts only when it lies inside this form, would be visible with it, and is
    // enabled; a deleted escape button is null and fails at once.
    const auto usable = [this](QAbstractButton* button) {
        return button && isAncestorOf(button) && button->isVisibleTo(this) && button->isEnabled();
    };
    // Enter presses the focused push button if usable, else the first usable default button among
    // the form's descendants.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        if (usable(focused)) {
            focused->click();
            return;
        }
        const auto buttons = findChildren<QPushButton*>();
        for (QPushButton* button : buttons) {
            if (button->isDefault() && usable(button)) {
                button->click();
                return;
            }
        }
    } else if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Esc with any modifier held is not taken here and goes on to QWidget.
        if (usable(escapeButton_)) {
            escapeButton_->click();
            return;
        }
    } else if (Keyboard::IsStepKey(event) &&
               (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        // No tab strip took it: the window steps from control to control, out of a grid too.
        if (focusNextPrevChild(Keyboard::StepDirection(event) > 0))
            return;
    }
    // Keys not used above go to the base class, which passes them on to the parent.
    QWidget::keyPressEvent(event);
}

bool ChildForm::CommitGridEdits()
{
    // Closing the window ends an edit as leaving its cell does; a refused entry keeps the
    // window open, with the keyboard in its cell.
    const auto grids = findChildren<DataGrid*>();
    // std::all_of stops at the first grid that refuses, so later grids keep their open edits.
    return std::all_of(grids.cbegin(), grids.cend(), [](DataGrid* grid) { return grid->CommitPendingEdit(); });
}

void ChildForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Set-up runs on the first show only; later shows leave the focus where it is.
    if (shown_)
        return;
    shown_ = true;
    Keyboard::SetUpWindow(this);
    // A window given the keyboard without choosing a control for it starts on its first
    // control, not on an invisible focus on its frame nor on its tabs; nor with none, when
    // the page it replaced took the keyboard with it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Queued so it runs after the show and activation events, when the focus is where Qt
            // put it.
            QMdiArea* area = Forms::MdiArea();
            // Active means the free window is the active window, or its sub-window is the
            // workspace's active one.
            const bool active = FrameWindow() == this ? isActiveWindow()
                                                      : area && area->activeSubWindow() == FrameWindow();
            QWidget* focus = QApplication::focusWidget();
            const bool onTabs = qobject_cast<QTabBar*>(focus) && isAncestorOf(focus);
            // The focus is left alone when the window is not active, or when it already sits on a
            // visible control other than the form, its frame or one of its tab strips.
            if (!active || (focus && focus->isVisible() && focus != this && focus != FrameWindow() && !onTabs))
                return;
            if (QWidget* first = Keyboard::FirstControl(this))
                first->setFocus(Qt::TabFocusReason);
        },
        Qt::QueuedConnection);
}

void ChildForm::closeEvent(QCloseEvent* event)
{
    // Once a close was accepted, later close events pass without asking again. Edits are committed
    // before FormQueryUnload, so a refused entry stops the close before the question.
    if (!unloading_ && (!CommitGridEdits() || !FormQueryUnload())) {
        event->ignore();
        return;
    }
    unloading_ = true;
    FormUnload();
    // The entry goes before Unloaded is emitted, so a slot calling Find gets null and Load creates
    // a fresh form.
    TheRegistry().loaded.remove(formName_);
    emit Unloaded(formName_);
    event->accept();
    if (FrameWindow() == this && kind_ != Kind::MdiChild)
        return;
}

namespace Forms {

bool Register(const QString& formName, Factory factory)
{
    // A second registration under the same name replaces the first factory. Returning a value lets
    // the macro initialise a constant with it.
    TheRegistry().factories.insert(formName, std::move(factory));
    return true;
}

bool IsRegistered(const QString& formName)
{
    return TheRegistry().factories.contains(formName);
}

void SetMdiArea(QMdiArea* area)
{
    TheRegistry().mdiArea = area;
    // The workspace watches every key of the program for Ctrl+Tab, to go from window to
    // window; the tab strips and the controls need it (Keyboard::IsStepKey), so it goes
    // without.
    if (area)
        qApp->removeEventFilter(area);
}

QMdiArea* MdiArea()
{
    return TheRegistry().mdiArea.data();
}

ChildForm* Find(const QString& formName)
{
    return TheRegistry().loaded.value(formName).data();
}

ChildForm* Load(const QString& formName)
{
    Registry& registry = TheRegistry();
    // An already loaded form is returned without running FormLoad again.
    if (ChildForm* form = Find(formName))
        return form;
    const auto factory = registry.factories.find(formName);
    if (factory == registry.factories.end())
        return nullptr;
    ChildForm* form = (*factory)();
    if (!form)
        return nullptr;
    // Recorded before FormLoad, so code in FormLoad that finds or loads this name gets this form,
    // not a second one.
    registry.loaded.insert(formName, form);
    if (form->FormKind() == ChildForm::Kind::MdiChild && registry.mdiArea) {
        QMdiSubWindow* sub = registry.mdiArea->addSubWindow(form);
        // Deleting the sub-window on close takes the form, its child, with it.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setObjectName(formName + QStringLiteral("Frame"));
        sub->setWindowTitle(form->windowTitle());
        form->AttachFrame();
    } else if (form->FormKind() == ChildForm::Kind::Tool &&
               (form->windowType() == Qt::Widget || form->windowType() == Qt::Window)) {
        // A free window that chose no window type of its own floats as a tool window.
        form->setWindowFlag(Qt::Tool, true);
    }
    // If FormLoad closes and destroys the form, Load returns null.
    QPointer<ChildForm> guard(form);
    form->FormLoad();
    return guard.data();
}

ChildForm* Show(const QString& formName)
{
    QMdiArea* area = MdiArea();
    // Read before loading, so it reflects the sub-window that was active when Show was called.
    const QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
    const bool maximise = active && active->isMaximized();
    ChildForm* form = Load(formName);
    if (!form)
        return nullptr;
    QPointer<ChildForm> guard(form);
    QWidget* frame = form->FrameWindow();
    if (form->FormKind() == ChildForm::Kind::Modal) {
        form->setWindowModality(Qt::ApplicationModal);
        form->show();
        QEventLoop loop;
        // The loop ends when the form is destroyed, which an accepted close schedules; the form is
        // gone by then, hence null.
        QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::DialogExec);
        return nullptr;
    }
    // Placed only when not yet visible, so a tool window the user moved keeps its place.
    if (form->FormKind() == ChildForm::Kind::Tool && !frame->isVisible())
        zelk::Display::PlaceBesideCaller(frame);
    // A new child window opens maximised when the one active before it was.
    if (frame != form && maximise && !frame->isVisible())
        frame->showMaximized();
    else
        frame->show();
    // Showing may close and destroy the form, so it is raised and activated only if still alive.
    if (guard) {
        frame->raise();
        frame->activateWindow();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(frame); sub && area)
            area->setActiveSubWindow(sub);
    }
    return guard.data();
}

void Unload(const QString& formName)
{
    if (ChildForm* form = Find(formName))
        form->Unload();
}

bool UnloadAllChildren(const ChildForm* except)
{
    bool all = true;
    // Loaded() is a snapshot, so windows removed while unloading don't disturb the loop; each
    // child is tried even after one refuses.
    for (ChildForm* form : Loaded()) {
        if (form == except || form->FormKind() != ChildForm::Kind::MdiChild)
            continue;
        if (!form->Unload())
            all = false;
    }
    return all;
}

QList<ChildForm*> Loaded()
{
    QList<ChildForm*> forms;
    // Entries whose form is already gone are skipped.
    for (const auto& form : std::as_const(TheRegistry().loaded))
        if (form)
            forms.append(form.data());
    return forms;
}

ChildForm* ActiveChild()
{
    QMdiArea* area = MdiArea();
    // The current sub-window stays current while another top-level window (the
    // definitions or help window) has the focus.
    if (!area || !area->currentSubWindow())
        return nullptr;
    // qobject_cast gives null when the sub-window holds a widget that is not a ChildForm.
    return qobject_cast<ChildForm*>(area->currentSubWindow()->widget());
}

} // namespace Forms
