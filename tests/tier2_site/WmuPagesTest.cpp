/*
 * Drives the tier-2 WMU type page and WMU parameters page through the shared site fixture,
 * checking what they show, what they store and what they refuse. WmuPagesTest opens the parameters
 * page for a WMU type code and keeps its LPGrid, so tests can edit cells by row label and read
 * results back from the LocationParameters table through StoredValue. Refusals are seen through
 * the message box test hooks: an answer is queued before any action expected to show a box, and
 * ShownBoxes records each box shown. Some tests make rows unreadable with UnreadableRows, or add a
 * trigger so stores fail, and then check that the page stays open and the stored values are
 * unchanged.
 */
#include "SitePart1Fixture.h"

#include "platform/GridEditing.h"
#include "platform/MessageBox.h"
#include "support/TypeIntoCell.h"
#include "support/UnreadableRows.h"
#include "tier2_site/SiteChecks.h"

#include <QApplication>
#include <QComboBox>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {

using MessageBox::Answer;
using MessageBox::Testing::QueueAnswer;
using MessageBox::Testing::ShownBoxes;

// The label of a row that the landfill, surface impoundment and land application grids all have;
// in the landfill grid it is the last row.
const QString kWellLabel = QStringLiteral("Distance to downgradient well (m)");

// Adds a handle on the parameters grid and label-based helpers to the shared site fixture; every
// helper but OpenParams needs grid_ to be set first.
class WmuPagesTest : public site_part1::SitePagesFixture {
protected:
    // The type code is set before the page is shown, because the rows the page lists depend on it.
    // EXPECT_NE is used here because a gtest ASSERT cannot be used in a function that returns a
    // value.
    ChildForm* OpenParams(const QString& code)
    {
        AnalysisState::Get().wmuTypeCode = code;
        ChildForm* page = Forms::Show("frmLAEWMUParams");
        EXPECT_NE(page, nullptr);
        grid_ = Control<DataGrid>(page, "LPGrid");
        return page;
    }

    // The index of the grid row labelled label.
    int Row(const QString& label) const { return RowOf(grid_, label); }

    // Types a value and a data source into a row.
    void Fill(const QString& label, const QString& value, const QString& source = QStringLiteral("Site survey"))
    {
        // Column 1 holds the value and column 2 its justification, which is the column StoredValue
        // reads as "Justification".
        const int r = Row(label);
        grid_->EditCell(r, 1, value);
        grid_->EditCell(r, 2, source);
    }

    // Every grid row of a surface impoundment, the distance to surface water left to choose.
    void FillImpoundment()
    {
        Fill("Area of surface impoundment (m^2)", "5000");
        Fill("Ponding depth (m)", "3");
        Fill("Sludge thickness (m)", "0");   // a limit of 0.00004 acts as 0
        Fill("Depth of base of impoundment below ground surface (m)", "10");
        Fill(kWellLabel, "150");
    }

    // Matches WMU_Type with instr > 0 rather than equality, so a row listed for several types is
    // found under each type's code; reads ent_value unless another column is named.
    QVariant StoredValue(const QString& label, const QString& column = QStringLiteral("ent_value"))
    {
        return Stored(QStringLiteral("Select %1 from [LocationParameters] where Parameter = ? and instr(WMU_Type, ?) > 0")
                          .arg(column),
                      {label, AnalysisState::Get().wmuTypeCode});
    }

    // Null until OpenParams runs, and replaced each time it opens a page.
    DataGrid* grid_ = nullptr;
};

TEST_F(WmuPagesTest, TypePageStartsWithoutAChoiceAndMarksTheUsersChoice)
{
    ChildForm* page = Forms::Show("frmLAEWMUType");
    ASSERT_NE(page, nullptr);
    auto* tabs = Control<TabStrip>(page, "SSTab1");
    auto* next = Control<QPushButton>(page, "NextButton");
    // A fresh type page has no option checked.
    for (const char* name : {"optLF", "optSI", "optWP", "optLAU"})
        EXPECT_FALSE(Control<QRadioButton>(page, name)->isChecked()) << name;
    // With no choice made, Next and the parameters tab are disabled and nothing counts as changed.
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(tabs->TabEnabled(1));
    EXPECT_FALSE(Modified());

    // Clicking a type sets both the index and the code, and marks a change. It enables only tab 1,
    // so the later tabs open only through the parameters page.
    Control<QRadioButton>(page, "optWP")->click();
    EXPECT_EQ(AnalysisState::Get().wmuTypeIndex, 2);
    EXPECT_EQ(AnalysisState::Get().wmuTypeCode, "WP");
    EXPECT_TRUE(Modified());
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(tabs->TabEnabled(1));
    EXPECT_FALSE(tabs->TabEnabled(2));
    EXPECT_FALSE(tabs->TabEnabled(3));
}

