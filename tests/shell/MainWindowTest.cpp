/*
 * Tests the main window against the fixture database, with the help file copied into the program
 * folder. It covers the menus and toolbar, the icon, startup through the introduction or the
 * options dialog, and the tier and file commands with their save prompt. It also covers closing,
 * help, shortcut keys and the splash timer. TestWizardPage registers with Forms as a bare wizard
 * page so tests can have one active. StartWithChanges leaves a shown, modified, reset analysis
 * with wmuTypeIndex 0, so a later -1 reveals a reset. Tests call Settle after commands so deferred
 * unloads and closes finish before the checks.
 */
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "platform/FileDialog.h"
#include "platform/Forms.h"
#include "platform/HelpViewer.h"
#include "platform/MessageBox.h"
#include "shell/AnalysisCommands.h"
#include "shell/AnalysisFixture.h"
#include "shell/StartUp.h"
#include "shell/WizardPage.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"
#include "support/MainWindowFixture.h"
#include "support/TestProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QRadioButton>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

using MessageBox::Answer;

class TestWizardPage : public WizardPage {
public:
    // A first-page wizard page with help context 87 and nothing else.
    TestWizardPage() : WizardPage(QStringLiteral("testWizardPage"), Placement::FirstPage) { SetHelpContextId(87); }
    void FormLoad() override { ApplyLayout(); }
};
// Registering during static initialization makes "testWizardPage" known to Forms before any test
// shows it. The bool only forces the call to run.
const bool registeredPage = Forms::Register(QStringLiteral("testWizardPage"), [] { return new TestWizardPage; });

// Disabled during a first run's introduction and enabled once its last page is reached.
const char* const kIntroductionCommands[] = {"mnuEvaluationNational", "mnuEvaluationLocationAdjusted", "mnuFileOpen",
                                             "mnuFileSave", "mnuFileSaveAs", "mnuFileNew", "mnuFileClose"};

class MainWindowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        CreateAnalysisFixture(folder_);
        // Copied so the help commands find the file in the program folder.
        QFile::copy(QStringLiteral(ZELK_SOURCE_DIR "/help/ZELKHELP.hlp"), folder_.File(QStringLiteral("ZELKHELP.hlp")));
        OpenMainWindow(Visibility::Hidden);
    }

    QAction* Command(const char* name) const { return main_->Command(QString::fromLatin1(name)); }
    QString ActiveName() const
    {
        ChildForm* active = main_->ActiveChildForm();
        // Empty when no child form is active.
        return active ? active->FormName() : QString();
    }
    void ShowMain() { main_->show(); }
    void StartWithChanges()
    {
        ShowMain();
        Analysis::ResetAnalysis();
        // Marked changed after the reset so that commands show the save prompt.
        Analysis::MarkAnalysisChanged();
        // 0 differs from the reset's -1, so the tests can see whether a command reset the
        // analysis.
        AnalysisState::Get().wmuTypeIndex = 0;
    }

    TestProgramFolder folder_;
};

