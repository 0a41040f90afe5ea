/*
 * Drives the subsurface parameters page on the fixture database. Open sets the WMU code and shows
 * the page, keeping its grid and environment list. Choose selects an environment the way a user's
 * pick arrives. Fill types a value into column 2 and a source into column 3 of the row with a
 * given label, and column 1 shows the default. StoredValue reads a column of the table row with
 * that label, and NextLeaves clicks Next and expects the page to close. The tests cover the
 * required environment, filled defaults, typed values and their sources, refused stores, the
 * limits, the depth check and Previous.
 */
#include "SitePart1Fixture.h"

#include "platform/MessageBox.h"
#include "core/AnalysisOps.h"
#include "support/UnreadableRows.h"
#include "tier2_site/SiteChecks.h"

#include <QComboBox>
#include <QFile>
#include <QRadioButton>

namespace {

using MessageBox::Answer;
using MessageBox::Testing::QueueAnswer;
using MessageBox::Testing::ShownBoxes;

// These texts must equal the Parameter column exactly, because rows are found by the grid's first
// column and by that column in the table.
const QString kDepth = QStringLiteral("Depth to water table (m)");
const QString kThickness = QStringLiteral("Aquifer thickness (m)");
const QString kConductivity = QStringLiteral("Aquifer hydraulic conductivity (m/yr)");
const QString kGradient = QStringLiteral("Regional hydraulic gradient (m/m)");
const QString kPh = QStringLiteral("Ground-water pH (standard units)");

class SubsurfacePageTest : public site_part1::SitePagesFixture {
protected:
    ChildForm* Open(const QString& code = QStringLiteral("LF"))
    {
        // The code is set before Show so that the page opens for that WMU type.
        AnalysisState::Get().wmuTypeCode = code;
        page_ = Forms::Show("frmLAESubParams");
        EXPECT_NE(page_, nullptr);
        grid_ = Control<DataGrid>(page_, "SubsurfaceGrid");
        list_ = Control<QComboBox>(page_, "AqDescList");
        return page_;
    }

    void Choose(int position)
    {
        list_->setCurrentIndex(position);
        // setCurrentIndex alone does not emit activated, and the page acts on activated.
        emit list_->activated(position);
    }

    int Row(const QString& label) const { return RowOf(grid_, label); }

    void Fill(const QString& label, const QString& value, const QString& source = QStringLiteral("Boring logs"))
    {
        grid_->EditCell(Row(label), 2, value);
        grid_->EditCell(Row(label), 3, source);
    }

    QVariant StoredValue(const QString& label, const QString& column = QStringLiteral("ent_value"))
    {
        // A column name cannot be a bound parameter, so it is spliced into the text, while the
        // label is bound.
        return Stored(QStringLiteral("Select %1 from [Subsurface Parameters] where Parameter = ?").arg(column), {label});
    }

    // Next that is expected to leave the page.
    void NextLeaves()
    {
        Click(page_, "NextButton");
        // Settle lets the page close before Find looks for it.
        Settle();
        EXPECT_EQ(Forms::Find("frmLAESubParams"), nullptr);
    }

