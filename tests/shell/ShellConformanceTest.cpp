#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/SavedAnalysis.h"
#include "core/SettingsFile.h"
#include "platform/FileDialog.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "shell/AnalysisCommands.h"
#include "shell/AnalysisFixture.h"
#include "shell/SettingsCommands.h"
#include "shell/frmMain.h"
#include "support/TestProgramFolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using MessageBox::Answer;

class ShellConformanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateAnalysisFixture(folder_);
        AnalysisState::Get() = AnalysisState{};
        AppSettings::Get() = AppSettings{};
    }
    void TearDown() override
    {
        for (ChildForm* form : Forms::Loaded())
            delete form;
    }

    TestProgramFolder folder_;
};

TEST_F(ShellConformanceTest, CleanRunFolderPassesOverHiddenFiles)
{
    folder_.WriteFile(QStringLiteral("Run/LFSITE.DAT"), "x");
    folder_.WriteFile(QStringLiteral("Run/.keep.dat"), "x");
    folder_.WriteFile(QStringLiteral("Run/.71432_LFNL1.sat"), "x");

    Analysis::CleanRunFolder();

    const QStringList left =
        QDir(folder_.File(QStringLiteral("Run"))).entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_FALSE(left.contains(QStringLiteral("LFSITE.DAT")));
    EXPECT_TRUE(left.contains(QStringLiteral(".keep.dat")));
    EXPECT_TRUE(left.contains(QStringLiteral(".71432_LFNL1.sat")));
}

// Open and Save As start in the folder of the file chosen last in either; Save As suggests
// the analysis's own name there.
TEST_F(ShellConformanceTest, FileDialogsStartInTheFolderUsedLastWithTheAnalysisName)
{
    frmMain main;
    // Never run, so the save asks nothing.
    Db::Exec(QStringLiteral("DELETE FROM [Snapshot of LocChems]"));
    QDir(folder_.Path()).mkpath(QStringLiteral("first"));
    QDir(folder_.Path()).mkpath(QStringLiteral("second"));
    const QString opened = folder_.File(QStringLiteral("first/a.zlk"));
    const QString saved = folder_.File(QStringLiteral("second/b.zlk"));
    auto lastInitialPath = [] { return FileDialog::Testing::ShownDialogs().constLast().initialPath; };
    Analysis::ResetAnalysis();

    // Before any choice: the home folder, and the new analysis's name.
    FileDialog::Testing::QueueFileName(QString());
    main.Command(QStringLiteral("mnuFileSaveAs"))->trigger();
    EXPECT_EQ(lastInitialPath(), QDir::home().filePath(QStringLiteral("Untitled.zlk")));

    // A file chosen in the open dialog counts even when it does not open.
    FileDialog::Testing::QueueFileName(opened);
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    main.Command(QStringLiteral("mnuFileOpen"))->trigger();
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().first().title, QStringLiteral("Cannot Open File"));

    FileDialog::Testing::QueueFileName(saved);
    main.Command(QStringLiteral("mnuFileSaveAs"))->trigger();
    EXPECT_EQ(lastInitialPath(), folder_.File(QStringLiteral("first/Untitled.zlk")));
    ASSERT_TRUE(QFile::exists(saved));

    // Saved: its own name, where it was saved; Open starts in that folder.
    FileDialog::Testing::QueueFileName(QString());
    main.Command(QStringLiteral("mnuFileSaveAs"))->trigger();
    EXPECT_EQ(lastInitialPath(), saved);
    FileDialog::Testing::QueueFileName(QString());
    main.Command(QStringLiteral("mnuFileOpen"))->trigger();
    EXPECT_EQ(lastInitialPath(), folder_.File(QStringLiteral("second")));

    // After File Close the analysis is untitled again, in the same folder.
    main.Command(QStringLiteral("mnuFileClose"))->trigger();
    FileDialog::Testing::QueueFileName(QString());
    main.Command(QStringLiteral("mnuFileSaveAs"))->trigger();
    EXPECT_EQ(lastInitialPath(), folder_.File(QStringLiteral("second/Untitled.zlk")));
}

// After a restart no dialog has been used yet: Open starts in the folder of the most
// recent file that the settings file kept, and in the home folder once that folder is gone.
// The settings file keeps its seven lines.
TEST_F(ShellConformanceTest, AfterARestartOpenStartsInTheFolderOfTheMostRecentFile)
{
    QDir(folder_.Path()).mkpath(QStringLiteral("sites/north"));
    const QString saved = folder_.File(QStringLiteral("sites/north/cell.zlk"));
    AppSettings::Get().introCompleted = true;
    AppSettings::Get().recentFiles = {saved, folder_.File(QStringLiteral("other/b.zlk")), "", "", ""};
    ASSERT_TRUE(zelk::Display::WriteSettingsFile());
    QFile file(folder_.File(QStringLiteral("tarnevod.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("\r\n"), 7);
    file.close();

    const auto openStartsIn = [] {
        // A new run: the settings as read at start-up, no folder used yet.
        AppSettings::Get() = AppSettings{};
        zelk::Display::ReadSettingsFile();
        FileDialog::Testing::Enable([](const FileDialog::Testing::Shown& shown) {
            ADD_FAILURE() << "Unexpected file dialog \"" << shown.title.toStdString() << "\"";
        });
        frmMain main;
        FileDialog::Testing::QueueFileName(QString());
        main.Command(QStringLiteral("mnuFileOpen"))->trigger();
        return FileDialog::Testing::ShownDialogs().constLast().initialPath;
    };
    EXPECT_EQ(openStartsIn(), folder_.File(QStringLiteral("sites/north")));
    ASSERT_TRUE(QDir(folder_.File(QStringLiteral("sites/north"))).removeRecursively());
    EXPECT_EQ(openStartsIn(), QDir::homePath());
}

} // namespace