TEST_F(WmuPagesTest, TypePageShowsAnOpenedChoiceUnmarkedAndItsTabActsAsNext)
{
    // An analysis opened with LAU (index 3) shows that option checked without marking a change.
    AnalysisState::Get().wmuTypeIndex = 3;
    AnalysisState::Get().wmuTypeCode = "LAU";
    ChildForm* page = Forms::Show("frmLAEWMUType");
    EXPECT_TRUE(Control<QRadioButton>(page, "optLAU")->isChecked());
    EXPECT_FALSE(Modified());

    // The facility identification goes to its table and is an unsaved change; an unchanged
    // value is none.
    auto* facility = Control<DataGrid>(page, "FacInfoGrid");
    ASSERT_EQ(facility->Rows(), 3);
    EXPECT_EQ(facility->CellText(2, 1), "OH");
    // Writing back the same "OH" is not counted as a change.
    facility->EditCell(2, 1, "OH");
    EXPECT_FALSE(Modified());
    facility->EditCell(0, 1, "Acme Landfill");
    EXPECT_EQ(Stored("Select Value from [Facility] where Facility_Info = ?", {"Facility Name"}).toString(),
              "Acme Landfill");
    EXPECT_TRUE(Modified());
    // The flag is cleared so the click below can be seen to set it again.
    AnalysisState::Get().analysisFile.modified = false;

    Control<QRadioButton>(page, "optWP")->click();
    EXPECT_EQ(AnalysisState::Get().wmuTypeIndex, 2);
    EXPECT_EQ(AnalysisState::Get().wmuTypeCode, "WP");
    EXPECT_TRUE(Modified());

    // An edit still open when the page is left is kept too.
    facility->setCurrentCell(1, 1);
    // The editor is opened but its text is never committed, so only leaving the page can store it.
    facility->editItem(facility->item(1, 1));
    auto* editor = facility->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("Springfield");
    // Switching to tab 1 closes the type page and opens the parameters page, and the pending city
    // text is stored on the way.
    Control<TabStrip>(page, "SSTab1")->SetCurrentTab(1);
    Settle();
    EXPECT_EQ(Stored("Select Value from [Facility] where Facility_Info = ?", {"City"}).toString(), "Springfield");
    EXPECT_EQ(Forms::Find("frmLAEWMUType"), nullptr);
    ChildForm* params = Forms::Find("frmLAEWMUParams");
    ASSERT_NE(params, nullptr);
    // The label's waste pile wording shows the parameters page follows the WP choice just made.
    EXPECT_EQ(Control<QLabel>(params, "Label7")->text(),
              "This screen allows you to enter or change waste pile parameters.  Justifications for parameters are "
              "required.");
}

// How a WMU type page shows its facility grid, in figures that do not depend on the page's size.
struct FacilityLook {
    QString caption;
    bool captionFilled;
    QColor captionBackground;
    Qt::Alignment captionAlignment;
    int captionHeight;
    // True when the caption has the grid's x and width and its bottom edge meets the grid's top.
    bool captionSitsOnGrid;
    int firstColumnPermille;
    int bothColumnsPermille;
    // The defaulted comparison compares every field, so a single EXPECT_EQ checks the whole look.
    bool operator==(const FacilityLook&) const = default;
};

// gtest finds this overload by argument-dependent lookup and uses it to print a FacilityLook when
// an EXPECT_EQ fails, instead of a byte dump.
void PrintTo(const FacilityLook& look, std::ostream* os)
{
    *os << look.caption.toStdString() << " filled " << look.captionFilled << " "
        << look.captionBackground.name().toStdString() << " align " << int(look.captionAlignment) << " height "
        << look.captionHeight << " on grid " << look.captionSitsOnGrid << " columns " << look.firstColumnPermille
        << "/" << look.bothColumnsPermille;
}

FacilityLook LookOf(ChildForm* page)
{
    // If either widget is missing, the look is default-constructed.
    auto* caption = page->findChild<QLabel*>("FacInfoGridCaption");
    auto* grid = page->findChild<DataGrid*>("FacInfoGrid");
    if (!caption || !grid)
        return {};
    // Clamped to 1 so a grid with no width yet cannot cause a division by zero.
    const int width = std::max(grid->width(), 1);
    // Example: column 0 is 300 pixels wide in an 800 pixel grid; (300 * 1000 + 400) / 800 = 375,
    // and 375 / 10 = 37.
    return {caption->text(),
            caption->autoFillBackground(),
            caption->palette().color(QPalette::Window),
            caption->alignment(),
            caption->height(),
            caption->x() == grid->x() && caption->width() == grid->width() &&
                caption->geometry().bottom() + 1 == grid->y(),
            // Rounded to whole tenths of a percent, as the two pages' grids differ by a few pixels.
            (grid->columnWidth(0) * 1000 + width / 2) / width / 10,
            ((grid->columnWidth(0) + grid->columnWidth(1)) * 1000 + width / 2) / width / 10};
}

TEST_F(WmuPagesTest, TypePageShowsTheFacilityGridAsTheTier1PageDoes)
{
    ChildForm* tier1 = Forms::Show("frmNEWMUType");
    ASSERT_NE(tier1, nullptr);
    // Pending events are run so the layout is complete before the page is measured.
    Settle();
    QApplication::processEvents();
    const FacilityLook expected = LookOf(tier1);
    ChildForm* tier2 = Forms::Show("frmLAEWMUType");
    ASSERT_NE(tier2, nullptr);
    Settle();
    QApplication::processEvents();
    // Measured as proportions, the tier-2 page must look the same as the tier-1 page.
    EXPECT_EQ(LookOf(tier2), expected);

    // Both at one size: the columns are the same in pixels too.
    for (ChildForm* page : {tier1, tier2})
        page->resize(900, 640);
    Settle();
    // The grids' views settle their scroll bars, and the columns their widths.
    QApplication::processEvents();
    const auto* grid1 = Control<DataGrid>(tier1, "FacInfoGrid");
    const auto* grid2 = Control<DataGrid>(tier2, "FacInfoGrid");
    EXPECT_NEAR(grid2->columnWidth(0), grid1->columnWidth(0), 4);
    EXPECT_NEAR(grid2->columnWidth(1), grid1->columnWidth(1), 4);
    EXPECT_EQ(grid2->accessibleName(), "Facility Identification Information");
    EXPECT_EQ(LookOf(tier2), LookOf(tier1));
}

