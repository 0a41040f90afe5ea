/*
 * The program's main window. It owns the workspace in which Forms places every child page, and
 * builds the menus and toolbar. Their actions carry object names, so Command, findChild and the
 * enable functions can find them later by name. The File, Evaluation and Help commands hand their
 * work to Analysis, HelpViewer and Forms. One file-level pointer makes the window reachable
 * through Instance() from the constructor until the destructor. The recent-file items are built
 * once, hidden, and are filled and shown by ShowRecentFiles from AppSettings. Closing commits grid
 * edits, stores and unloads the pages, asks about saving and writes the settings, in that order.
 */
#include "shell/frmMain.h"

#include "core/AnalysisState.h"
#include "core/ProgramFolder.h"
#include "core/SettingsFile.h"
#include "platform/DataGrid.h"
#include "platform/FileDialog.h"
#include "platform/Forms.h"
#include "platform/HelpViewer.h"
#include "shell/AnalysisCommands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace {

// Set by the constructor and cleared only by the same window's destructor; callers must test for
// null.
frmMain* theMainWindow = nullptr;

const QString kHelpFile = QStringLiteral("ZELKHELP.hlp");
// Topic shown by F1 when neither the active window nor the active child window gives an id other
// than 0.
constexpr int kMainHelpContextId = 20;

// A toolbar picture: a short text on a coloured tile.
QIcon TileIcon(const QString& text, const QColor& colour)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker(140));
    // Inset 1.5 on the 24-pixel square so the antialiased outline stays inside the pixmap.
    painter.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
    QFont font = painter.font();
    font.setBold(true);
    // Texts longer than one character, such as "Cp", get 10-pixel type so they fit the tile; a
    // single digit gets 14.
    font.setPixelSize(text.size() > 1 ? 10 : 14);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

QString HelpFilePath()
{
    return ProgramFolder::File(kHelpFile);
}

} // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent), mdiArea_(new QMdiArea(this))
{
    // Registered first, so Instance() already works for anything the menus and toolbar built below
    // reach.
    theMainWindow = this;
    setObjectName(QStringLiteral("frmMain"));
    // Every window of the program, dialogs and child windows included, shows the program's icon.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zelk/zelk.png")));
    mdiArea_->setObjectName(QStringLiteral("MDIClient"));
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);
    // Forms opens child windows in this area; the destructor clears it only if it is still this
    // area.
    Forms::SetMdiArea(mdiArea_);

    WindowLayout& layout = WindowLayout::Get();
    // Minimum size of evaluation pages (layout element 1) in twips, enforced by
    // WizardPage::FormResize. For example, at 15 twips per pixel the limits become ceil(8000/15) =
    // 534 by ceil(5000/15) = 334 pixels.
    layout.minFormWidth[1] = 8000;
    layout.minFormHeight[1] = 5000;

    BuildMenus();
    BuildToolbar();

    // ApplicationShortcut makes F1 work in free windows and dialogs too, not only while the main
    // window has the focus.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, &frmMain::ShowContextHelp);

    // A first size only; StartApplication then fills the screen and maximises the window.
    resize(1024, 768);
    // The analysis path joins the caption once the first analysis is set up.
    setWindowTitle(QStringLiteral("ZELK"));
}

frmMain::~frmMain()
{
    if (Forms::MdiArea() == mdiArea_)
        Forms::SetMdiArea(nullptr);
    if (theMainWindow == this)
        theMainWindow = nullptr;
}

frmMain* frmMain::Instance()
{
    return theMainWindow;
}

void frmMain::UpdateCaption()
{
    // For example, a path of C:\a.zlk gives the caption "ZELK - [C:\a.zlk]".
    setWindowTitle(QStringLiteral("ZELK - [") + AnalysisState::Get().analysisFile.path + QStringLiteral("]"));
}

QAction* frmMain::AddCommand(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    // The name is how Command and the enable functions find this action later, so it must match
    // the names they list.
    action->setObjectName(name);
    return action;
}

