#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/SavedAnalysis.h"
#include "platform/FileDialog.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "shell/AnalysisCommands.h"
#include "shell/AnalysisFixture.h"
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
        Analysis::LastChosenFileName().clear();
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

TEST_F(ShellConformanceTest, OpenAndSaveDialogsStartWithTheNameChosenLastInEither)
{
    frmMain main;
    // Never run, so the save asks nothing.
    Db::Exec(QStringLiteral("DELETE FROM [Snapshot of LocChems]"));
    const QString opened = folder_.File(QStringLiteral("a.zlk"));
    const QString saved = folder_.File(QStringLiteral("b.zlk"));
    auto lastInitialPath = [] { return FileDialog::Testing::ShownDialogs().constLast().initialPath; };

    // A name chosen in the open dialog counts even when the file does not open.
    FileDialog::Testing::QueueFileName(opened);
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    main.Command(QStringLiteral("mnuFileOpen"))->trigger();
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().first().title, QStringLiteral("Cannot Open File"));

    FileDialog::Testing::QueueFileName(saved);
    main.Command(QStringLiteral("mnuFileSaveAs"))->trigger();
    EXPECT_EQ(lastInitialPath(), opened);
    ASSERT_TRUE(QFile::exists(saved));

    // After File Close the analysis is untitled, yet both dialogs still start with the saved name.
    main.Command(QStringLiteral("mnuFileClose"))->trigger();
    FileDialog::Testing::QueueFileName(QString());
    main.Command(QStringLiteral("mnuFileSaveAs"))->trigger();
    EXPECT_EQ(lastInitialPath(), saved);
    FileDialog::Testing::QueueFileName(QString());
    main.Command(QStringLiteral("mnuFileOpen"))->trigger();
    EXPECT_EQ(lastInitialPath(), saved);
}

} // namespace