TEST_F(WmuPagesTest, ParamsPageListsTheRowsOfItsWmuType)
{
    // A surface impoundment lists five grid rows; its distance to surface water is chosen in
    // cboDISW instead.
    ChildForm* page = OpenParams("SI");
    QStringList labels;
    for (int r = 0; r < grid_->Rows(); ++r)
        labels << grid_->CellText(r, 0);
    EXPECT_EQ(labels, QStringList({"Area of surface impoundment (m^2)", "Ponding depth (m)", "Sludge thickness (m)",
                                   "Depth of base of impoundment below ground surface (m)", kWellLabel}))
        << "the distance to surface water has its own field";
    auto* distance = Control<QComboBox>(page, "cboDISW");
    EXPECT_TRUE(distance->isVisible());
    // The combo box offers three choices, and none is selected on opening.
    EXPECT_EQ(distance->count(), 3);
    EXPECT_EQ(distance->currentText(), "");
    // The page is unloaded and settled before it is opened again for another type.
    page->Unload();
    Settle();

    // A land application unit has three rows, no distance box, and tab 3 disabled.
    page = OpenParams("LAU");
    EXPECT_EQ(grid_->Rows(), 3);
    EXPECT_FALSE(Control<QComboBox>(page, "cboDISW")->isVisible());
    EXPECT_FALSE(Control<TabStrip>(page, "SSTab1")->TabEnabled(3));
}

