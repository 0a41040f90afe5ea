/*
 * Opens the Constituent Properties Browser through the main window's mnuChemList action, against a
 * built database in a test program folder, and reaches its controls by object name. The tests
 * check the initial lists and grid titles, and that choosing by CAS or by name keeps the two lists
 * in step. They also cover how odd or empty type, carcinogen and weight values are shown, when the
 * Full Source button is enabled and what it shows, and the minimum window size. The last tests
 * check that the note clears the buttons and that the column titles stay visible while Down
 * scrolls each grid.
 */
#include "constituent_db/Chemicals.h"
#include "platform/FlexGrid.h"
#include "platform/GridCopy.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "support/MainWindowFixture.h"
#include "support/TestProgramFolder.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class Browser : public MainWindowFixture {
protected:
    Chemicals* Open()
    {
        // The action is triggered on every call, so a second Open shows whether the same window is
        // reused.
        main_->findChild<QAction*>("mnuChemList")->trigger();
        return Forms::Find<Chemicals>("Chemicals");
    }
    // Looks the form up anew on each call, so a control that does not exist gives a null pointer
    // rather than a stale one.
    template <typename T> T* Child(const char* name) { return Forms::Find("Chemicals")->findChild<T*>(name); }
    QComboBox* CasList() { return Child<QComboBox>("CASList"); }
    QComboBox* NameList() { return Child<QComboBox>("ChemNameList"); }
    FlexGrid* Physical() { return Child<FlexGrid>("PhysicalPropsGrid"); }
    FlexGrid* Values() { return Child<FlexGrid>("ValueGrid"); }
    QPushButton* RefButton() { return Child<QPushButton>("RefButton"); }

    // Google Test builds a new fixture for each test, so rows inserted by one test never reach
    // another.
    TestProgramFolder folder_{TestProgramFolder::Database::Built};
};

} // namespace

TEST_F(Browser, OpensWithBothListsAndLabelsOnly)
{
    Chemicals* browser = Open();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->Caption(), "Constituent Properties Browser");
    EXPECT_EQ(browser->HelpContextId(), 125);
    // Both lists hold every constituent of the built database, and neither has a current entry.
    EXPECT_EQ(CasList()->count(), 76);
    EXPECT_EQ(CasList()->itemText(0), "50-32-8");
    EXPECT_EQ(NameList()->count(), 76);
    EXPECT_EQ(CasList()->currentIndex(), -1);
    EXPECT_EQ(NameList()->currentIndex(), -1);
    EXPECT_EQ(Physical()->TextMatrix(0, 2), "Data Source");
    EXPECT_EQ(Physical()->TextMatrix(11, 0), "Henrys law constant (atm-m^3/mol)");
    EXPECT_EQ(Values()->TextMatrix(9, 0), "Reference Concentration (mg/m^3)");
    // With no constituent chosen, the value cells are empty and the Full Source button is
    // disabled.
    EXPECT_EQ(Physical()->TextMatrix(3, 1), "");
    EXPECT_FALSE(RefButton()->isEnabled());
    EXPECT_EQ(Open(), browser) << "a second open brings the same window forward";
}

TEST_F(Browser, ChoosingByNameOrByCasSelectsTheOtherAndFillsBothGrids)
{
    Open();
    NameList()->setCurrentIndex(NameList()->findText("Benzene"));
    EXPECT_EQ(CasList()->currentText(), "71-43-2");
    EXPECT_EQ(Physical()->TextMatrix(1, 1), "Organic");
    EXPECT_EQ(Physical()->TextMatrix(2, 1), "Yes");
    EXPECT_EQ(Physical()->TextMatrix(3, 1), "78.11");
    EXPECT_EQ(Physical()->TextMatrix(3, 2), "CRC Handbook 2014");
    // A property with no value shows "N/A" in both its value and source cells.
    EXPECT_EQ(Physical()->TextMatrix(5, 1), "N/A") << "Ka is not known";
    EXPECT_EQ(Physical()->TextMatrix(5, 2), "N/A") << "and has no source row";
    EXPECT_EQ(Physical()->TextMatrix(11, 1), "0.00555");
    EXPECT_EQ(Values()->TextMatrix(5, 2), "Toxicity assessments") << "RfD_Source";
    EXPECT_EQ(Physical()->TextMatrix(1, 2), "");

    // Choosing by CAS sets the name list, just as choosing by name set the CAS list above.
    CasList()->setCurrentIndex(CasList()->findText("50-32-8"));
    EXPECT_EQ(NameList()->currentText(), "Benzo(a)pyrene");
    EXPECT_EQ(Physical()->TextMatrix(3, 1), "252.32");
    EXPECT_EQ(Physical()->TextMatrix(11, 1), "1.13E-06");
}