TEST_F(MainWindowTest, MenusAndToolbar)
{
    QStringList menus;
    for (QAction* menu : main_->menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Evaluation", "&Options", "&Help"}));
    QStringList file;
    for (QAction* item : main_->findChild<QMenu*>(QStringLiteral("mnuFile"))->actions())
        if (!item->isSeparator() && item->isVisible())
            file << item->text();
    EXPECT_EQ(file, QStringList({"&New", "&Open", "&Close", "&Save", "Save &As...", "E&xit"}));

    QStringList keys;
    for (QAction* button : main_->ToolbarButtons())
        keys << (button->isSeparator() ? QStringLiteral("-") : button->objectName() + ':' + button->toolTip());
    EXPECT_EQ(keys, QStringList({"New:New Project", "Open:Open Project", "Save:Save Project", "-",
                                 "Tier1:Tier 1 Evaluation", "Tier2:Tier 2 Evaluation", "-",
                                 "Chemicals:Constituent Properties"}));

    auto* toolbar = main_->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    // Shown first, because a hidden main window reports its toolbar as not visible whatever
    // mnuToolBar sets.
    ShowMain();
    EXPECT_TRUE(Command("mnuToolBar")->isChecked());
    Command("mnuToolBar")->trigger();
    EXPECT_FALSE(toolbar->isVisible());
    Command("mnuToolBar")->trigger();
    EXPECT_TRUE(toolbar->isVisible());
}

TEST_F(MainWindowTest, EveryWindowShowsTheProgramsIcon)
{
    // Both sides are converted to one pixel format, so equal icons do not differ only by format.
    const QImage expected =
        QImage(QStringLiteral(":/zelk/zelk.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(expected.isNull()) << "the icon is built into the program";
    const auto same = [&expected](const QIcon& icon) {
        return icon.pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
               expected;
    };
    EXPECT_TRUE(same(QApplication::windowIcon()));
    EXPECT_TRUE(same(main_->windowIcon()));
    ChildForm* page = Forms::Show(QStringLiteral("frmNEWMUType"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(same(page->FrameWindow()->windowIcon())) << "child windows too";
}

TEST_F(MainWindowTest, FirstRunDisablesTheCommandsUntilTheLastIntroductionPage)
{
    AppSettings::Get().introCompleted = false;
    // With introCompleted false, start-up opens frmIntro1 with the toolbar and introduction
    // commands disabled, but Exit and About stay enabled.
    StartApplication();

    EXPECT_TRUE(main_->isVisible());
    EXPECT_EQ(main_->windowTitle(), QStringLiteral("ZELK - [Untitled.zlk]"));
    EXPECT_EQ(ActiveName(), QStringLiteral("frmIntro1"));
    for (QAction* button : main_->ToolbarButtons())
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    for (const char* name : kIntroductionCommands)
        EXPECT_FALSE(Command(name)->isEnabled()) << name;
    EXPECT_TRUE(Command("mnuFileExit")->isEnabled());
    EXPECT_TRUE(Command("mnuHelpAbout")->isEnabled());

    // Closing the introduction early keeps them disabled; reaching page 5 enables them.
    Forms::Unload(QStringLiteral("frmIntro1"));
    Settle();
    EXPECT_FALSE(Command("mnuFileNew")->isEnabled());
    Forms::Show(QStringLiteral("frmIntro5"));
    for (QAction* button : main_->ToolbarButtons())
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    for (const char* name : kIntroductionCommands)
        EXPECT_TRUE(Command(name)->isEnabled()) << name;
    EXPECT_TRUE(AppSettings::Get().introCompleted);
}

TEST_F(MainWindowTest, LaterRunShowsTheIntroductionOrTheOptionsDialog)
{
    AppSettings::Get().introCompleted = true;
    AppSettings::Get().showIntroAtStart = true;
    StartApplication();
    EXPECT_EQ(ActiveName(), QStringLiteral("frmIntro1"));
    for (const char* name : kIntroductionCommands)
        EXPECT_TRUE(Command(name)->isEnabled()) << name;
    Forms::Unload(QStringLiteral("frmIntro1"));
    Settle();

    AppSettings::Get().showIntroAtStart = false;
    StartApplication();
    // With the introduction already seen and not requested, start-up shows frmNewOptions. The
    // toolbar, File and Evaluation are disabled while Help stays enabled.
    EXPECT_EQ(ActiveName(), QStringLiteral("frmNewOptions"));
    EXPECT_FALSE(main_->findChild<QToolBar*>(QStringLiteral("Toolbar1"))->isEnabled());
    EXPECT_FALSE(main_->findChild<QMenu*>(QStringLiteral("mnuFile"))->menuAction()->isEnabled());
    EXPECT_FALSE(main_->findChild<QMenu*>(QStringLiteral("mnuEvaluation"))->menuAction()->isEnabled());
    EXPECT_TRUE(main_->findChild<QMenu*>(QStringLiteral("mnuHelp"))->menuAction()->isEnabled());
}

TEST_F(MainWindowTest, OptionsDialogOpenSavedAnalysisCancelled)
{
    AppSettings::Get().introCompleted = true;
    AppSettings::Get().showIntroAtStart = false;
    StartApplication();
    ChildForm* options = Forms::Find(QStringLiteral("frmNewOptions"));
    ASSERT_NE(options, nullptr);
    const QList<QRadioButton*> choices = options->findChildren<QRadioButton*>(QStringLiteral("optNewZELK"));
    ASSERT_EQ(choices.size(), 3);
    EXPECT_TRUE(choices[0]->isChecked()) << "a new Tier 1 analysis is the default";
    EXPECT_EQ(choices[2]->text(), QStringLiteral("Open Saved Analysis (*.zlk File)"));

    choices[2]->click();
    // An empty file name cancels the open dialog.
    FileDialog::Testing::QueueFileName(QString());
    options->findChild<QPushButton*>(QStringLiteral("cmdOpenNew"))->click();
    Settle();

    EXPECT_EQ(Forms::Find(QStringLiteral("frmNewOptions")), nullptr);
    EXPECT_TRUE(main_->findChild<QToolBar*>(QStringLiteral("Toolbar1"))->isEnabled());
    EXPECT_TRUE(main_->findChild<QMenu*>(QStringLiteral("mnuFile"))->menuAction()->isEnabled());
    EXPECT_TRUE(main_->findChild<QMenu*>(QStringLiteral("mnuEvaluation"))->menuAction()->isEnabled());
    EXPECT_EQ(main_->ActiveChildForm(), nullptr);
    ASSERT_EQ(FileDialog::Testing::ShownDialogs().size(), 1);
    EXPECT_EQ(FileDialog::Testing::ShownDialogs()[0].filter, QStringLiteral("All files(*.*)|*.*|ZLK Files (*.zlk)|*.zlk"));
}

TEST_F(MainWindowTest, TierCommands)
{
    struct Case {
        const char* name;
        const char* activePage;   // null: no child window
        bool modified;
        Answer answer;            // used when a prompt is expected
        bool prompt;
        bool entered;
        bool reset;
    };
    // An introduction page closes without a prompt even when the analysis is modified. Only a
    // wizard page with changes asks, and Cancel keeps both the page and the Tier 2 state.
    const Case cases[] = {
        {"no child window: straight in", nullptr, true, Answer::Ok, false, true, false},
        {"an introduction page closes without a prompt", "frmIntro3", true, Answer::Ok, false, true, false},
        {"a wizard page with changes, answered No", "testWizardPage", true, Answer::No, true, true, true},
        {"a wizard page with changes, answered Cancel", "testWizardPage", true, Answer::Cancel, true, false, false},
        {"a wizard page without changes", "testWizardPage", false, Answer::Ok, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithChanges();
        AnalysisState& state = AnalysisState::Get();
        state.analysisFile.modified = c.modified;
        state.currentTier = QStringLiteral("Tier 2");
        // Set to "frmFinal" so that entering Tier 1 visibly changes it to "frmMain".
        state.returnFormName = QStringLiteral("frmFinal");
        MessageBox::Testing::Clear();
        if (c.activePage)
            Forms::Show(QString::fromLatin1(c.activePage));
        if (c.prompt)
            MessageBox::Testing::QueueAnswer(c.answer);

        Command("mnuEvaluationNational")->trigger();
        Settle();

        EXPECT_EQ(MessageBox::Testing::ShownBoxes().size(), c.prompt ? 1 : 0);
        EXPECT_EQ(state.currentTier, c.entered ? QStringLiteral("Tier 1") : QStringLiteral("Tier 2"));
        EXPECT_EQ(state.returnFormName, c.entered ? QStringLiteral("frmMain") : QStringLiteral("frmFinal"));
        if (c.activePage) {
            EXPECT_EQ(Forms::Find(QString::fromLatin1(c.activePage)) != nullptr, !c.entered);
        }
        EXPECT_EQ(state.wmuTypeIndex, c.reset ? -1 : 0);
        // Every loaded form is unloaded so the next case starts with no child windows.
        for (ChildForm* form : Forms::Loaded())
            form->Unload();
        Settle();
    }
}

TEST_F(MainWindowTest, OnlyTheActiveChildClosesForATier)
{
    ShowMain();
    Forms::Show(QStringLiteral("TechSup"));
    Forms::Show(QStringLiteral("testWizardPage"));
    // Only the active wizard page closes; TechSup stays open while the tier switches.
    main_->findChild<QAction*>(QStringLiteral("Tier2"))->trigger();
    Settle();
    EXPECT_EQ(Forms::Find(QStringLiteral("testWizardPage")), nullptr);
    EXPECT_NE(Forms::Find(QStringLiteral("TechSup")), nullptr);
    EXPECT_EQ(AnalysisState::Get().currentTier, QStringLiteral("Tier 2"));
}

TEST_F(MainWindowTest, FileCommandsStopOnCancelAndCloseEverythingOnNo)
{
    StartWithChanges();
    Forms::Show(QStringLiteral("testWizardPage"));
    Forms::Show(QStringLiteral("frmDefWin"));
    // A work file in Run shows whether a reset cleaned the folder.
    folder_.WriteFile(QStringLiteral("Run/LFSITE.DAT"), "x");

    // Cancel on New, Open or Close keeps the page, the modified flag and wmuTypeIndex.
    for (const char* command : {"mnuFileNew", "mnuFileOpen", "mnuFileClose"}) {
        SCOPED_TRACE(command);
        MessageBox::Testing::QueueAnswer(Answer::Cancel);
        Command(command)->trigger();
        Settle();
        EXPECT_NE(Forms::Find(QStringLiteral("testWizardPage")), nullptr);
        EXPECT_TRUE(AnalysisState::Get().analysisFile.modified);
        EXPECT_EQ(AnalysisState::Get().wmuTypeIndex, 0);
    }

    MessageBox::Testing::QueueAnswer(Answer::No);
    Command("mnuFileClose")->trigger();
    Settle();
    // No resets the analysis, closes every child window and cleans the Run folder, and the caption
    // returns to Untitled.
    EXPECT_TRUE(Forms::Loaded().isEmpty()) << "every other window closes, the free definitions window too";
    EXPECT_EQ(AnalysisState::Get().wmuTypeIndex, -1);
    EXPECT_FALSE(QFile::exists(folder_.File(QStringLiteral("Run/LFSITE.DAT"))));
    EXPECT_EQ(main_->windowTitle(), QStringLiteral("ZELK - [Untitled.zlk]"));
}

TEST_F(MainWindowTest, OpenAsksForTheFileAfterThePrompt)
{
    StartWithChanges();
    MessageBox::Testing::QueueAnswer(Answer::No);
    // The open dialog is cancelled after the prompt's No.
    FileDialog::Testing::QueueFileName(QString());
    Command("mnuFileOpen")->trigger();
    EXPECT_EQ(AnalysisState::Get().wmuTypeIndex, -1) << "the prompt's No reset stays after a cancelled dialog";
    ASSERT_EQ(FileDialog::Testing::ShownDialogs().size(), 1);
    // The file dialog is an open dialog, not a save dialog.
    EXPECT_FALSE(FileDialog::Testing::ShownDialogs()[0].save);
}

TEST_F(MainWindowTest, ClosingTheMainWindow)
{
    struct Case {
        const char* name;
        bool byExit;
        Answer answer;
        bool verbose;
        bool closes;
        bool runFolderCleaned;
    };
    // The close box with Yes leaves the run folder, while Exit with Yes cleans it. No resets,
    // which cleans the folder unless verbose mode keeps the work files.
    const Case cases[] = {
        {"close box, Cancel", false, Answer::Cancel, false, false, false},
        {"close box, Yes leaves the run folder", false, Answer::Yes, false, true, false},
        {"close box, No resets the analysis, which cleans the run folder", false, Answer::No, false, true, true},
        {"Exit, Cancel leaves the run folder", true, Answer::Cancel, false, false, false},
        {"Exit, Yes cleans the run folder", true, Answer::Yes, false, true, true},
        {"Exit in verbose mode keeps the work files", true, Answer::No, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first, so its presence afterwards shows that closing wrote it, even when the
        // close was cancelled.
        QFile::remove(folder_.File(QStringLiteral("tarnevod.ini")));
        StartWithChanges();
        AppSettings::Get().verboseMode = c.verbose;
        folder_.WriteFile(QStringLiteral("Run/71432_LFNL.in"), "x");
        Forms::Show(QStringLiteral("testWizardPage"));
        MessageBox::Testing::QueueAnswer(c.answer);
        // A save that succeeds, so Yes lets the window close.
        Analysis::Testing::SetSaveAction([] {
            AnalysisState::Get().analysisFile = {QStringLiteral("/data/site.zlk"), false, false, {}, {}};
            return true;
        });

        if (c.byExit)
            Command("mnuFileExit")->trigger();
        else
            main_->close();
        Settle();

        EXPECT_EQ(main_->isVisible(), !c.closes);
        EXPECT_EQ(Forms::Find(QStringLiteral("testWizardPage")), nullptr) << "child windows close first";
        EXPECT_TRUE(QFile::exists(folder_.File(QStringLiteral("tarnevod.ini")))) << "written also after Cancel";
        EXPECT_EQ(QFile::exists(folder_.File(QStringLiteral("Run/71432_LFNL.in"))), !c.runFolderCleaned);
        // Restored so the next case starts in normal mode with the normal save.
        AppSettings::Get().verboseMode = false;
        Analysis::Testing::SetSaveAction(nullptr);
    }
}

TEST_F(MainWindowTest, HelpIntroduction)
{
    ShowMain();
    Command("mnuHelpIntroduction")->trigger();
    EXPECT_EQ(ActiveName(), QStringLiteral("frmIntro1"));
    // Opening the introduction with no active child leaves introFromHelp false.
    EXPECT_FALSE(AppSettings::Get().introFromHelp);

    Forms::Find(QStringLiteral("frmIntro1"))->findChild<QPushButton*>(QStringLiteral("btnNext"))->click();
    Settle();
    ASSERT_EQ(ActiveName(), QStringLiteral("frmIntro2"));
    Command("mnuHelpIntroduction")->trigger();
    // While an introduction page is active, the command does nothing.
    EXPECT_EQ(Forms::Find(QStringLiteral("frmIntro1")), nullptr) << "an introduction page is active: nothing happens";

    Forms::Unload(QStringLiteral("frmIntro2"));
    Settle();
    Forms::Show(QStringLiteral("testWizardPage"));
    Command("mnuHelpIntroduction")->trigger();
    EXPECT_EQ(ActiveName(), QStringLiteral("frmIntro1"));
    EXPECT_NE(Forms::Find(QStringLiteral("testWizardPage")), nullptr) << "opens beside the wizard page";
    EXPECT_TRUE(AppSettings::Get().introFromHelp);
}

TEST_F(MainWindowTest, HelpOpensAtTheActiveWindowsTopic)
{
    ShowMain();
    Command("mnuhlpContents")->trigger();
    ASSERT_NE(HelpViewer::Window(), nullptr);
    // Contents opens the help window with no topic, reported as -1.
    EXPECT_EQ(HelpViewer::ShownContextId(), -1);

    main_->activateWindow();
    // The window must be active for F1 to reach its shortcut.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    QTest::keyClick(main_.get(), Qt::Key_F1);
    // F1 with no child window opens topic 20. With frmIntro3 active it opens that page's topic,
    // 84.
    EXPECT_EQ(HelpViewer::ShownContextId(), 20);
    Forms::Show(QStringLiteral("frmIntro3"));
    QTest::keyClick(main_.get(), Qt::Key_F1);
    EXPECT_EQ(HelpViewer::ShownContextId(), 84);
}

// Esc closes the help window wherever its focus is.
TEST_F(MainWindowTest, EscClosesTheHelpWindow)
{
    ShowMain();
    for (const bool onText : {true, false}) {
        Command("mnuhlpContents")->trigger();
        QPointer<QWidget> help = HelpViewer::Window();
        ASSERT_NE(help, nullptr);
        // Esc is sent once from the text and once from a button, and both must close the window.
        QWidget* target = onText ? static_cast<QWidget*>(help->findChild<QTextBrowser*>())
                                 : help->findChild<QPushButton*>(QStringLiteral("btnContents"));
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key_Escape);
        Settle();
        EXPECT_TRUE(help.isNull()) << (onText ? "from the text" : "from a button");
    }
}

// Ctrl+N, Ctrl+O and Ctrl+S are File New, Open and Save from a page, and the menu shows them.
TEST_F(MainWindowTest, FileCommandsHaveTheirStandardKeys)
{
    StartWithChanges();
    ChildForm* page = Forms::Show(QStringLiteral("testWizardPage"));
    main_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    // The menu items carry the platform's standard New, Open and Save keys.
    EXPECT_EQ(Command("mnuFileNew")->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_EQ(Command("mnuFileOpen")->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(Command("mnuFileSave")->shortcut(), QKeySequence(QKeySequence::Save));

    // New and Open ask about the changes first, as their menu items do.
    for (const QKeySequence::StandardKey key : {QKeySequence::New, QKeySequence::Open}) {
        MessageBox::Testing::QueueAnswer(Answer::Cancel);
        QTest::keySequence(page, key);
        // No answer left queued proves each key went through the save prompt and used the Cancel.
        ASSERT_EQ(MessageBox::Testing::PendingAnswers(), 0) << QKeySequence(key).toString().toStdString();
        EXPECT_EQ(MessageBox::Testing::ShownBoxes().constLast().title, QStringLiteral("Save Changes"));
    }
    // An analysis without a file is saved through Save As.
    FileDialog::Testing::QueueFileName(QString());
    QTest::keySequence(page, QKeySequence::Save);
    ASSERT_EQ(FileDialog::Testing::ShownDialogs().size(), 1);
    EXPECT_EQ(FileDialog::Testing::ShownDialogs().constLast().title, QStringLiteral("Save As"));
    EXPECT_NE(Forms::Find(QStringLiteral("testWizardPage")), nullptr);
}

TEST_F(MainWindowTest, SplashStartsTheProgramOnItsSecondTick)
{
    // A settings file with only two lines, which the splash reports as short.
    folder_.WriteFile(QStringLiteral("tarnevod.ini"), "True\r\nFalse\r\n");
    auto* splash = qobject_cast<frmSplash*>(Forms::Load(QStringLiteral("frmSplash")));
    ASSERT_NE(splash, nullptr);
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    // The first tick only reports the settings file; the main window stays hidden.
    splash->Timer1_Timer();
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().size(), 1) << "the short settings file is reported";
    EXPECT_FALSE(main_->isVisible());
    // The second tick unloads the splash, shows the main window and opens frmNewOptions.
    splash->Timer1_Timer();
    Settle();
    EXPECT_EQ(Forms::Find(QStringLiteral("frmSplash")), nullptr);
    EXPECT_TRUE(main_->isVisible());
    EXPECT_EQ(ActiveName(), QStringLiteral("frmNewOptions"));
}

} // namespace