TEST_F(WmuPagesTest, TypedValuesShowFormattedAndAreStoredAsTyped)
{
    ChildForm* page = OpenParams("LF");
    const struct {
        QString label;
        QString typed;
        QString shown;
    } cases[] = {
        {kWellLabel, "1e3", "1000"},
        {kWellLabel, "1500", "1.50E+03"},
        {kWellLabel, "1234.5", "1.23E+03"},
        {"Area of landfill (m^2)", "1234.5", "1234.5"},   // areas keep the text as typed
        {"Depth of landfill (waste thickness) (m)", "2.5", "2.5"},
        {"Depth of base of landfill below ground surface (m)", "0.75", "0.75"},
    };
    for (const auto& c : cases) {
        grid_->EditCell(Row(c.label), 1, c.typed);
        EXPECT_EQ(grid_->CellText(Row(c.label), 1), c.shown) << c.typed.toStdString();
    }
    EXPECT_TRUE(Modified());
    // Each row gets a justification so that Next passes.
    for (const QString& label : {kWellLabel, QString("Area of landfill (m^2)"),
                                 QString("Depth of landfill (waste thickness) (m)"),
                                 QString("Depth of base of landfill below ground surface (m)")})
        grid_->EditCell(Row(label), 2, "Site survey");

    Click(page, "NextButton");
    Settle();
    EXPECT_EQ(Forms::Find("frmLAEWMUParams"), nullptr);
    // The well row is stored as 1234.5 even though it shows as 1.23E+03.
    EXPECT_DOUBLE_EQ(StoredValue(kWellLabel).toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(StoredValue("Area of landfill (m^2)").toDouble(), 1234.5);
    EXPECT_EQ(StoredValue(kWellLabel, "Justification").toString(), "Site survey");
    // Next also copies the base depth row, 0.75, into the working state.
    EXPECT_FLOAT_EQ(AnalysisState::Get().wmuBaseDepth, 0.75f);
}

// The limits are checked as a typed value leaves its editor, before it reaches the cell: a
// refused value never takes the cell's place.
TEST_F(WmuPagesTest, LeavingAValueCellChecksItsRoundedLimits)
{
    OpenParams("LF");
    const QString label = QStringLiteral("Depth of landfill (waste thickness) (m)");   // bounds 0.5 and 10
    const int r = Row(label);
    const struct {
        const char* typed;
        bool passes;
    } cases[] = {{"0.5", true}, {"10", true}, {"0.49", false}, {"10.01", false}};
    for (const auto& c : cases) {
        grid_->setCurrentCell(r, 1);
        const QString before = grid_->CellText(r, 1);
        // Only a refusal shows a box, so an answer is queued only for the cases that fail.
        if (!c.passes)
            QueueAnswer(Answer::Ok);
        // The box count is taken before the edit so the check below counts only this edit's box.
        const auto shown = ShownBoxes().size();
        EXPECT_EQ(grid_->EditCell(r, 1, c.typed), c.passes) << c.typed;
        EXPECT_EQ(ShownBoxes().size(), shown + (c.passes ? 0 : 1)) << c.typed;
        EXPECT_EQ(grid_->CellText(r, 1), c.passes ? QString(c.typed) : before) << c.typed;
        if (!c.passes) {
            EXPECT_EQ(ShownBoxes().last().text, Analysis::WmuRangeMessage(label, 0.5, 10, false));
        }
        // The cursor can leave the cell, which proves the kept value passes.
        grid_->setCurrentCell(r, 2);
        EXPECT_EQ(grid_->currentColumn(), 2) << "the value the cell kept passes";
    }

    // A text holding more than one number is refused as typed, not cut to its front (1.2).
    grid_->setCurrentCell(r, 1);
    QueueAnswer(Answer::Ok);
    // The last accepted case left "10" in the cell, and this refusal keeps it. The message is the
    // generic one, not the range message.
    EXPECT_FALSE(grid_->EditCell(r, 1, "1.2.3"));
    EXPECT_EQ(ShownBoxes().last().text, "Please enter a valid entry for this item");
    EXPECT_EQ(grid_->CellText(r, 1), "10");
    // A text that is no number at all is refused before any bound is read.
    const int area = Row("Area of landfill (m^2)");
    grid_->setCurrentCell(area, 1);
    QueueAnswer(Answer::Ok);
    // "1e" is refused on the empty area cell, which stays empty.
    EXPECT_FALSE(grid_->EditCell(area, 1, "1e"));
    EXPECT_EQ(ShownBoxes().last().text, "Please enter a valid entry for this item");
    EXPECT_EQ(grid_->CellText(area, 1), "");

    // A value the table held out of its limits is refused as the cursor leaves it, marked, and
    // no longer marked once a value within them replaces it.
    grid_->setCurrentCell(area, 1);
    // The value and text are set directly, so the editor's check is bypassed. The area's lower
    // limit is 10, so 5 is out of range.
    SetCellValue(grid_, area, 1, 5.0);
    grid_->SetCellText(area, 1, "5");
    QueueAnswer(Answer::Ok);
    // Moving to column 2 is refused: the cursor stays in column 1 and the cell is marked
    // "Missing".
    grid_->setCurrentCell(area, 2);
    EXPECT_EQ(ShownBoxes().last().text, Analysis::WmuRangeMessage("Area of landfill (m^2)", 10, 100000000, false));
    EXPECT_EQ(grid_->currentColumn(), 1);
    EXPECT_EQ(grid_->CellStyle(area, 1), "Missing");
    // An in-range value is accepted and clears the mark.
    EXPECT_TRUE(grid_->EditCell(area, 1, "20000"));
    EXPECT_EQ(grid_->CellStyle(area, 1), "");
}

// A value being typed when the grid loses the focus is checked with the message of a lost
// focus, and refused it keeps the keyboard in its cell, as a refusal by any other way does;
// the cell keeps the value it had.
TEST_F(WmuPagesTest, LosingTheFocusChecksTheValueBeingTypedAndKeepsItInItsCell)
{
    ChildForm* page = OpenParams("LF");
    main_->activateWindow();
    // Focus checks mean nothing where no window can be activated, so the test is skipped there.
    if (!QTest::qWaitForWindowActive(main_.get()))
        GTEST_SKIP() << "the platform gives no window the focus";
    const QString label = QStringLiteral("Depth of landfill (waste thickness) (m)");
    const int r = Row(label);
    grid_->setFocus();
    grid_->setCurrentCell(r, 1);
    // A key typed on the grid opens the editor, and the second key goes into it, giving "50".
    QTest::keyClick(grid_, '5');
    QLineEdit* editor = grid_->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, '0');
    ASSERT_EQ(editor->text(), "50");
    ASSERT_TRUE(editor->hasFocus());
    auto* defaults = Control<QPushButton>(page, "DefaultsButton");
    QueueAnswer(Answer::Ok);
    // Moving the focus to another button makes the grid lose focus while "50" is still
    // uncommitted.
    defaults->setFocus();
    QCoreApplication::processEvents();
    ASSERT_FALSE(ShownBoxes().isEmpty());
    // Only this test passes true as the last argument; every other range message here passes
    // false.
    EXPECT_EQ(ShownBoxes().last().text, Analysis::WmuRangeMessage(label, 0.5, 10, true));
    EXPECT_EQ(grid_->CellText(r, 1), "");
    EXPECT_EQ(grid_->currentColumn(), 1);
    // The editor is looked up again, and it still holds "50" with the keyboard focus.
    editor = grid_->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->text(), "50");

    // Next checks every row itself, so moving to it asks nothing twice.
    QTest::keyClick(editor, Qt::Key_Escape);
    Control<QPushButton>(page, "NextButton")->setFocus();
}