void frmMain::BuildMenus()
{
    QMenuBar* bar = menuBar();

    fileMenu_ = bar->addMenu(QStringLiteral("&File"));
    fileMenu_->setObjectName(QStringLiteral("mnuFile"));
    // The menu and its bar action both carry the name, so a findChild<QMenu*> lookup and an action
    // lookup both succeed.
    fileMenu_->menuAction()->setObjectName(QStringLiteral("mnuFile"));
    QAction* fileNew = AddCommand(fileMenu_, QStringLiteral("mnuFileNew"), QStringLiteral("&New"));
    fileNew->setShortcut(QKeySequence::New);
    connect(fileNew, &QAction::triggered, this, &frmMain::mnuFileNew_Click);
    QAction* fileOpen = AddCommand(fileMenu_, QStringLiteral("mnuFileOpen"), QStringLiteral("&Open"));
    fileOpen->setShortcut(QKeySequence::Open);
    connect(fileOpen, &QAction::triggered, this, &frmMain::mnuFileOpen_Click);
    connect(AddCommand(fileMenu_, QStringLiteral("mnuFileClose"), QStringLiteral("&Close")), &QAction::triggered,
            this, &frmMain::mnuFileClose_Click);
    fileMenu_->addSeparator();
    QAction* fileSave = AddCommand(fileMenu_, QStringLiteral("mnuFileSave"), QStringLiteral("&Save"));
    fileSave->setShortcut(QKeySequence::Save);
    connect(fileSave, &QAction::triggered, this, &frmMain::mnuFileSave_Click);
    connect(AddCommand(fileMenu_, QStringLiteral("mnuFileSaveAs"), QStringLiteral("Save &As...")),
            &QAction::triggered, this, &frmMain::mnuFileSaveAs_Click);
    fileMenu_->addSeparator();
    connect(AddCommand(fileMenu_, QStringLiteral("mnuFileExit"), QStringLiteral("E&xit")), &QAction::triggered, this,
            &frmMain::mnuFileExit_Click);
    // Stays hidden until ShowRecentFiles fills slot 0.
    mruSeparator_ = fileMenu_->addSeparator();
    mruSeparator_->setObjectName(QStringLiteral("mnuMRUFileSep"));
    mruSeparator_->setVisible(false);
    // Every slot shares one object name, so the captured i, not the name, decides which slot's
    // path a click opens.
    for (int i = 0; i < AppSettings::RecentFileCount; ++i) {
        QAction* item = fileMenu_->addAction(QString());
        item->setObjectName(QStringLiteral("mnuMRUFile"));
        item->setProperty("index", i);
        item->setVisible(false);
        connect(item, &QAction::triggered, this, [this, i] { mnuMRUFile_Click(i); });
        mruItems_.append(item);
    }

    QMenu* evaluation = bar->addMenu(QStringLiteral("&Evaluation"));
    evaluation->setObjectName(QStringLiteral("mnuEvaluation"));
    evaluation->menuAction()->setObjectName(QStringLiteral("mnuEvaluation"));
    connect(AddCommand(evaluation, QStringLiteral("mnuEvaluationNational"), QStringLiteral("Tier &1")),
            &QAction::triggered, this, &frmMain::mnuEvaluationNational_Click);
    connect(AddCommand(evaluation, QStringLiteral("mnuEvaluationLocationAdjusted"), QStringLiteral("Tier &2")),
            &QAction::triggered, this, &frmMain::mnuEvaluationLocationAdjusted_Click);

    QMenu* options = bar->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("mnuOptions"));
    options->menuAction()->setObjectName(QStringLiteral("mnuOptions"));
    QAction* toolBar = AddCommand(options, QStringLiteral("mnuToolBar"), QStringLiteral("&Tool Bar"));
    toolBar->setCheckable(true);
    toolBar->setChecked(true);
    // Unchecking hides the toolbar; its actions remain and can still be enabled or disabled.
    connect(toolBar, &QAction::toggled, this, [this](bool checked) { toolbar_->setVisible(checked); });

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->menuAction()->setObjectName(QStringLiteral("mnuHelp"));
    connect(AddCommand(help, QStringLiteral("mnuhlpContents"), QStringLiteral("&Contents")), &QAction::triggered,
            this, &frmMain::mnuhlpContents_Click);
    help->addSeparator();
    connect(AddCommand(help, QStringLiteral("mnuHelpIntroduction"), QStringLiteral("&Introduction")),
            &QAction::triggered, this, &frmMain::mnuHelpIntroduction_Click);
    connect(AddCommand(help, QStringLiteral("mnuChemList"), QStringLiteral("Constituent &Properties")),
            &QAction::triggered, this, [] { Forms::Show(QStringLiteral("Chemicals")); });
    connect(AddCommand(help, QStringLiteral("mnuDefWin"), QStringLiteral("&Definition Window")), &QAction::triggered,
            this, [] { Forms::Show(QStringLiteral("frmDefWin")); });
    help->addSeparator();
    connect(AddCommand(help, QStringLiteral("mnuTech"), QStringLiteral("&Technical Support")), &QAction::triggered,
            this, [] { Forms::Show(QStringLiteral("TechSup")); });
    help->addSeparator();
    connect(AddCommand(help, QStringLiteral("mnuHelpAbout"), QStringLiteral("&About")), &QAction::triggered, this,
            [] { Forms::Show(QStringLiteral("frmAbout")); });

    for (QMenu* menu : {fileMenu_, evaluation, options, help})
        menu->installEventFilter(this);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // A plain Esc in an open menu closes only that menu. The extra Esc queued below reaches the
    // bar after the close and takes the keyboard off it.
    if (event->type() == QEvent::KeyPress && qobject_cast<QMenu*>(watched) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // The menu closes first and hands the bar the keyboard; a second Esc then leaves the bar.
        QTimer::singleShot(0, menuBar(), [bar = menuBar()] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(bar, &escape);
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::BuildToolbar()
{
    toolbar_ = addToolBar(QStringLiteral("Toolbar1"));
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setMovable(false);

    struct Button {
        const char* key;
        const char* toolTip;
    };
    // A null entry marks a separator. Separators are kept in toolbarButtons_ too, so enabling or
    // disabling the buttons covers them as well.
    constexpr Button kButtons[] = {
        {"New", "New Project"},      {"Open", "Open Project"},       {"Save", "Save Project"}, {nullptr, nullptr},
        {"Tier1", "Tier 1 Evaluation"}, {"Tier2", "Tier 2 Evaluation"}, {nullptr, nullptr},
        {"Chemicals", "Constituent Properties"},
    };
    QStyle* look = style();
    for (const Button& button : kButtons) {
        if (!button.key) {
            toolbarButtons_.append(toolbar_->addSeparator());
            continue;
        }
        const QString key = QString::fromLatin1(button.key);
        QIcon icon;
        // The file buttons use the style's standard icons. The tier buttons and any other key get
        // drawn tiles, with "Cp" as the fallback.
        if (key == QStringLiteral("New"))
            icon = look->standardIcon(QStyle::SP_FileIcon);
        else if (key == QStringLiteral("Open"))
            icon = look->standardIcon(QStyle::SP_DialogOpenButton);
        else if (key == QStringLiteral("Save"))
            icon = look->standardIcon(QStyle::SP_DialogSaveButton);
        else if (key == QStringLiteral("Tier1"))
            icon = TileIcon(QStringLiteral("1"), QColor(0, 110, 60));
        else if (key == QStringLiteral("Tier2"))
            icon = TileIcon(QStringLiteral("2"), QColor(0, 70, 150));
        else
            icon = TileIcon(QStringLiteral("Cp"), QColor(140, 60, 20));
        QAction* action = toolbar_->addAction(icon, QString::fromLatin1(button.toolTip));
        // The toolbar names ("New", "Tier1") differ from the menu names ("mnuFileNew"), so
        // Command(name) always finds the menu item.
        action->setObjectName(key);
        action->setToolTip(QString::fromLatin1(button.toolTip));
        toolbarButtons_.append(action);
        // The toolbar dispatches by the button's key.
        connect(action, &QAction::triggered, this, [this, key] {
            if (key == QStringLiteral("New"))
                mnuFileNew_Click();
            else if (key == QStringLiteral("Open"))
                mnuFileOpen_Click();
            else if (key == QStringLiteral("Save"))
                mnuFileSave_Click();
            else if (key == QStringLiteral("Tier1"))
                mnuEvaluationNational_Click();
            else if (key == QStringLiteral("Tier2"))
                mnuEvaluationLocationAdjusted_Click();
            else if (key == QStringLiteral("Chemicals"))
                Forms::Show(QStringLiteral("Chemicals"));
        });
    }
}

QAction* frmMain::Command(const QString& name) const
{
    // findChild searches all descendants and returns the first match, or null when none has that
    // name; the enable functions use the result without a test.
    return findChild<QAction*>(name);
}

void frmMain::ShowRecentFiles()
{
    const QStringList& entries = AppSettings::Get().recentFiles;
    // Slots are filled in list order up to RecentFileCount. An empty entry skips its slot and
    // leaves what it showed before, and slots past the list's end stay as they were.
    for (int k = 0; k < AppSettings::RecentFileCount && k < entries.size(); ++k) {
        if (entries.at(k).isEmpty())
            continue;
        QAction* item = mruItems_.at(k);
        QString caption = entries.at(k);
        // Doubling & keeps a path such as a&b.zlk from turning b into a mnemonic; the raw path is
        // kept in data() for opening.
        item->setText(caption.replace('&', QStringLiteral("&&")));
        item->setData(entries.at(k));
        item->setVisible(true);
        if (k == 0)
            mruSeparator_->setVisible(true);
    }
}

void frmMain::SetIntroductionCommandsEnabled(bool enabled)
{
    for (QAction* button : std::as_const(toolbarButtons_))
        button->setEnabled(enabled);
    // A first run disables just these items and the toolbar; Exit, Options and Help stay usable
    // during the introduction.
    for (const char* name : {"mnuEvaluationNational", "mnuEvaluationLocationAdjusted", "mnuFileOpen", "mnuFileSave",
                             "mnuFileSaveAs", "mnuFileNew", "mnuFileClose"})
        Command(QString::fromLatin1(name))->setEnabled(enabled);
}

void frmMain::SetStartCommandsEnabled(bool enabled)
{
    // Switches whole menus through their bar actions, leaving the Options and Help menus as they
    // are.
    toolbar_->setEnabled(enabled);
    fileMenu_->menuAction()->setEnabled(enabled);
    findChild<QMenu*>(QStringLiteral("mnuEvaluation"))->menuAction()->setEnabled(enabled);
}

void frmMain::SetRunCommandsEnabled(bool enabled)
{
    // While a run is going, every command that could change or replace the analysis is off; Help
    // stays on.
    for (const char* name : {"mnuFileNew", "mnuFileOpen", "mnuFileClose", "mnuFileSave", "mnuFileSaveAs"})
        Command(QString::fromLatin1(name))->setEnabled(enabled);
    for (const char* name : {"mnuEvaluation", "mnuOptions"})
        findChild<QMenu*>(QString::fromLatin1(name))->menuAction()->setEnabled(enabled);
    toolbar_->setEnabled(enabled);
    for (QAction* item : std::as_const(mruItems_))
        item->setEnabled(enabled);
}

ChildForm* frmMain::ActiveChildForm() const
{
    QMdiSubWindow* current = mdiArea_->currentSubWindow();
    // Null when no child window is active or when its widget is not a ChildForm.
    return current ? qobject_cast<ChildForm*>(current->widget()) : nullptr;
}

void frmMain::mnuFileNew_Click()
{
    // Cancel at the save prompt leaves the analysis and all windows untouched.
    if (Analysis::PromptSaveChanges() == Analysis::SaveAnswer::Cancel)
        return;
    // Every other window is unloaded before the reset, so none of them goes on showing the old
    // analysis.
    Analysis::UnloadFormsExcept(QStringLiteral("frmMain"));
    Analysis::ResetAnalysis();
    Forms::Show(QStringLiteral("frmOpen"));
    // The tier is read after ResetAnalysis: "Tier 1" opens frmNEWMUType, any other value opens
    // frmLAEWMUType.
    Forms::Show(AnalysisState::Get().currentTier == QStringLiteral("Tier 1") ? QStringLiteral("frmNEWMUType")
                                                                              : QStringLiteral("frmLAEWMUType"));
}

void frmMain::mnuFileOpen_Click()
{
    if (Analysis::PromptSaveChanges() == Analysis::SaveAnswer::Cancel)
        return;
    // Filter index 2 picks the second pair, ZLK Files. An empty path means the dialog was
    // cancelled.
    const QString path = FileDialog::GetOpenFileName(QStringLiteral("Open"),
                                                     QStringLiteral("All files(*.*)|*.*|ZLK Files (*.zlk)|*.zlk"), 2,
                                                     QString(), this);
    if (path.isEmpty())
        return;
    Analysis::OpenAnalysis(path);
}

void frmMain::mnuMRUFile_Click(int index)
{
    if (Analysis::PromptSaveChanges() == Analysis::SaveAnswer::Cancel)
        return;
    // data() holds the unescaped path that ShowRecentFiles stored for this slot.
    Analysis::OpenAnalysis(mruItems_.at(index)->data().toString());
}

void frmMain::mnuFileClose_Click()
{
    if (Analysis::PromptSaveChanges() == Analysis::SaveAnswer::Cancel)
        return;
    Analysis::UnloadFormsExcept(QStringLiteral("frmMain"));
    Analysis::ResetAnalysis();
}

void frmMain::mnuFileSave_Click()
{
    const AnalysisFile& file = AnalysisState::Get().analysisFile;
    // An untitled analysis has no path yet, so Save asks for one through Save As.
    if (file.untitled)
        mnuFileSaveAs_Click();
    else
        Analysis::SaveAnalysis(file.path);
}

void frmMain::mnuFileSaveAs_Click()
{
    Analysis::SaveAnalysisAs();
}

void frmMain::mnuFileExit_Click()
{
    // The work files go only once the main window has really closed.
    if (close())
        Analysis::CleanRunFolder();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // The pages close before the save prompt; what they show is stored first, so the
    // prompt asks about it and its Yes saves it. An entry refused keeps the window open, with
    // the keyboard in its cell.
    if (!DataGrid::CommitAllPendingEdits()) {
        event->ignore();
        return;
    }
    Analysis::StoreFormsBeforeSave();
    // A page may refuse to unload; the main window then stays open with the remaining pages.
    if (!Forms::UnloadAllChildren()) {
        event->ignore();
        return;
    }
    const Analysis::SaveAnswer answer = Analysis::PromptSaveChanges();
    // Written before the answer is checked, so the settings are saved even when Cancel keeps the
    // program open.
    zelk::Display::WriteSettingsFile();
    if (answer == Analysis::SaveAnswer::Cancel) {
        event->ignore();
        return;
    }
    // Free windows (definitions, help) go with the main window.
    Analysis::UnloadFormsExcept(QStringLiteral("frmMain"));
    // The help viewer is a separate window, so it is closed here explicitly.
    if (QWidget* helpWindow = HelpViewer::Window())
        helpWindow->close();
    event->accept();
}

void frmMain::mnuEvaluationNational_Click()
{
    EnterTier(QStringLiteral("Tier 1"), QStringLiteral("frmNEWMUType"));
}

void frmMain::mnuEvaluationLocationAdjusted_Click()
{
    EnterTier(QStringLiteral("Tier 2"), QStringLiteral("frmLAEWMUType"));
}

void frmMain::EnterTier(const QString& tier, const QString& firstPage)
{
    // Only the active child window is replaced; other open child windows stay.
    if (ChildForm* active = ActiveChildForm()) {
        // Leaving the introduction loses nothing, so it asks nothing.
        if (!active->FormName().contains(QStringLiteral("frmIntro"))
            && Analysis::PromptSaveChanges() == Analysis::SaveAnswer::Cancel)
            return;
        active->Unload();
    }
    AnalysisState& state = AnalysisState::Get();
    state.currentTier = tier;
    // Tells the first tier page which form to return to.
    state.returnFormName = QStringLiteral("frmMain");
    Forms::Show(firstPage);
}

void frmMain::mnuhlpContents_Click()
{
    HelpViewer::ShowContents(HelpFilePath());
}

void frmMain::mnuHelpIntroduction_Click()
{
    ChildForm* active = ActiveChildForm();
    // A second request while a tour is showing does nothing.
    if (active && active->FormName().contains(QStringLiteral("frmIntro")))
        return;
    // A tour opened beside other work ends before the tier choice.
    AppSettings::Get().introFromHelp = active != nullptr;
    Forms::Show(QStringLiteral("frmIntro1"));
}

void frmMain::ShowContextHelp()
{
    QWidget* window = QApplication::activeWindow();
    // F1 pressed inside the help viewer itself opens nothing more.
    if (window && window == HelpViewer::Window())
        return;
    int id = 0;
    // The active top-level window is asked first, in case it is a free ChildForm. Otherwise the
    // active child window is asked, and 0 from both falls back to topic 20.
    if (auto* form = qobject_cast<ChildForm*>(window))
        id = form->HelpContextId();
    else if (ChildForm* child = ActiveChildForm())
        id = child->HelpContextId();
    HelpViewer::ShowTopic(HelpFilePath(), id != 0 ? id : kMainHelpContextId);
}