    // Open sets these; a test that reaches the page another way sets the ones it needs itself.
    ChildForm* page_ = nullptr;
    DataGrid* grid_ = nullptr;
    QComboBox* list_ = nullptr;
};

TEST_F(SubsurfacePageTest, NextNeedsAnEnvironment)
{
    Open();
    // There are 13 environments and none starts selected.
    EXPECT_EQ(list_->count(), 13);
    EXPECT_EQ(list_->currentIndex(), -1);
    EXPECT_FALSE(Control<TabStrip>(page_, "SSTab1")->TabEnabled(0));
    grid_->EditCell(Row(kPh), 2, "7");
    // The pH value typed above is not stored, because the refusal comes before any store.
    QueueAnswer(Answer::Ok);
    Click(page_, "NextButton");
    EXPECT_EQ(ShownBoxes().last().title, "No Selection");
    EXPECT_EQ(ShownBoxes().last().text,
              "You must select a Subsurface Enviroment from the list provided before continuing.");
    EXPECT_TRUE(StoredValue(kPh).isNull()) << "nothing is stored";
    // After the refusal the page shows its tab 2.
    EXPECT_EQ(Control<TabStrip>(page_, "SSTab1")->CurrentTab(), 2);
}

TEST_F(SubsurfacePageTest, EnvironmentFillsDefaultsOfRowsWithoutAValue)
{
    Open();
    // The gradient gets its own value before the choice, so its row is left alone.
    grid_->EditCell(Row(kGradient), 2, "0.01");
    grid_->EditCell(Row(kGradient), 3, "Site report");
    Choose(3);
    EXPECT_TRUE(Modified());
    EXPECT_EQ(AnalysisState::Get().aquiferIndex, 3);
    for (const QString& label : {kDepth, kThickness, kConductivity, kPh}) {
        EXPECT_EQ(grid_->CellText(Row(label), 1), "Distribution") << label.toStdString();
        EXPECT_EQ(grid_->CellText(Row(label), 3), "Monte Carlo [see ZELK TBD 4.2.3.1]") << label.toStdString();
    }
    EXPECT_EQ(grid_->CellText(Row(kGradient), 3), "Site report") << "a row with a value keeps its source";

    // Switching to 12 puts shipped values in rows that have one, with 1890 shown as "1.89E+03". pH
    // has none and keeps the texts of position 3, and the gradient row keeps its empty default.
    Choose(12);
    EXPECT_EQ(grid_->CellText(Row(kDepth), 1), "6.1");
    EXPECT_EQ(grid_->CellText(Row(kConductivity), 1), "1.89E+03");
    EXPECT_EQ(grid_->CellText(Row(kDepth), 3), "Default [see ZELK TBD 4.2.3.1]");
    EXPECT_EQ(grid_->CellText(Row(kPh), 1), "Distribution") << "a row without a default keeps its texts";
    EXPECT_EQ(grid_->CellText(Row(kPh), 3), "Monte Carlo [see ZELK TBD 4.2.3.1]");
    EXPECT_EQ(grid_->CellText(Row(kGradient), 1), "");
}

TEST_F(SubsurfacePageTest, TypedValuesDropTheirSourceAndEveryValueNeedsOne)
{
    Open();
    Choose(12);
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"1e3", "1000"}, {"1500", "1.50E+03"}, {"1234.5", "1.23E+03"}};
    const int r = Row(kConductivity);
    for (const auto& c : cases) {
        grid_->EditCell(r, 2, c.typed);
        EXPECT_EQ(grid_->CellText(r, 2), c.shown) << c.typed;
        EXPECT_EQ(grid_->CellText(r, 3), "") << "a typed value never keeps the source of a default";
    }
    // A text holding more than one number is refused, not cut to its front (1.2, 1000, 2).
    for (const char* typed : {"1.2.3", "1e3e2", "2-3"}) {
        QueueAnswer(Answer::Ok);
        // EditCell returns false on a refusal, and the cell keeps the last accepted text.
        EXPECT_FALSE(grid_->EditCell(r, 2, typed)) << typed;
        EXPECT_EQ(ShownBoxes().last().text, "Please enter a valid entry for this parameter") << typed;
        EXPECT_EQ(grid_->CellText(r, 2), "1.23E+03") << typed;
    }
    grid_->EditCell(Row(kThickness), 2, "20");
    grid_->EditCell(Row(kPh), 3, "Guess");   // a source without a value is dropped

    QueueAnswer(Answer::Ok);
    Click(page_, "NextButton");
    EXPECT_EQ(ShownBoxes().last().title, "Missing Justification");
    EXPECT_EQ(ShownBoxes().last().text, "Justification is required for all parameter values that are entered.");
    // Each entered value without a source is marked Missing: conductivity and thickness.
    EXPECT_EQ(grid_->CellStyle(r, 3), "Missing");
    EXPECT_EQ(grid_->CellStyle(Row(kThickness), 3), "Missing");
    EXPECT_TRUE(StoredValue(kConductivity).isNull());

    grid_->EditCell(r, 3, "Pump test");
    grid_->EditCell(Row(kThickness), 3, "Boring logs");
    NextLeaves();
    // Every later check rests on the successful Next just above.
    EXPECT_DOUBLE_EQ(StoredValue(kConductivity).toDouble(), 1234.5) << "stored as typed, not as shown";
    EXPECT_EQ(StoredValue(kConductivity, "Justification").toString(), "Pump test");
    EXPECT_TRUE(StoredValue(kPh).isNull());
    EXPECT_TRUE(StoredValue(kPh, "Justification").isNull());
    const AnalysisState& state = AnalysisState::Get();
    EXPECT_DOUBLE_EQ(state.aquiferConductivity, 1234.5);
    EXPECT_DOUBLE_EQ(state.aquiferThickness, 20.0);
    EXPECT_DOUBLE_EQ(state.rechargeRate, -1.0);
    EXPECT_EQ(state.aquiferIndex, 12);
    // Aquifer_Selection is the list position plus one (12 gives 13), and the description is the
    // list text.
    EXPECT_EQ(Stored("Select Aquifer_Selection from [Infiltration Controls]").toInt(), 13);
    EXPECT_EQ(Stored("Select Aquifer_Description from [Infiltration Controls]").toString(), "Unknown");
}

