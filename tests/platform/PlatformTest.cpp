#include "platform/DataGrid.h"
#include "platform/FileDialog.h"
#include "platform/FlexGrid.h"
#include "platform/MessageBox.h"
#include "platform/TabStrip.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBox, AnswersComeFromTheQueueAndEveryBoxIsRecorded)
{
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::No);
    const auto answer = MessageBox::Show("[Untitled.zlk] has changed.\nDo you want to save the changes?",
                                         MessageBox::Buttons::YesNoCancel, "Save Changes");
    EXPECT_EQ(answer, MessageBox::Answer::No);
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    MessageBox::Inform("Done");
    const auto& shown = MessageBox::Testing::ShownBoxes();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].title, "Save Changes");
    EXPECT_EQ(shown[1].title, "ZELK");
    EXPECT_EQ(shown[1].text, "Done");
}

TEST(FileDialog, ConvertsFiltersAndTakesQueuedNames)
{
    // A text that shows its patterns already keeps them once.
    EXPECT_EQ(FileDialog::ToQtFilter("ZLK Files (*.zlk)|*.zlk|All files(*.*)|*.*"),
              "ZLK Files (*.zlk);;All files(*.*)");
    EXPECT_EQ(FileDialog::ToQtFilter("PDF Files (*.pdf)|*.pdf"), "PDF Files (*.pdf)");
    EXPECT_EQ(FileDialog::ToQtFilter("Texts|*.txt;*.log|All|*.*"), "Texts (*.txt *.log);;All (*.*)");
    FileDialog::Testing::QueueFileName("/tmp/a.zlk");
    FileDialog::Testing::QueueFileName(QString());
    EXPECT_EQ(FileDialog::GetSaveFileName("Save As", "ZLK Files (*.zlk)|*.zlk", "zlk", true), "/tmp/a.zlk");
    EXPECT_TRUE(FileDialog::GetOpenFileName("Open", "ZLK Files (*.zlk)|*.zlk").isEmpty());
    ASSERT_EQ(FileDialog::Testing::ShownDialogs().size(), 2);
    EXPECT_TRUE(FileDialog::Testing::ShownDialogs()[0].save);
}

TEST(DataGrid, RowsFromTabbedTextStylesAndRefusedEdits)
{
    DataGrid grid;
    grid.SetColumns({"CAS", "Name", "Conc"});
    grid.SetColumnLocked(0, true);
    grid.AddItem("71-43-2\tBenzene\t0.5");
    grid.AddItem("7440-38-2\tArsenic");
    ASSERT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.CellText(0, 1), "Benzene");
    EXPECT_EQ(grid.CellText(1, 2), "");
    EXPECT_FALSE(grid.item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.item(0, 2)->flags() & Qt::ItemIsEditable);

    grid.SetCellStyle(1, 2, "Missing");
    EXPECT_EQ(grid.CellStyle(1, 2), "Missing");
    EXPECT_EQ(grid.item(1, 2)->background().color(), QColor(Qt::red));
    grid.SetCellStyle(1, 2, QString());
    EXPECT_EQ(grid.CellStyle(1, 2), QString());

    QObject::connect(&grid, &DataGrid::BeforeUpdate,
                     [](int, int, const QString&, const QString& text, bool* cancel) { *cancel = text == "bad"; });
    int after = 0;
    QObject::connect(&grid, &DataGrid::AfterUpdate, [&after](int, int) { ++after; });
    EXPECT_FALSE(grid.EditCell(0, 2, "bad"));
    EXPECT_EQ(grid.CellText(0, 2), "0.5");
    EXPECT_TRUE(grid.EditCell(0, 2, "2"));
    EXPECT_EQ(grid.CellText(0, 2), "2");
    EXPECT_EQ(after, 1);
}

TEST(TabStrip, ChangingTheTabFromCodeRunsTheClickHandling)
{
    TabStrip tabs;
    tabs.AddTab("WMU Type (6)");
    tabs.AddTab("Constituent List (7)");
    tabs.AddTab("Leachate Concentration (8)");
    QList<int> left;
    QObject::connect(&tabs, &TabStrip::TabClicked, [&](int previous) { left.append(previous); });
    tabs.SetCurrentTab(1);
    tabs.SetCurrentTabSilently(0);
    tabs.SetCurrentTab(2);
    EXPECT_EQ(left, QList<int>({0, 0}));
    EXPECT_EQ(tabs.CurrentTab(), 2);
    EXPECT_EQ(tabs.objectName(), "SSTab1");
}

TEST(FlexGrid, ReadOnlyTextMatrix)
{
    FlexGrid grid;
    grid.SetShape(3, 2, 1, 1);
    grid.SetTextMatrix(0, 1, "Value");
    grid.SetTextMatrix(2, 1, "12.5");
    grid.SetTextMatrix(5, 5, "ignored");
    EXPECT_EQ(grid.TextMatrix(0, 1), "Value");
    EXPECT_EQ(grid.TextMatrix(2, 1), "12.5");
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
}

} // namespace
