// The new-constituent windows with the real Tier 2 constituent list (the constituent_db
// tests use a stand-in): a test program of its own, so no stand-in is registered here.
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "platform/DataGrid.h"
#include "platform/Forms.h"
#include "platform/GridDropDown.h"
#include "platform/MessageBox.h"
#include "support/MainWindowFixture.h"
#include "support/TestProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// Each test gets the main window from MainWindowFixture and a program folder with a built database
// that lives as long as the fixture.
class AddToTheTier2List : public MainWindowFixture {
protected:
    TestProgramFolder folder_{TestProgramFolder::Database::Built};
};

} // namespace

TEST_F(AddToTheTier2List, NewConstituentWithANewSourceReachesTheListAndTheBrowserButNotTier1)
{
    if (!Forms::IsRegistered("frmLAEChemList"))
        GTEST_SKIP() << "no Tier 2 constituent list in this build";
    ChildForm* list = Forms::Show("frmLAEChemList");
    ASSERT_NE(list, nullptr);
    // The metal group is picked before Add New; the test later checks that it is still checked
    // when the list comes back.
    list->findChild<QRadioButton*>("optMetal")->click();
    list->findChild<QPushButton*>("cmdAddNew")->click();
    ChildForm* identity = Forms::Find("frmValidateConstituent");
    ASSERT_NE(identity, nullptr);
    // The CAS number is typed as plain digits; the list is later expected to show it as "50-00-0".
    identity->findChild<QLineEdit*>("txtCAS")->setText("50000");
    identity->findChild<QLineEdit*>("txtConstituentName")->setText("Testium");
    identity->findChild<QPushButton*>("cmdValidate")->click();
    ChildForm* page = Forms::Find("frmNewChem2");
    ASSERT_NE(page, nullptr);
    // The list window stays hidden while the new-constituent page is open, and shows again once
    // the add completes.
    EXPECT_FALSE(list->FrameWindow()->isVisible());

    auto* physical = page->findChild<DataGrid*>("NewChemGrid_Physical");
    auto* chemical = page->findChild<DataGrid*>("NewChemGrid_Chemical");
    auto* sources = page->findChild<GridDropDown*>("selSourceDDown");
    // Sends the grid a focus-in event, as a click would, then picks the drop-down entry at the
    // given position for that row. A failed ASSERT returns from the lambda only, not from the
    // test.
    auto choose = [&](DataGrid* grid, int row, int position) {
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(grid, &in);
        ASSERT_TRUE(sources->Choose(grid, row, position));
    };
    choose(physical, 0, 2);
    choose(physical, 1, 2);
    // A value that is none, set without the typed edit's check, meets Add's.
    chemical->SetCellText(0, 1, "abc");
    choose(chemical, 0, 9);
    // Answers the "Invalid Data" box that Add raises. The count of 76 checked next shows that
    // nothing reached [Chemical Data].
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    page->findChild<QPushButton*>("cmdAdd")->click();
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().last().title, "Invalid Data");
    EXPECT_EQ(Db::Scalar("Select count(*) from [Chemical Data]").toInt(), 76);

    // EditCell goes through the typed edit's check, unlike SetCellText, so this value replaces the
    // invalid one properly.
    chemical->EditCell(0, 1, "0.01");
    choose(chemical, 0, 1);   // "New Source"
    ChildForm* dialog = Forms::Find("frmSelSource");
    ASSERT_NE(dialog, nullptr);
    auto* entry = dialog->findChild<DataGrid*>("sourceGrid");
    entry->SetCellText(0, 0, "Smith 2020");
    entry->SetCellText(0, 1, "Smith, J., A study, 2020.");
    dialog->findChild<QPushButton*>("cmdUpdate")->click();
    // The second Add asks for confirmation; Yes lets the constituent be written and the page
    // close.
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Yes);
    page->findChild<QPushButton*>("cmdAdd")->click();

    EXPECT_EQ(Forms::Find("frmNewChem2"), nullptr);
    EXPECT_TRUE(list->FrameWindow()->isVisible());
    auto* grid = list->findChild<DataGrid*>("ChemGrid");
    ASSERT_EQ(grid->Rows(), 1);
    EXPECT_EQ(grid->CellText(0, 0), "50-00-0");
    EXPECT_EQ(grid->CellText(0, 1), "Testium");
    EXPECT_EQ(grid->CellText(0, 2), "") << "the concentration is still to be entered";
    auto* master = list->findChild<QListWidget*>("lstMaster");
    // One more entry than the 76 rows counted in [Chemical Data] before the add, with the new
    // constituent listed first.
    EXPECT_EQ(master->count(), 77);
    EXPECT_EQ(master->item(0)->text(), "50-00-0 Testium");
    EXPECT_TRUE(list->findChild<QRadioButton*>("optMetal")->isChecked());
    EXPECT_EQ(Db::Scalar("Select RefNumber from [SourceBridge] where CAS = 50000 and SourceRef = 'MCL_Source'").toInt(),
              12);
    EXPECT_EQ(Db::Scalar("Select count(*) from [Chemical Data] where NewChem <> 'TRUE' and CAS = 50000").toInt(), 0)
        << "Tier 1 offers only constituents not added by a user";

    // Opens the constituent browser from the main menu to confirm that the new name is offered
    // there as well.
    main_->findChild<QAction*>("mnuChemList")->trigger();
    auto* names = Forms::Find("Chemicals")->findChild<QComboBox*>("ChemNameList");
    EXPECT_GE(names->findText("Testium"), 0);
}