TEST_F(SubsurfacePageTest, AnEnvironmentIsNotAddedBehindARowThatCouldNotBeRead)
{
    // A single earlier row lets the test see that no second row is added.
    ASSERT_TRUE(Db::Exec("DELETE FROM [Infiltration Controls]"));
    ASSERT_TRUE(Db::Exec("INSERT INTO [Infiltration Controls] (Aquifer_Selection, Aquifer_Description) "
                         "VALUES (1, 'Earlier')"));
    Open();
    Choose(3);
    {
        // The rows that broken names in Infiltration Controls cannot be read while it lives; the
        // block ends it before the table is read back.
        UnreadableRows broken("Infiltration Controls", QString(), "1");
        QueueAnswer(Answer::Ok);
        Click(page_, "NextButton");
        Settle();
        ASSERT_FALSE(ShownBoxes().isEmpty());
        EXPECT_TRUE(ShownBoxes().last().text.startsWith("The subsurface environment could not be stored in the "
                                                        "analysis database; nothing of it was changed."))
            << ShownBoxes().last().text.toStdString();
        EXPECT_NE(Forms::Find("frmLAESubParams"), nullptr);
    }
    // One row with the earlier description shows that nothing was added and nothing was changed.
    EXPECT_EQ(Stored("Select count(*) from [Infiltration Controls]").toInt(), 1);
    EXPECT_EQ(Stored("Select Aquifer_Description from [Infiltration Controls]").toString(), "Earlier");
}

