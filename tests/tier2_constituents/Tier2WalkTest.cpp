/*
 * Drives the wizard by its widgets, from the landfill infiltration page through the constituent
 * list, properties and toxicity standards pages, and back again. The site tables, library and
 * chemical rows come from InfiltrationFixture and the shared fixture rows. AnalysisState is then
 * given a soil, climate centre and water table depth, so that the infiltration page lets Next
 * through. Each click is followed by Settle so that page changes made later by the event loop have
 * happened before the next check. A second test saves screenshots only when ZELK_SHOTS is set.
 */
#include "Tier2ChemFixture.h"

#include "platform/DataGrid.h"
#include "tier2_site/InfiltrationFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// From a feasible landfill's infiltration page through the three constituent pages and back.
class Tier2Walk : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // The site tables must exist before the constituent rows are inserted into them.
        InfiltrationFixture::CreateSiteTables(folder_);
        folder_.ExecuteSql(QString::fromUtf8(kTier2ChemRows));
        InfiltrationFixture::InstallLibrary(folder_);
        OpenMainWindow();
        InfiltrationFixture::ResetState("LF");
        AnalysisState& state = AnalysisState::Get();
        state.soilTypeName = "SANDY LOAM";
        state.climateCenterId = 1;
        state.climateCenterName = "Boise                    ID";
        state.waterTableDepth = -1.0f;
    }
    template <typename T> static T* Child(const char* form, const char* name)
    {
        ChildForm* page = Forms::Find(form);
        return page ? page->findChild<T*>(name) : nullptr;
    }
    // A failed ASSERT_NE only returns from this helper, so the test goes on and later checks fail
    // instead.
    static void Click(const char* form, const char* button)
    {
        auto* target = Child<QPushButton>(form, button);
        ASSERT_NE(target, nullptr) << form << " " << button;
        target->click();
        Settle();
    }

    TestProgramFolder folder_;
};

TEST_F(Tier2Walk, InfiltrationToToxicityStandardsAndBack)
{
    ASSERT_NE(Forms::Show("frmLAEInfiltLF"), nullptr);
    Click("frmLAEInfiltLF", "NextButton");
    ASSERT_NE(Forms::Find("frmLAEChemList"), nullptr);
    EXPECT_EQ(Forms::ActiveChild(), Forms::Find("frmLAEChemList"));

    auto* master = Child<QListWidget>("frmLAEChemList", "lstMaster");
    // Selects only the Tetrachloroethylene entry, so the grid gets one row.
    for (int i = 0; i < master->count(); ++i)
        master->item(i)->setSelected(master->item(i)->text().endsWith("Tetrachloroethylene"));
    Click("frmLAEChemList", "cmdAdd");
    auto* grid = Child<DataGrid>("frmLAEChemList", "ChemGrid");
    ASSERT_EQ(grid->Rows(), 1);
    // Column 2 holds the concentration.
    grid->EditCell(0, 2, "12");
    Click("frmLAEChemList", "NextButton");
    ASSERT_NE(Forms::Find("frmLAEChemProps"), nullptr);
    // PCE's two daughters, TCE and vinyl chloride.
    EXPECT_EQ(Child<QComboBox>("frmLAEChemProps", "DChemList")->count(), 2);

    auto* user = Child<DataGrid>("frmLAEChemProps", "UDPropsGrid");
    // Typing arms the save: the first key opens the cell's editor with it, the next follow there.
    user->setCurrentCell(0, 1);
    QTest::keyClick(user, Qt::Key_2);
    auto* editor = user->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "5");
    user->CommitPendingEdit();
    user->EditCell(0, 2, "site batch test");
    Click("frmLAEChemProps", "SaveButton");
    // The keys 2 and 5 typed above give Kd 25.
    EXPECT_EQ(Db::Scalar("SELECT [Kd] FROM [LocChems] WHERE [CAS] = 127184").toDouble(), 25.0);
    Click("frmLAEChemProps", "NextButton");
    ASSERT_NE(Forms::Find("frmLAEToxStds3"), nullptr);

    auto* std = Child<DataGrid>("frmLAEToxStds3", "StdGrid");
    // PCE and its two daughters.
    ASSERT_EQ(std->Rows(), 3);
    for (int row = 0; row < std->Rows(); ++row) {
        std->setCurrentCell(row, 1);
        Child<QRadioButton>("frmLAEToxStds3", "MCLOption")->click();
        Click("frmLAEToxStds3", "SaveButton");
    }
    // Saving standards marks the analysis as changed and shows no message box.
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified);
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().isEmpty());

    Click("frmLAEToxStds3", "BackButton");
    Click("frmLAEChemProps", "BackButton");
    ASSERT_NE(Forms::Find("frmLAEChemList"), nullptr);
    // The concentration typed on the first page survives the trip forward and back.
    EXPECT_EQ(Child<DataGrid>("frmLAEChemList", "ChemGrid")->CellText(0, 2), "12");
    Click("frmLAEChemList", "BackButton");
    EXPECT_NE(Forms::Find("frmLAEInfiltLF"), nullptr);
    // LocChems holds only PCE, so the scalar is PCE's standard.
    EXPECT_EQ(Db::Scalar("SELECT [Standard_Name] FROM [LocChems]").toString(), "MCL");
}

} // namespace

namespace {

// Pictures of the three pages for a look by eye: ZELK_SHOTS names the folder.
TEST_F(Tier2Walk, Screenshots)
{
    if (qEnvironmentVariableIsEmpty("ZELK_SHOTS"))
        GTEST_SKIP();
    const QString shots = qEnvironmentVariable("ZELK_SHOTS");
    WindowLayout& layout = WindowLayout::Get();
    layout.formWidth[1] = 13000;
    layout.formHeight[1] = 8500;
    const auto shoot = [&](const QString& name) {
        QApplication::processEvents();
        main_->grab().save(shots + '/' + name + QStringLiteral(".png"));
    };
    // Arsenic is put in first with no concentration, so it becomes grid row 0, with the
    // chloroethylenes added after it as rows 1 and 2.
    Db::Exec("INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [Leachateconc]) "
             "VALUES (7440382, 'Arsenic', 'M', NULL)");
    Forms::Show("frmLAEChemList");
    auto* grid = Child<DataGrid>("frmLAEChemList", "ChemGrid");
    auto* master = Child<QListWidget>("frmLAEChemList", "lstMaster");
    for (int i = 0; i < master->count(); ++i)
        master->item(i)->setSelected(master->item(i)->text().contains("chloroethylene"));
    Click("frmLAEChemList", "cmdAdd");
    grid->EditCell(1, 2, "12");
    grid->EditCell(2, 2, "3");
    grid->selectRow(2);
    // Shows how a row missing its concentration is marked in the picture.
    grid->SetCellStyle(0, 2, "Missing");
    shoot("chemlist");
    // Filling arsenic's concentration before Next lets the page move on.
    grid->EditCell(0, 2, "0.4");
    Click("frmLAEChemList", "NextButton");
    shoot("chemprops");
    auto* constituents = Child<QComboBox>("frmLAEChemProps", "ChemList");
    constituents->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand for the page to
    // load the metal.
    emit constituents->activated(1);
    shoot("chemprops_metal");
    // The queued Ok answers a message box that Next may show, so the page change is not stopped
    // waiting for a reply.
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    Click("frmLAEChemProps", "NextButton");
    shoot("toxstds");
}

} // namespace