TEST_F(Browser, DisplayRules)
{
    // Per the expected results, only uppercase codes are recognised. 'o' and a null type show
    // "N/A", while 'O' shows Organic and 'M' shows Metal. 'C' shows Yes; '' and 'c' show No, but
    // null shows "N/A". A null weight shows an empty cell, and 5 shows "5".
    folder_.ExecuteSql(
        "Insert into [Chemical Data] (CAS, ChemicalName, ChemicalType, Carcinogen, MWt_Value) values "
        "(50011, 'T1', 'o', '', null), (50022, 'T2', 'M', null, 5), (50033, 'T3', null, 'c', null), "
        "(50044, 'T4', 'O', 'C', null);\n");
    Open();
    const struct {
        const char* name;
        const char* type;
        const char* carcinogen;
        const char* molwt;
    } cases[] = {
        {"T1", "N/A", "No", ""},
        {"T2", "Metal", "N/A", "5"},
        {"T3", "N/A", "No", ""},
        {"T4", "Organic", "Yes", ""},
    };
    for (const auto& c : cases) {
        NameList()->setCurrentIndex(NameList()->findText(c.name));
        EXPECT_EQ(Physical()->TextMatrix(1, 1), c.type) << c.name;
        EXPECT_EQ(Physical()->TextMatrix(2, 1), c.carcinogen) << c.name;
        EXPECT_EQ(Physical()->TextMatrix(3, 1), c.molwt) << c.name;
        // The inserted rows have no source rows, so every source cell reads "N/A".
        EXPECT_EQ(Physical()->TextMatrix(3, 2), "N/A") << c.name;
        EXPECT_EQ(Values()->TextMatrix(1, 1), "N/A") << c.name;
    }
}

TEST_F(Browser, FullSourceButtonFollowsTheCurrentCellOfEitherGrid)
{
    Open();
    NameList()->setCurrentIndex(NameList()->findText("Benzene"));
    const struct {
        FlexGrid* grid;
        int row;
        int col;
        bool enabled;
    } moves[] = {
        {Physical(), 11, 2, true},   // "Soil screening guidance 1996"
        {Physical(), 11, 1, false},  // a value
        {Physical(), 1, 2, false},   // the empty source of the constituent type
        {Values(), 1, 2, true},
        {Physical(), 4, 0, false},   // a label
        {Physical(), 11, 2, true},
        {Values(), 3, 1, false},     // a value in the other grid
    };
    for (const auto& move : moves) {
        move.grid->setCurrentCell(move.row, move.col);
        EXPECT_EQ(RefButton()->isEnabled(), move.enabled) << move.grid->objectName().toStdString() << " "
                                                          << move.row << "," << move.col;
    }
    Physical()->setCurrentCell(10, 2);
    Physical()->setCurrentCell(11, 2);
    // The queued answer closes the box, so the click returns without waiting for a user.
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    RefButton()->click();
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().last().title, "Full Source");
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes().last().text.startsWith(
        "Soil Screening Guidance: Technical Background Document"));

    // Choosing another constituent disables the button until a source cell is entered again.
    CasList()->setCurrentIndex(0);
    EXPECT_FALSE(RefButton()->isEnabled()) << "a new choice disables the button";
}