TEST_F(SubsurfacePageTest, ValuesThatCannotBeStoredKeepThePageAndChangeNothing)
{
    Open();
    Choose(3);
    Fill(kThickness, "20");
    Fill(kGradient, "0.01");
    {
        // The thickness comes first and is written with the gradient or not at all.
        UnreadableRows broken("Subsurface Parameters", "Justification",
                              "Parameter = 'Regional hydraulic gradient (m/m)'");
        // Next and Back each give one box starting with this message and keep the page on tab 2.
        ASSERT_NO_FATAL_FAILURE(ExpectStoresRefused(page_, 2,
                                                    "The subsurface parameters could not be stored in the analysis "
                                                    "database; none of them was changed."));
        // The thickness row itself is readable, yet it is not written either, because both rows
        // are written together or not at all.
        EXPECT_TRUE(StoredValue(kThickness).isNull());
    }
    // The page kept what was typed.
    NextLeaves();
    EXPECT_DOUBLE_EQ(StoredValue(kThickness).toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(StoredValue(kGradient).toDouble(), 0.01);
}

TEST_F(SubsurfacePageTest, LimitsThatCannotBeReadKeepThePage)
{
    Open();
    Choose(3);
    Fill(kGradient, "0.6");   // above its limit
    // The Max limits cannot be read, so the gradient above its bound cannot be judged.
    UnreadableRows broken("Parameter Limits", "Max", "1");
    QueueAnswer(Answer::Ok);
    Click(page_, "NextButton");
    Settle();
    ASSERT_FALSE(ShownBoxes().isEmpty());
    EXPECT_TRUE(ShownBoxes().last().text.startsWith("The subsurface parameters or their limits could not be read "
                                                    "from the analysis database, so they cannot be checked."))
        << ShownBoxes().last().text.toStdString();
    EXPECT_NE(Forms::Find("frmLAESubParams"), nullptr);
}

TEST_F(SubsurfacePageTest, OutOfRangeValuesAreListedAndStayStored)
{
    Open();
    Choose(3);
    Fill(kGradient, "0.6");
    Fill(kThickness, "600");   // equal to the bound
    Fill(kPh, "2");
    QueueAnswer(Answer::Ok);
    Click(page_, "NextButton");
    EXPECT_EQ(ShownBoxes().last().title, "Cannot Proceed");
    // A thickness of 600 equals its bound and is not listed; a pH of 2 is below its minimum of 3.
    EXPECT_EQ(ShownBoxes().last().text,
              "The following parameters are out of the range:\r\n"
              "\r\n - Regional hydraulic gradient (m/m)   [min:.00001  max:.5]"
              "\r\n - Ground-water pH (standard units)   [min:3  max:10]"
              "\r\n\r\nYou must enter values within the acceptable bounds before continuing.");
    EXPECT_DOUBLE_EQ(StoredValue(kGradient).toDouble(), 0.6) << "the values are stored before the check";
    EXPECT_NE(Forms::Find("frmLAESubParams"), nullptr);

    // 0.5 equals the gradient's maximum and 3 equals the pH minimum, so both pass.
    grid_->EditCell(Row(kGradient), 2, "0.5");
    grid_->EditCell(Row(kGradient), 3, "Site report");
    grid_->EditCell(Row(kPh), 2, "3");
    grid_->EditCell(Row(kPh), 3, "Site report");
    NextLeaves();
    EXPECT_EQ(Stored("Select Aquifer_Description from [Infiltration Controls]").toString(), "Sand and Gravel");
    EXPECT_FLOAT_EQ(AnalysisState::Get().waterTableDepth, -1.0f) << "no depth and a named environment";
}

TEST_F(SubsurfacePageTest, DepthCheckRefusesABaseBelowTheWaterTable)
{
    AnalysisState::Get().wmuBaseDepth = 6.5f;
    // Verbose mode makes the check write log.txt, which is read below.
    AppSettings::Get().verboseMode = true;
    Open("LF");
    Choose(12);   // unknown: the water table lies at the default 6.1 m
    QueueAnswer(Answer::Ok);
    Click(page_, "NextButton");
    EXPECT_EQ(ShownBoxes().last().title, "Infeasible Scenario");
    // The depth is set even though the check refuses.
    EXPECT_FLOAT_EQ(AnalysisState::Get().waterTableDepth, 6.1f);
    EXPECT_NE(Forms::Find("frmLAESubParams"), nullptr);
    QFile log(folder_->File("log.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().startsWith("STARTING INFILTRATION LOG\r\n"));
    log.close();

    // A depth of 8 m lies below the base at 6.5 m, so Next now leaves the page.
    Fill(kDepth, "8");
    NextLeaves();
    EXPECT_FLOAT_EQ(AnalysisState::Get().waterTableDepth, 8.0f);
}

TEST_F(SubsurfacePageTest, LandApplicationLeavesTheWaterTableDepthAlone)
{
    // A preset 4.0 shows that the LAU path does not overwrite the depth.
    AnalysisState::Get().waterTableDepth = 4.0f;
    Open("LAU");
    Choose(12);
    NextLeaves();
    EXPECT_FLOAT_EQ(AnalysisState::Get().waterTableDepth, 4.0f);
    EXPECT_TRUE(QFile::exists(folder_->File("log.txt"))) << "the check runs and starts the log anyway";
}

TEST_F(SubsurfacePageTest, EditsReachTheTableAsTheCursorMovesAndPreviousKeepsSources)
{
    // ID 17 is the thickness row; aquiferIndex 3 preselects the environment, so the depth row
    // shows "Distribution".
    Db::Exec("Update [Subsurface Parameters] set ent_value = 20, Justification = 'Survey' where ID = 17");
    AnalysisState::Get().aquiferIndex = 3;
    Open();
    const int thickness = Row(kThickness);
    EXPECT_EQ(grid_->CellText(thickness, 2), "20");
    EXPECT_EQ(grid_->CellText(thickness, 3), "Survey");
    EXPECT_EQ(grid_->CellText(Row(kDepth), 1), "Distribution");
    EXPECT_FALSE(Modified()) << "loading is no change";

    // Making the row current before editing means that moving away from it writes the row.
    grid_->setCurrentCell(thickness, 2);
    grid_->EditCell(thickness, 2, "25");
    EXPECT_TRUE(Modified());
    // Moving to the pH row writes the thickness row to the table.
    grid_->setCurrentCell(Row(kPh), 2);
    EXPECT_DOUBLE_EQ(StoredValue(kThickness).toDouble(), 25.0) << "the row left is written";
    EXPECT_EQ(grid_->CellText(thickness, 3), "Survey") << "a corrected value of the user's keeps the user's source";
    EXPECT_EQ(StoredValue(kThickness, "Justification").toString(), "Survey");

    // A value typed where the default stood drops the default's source.
    grid_->setCurrentCell(Row(kDepth), 2);
    grid_->EditCell(Row(kDepth), 2, "8");
    EXPECT_EQ(grid_->CellText(Row(kDepth), 3), "");

    grid_->setCurrentCell(thickness, 2);
    grid_->EditCell(thickness, 2, "30");
    // Clearing the source and clicking Previous stores the value 30 but leaves the stored source.
    grid_->EditCell(thickness, 3, "");
    Click(page_, "BackButton");
    Settle();
    EXPECT_NE(Forms::Find("frmLAEWMUParams"), nullptr);
    EXPECT_DOUBLE_EQ(StoredValue(kThickness).toDouble(), 30.0);
    EXPECT_EQ(StoredValue(kThickness, "Justification").toString(), "Survey") << "Previous keeps a stored source";
}

TEST_F(SubsurfacePageTest, AFeasibleSiteReachesTheInfiltrationStep)
{
    ChildForm* page = Forms::Show("frmLAEWMUType");
    Control<QRadioButton>(page, "optWP")->click();
    Click(page, "NextButton");
    Settle();
    page = Forms::Find("frmLAEWMUParams");
    ASSERT_NE(page, nullptr);
    auto* grid = Control<DataGrid>(page, "LPGrid");
    // Rows left empty by Defaults get 5000 with a source, so Next can reach the subsurface page.
    Click(page, "DefaultsButton");
    for (int r = 0; r < grid->Rows(); ++r) {
        if (grid->CellText(r, 1).isEmpty()) {
            grid->EditCell(r, 1, "5000");
            grid->EditCell(r, 2, "Site plan");
        }
    }
    Click(page, "NextButton");
    Settle();
    ASSERT_NE(Forms::Find("frmLAESubParams"), nullptr);
    page_ = Forms::Find("frmLAESubParams");
    list_ = Control<QComboBox>(page_, "AqDescList");
    Choose(7);
    NextLeaves();
    EXPECT_EQ(AnalysisState::Get().aquiferIndex, 7);
    const QString infiltration = Analysis::InfiltrationPageName(0, "WP");
    // The infiltration page is looked for only if it is registered.
    if (Forms::IsRegistered(infiltration)) {
        EXPECT_NE(Forms::Find(infiltration), nullptr);
    }
}

} // namespace
