/*
 * Checks that text on the Tier 1 pages fits. The concentration grid's header must grow to the
 * lines its wrapped caption needs. The summary and details grids must have readable columns, and
 * their buttons must show whole captions. The constituent list must tab in screen order, and its
 * radio buttons must fit at the smallest form size. SetUp selects a landfill type, inserts two
 * selected constituents and stores a form size in WindowLayout, and each test shows its form only
 * after that.
 */
#include "Tier1Fixture.h"
#include "support/TabSequence.h"

#include "platform/DataGrid.h"
#include "platform/TabStrip.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>

namespace {

// What a person sees on the Tier 1 pages: whole captions on buttons and headers, and
// columns wide enough to read.
class Tier1Layout : public Tier1PageTest {
protected:
    void SetUp() override
    {
        Tier1PageTest::SetUp();
        // Set in SetUp, before any test body shows a page, so every page in this suite opens for
        // the same unit type.
        AnalysisState::Get().wmuTypeIndex = 0;
        AnalysisState::Get().wmuTypeCode = "LF";
        Sql("INSERT INTO [SelChems] VALUES (71432, '71-43-2', 'Benzene', 60), "
            "(108883, '108-88-3', 'Toluene', 5);\n");
        // Wide enough for the one-line header rule, too narrow for the longest caption.
        WindowLayout& layout = WindowLayout::Get();
        // Entry 1 of the form sizes is the one these tests use; the smallest-size test overwrites
        // both values before it shows its page.
        layout.formWidth[1] = 12000;
        layout.formHeight[1] = 7000;
    }

    static void ExpectWholeCaption(const QPushButton* button)
    {
        // A button narrower than its size hint clips its caption, so the width must reach the
        // hint; the caption is put in the failure message.
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    }
};

TEST_F(Tier1Layout, ConcentrationHeaderGetsTheLinesItsCaptionNeeds)
{
    Forms::Show("frmNEConc");
    auto* grid = Child<DataGrid>("frmNEConc", "ChemGrid");
    QFont bold = grid->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The room is 10000 pixels high, so the bounding rectangle's height is limited only by how
    // many lines the caption wraps to.
    const QRect room(0, 0, grid->columnWidth(2) - 12, 10000);
    const int needed = metrics.boundingRect(room, Qt::TextWordWrap, grid->ColumnCaption(2)).height();
    // Guards the test itself: a caption that fitted on one line would let the header check below
    // pass without proving anything.
    ASSERT_GT(needed, metrics.lineSpacing()) << "the fixture must make the caption wrap";
    EXPECT_GE(grid->horizontalHeader()->height(), needed);
}

TEST_F(Tier1Layout, SummaryTabsShowUsableColumnsAndWholeButtonCaptions)
{
    Forms::Show("frmNEOutSum");
    // On the second tab Next shows its longer caption, which is the one the width checks must
    // hold.
    Child<QPushButton>("frmNEOutSum", "NextButton")->click();
    QCoreApplication::processEvents();
    auto* hbn = Child<DataGrid>("frmNEOutSum", "HBNGrid");
    // Integer division, so a viewport 601 pixels wide expects a name column of 300.
    EXPECT_EQ(hbn->columnWidth(1), hbn->viewport()->width() / 2) << "the name column takes half the grid";
    EXPECT_EQ(Child<QPushButton>("frmNEOutSum", "NextButton")->text(), "&Recommendation >>");
    for (const char* name : {"BackButton", "DetailsButton", "NextButton"})
        ExpectWholeCaption(Child<QPushButton>("frmNEOutSum", name));
}

TEST_F(Tier1Layout, DetailsShowWholePathwaysAndButtonCaptions)
{
    Forms::Show("frmNEOutDetails");
    Child<TabStrip>("frmNEOutDetails", "SSTab1")->SetCurrentTab(2);
    QCoreApplication::processEvents();
    auto* hbn = Child<DataGrid>("frmNEOutDetails", "HBNGrid(2)");
    ASSERT_EQ(hbn->CellText(1, 7), "Inhalation Non-cancer");
    // The pathway text is measured in the grid's own font, and the column must be at least as wide
    // as its advance.
    EXPECT_GE(hbn->columnWidth(7), QFontMetrics(hbn->font()).horizontalAdvance(hbn->CellText(1, 7)));
    for (const char* name : {"BackButton", "DetailsButton", "NextButton"})
        ExpectWholeCaption(Child<QPushButton>("frmNEOutDetails", name));
}

TEST_F(Tier1Layout, ConstituentListTabsInScreenOrder)
{
    ChildForm* page = Forms::Show("frmNEChemList");
    const QStringList order{"lstMaster", "cmdAdd", "cmdRemove", "lstSelected", "BackButton", "NextButton"};
    // Comparing the result with the list it was given means the focus order must match the listed
    // order exactly.
    EXPECT_EQ(TabSequence(page, order), order);
}

TEST_F(Tier1Layout, ConstituentListOptionsReadWholeAtTheSmallestSize)
{
    // Overrides the SetUp size before Show, so the page lays itself out at the smaller size.
    WindowLayout::Get().formWidth[1] = 8000;
    WindowLayout::Get().formHeight[1] = 5000;
    ChildForm* page = Forms::Show("frmNEChemList");
    for (const QRadioButton* option : page->findChildren<QRadioButton*>())
        EXPECT_GE(option->width(), option->sizeHint().width()) << option->text().toStdString();
}

} // namespace