// Every character typed reaches the value; Enter checks it without moving, and a refused text
// stays in its editor, selected, to be typed over.
TEST_F(WmuPagesTest, EnterChecksTheValueBeingTypedWhichTakesEveryCharacter)
{
    OpenParams("LF");
    const QString label = QStringLiteral("Depth of landfill (waste thickness) (m)");
    const int r = Row(label);
    const struct {
        const char* typed;
        QString message;   // empty: taken
    } cases[] = {
        {"5x0'", "Please enter a valid entry for this item"},
        {"1/2", "Please enter a valid entry for this item"},
        {"50", Analysis::WmuRangeMessage(label, 0.5, 10, false)},
        {"5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Recorded boxes are cleared for each case so that last() belongs to this case.
        MessageBox::Testing::Clear();
        if (!c.message.isEmpty())
            QueueAnswer(Answer::Ok);
        // A refused text's editor stays open on the cell and takes the next keys.
        EXPECT_EQ(TypeIntoCell(grid_, r, 1, c.typed).value_or("<no editor>").toStdString(), c.typed);
        // The row does not change: Enter checks the value without moving the cursor.
        EXPECT_EQ(grid_->currentRow(), r);
        if (c.message.isEmpty()) {
            EXPECT_EQ(grid_->CellText(r, 1).toStdString(), c.typed);
            continue;
        }
        ASSERT_FALSE(ShownBoxes().isEmpty());
        EXPECT_EQ(ShownBoxes().last().text, c.message);
        EXPECT_EQ(grid_->CellText(r, 1), "") << "a refused value is not taken into the cell";
        // After a refusal the editor is still open, and its whole text is selected.
        const QLineEdit* editor = OpenCellEditor(grid_);
        ASSERT_NE(editor, nullptr) << "the refused value stays in an editor";
        EXPECT_EQ(editor->selectedText().toStdString(), c.typed) << "to be typed over";
    }
}

// A number that no double holds is refused with the row's range message as it is typed, never
// taken as the 0 it would read as: in a middle row whose range holds 0 and in the last row.
TEST_F(WmuPagesTest, ANumberNoDoubleHoldsIsRefusedWithTheRangeMessage)
{
    OpenParams("LF");
    const struct {
        QString label;
        const char* typed;
        double min;
        double max;
    } cases[] = {
        {"Depth of base of landfill below ground surface (m)", "1E-400", 0, 100},
        {"Depth of base of landfill below ground surface (m)", "1e-324", 0, 100},
        {kWellLabel, "1E-400", 1, 10000},
    };
    // The well row must be last for the last-row case to cover what it claims.
    ASSERT_EQ(Row(kWellLabel), grid_->Rows() - 1);
    for (const auto& c : cases) {
        const int r = Row(c.label);
        const QString before = grid_->CellText(r, 1);
        const auto shown = ShownBoxes().size();
        QueueAnswer(Answer::Ok);
        EXPECT_EQ(TypeIntoCell(grid_, r, 1, c.typed), c.typed);
        ASSERT_EQ(ShownBoxes().size(), shown + 1) << c.typed;
        EXPECT_EQ(ShownBoxes().last().text, Analysis::WmuRangeMessage(c.label, c.min, c.max, false)) << c.typed;
        // Whatever the editor does after a refusal, the typed text is not the cell's value.
        for (QLineEdit* editor : grid_->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid_->CellText(r, 1), before) << c.typed;
    }
    // None of the refused texts reached the stored base depth.
    EXPECT_TRUE(StoredValue("Depth of base of landfill below ground surface (m)").isNull());
}

TEST_F(WmuPagesTest, ACorrectedValueIsAcceptedAtTheFirstEnter)
{
    OpenParams("LF");
    const QString label = QStringLiteral("Area of landfill (m^2)");
    const int r = Row(label);
    // A refused value stays in its editor, all selected, to be typed over.
    QueueAnswer(Answer::Ok);
    // 5 is below the area's minimum of 10, so it is refused and left selected in the editor.
    TypeIntoCell(grid_, r, 1, "5");
    QCoreApplication::processEvents();
    const qsizetype shown = ShownBoxes().size();
    // "50" replaces the selected text and is taken at the first Enter, with no further box.
    EXPECT_EQ(TypeIntoCell(grid_, r, 1, "50"), "50");
    EXPECT_EQ(ShownBoxes().size(), shown) << "no range message for the corrected value";
    EXPECT_EQ(grid_->CellText(r, 1), "50");
}

TEST_F(WmuPagesTest, TheFocusIsInTheCellThePagePointsAt)
{
    ChildForm* page = OpenParams("LF");
    // On opening, the grid has the focus with the cursor on row 0, column 1.
    EXPECT_EQ(page->focusWidget(), grid_) << "typing goes into the page's first value cell";
    EXPECT_EQ(grid_->currentRow(), 0);
    EXPECT_EQ(grid_->currentColumn(), 1);

    const int depth = Row("Depth of landfill (waste thickness) (m)");
    for (int r = 0; r < grid_->Rows(); ++r)
        if (r != depth)
            grid_->EditCell(r, 1, r == Row("Area of landfill (m^2)") ? "5000" : "1");
    Control<QPushButton>(page, "NextButton")->setFocus();
    QueueAnswer(Answer::Ok);
    // Next finds the empty depth row, reports Missing Data, and puts the cursor in that row's
    // value cell.
    Click(page, "NextButton");
    EXPECT_EQ(ShownBoxes().last().title, "Missing Data");
    EXPECT_EQ(page->focusWidget(), grid_) << "after the message the missing value is typed at once";
    EXPECT_EQ(grid_->currentRow(), depth);
    EXPECT_EQ(grid_->currentColumn(), 1);
}

TEST_F(WmuPagesTest, DefaultsFillEmptyRowsAndADefaultChangedNeedsItsOwnSource)
{
    ChildForm* page = OpenParams("LF");
    const int well = Row(kWellLabel);
    const int base = Row("Depth of base of landfill below ground surface (m)");
    // The base row is given its own value and source before Defaults runs, to show that Defaults
    // leaves it alone.
    grid_->EditCell(base, 1, "3");
    grid_->EditCell(base, 2, "Drawings");
    Click(page, "DefaultsButton");
    // Defaults puts 150 in the empty well row and marks its source "Default".
    EXPECT_EQ(grid_->CellText(well, 1), "150");
    EXPECT_EQ(grid_->CellText(well, 2), "Default");
    EXPECT_EQ(grid_->CellText(base, 1), "3") << "rows with a value keep it";
    EXPECT_EQ(grid_->CellText(base, 2), "Drawings");
    EXPECT_EQ(grid_->CellText(Row("Area of landfill (m^2)"), 1), "") << "no shipped default";

    QueueAnswer(Answer::Ok);
    // The area row still has no value, so Next stays on the page and marks that cell.
    Click(page, "NextButton");
    EXPECT_EQ(ShownBoxes().last().title, "Missing Data");
    EXPECT_EQ(ShownBoxes().last().text, "You must enter values for all WMU parameters.");
    EXPECT_EQ(grid_->CellStyle(Row("Area of landfill (m^2)"), 1), "Missing");
    EXPECT_NE(Forms::Find("frmLAEWMUParams"), nullptr);

    // The same number retyped keeps "Default"; another number loses it.
    grid_->setCurrentCell(well, 1);
    // "150.0" is the same number as the default, so "Default" stays; the source is read after the
    // cursor moves to column 2.
    grid_->EditCell(well, 1, "150.0");
    grid_->setCurrentCell(well, 2);
    EXPECT_EQ(grid_->CellText(well, 2), "Default");
    grid_->setCurrentCell(well, 1);
    // A different number clears the source, so the user must give a new one.
    grid_->EditCell(well, 1, "200");
    grid_->setCurrentCell(well, 2);
    EXPECT_EQ(grid_->CellText(well, 2), "");
}

TEST_F(WmuPagesTest, NextRefusesAnOutOfRangeValueAndMissingSources)
{
    ChildForm* page = OpenParams("LF");
    const QString depth = QStringLiteral("Depth of landfill (waste thickness) (m)");
    Fill("Area of landfill (m^2)", "5000");
    Fill(depth, "5");
    Fill("Depth of base of landfill below ground surface (m)", "2");
    // The well row is given an empty justification so that the justification check has something
    // to catch later.
    Fill(kWellLabel, "150", "");
    const int r = Row(depth);
    grid_->setCurrentCell(r, 1);
    // A value out of its limits that the table held: the cursor stays in the cell, so only
    // Next can catch it.
    grid_->SetCellText(r, 1, "50");
    SetCellValue(grid_, r, 1, 50.0);

    QueueAnswer(Answer::Ok);
    Click(page, "NextButton");
    // Next reports the depth's range, marks the cell, and writes nothing for it.
    EXPECT_EQ(ShownBoxes().last().text, Analysis::WmuRangeMessage(depth, 0.5, 10, false));
    EXPECT_EQ(grid_->CellStyle(r, 1), "Missing");
    EXPECT_TRUE(StoredValue(depth).isNull()) << "a refused value is not written";

    grid_->EditCell(r, 1, "5");
    QueueAnswer(Answer::Ok);
    Click(page, "NextButton");
    // Once the values pass, the empty justification is caught: the source cell is marked, and the
    // page stays on tab 1.
    EXPECT_EQ(ShownBoxes().last().title, "Missing Justification");
    EXPECT_EQ(ShownBoxes().last().text, "Justification is required for all parameters.");
    EXPECT_EQ(grid_->CellStyle(Row(kWellLabel), 2), "Missing");
    EXPECT_EQ(Control<TabStrip>(page, "SSTab1")->CurrentTab(), 1);

    grid_->EditCell(Row(kWellLabel), 2, "Site map");
    Click(page, "NextButton");
    Settle();
    // With every check passed, Next opens the next page and stores the depth and the base depth.
    EXPECT_NE(Forms::Find("frmLAESubParams"), nullptr);
    EXPECT_DOUBLE_EQ(StoredValue(depth).toDouble(), 5.0);
    EXPECT_FLOAT_EQ(AnalysisState::Get().wmuBaseDepth, 2.0f);
}

TEST_F(WmuPagesTest, SurfaceImpoundmentDistanceAndWorkingDepths)
{
    ChildForm* page = OpenParams("SI");
    FillImpoundment();

    QueueAnswer(Answer::Ok);
    // The grid is filled but no distance is chosen, so Next asks for the distance.
    Click(page, "NextButton");
    EXPECT_EQ(ShownBoxes().last().title, "ZELK");
    EXPECT_EQ(ShownBoxes().last().text, "Please enter a value for 'Distance to Nearest Surface Water Body (m)'");
    // The grid rows are stored before the distance is checked, but the working depths are not set
    // yet.
    EXPECT_DOUBLE_EQ(StoredValue("Ponding depth (m)").toDouble(), 3.0) << "the grid rows are written already";
    EXPECT_FLOAT_EQ(AnalysisState::Get().wmuBaseDepth, 0.0f) << "no working depth before every check passed";

    auto* distance = Control<QComboBox>(page, "cboDISW");
    // setCurrentIndex does not emit activated, because Qt emits that signal only for user
    // interaction, so it is emitted here by hand.
    distance->setCurrentIndex(2);
    emit distance->activated(2);
    Click(page, "NextButton");
    Settle();
    ASSERT_NE(Forms::Find("frmLAESubParams"), nullptr);
    const AnalysisState& state = AnalysisState::Get();
    // Choice 2 is stored as 5000 m, and its index is kept in the state.
    EXPECT_DOUBLE_EQ(StoredValue("Distance to Nearest Surface Water Body (m)").toDouble(), 5000.0);
    EXPECT_EQ(state.surfaceWaterDistanceChoice, 2);
    // The working depths come from the grid rows filled by FillImpoundment: base 10, sludge 0 and
    // ponding 3.
    EXPECT_FLOAT_EQ(state.wmuBaseDepth, 10.0f);
    EXPECT_FLOAT_EQ(state.sludgeThickness, 0.0f);
    EXPECT_FLOAT_EQ(state.pondingDepth, 3.0f);

    Forms::Unload("frmLAESubParams");
    Settle();
    page = OpenParams("SI");
    distance = Control<QComboBox>(page, "cboDISW");
    // When the page is reopened, the stored choice is shown again.
    EXPECT_EQ(distance->currentIndex(), 2);

    // A distance is what was typed: no key is dropped that would make another number of it
    // ("2x0.00-0" is no 20000 m); a distance outside its limits is refused at Next too.
    QTest::keyClick(distance->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(distance->lineEdit(), "2x0.00-0");
    // Every key typed is kept, so the text is refused whole instead of being read as another
    // number.
    EXPECT_EQ(distance->currentText(), "2x0.00-0");
    QueueAnswer(Answer::Ok);
    Click(page, "NextButton");
    EXPECT_TRUE(ShownBoxes().last().text.startsWith(
        "The distance to the nearest surface water body cannot be read as a number."));
    distance->setEditText(QString());
    QTest::keyClicks(distance->lineEdit(), "20000");
    QueueAnswer(Answer::Ok);
    Click(page, "NextButton");
    // 20000 is a number but lies outside the distance's limits; it is refused and the text is
    // cleared.
    EXPECT_EQ(ShownBoxes().last().title, "Incorrect Data");
    EXPECT_EQ(distance->currentText(), "");
    // Nor is a pasted "1,000" taken as 1 m.
    distance->setEditText(QStringLiteral("1,000"));
    QueueAnswer(Answer::Ok);
    Click(page, "NextButton");
    EXPECT_TRUE(ShownBoxes().last().text.startsWith(
        "The distance to the nearest surface water body cannot be read as a number."))
        << ShownBoxes().last().text.toStdString();
    EXPECT_NE(Forms::Find("frmLAEWMUParams"), nullptr);
    distance->setEditText(QString());

    // A typed distance that is not one of the listed choices is stored as it is, with the choice
    // index set to -1.
    QTest::keyClicks(distance->lineEdit(), "750.5");
    Click(page, "NextButton");
    Settle();
    EXPECT_DOUBLE_EQ(StoredValue("Distance to Nearest Surface Water Body (m)").toDouble(), 750.5);
    EXPECT_EQ(state.surfaceWaterDistanceChoice, -1);
    EXPECT_DOUBLE_EQ(state.surfaceWaterDistance, 750.5);
}

TEST_F(WmuPagesTest, PreviousKeepsEmptiedValuesAndLandApplicationCopiesNoDepth)
{
    // Gives the land application area row a stored value and source before the page opens.
    Db::Exec("Update [LocationParameters] set ent_value = 5000, Justification = 'Survey' where ID = 8 and WMU_Type = 'LAU'");
    // A non-zero working depth is set so the test can show that a land application unit leaves it
    // alone.
    AnalysisState::Get().wmuBaseDepth = 7.0f;
    ChildForm* page = OpenParams("LAU");
    const int area = Row("Area of land application unit (m^2)");
    EXPECT_EQ(grid_->CellText(area, 1), "5000");
    EXPECT_EQ(grid_->CellText(area, 2), "Survey");
    EXPECT_FALSE(Modified()) << "loading is no change";

    // After the area is emptied, Back keeps the stored 5000 instead of writing the empty value.
    grid_->EditCell(area, 1, "");
    Click(page, "BackButton");
    Settle();
    EXPECT_NE(Forms::Find("frmLAEWMUType"), nullptr);
    EXPECT_DOUBLE_EQ(StoredValue("Area of land application unit (m^2)").toDouble(), 5000.0);

    // The type page opened by Back is unloaded before the parameters page is reopened.
    Forms::Unload("frmLAEWMUType");
    page = OpenParams("LAU");
    Fill("Operating life of land application unit (yr)", "20");
    Fill(kWellLabel, "150");
    Click(page, "NextButton");
    Settle();
    EXPECT_NE(Forms::Find("frmLAESubParams"), nullptr);
    // Passing Next for a land application unit leaves the base depth at 7.
    EXPECT_FLOAT_EQ(AnalysisState::Get().wmuBaseDepth, 7.0f);
}

TEST_F(WmuPagesTest, ValuesThatCannotBeStoredKeepThePageAndChangeNothing)
{
    ChildForm* page = OpenParams("LF");
    const QString area = QStringLiteral("Area of landfill (m^2)");
    const QString depth = QStringLiteral("Depth of landfill (waste thickness) (m)");
    Fill(area, "5000");
    Fill(depth, "5");
    Fill("Depth of base of landfill below ground surface (m)", "2");
    Fill(kWellLabel, "150");
    {
        // The area comes first and is written with the depth or not at all.
        UnreadableRows broken("LocationParameters", "Justification",
                              "Parameter = 'Depth of landfill (waste thickness) (m)'");
        ASSERT_NO_FATAL_FAILURE(ExpectStoresRefused(page, 1,
                                                    "The WMU parameters could not be stored in the analysis "
                                                    "database; none of them was changed."));
        EXPECT_TRUE(StoredValue(area).isNull());
    }
    // The page kept what was typed.
    Click(page, "NextButton");
    Settle();
    EXPECT_NE(Forms::Find("frmLAESubParams"), nullptr);
    EXPECT_DOUBLE_EQ(StoredValue(area).toDouble(), 5000.0);
    EXPECT_DOUBLE_EQ(StoredValue(depth).toDouble(), 5.0);
}

TEST_F(WmuPagesTest, ADistanceThatCannotBeStoredKeepsThePage)
{
    const QString label = QStringLiteral("Distance to Nearest Surface Water Body (m)");
    const QString message = QStringLiteral("The distance to the nearest surface water body could not be stored in "
                                           "the analysis database; it was not changed.");
    ChildForm* page = OpenParams("SI");
    FillImpoundment();
    auto* distance = Control<QComboBox>(page, "cboDISW");
    distance->setCurrentIndex(2);
    emit distance->activated(2);
    // The stored value is read before the failures, so the test can show it did not change.
    const QVariant before = StoredValue(label);
    {
        // First failure: the distance row's value cannot be read.
        UnreadableRows broken("LocationParameters", "ent_value",
                              "Parameter = 'Distance to Nearest Surface Water Body (m)'");
        ASSERT_NO_FATAL_FAILURE(ExpectStoresRefused(page, 1, message));
    }
    // Second failure: any update to the distance row is aborted, so the store fails in a different
    // way.
    ASSERT_TRUE(Db::Exec("CREATE TRIGGER [Refused] BEFORE UPDATE ON [LocationParameters] "
                         "WHEN new.Parameter = 'Distance to Nearest Surface Water Body (m)' "
                         "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    ASSERT_NO_FATAL_FAILURE(ExpectStoresRefused(page, 1, message));
    EXPECT_EQ(StoredValue(label), before);
    // While the distance is not stored, no working depth is set.
    EXPECT_FLOAT_EQ(AnalysisState::Get().wmuBaseDepth, 0.0f) << "no working depth while the distance is not stored";

    // After the trigger is dropped, the same choice is stored and the next page opens.
    ASSERT_TRUE(Db::Exec("DROP TRIGGER [Refused]"));
    Click(page, "NextButton");
    Settle();
    EXPECT_NE(Forms::Find("frmLAESubParams"), nullptr);
    EXPECT_DOUBLE_EQ(StoredValue(label).toDouble(), 5000.0);
}

TEST_F(WmuPagesTest, LimitsThatCannotBeReadPassNoValue)
{
    // Builds the start of the message; the shown text may continue after it, so it is compared
    // with startsWith.
    const auto unread = [](const QString& label) {
        return QStringLiteral("The limits of '") + label +
               QStringLiteral("' could not be read from the analysis database, so the value cannot be checked.");
    };
    {
        OpenParams("LF");
        const QString label = QStringLiteral("Depth of landfill (waste thickness) (m)");
        const int r = Row(label);
        // The Max column of Parameter Limits cannot be read while this object is alive.
        UnreadableRows broken("Parameter Limits", "Max", "1");
        grid_->setCurrentCell(r, 1);
        QueueAnswer(Answer::Ok);
        // 50 is refused because its limits cannot be read, not because it is out of range.
        EXPECT_FALSE(grid_->EditCell(r, 1, "50"));
        EXPECT_EQ(grid_->CellText(r, 1), "") << "a value that could not be checked is not taken";
        ASSERT_FALSE(ShownBoxes().isEmpty());
        EXPECT_TRUE(ShownBoxes().last().text.startsWith(unread(label))) << ShownBoxes().last().text.toStdString();
        // The page is unloaded, and the scope ends, before the surface impoundment page is opened.
        Forms::Unload("frmLAEWMUParams");
        Settle();
    }
    ChildForm* page = OpenParams("SI");
    FillImpoundment();
    auto* distance = Control<QComboBox>(page, "cboDISW");
    QTest::keyClicks(distance->lineEdit(), "20000");   // beyond its limit
    // Only the limit row for the distance is made unreadable, so the grid rows can still be
    // checked.
    UnreadableRows broken("Parameter Limits", "Max", "[Parameter_ID] = 12");
    QueueAnswer(Answer::Ok);
    Click(page, "NextButton");
    Settle();
    ASSERT_FALSE(ShownBoxes().isEmpty());
    EXPECT_TRUE(ShownBoxes().last().text.startsWith(unread("Distance to Nearest Surface Water Body (m)")))
        << ShownBoxes().last().text.toStdString();
    // The unchecked distance keeps Next from leaving the parameters page.
    EXPECT_EQ(Forms::Find("frmLAESubParams"), nullptr);
    EXPECT_NE(Forms::Find("frmLAEWMUParams"), nullptr);
}

} // namespace
