#pragma once

#include <QList>
#include <QMainWindow>

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;
class ChildForm;

// The main window: the frame of all work, holding the pages as child windows, with
// the File, Evaluation, Options and Help menus, the toolbar and the recent files.
class frmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The one main window of the process, or null before it is created.
    static frmMain* Instance();

    QMdiArea* ClientArea() const { return mdiArea_; }

    // "ZELK - [" + analysis file path + "]".
    void UpdateCaption();

    // The commands other windows run; each behaves exactly as its menu item.
    void mnuFileOpen_Click();
    void mnuFileSaveAs_Click();
    void mnuEvaluationNational_Click();
    void mnuEvaluationLocationAdjusted_Click();

    // Shows the non-empty recent files as File menu items (items are never hidden again).
    void ShowRecentFiles();

    // The toolbar buttons 1 to 8 and the items "Tier &1", "Tier &2", "&Open", "&Save",
    // "Save &As...", "&New" and "&Close": disabled on a first run until the introduction ends.
    void SetIntroductionCommandsEnabled(bool enabled);

    // The whole toolbar and the File and Evaluation menus, as the analysis options dialog needs.
    void SetStartCommandsEnabled(bool enabled);

    // "&New", "&Open", "&Close", "&Save", "Save &As...", the Evaluation and Options menus,
    // the toolbar and every recent-file item, as model runs need: File "E&xit", the Help
    // menu and the close box stay available.
    void SetRunCommandsEnabled(bool enabled);

    // The active child window, also while another top-level window has the focus.
    ChildForm* ActiveChildForm() const;

    // A command or menu by its control name (mnuFileNew, mnuEvaluation, Toolbar1 keys, ...).
    QAction* Command(const QString& name) const;
    QList<QAction*> ToolbarButtons() const { return toolbarButtons_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Esc that closes a menu gives the keyboard back to the window it came from: the bar
    // would keep it with nothing shown highlighted, and Down and Enter would run a command.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildToolbar();
    QAction* AddCommand(QMenu* menu, const QString& name, const QString& caption);

    void mnuFileNew_Click();
    void mnuFileClose_Click();
    void mnuFileSave_Click();
    void mnuFileExit_Click();
    void mnuMRUFile_Click(int index);
    void EnterTier(const QString& tier, const QString& firstPage);
    void mnuhlpContents_Click();
    void mnuHelpIntroduction_Click();
    void ShowContextHelp();

    QMdiArea* mdiArea_;
    QToolBar* toolbar_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QList<QAction*> toolbarButtons_;
    QAction* mruSeparator_ = nullptr;
    QList<QAction*> mruItems_;
};
