#include "Tier1Fixture.h"

#include "core/Database.h"
#include "platform/DataGrid.h"
#include "platform/MessageBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using MessageBox::Answer;

// The grid's open editor, if any.
QLineEdit* OpenEditorOf(const DataGrid* grid)
{
    for (QLineEdit* editor : grid->viewport()->findChildren<QLineEdit*>()) {
        if (editor->isVisible())
            return editor;
    }
    return nullptr;
}

// Opens the editor on a cell, as a double-click does, and types into it.
QLineEdit* OpenEditor(DataGrid* grid, int row, int col, const QString& typed)
{
    grid->setFocus();
    grid->setCurrentCell(row, col);
    grid->editItem(grid->item(row, col));
    QLineEdit* editor = OpenEditorOf(grid);
    if (editor) {
        editor->setFocus();
        if (!typed.isEmpty()) {
            editor->selectAll();
            QTest::keyClicks(editor, typed);
        }
    }
    return editor;
}

using Tier1Conformance = Tier1PageTest;

TEST_F(Tier1Conformance, FacilityTextStillBeingTypedCountsWhenTheMainWindowCloses)
{
    Forms::Show("frmNEWMUType");
    auto* grid = Child<DataGrid>("frmNEWMUType", "FacInfoGrid");
    ASSERT_NE(OpenEditor(grid, 0, 1, "South Landfill"), nullptr);
    EXPECT_FALSE(AnalysisState::Get().analysisFile.modified);

    // Closing asks to save what was typed; Cancel keeps the main window open.
    MessageBox::Testing::QueueAnswer(Answer::Cancel);
    EXPECT_FALSE(main_->close());
    Settle();
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().at(0).title, "Save Changes");
    EXPECT_EQ(Db::Scalar("Select Value from [Facility] where Facility_Info='Facility Name'").toString(),
              "South Landfill");
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified);
}

class ConcEditing : public Tier1PageTest {
protected:
    void SetUp() override
    {
        Tier1PageTest::SetUp();
        Sql("INSERT INTO [SelChems] VALUES (71432, '71-43-2', 'Benzene', 2), (7440382, '7440-38-2', 'Arsenic', NULL);\n");
        Forms::Show("frmNEConc");
        grid_ = Child<DataGrid>("frmNEConc", "ChemGrid");
    }
    DataGrid* grid_ = nullptr;
};

TEST_F(ConcEditing, TabWhileTypingOnTheLastRowKeepsTheValueAndMovesToPrevious)
{
    // Shift+Tab goes back up the grid instead: sent to Previous as well, it would go round
    // between the grid and Previous for ever.
    for (const auto key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        grid_->SetCellText(1, 2, "");
        QLineEdit* editor = OpenEditor(grid_, 1, 2, "0.75");
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(grid_->CellText(1, 2), "0.75") << key;
        if (key == Qt::Key_Tab) {
            EXPECT_EQ(main_->focusWidget(), Child<QPushButton>("frmNEConc", "BackButton")) << key;
        } else {
            EXPECT_EQ(grid_->currentRow(), 0) << key;
            EXPECT_TRUE(main_->focusWidget() == grid_ || grid_->isAncestorOf(main_->focusWidget())) << key;
        }
        grid_->CommitPendingEdit();
        EXPECT_EQ(OpenEditorOf(grid_), nullptr) << "no editor left open";
        Settle();
    }
}

TEST_F(ConcEditing, LeavingACellUnchangedIsNoEdit)
{
    // An empty cell opened and left without typing brings no message; nor does a stored value.
    for (const int row : {1, 0}) {
        const QString before = grid_->CellText(row, 2);
        ASSERT_NE(OpenEditor(grid_, row, 2, QString()), nullptr);
        grid_->CommitPendingEdit();
        Settle();
        EXPECT_TRUE(MessageBox::Testing::ShownBoxes().isEmpty()) << row;
        EXPECT_EQ(grid_->CellText(row, 2), before);
    }
    EXPECT_FALSE(AnalysisState::Get().analysisFile.modified);
}

} // namespace
