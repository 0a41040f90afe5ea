#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QMdiArea;
class QMdiSubWindow;

// A window of the program. Most are child windows of the main window; a few are
// modal dialogs or free tool windows. Geometry is given in twips, relative to the
// main window's client area for child windows.
class ChildForm : public QWidget {
    Q_OBJECT

public:
    enum class Kind { MdiChild, Modal, Tool };

    explicit ChildForm(const QString& formName, Kind kind = Kind::MdiChild, QWidget* parent = nullptr);
    ~ChildForm() override;

    const QString& FormName() const { return formName_; }
    Kind FormKind() const { return kind_; }

    // The window that carries the caption and frame: the sub-window of a child window,
    // else the form itself.
    QWidget* FrameWindow() const;

    void SetCaption(const QString& caption);
    QString Caption() const;

    int LeftTwips() const;
    int TopTwips() const;
    int WidthTwips() const;
    int HeightTwips() const;
    void MoveTwips(int left, int top);
    void ResizeTwips(int width, int height);
    void SetGeometryTwips(int left, int top, int width, int height);

    // 0 normal, 1 minimised, 2 maximised.
    int WindowStateCode() const;
    bool IsMaximized() const { return WindowStateCode() == 2; }

    void SetHelpContextId(int id) { helpContextId_ = id; }
    int HelpContextId() const { return helpContextId_; }

    // Closes the window; QueryUnload may refuse. Returns true when it closed.
    bool Unload();

    // Called by Forms: once when the form is loaded, before it is first shown.
    virtual void FormLoad() {}
    // After each resize of the frame window.
    virtual void FormResize() {}
    // Called by Forms once the form sits in its frame window.
    void AttachFrame();

    // Before closing; false keeps the window open.
    virtual bool FormQueryUnload() { return true; }
    // While closing.
    virtual void FormUnload() {}

    // Before the analysis is saved, after open grid edits are committed: a page that
    // shows data not yet in the database writes it here. False stops the save.
    virtual bool StoreBeforeSave() { return true; }

    // The button that Esc presses, as a dialog's Cancel; none: Esc does nothing here.
    void SetEscapeButton(QAbstractButton* button);

signals:
    void Unloaded(const QString& formName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Commits the edits open in the window's grids; false when one was refused.
    bool CommitGridEdits();
    // Keys no control used: Enter presses the focused button, else the default button;
    // Esc presses the escape button; Ctrl+Tab and Ctrl+Shift+Tab move to the next and the
    // previous control.
    void keyPressEvent(QKeyEvent* event) override;
    // The first time: the keyboard conventions of Keyboard::SetUpWindow, and the focus on
    // the first control when the window took it itself.
    void showEvent(QShowEvent* event) override;

private:
    QString formName_;
    Kind kind_;
    int helpContextId_ = 0;
    bool unloading_ = false;
    bool shown_ = false;
    QPointer<QAbstractButton> escapeButton_;
};

// The forms of the program by their form names: a form is loaded (created) on its
// first use, as the pages refer to each other by name only.
namespace Forms {

using Factory = std::function<ChildForm*()>;

bool Register(const QString& formName, Factory factory);
bool IsRegistered(const QString& formName);

// The main window's client area that child windows live in (null: top-level windows).
// Its own Ctrl+Tab from window to window is turned off: the key is the tab strips'.
void SetMdiArea(QMdiArea* area);
QMdiArea* MdiArea();

// The loaded form of that name, or null.
ChildForm* Find(const QString& formName);
template <typename T> T* Find(const QString& formName) { return qobject_cast<T*>(Find(formName)); }

// The loaded form, loading it (FormLoad) without showing it; null when no such form exists.
ChildForm* Load(const QString& formName);
template <typename T> T* Load(const QString& formName) { return qobject_cast<T*>(Load(formName)); }

// Loads and shows the form: child windows and tool windows without modality,
// modal forms in a local event loop that returns when the form is unloaded.
ChildForm* Show(const QString& formName);

void Unload(const QString& formName);
// Unloads every loaded child window; false when one refused.
bool UnloadAllChildren(const ChildForm* except = nullptr);

QList<ChildForm*> Loaded();
// The active child window of the main window, or null.
ChildForm* ActiveChild();

} // namespace Forms

#define ZELK_REGISTER_FORM(Class)                                                              \
    namespace {                                                                                \
    const bool kRegistered_##Class = Forms::Register(QStringLiteral(#Class), [] { return new Class(); }); \
    }