TEST_F(Browser, SourceThatNamesNoStoredSourceShowsNotAvailable)
{
    Open();
    NameList()->setCurrentIndex(NameList()->findText("Benzene"));
    // A source cell reading "N/A" still enables the button, and the box then shows "N/A" as the
    // text.
    Physical()->setCurrentCell(5, 2);   // "N/A": Ka has no source row
    ASSERT_TRUE(RefButton()->isEnabled());
    MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
    RefButton()->click();
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_EQ(MessageBox::Testing::ShownBoxes().last().text, "N/A");
}

TEST_F(Browser, SmallWindowGrowsToTheMinimumAndKeepsItsColumnWidths)
{
    Chemicals* browser = Open();
    const int width0 = Physical()->columnWidth(0);
    // A request below the 8000 by 5000 twips minimum is raised to it. One pixel's worth of twips
    // is allowed for rounding, and column 0 keeps its width.
    browser->ResizeTwips(3000, 2000);
    browser->FormResize();
    EXPECT_GE(browser->WidthTwips(), 8000 - Twips::PerPixel());
    EXPECT_GE(browser->HeightTwips(), 5000 - Twips::PerPixel());
    EXPECT_EQ(Physical()->columnWidth(0), width0);
}

// The note under the grids keeps clear of the buttons below it, at the smallest size and a larger one.
TEST_F(Browser, TheNoteUnderTheGridsKeepsClearOfTheButtons)
{
    Chemicals* browser = Open();
    for (const auto& [width, height] : {std::pair{8000, 5000}, std::pair{12000, 9000}}) {
        SCOPED_TRACE(height);
        browser->ResizeTwips(width, height);
        browser->FormResize();
        const QRect note = Child<QLabel>("Label3")->geometry();
        EXPECT_GE(note.top(), Child<QGroupBox>("Frame2")->geometry().bottom());
        for (const char* button : {"OKButton", "RefButton"})
            EXPECT_LT(note.bottom() + 1, Child<QPushButton>(button)->geometry().top()) << button;
    }
}

// The titles "Parameter", "Value" and "Data Source" stay in view while Down walks each grid
// to its last row in a window too small to show every row.
TEST_F(Browser, TheTitlesStayInViewAsDownScrollsTheRows)
{
    Chemicals* browser = Open();
    browser->ResizeTwips(8000, 5000);
    browser->FormResize();
    // Lets the resize settle before the rows' positions are read.
    QCoreApplication::processEvents();
    NameList()->setCurrentIndex(NameList()->findText("Benzene"));
    for (FlexGrid* grid : {Physical(), Values()}) {
        grid->setFocus();
        grid->setCurrentCell(1, 1);
        // Starting from row 1, Rows() presses are more than enough, since Down stops at the last
        // row.
        for (int press = 0; press < grid->Rows(); ++press)
            QTest::keyClick(grid, Qt::Key_Down);
        QCoreApplication::processEvents();
        const std::string name = grid->objectName().toStdString();
        ASSERT_EQ(grid->currentRow(), grid->Rows() - 1) << name;
        // Row 1 must have scrolled above the viewport, or the window shows every row and the title
        // check below proves nothing.
        ASSERT_LT(grid->rowViewportPosition(1), 0) << name << ": the grid is large enough to show every row";
        for (int col = 0; col < grid->Cols(); ++col) {
            const QString title = grid->TextMatrix(0, col);
            // A title counts as visible if it is in the horizontal header or if row 0 is shown
            // within the viewport.
            const bool inHeader = grid->horizontalHeader()->isVisible() &&
                                  grid->model()->headerData(col, Qt::Horizontal).toString() == title;
            const bool inTitleRow = !grid->isRowHidden(0) && grid->rowViewportPosition(0) >= 0;
            EXPECT_TRUE(inHeader || inTitleRow) << name << ": \"" << title.toStdString() << "\" scrolled out of view";
        }
        // The copied text must begin with the "Value" title line.
        EXPECT_EQ(GridCopy::SelectionText(grid, 1).section('\n', 0, 0), "Value") << name << ": the copy's titles";
    }
}
