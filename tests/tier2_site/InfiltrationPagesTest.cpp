/*
 * Drives the Tier 2 infiltration pages through the main window: the landfill page, which is also
 * shown for LAU and SI, the waste-pile page and the user-defined page. Each test sets the analysis
 * state with Site or ImpoundmentInContact, shows a page through Forms, and acts on its controls.
 * It then checks the grids, the message boxes, the rows stored through Cell or Db and the analysis
 * file's modified flag. Box answers are queued before the action that raises them and are used in
 * that order. UnreadableRows makes chosen rows fail to read for as long as it is in scope, which
 * lets the failed-store paths run. A modal climate list is registered under frmCities2 unless a
 * form of that name is already registered.
 */
#include "InfiltrationFixture.h"

#include "platform/DataGrid.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "platform/TabStrip.h"
#include "shell/AnalysisCommands.h"
#include "shell/WizardPage.h"
#include "support/MainWindowFixture.h"
#include "support/TypeIntoCell.h"
#include "support/UnreadableRows.h"
#include "shell/frmMain.h"
#include "tier2_site/frmLAEInfiltLF.h"
#include "tier2_site/frmLAEInfiltUD.h"
#include "tier2_site/frmLAEInfiltWP.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using MessageBox::Answer;

// A stand-in for the climate centre list while the real dialog is not linked in: a modal
// window with the same controls that records the choice as the real one does.
class StandInCities : public ChildForm {
public:
    // The hidden CallingFormBox holds the name of the page that opened the list. OK uses it to
    // write the chosen centre back into that page's lblCity.
    StandInCities() : ChildForm(QStringLiteral("frmCities2"), Kind::Modal)
    {
        auto* box = new QLineEdit(this);
        box->setObjectName("CallingFormBox");
        box->hide();
        list_ = new QListWidget(this);
        list_->setObjectName("ClimateList");
        auto* ok = new QPushButton("&OK", this);
        ok->setObjectName("OKButton");
        auto* cancel = new QPushButton("&Cancel", this);
        cancel->setObjectName("CancelButton");
        connect(ok, &QPushButton::clicked, this, [this, box] {
            // OK with no row selected does nothing and leaves the list open.
            if (list_->currentRow() < 0)
                return;
            // ids_ runs parallel to the list rows, so the current row's index picks the centre's
            // ID.
            AnalysisState::Get().climateCenterId = ids_.at(list_->currentRow());
            AnalysisState::Get().climateCenterName = list_->currentItem()->text();
            if (ChildForm* caller = Forms::Find(box->text()))
                if (auto* label = caller->findChild<QLabel*>("lblCity"))
                    label->setText(list_->currentItem()->text());
            Unload();
        });
        // Cancel closes without touching the state, so the page keeps whatever centre it had.
        connect(cancel, &QPushButton::clicked, this, [this] { Unload(); });
    }
    void FormLoad() override
    {
        // Ordered by city, so row 0 is Albany and row 1 is Boise. The city is padded to 25
        // characters before the state, which gives the same text Site stores as climateCenterName.
        for (const QSqlRecord& row : Db::Rows("SELECT * FROM [Climate] ORDER BY City")) {
            list_->addItem(Db::Text(row, "City").trimmed().leftJustified(25) + Db::Text(row, "State").trimmed());
            ids_.append(Db::Integer(row, "ID#"));
        }
    }

private:
    QListWidget* list_;
    QList<int> ids_;
};

const bool standInRegistered =
    Forms::IsRegistered("frmCities2") || Forms::Register("frmCities2", [] { return new StandInCities; });

class InfiltrationPages : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // The tables and library must be in place before the main window opens, since pages read
        // them as they load.
        InfiltrationFixture::CreateSiteTables(folder_);
        InfiltrationFixture::InstallLibrary(folder_);
        OpenMainWindow();
    }

    // A site the pages can leave: the analysis state as the earlier pages leave it.
    static void Site(const QString& wmu, const QString& soilName = "SANDY LOAM", int centre = 1)
    {
        InfiltrationFixture::ResetState(wmu);
        AnalysisState& state = AnalysisState::Get();
        state.soilTypeName = soilName;
        if (centre > 0) {
            state.climateCenterId = centre;
            state.climateCenterName = centre == 1 ? "Boise                    ID" : "Albany                   NY";
        }
        state.wasteConductivity = 0;
        state.waterTableDepth = -1.0f;
    }

    template <typename T> static T* Child(ChildForm* form, const char* name)
    {
        // Uses EXPECT rather than ASSERT, so a missing control is reported by name but the test
        // goes on with a null pointer.
        T* child = form->findChild<T*>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // An impoundment that reaches the water table, with rates the page calculates.
    static void ImpoundmentInContact()
    {
        Site("SI");
        AnalysisState& state = AnalysisState::Get();
        state.wmuBaseDepth = 3.5f;
        state.waterTableDepth = 3;
        state.sludgeThickness = 1;
        state.pondingDepth = 2;
    }
    // QList::value yields an empty entry for an index past the end, so a box that never appeared
    // gives an empty title rather than an out-of-range access.
    static QString Shown(int box) { return MessageBox::Testing::ShownBoxes().value(box).title; }

    TestProgramFolder folder_;
};

TEST_F(InfiltrationPages, NewAnalysisOpensOnUnknownSoilAndComputesNothingUntilACentre)
{
    InfiltrationFixture::ResetState("LF");
    ChildForm* page = Forms::Show("frmLAEInfiltLF");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Caption(), "Tier 2 Input");
    // Row 3 is the unknown soil, stored as soilType 4 together with its name.
    EXPECT_EQ(Child<QListWidget>(page, "SoilTypeList")->currentRow(), 3);
    EXPECT_EQ(AnalysisState::Get().soilType, 4);
    EXPECT_EQ(AnalysisState::Get().soilTypeName, "UNKNOWN SOIL TYPE");
    EXPECT_EQ(Child<QLabel>(page, "lblCity")->text(), "Please select a city.");
    // CalInfRate's row was inserted as NULLs, and without a centre nothing has been written to it.
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT NoLiner FROM CalInfRate"), "");
    EXPECT_FALSE(Child<TabStrip>(page, "SSTab1")->TabEnabled(0));
    EXPECT_FALSE(AnalysisState::Get().analysisFile.modified);

    // A click on the constituent list's tab is Next: refused, and the strip shows this step again.
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    // The tab strip's last tab acts as Next. It is refused for lack of a centre, and the strip
    // returns to tab 2, the current step.
    Child<TabStrip>(page, "SSTab1")->SetCurrentTab(3);
    EXPECT_EQ(Shown(0), "No Climate Center Selected");
    EXPECT_EQ(Child<TabStrip>(page, "SSTab1")->CurrentTab(), 2);
    EXPECT_EQ(Forms::Find("frmLAEInfiltLF"), page);
}

TEST_F(InfiltrationPages, RatesByWmuTypeAsTheGridsShowThem)
{
    const struct {
        const char* wmu;
        const char* noLiner;
        const char* singleLiner;
        bool linerColumns;
    } cases[] = {
        {"LF", "0.025", "0.002", true},
        {"LAU", "0.05", "N/A", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wmu);
        Site(c.wmu);
        ChildForm* page = Forms::Show("frmLAEInfiltLF");
        auto* grid = Child<DataGrid>(page, "CalInfGrid");
        EXPECT_EQ(grid->CellText(0, 0), c.noLiner);
        EXPECT_EQ(grid->CellText(0, 1), c.singleLiner);
        EXPECT_EQ(grid->ColumnVisible(1), c.linerColumns);
        EXPECT_EQ(grid->ColumnVisible(2), c.linerColumns);
        EXPECT_EQ(Child<DataGrid>(page, "RechargeGrid")->CellText(0, 0), "0.025");
        // The grid shows 0.025 while the table keeps the unrounded text, for LAU as for LF.
        EXPECT_EQ(InfiltrationFixture::Cell("SELECT All_Scenarios FROM CalRchgRate"), ".0254") << "stored unrounded";
        EXPECT_FALSE(AnalysisState::Get().analysisFile.modified) << "loading marks nothing";

        // The unknown soil hands every rate to the model, so both grids show "Monte Carlo".
        Child<QListWidget>(page, "SoilTypeList")->setCurrentRow(3);
        EXPECT_TRUE(AnalysisState::Get().analysisFile.modified) << "a soil choice does";
        EXPECT_EQ(grid->CellText(0, 0), "Monte Carlo");
        EXPECT_EQ(Child<DataGrid>(page, "RechargeGrid")->CellText(0, 0), "Monte Carlo");
        // The page is deleted and the events settled so the next case gets a freshly loaded page.
        delete page;
        Settle();
    }
}

TEST_F(InfiltrationPages, ImpoundmentRatesComeFromItsDepths)
{
    ImpoundmentInContact();
    AnalysisState& state = AnalysisState::Get();
    ChildForm* page = Forms::Show("frmLAEInfiltLF");
    auto* grid = Child<DataGrid>(page, "CalInfGrid");
    // These rates are not the table's SI row (0.7), so they come from the impoundment's depths; a
    // later soil choice leaves them as they are.
    EXPECT_EQ(grid->CellText(0, 0), "0.603");
    EXPECT_EQ(grid->CellText(0, 1), "0.103");
    EXPECT_EQ(grid->CellText(0, 2), "Monte Carlo");
    Child<QListWidget>(page, "SoilTypeList")->setCurrentRow(3);
    EXPECT_EQ(grid->CellText(0, 0), "0.603") << "a soil choice leaves the impoundment's rates";
    delete page;
    Settle();

    // In contact without a sludge layer: explained at load and again on Next.
    state.sludgeThickness = 0;
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    page = Forms::Show("frmLAEInfiltLF");
    EXPECT_EQ(Shown(0), "Cannot Calculate Infiltration");
    EXPECT_EQ(Child<DataGrid>(page, "CalInfGrid")->CellText(0, 0), "");
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Child<QPushButton>(page, "NextButton")->click();
    EXPECT_EQ(Shown(1), "Cannot Calculate Infiltration");
    EXPECT_EQ(Forms::Find("frmLAEInfiltLF"), page);
}

TEST_F(InfiltrationPages, MissingTableRatesAreReportedAndStopNext)
{
    // Centre 2 has only an NL row for LF sandy loam, so the single-liner rate is missing at load
    // and again on Next.
    Site("LF", "SANDY LOAM", 2);
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    ChildForm* page = Forms::Show("frmLAEInfiltLF");
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
    EXPECT_EQ(Shown(0), "Missing Infiltration Data");
    EXPECT_EQ(Child<DataGrid>(page, "CalInfGrid")->CellText(0, 1), "");
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Child<QPushButton>(page, "NextButton")->click();
    EXPECT_EQ(Shown(1), "Missing Infiltration Data");
    // Next stopped before storing the page's choices.
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT Soil_Type FROM [Infiltration Controls]"), "") << "nothing stored";
}

const QString kRatesNotStored =
    QStringLiteral("The calculated rates could not be stored in the analysis database; none of them was changed.");

TEST_F(InfiltrationPages, RatesThatCannotBeStoredAreReportedAndStopNext)
{
    Site("LF");
    ChildForm* page = Forms::Show("frmLAEInfiltLF");
    auto* soils = Child<QListWidget>(page, "SoilTypeList");
    const int soil = soils->currentRow();
    const QString noLiner = InfiltrationFixture::Cell("SELECT NoLiner FROM CalInfRate");
    ASSERT_NE(soil, 3);
    ASSERT_NE(noLiner, "Monte Carlo");
    const auto& shown = MessageBox::Testing::ShownBoxes();
    // Clear resets the list that shown refers to, so the boxes below are counted from zero.
    MessageBox::Testing::Clear();
    {
        UnreadableRows broken("CalRchgRate", QString(), "1");
        MessageBox::Testing::QueueAnswer(Answer::Ok);
        // This choice would write both CalInfRate and CalRchgRate. With CalRchgRate unreadable,
        // the store is refused as a whole.
        soils->setCurrentRow(3);   // the model's rates for every liner and the recharge
        MessageBox::Testing::QueueAnswer(Answer::Ok);
        Child<QPushButton>(page, "NextButton")->click();
        ASSERT_EQ(shown.size(), 2);
        for (const auto& box : shown)
            EXPECT_TRUE(box.text.startsWith(kRatesNotStored)) << box.text.toStdString();
        EXPECT_EQ(Forms::Find("frmLAEInfiltLF"), page);
    }
    // The original NoLiner text is still there, so CalInfRate was left unchanged along with the
    // broken table.
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT NoLiner FROM CalInfRate"), noLiner) << "neither table changed";
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT Soil_Type FROM [Infiltration Controls]"), "") << "Next stored nothing";

    // A store that succeeds lets Next go on.
    soils->setCurrentRow(soil);
    Child<QPushButton>(page, "NextButton")->click();
    EXPECT_EQ(shown.size(), 2);
    EXPECT_NE(InfiltrationFixture::Cell("SELECT Soil_Type FROM [Infiltration Controls]"), "");
}

TEST_F(InfiltrationPages, ImpoundmentRatesThatCannotBeStoredStopNext)
{
    ImpoundmentInContact();
    const auto& shown = MessageBox::Testing::ShownBoxes();
    // Here only CalInfRate is unreadable, so the impoundment's rates fail when the page loads.
    UnreadableRows broken("CalInfRate", QString(), "1");
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    ChildForm* page = Forms::Show("frmLAEInfiltLF");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.at(0).text.startsWith(kRatesNotStored)) << shown.at(0).text.toStdString();

    // The recharge of a soil choice is stored, but the impoundment's rates still are not.
    Child<QListWidget>(page, "SoilTypeList")->setCurrentRow(3);
    // CalRchgRate is readable, so the recharge part of the soil choice is stored even though the
    // rates are not.
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT All_Scenarios FROM CalRchgRate"), "Monte Carlo");
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Child<QPushButton>(page, "NextButton")->click();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.at(1).text.startsWith(kRatesNotStored)) << shown.at(1).text.toStdString();
    EXPECT_EQ(Forms::Find("frmLAEInfiltLF"), page);
    delete page;
    Settle();
}

TEST_F(InfiltrationPages, ChoicesThatCannotBeStoredStopTheSaveAndPrevious)
{
    Site("LF");
    ChildForm* page = Forms::Show("frmLAEInfiltLF");
    const auto& shown = MessageBox::Testing::ShownBoxes();
    MessageBox::Testing::Clear();
    UnreadableRows broken("Infiltration Controls", QString(), "1");
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    // Saving the analysis first stores the page's choices. When that fails, nothing is saved and
    // no analysis file is written.
    EXPECT_FALSE(Analysis::SaveAnalysis(folder_.File("site.zlk")));
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    // Previous also needs the choices stored, so it is refused the same way and the page stays on
    // tab 2.
    Child<QPushButton>(page, "BackButton")->click();
    Settle();
    ASSERT_EQ(shown.size(), 2);
    for (const auto& box : shown)
        EXPECT_TRUE(box.text.startsWith("The choices on this page could not be stored in the analysis database; "
                                        "none of them was changed."))
            << box.text.toStdString();
    EXPECT_FALSE(QFile::exists(folder_.File("site.zlk")));
    EXPECT_EQ(Forms::Find("frmLAEInfiltLF"), page);
    EXPECT_EQ(Child<TabStrip>(page, "SSTab1")->CurrentTab(), 2);
}

TEST_F(InfiltrationPages, ARechargeRateThatCannotBeReadIsNoRateTheModelDraws)
{
    Site("LF");
    ChildForm* page = Forms::Show("frmLAEInfiltLF");
    AnalysisState& state = AnalysisState::Get();
    state.aquiferThickness = 10;
    state.aquiferConductivity = 1;   // fails the transmissivity check with the stored rate
    state.rechargeRate = 0.5;
    const auto& shown = MessageBox::Testing::ShownBoxes();
    MessageBox::Testing::Clear();
    {
        // Only the recharge column is unreadable. The check cannot run, and the earlier
        // rechargeRate of 0.5 is kept rather than replaced.
        UnreadableRows broken("CalRchgRate", "All_Scenarios", "1");
        MessageBox::Testing::QueueAnswer(Answer::Ok);
        Child<QPushButton>(page, "NextButton")->click();
        Settle();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().text.startsWith(
            "The recharge rate could not be read from the analysis database, so the aquifer cannot be checked."))
            << shown.first().text.toStdString();
        EXPECT_EQ(Forms::Find("frmLAEInfiltLF"), page);
        EXPECT_DOUBLE_EQ(state.rechargeRate, 0.5);
    }
    // Once readable, the stored rate fails the transmissivity check, and No keeps the page.
    MessageBox::Testing::QueueAnswer(Answer::No);
    Child<QPushButton>(page, "NextButton")->click();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(Shown(1), "Transmissivity Check Warning");
}

TEST_F(InfiltrationPages, AnUnknownSoilChosenAfterAWarningSkipsTheTransmissivityCheck)
{
    Site("LF", "SANDY LOAM", 1);
    auto* page = qobject_cast<frmLAEInfiltLF*>(Forms::Show("frmLAEInfiltLF"));
    ASSERT_NE(page, nullptr);
    AnalysisState& state = AnalysisState::Get();
    state.aquiferThickness = 10;
    state.aquiferConductivity = 1;
    MessageBox::Testing::QueueAnswer(Answer::No);
    Child<QPushButton>(page, "NextButton")->click();
    EXPECT_EQ(Shown(0), "Transmissivity Check Warning");

    // The model draws the recharge of an unknown soil: the known soil's rate is gone.
    Child<QListWidget>(page, "SoilTypeList")->setCurrentRow(3);
    // Sets every row with ID 13, the base depths, to 7 m, below the 6.1 m water table in
    // Subsurface Parameters, so the screening run refuses.
    ASSERT_TRUE(Db::Exec("UPDATE LocationParameters SET ent_value = 7 WHERE ID = 13"));
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    // With no rate to check, the warning is skipped and the only box is the screen's refusal.
    Child<QPushButton>(page, "NextButton")->click();
    EXPECT_DOUBLE_EQ(state.rechargeRate, -1.0);
    EXPECT_EQ(Shown(1), "ZELK") << "the screen runs without the warning";
}

TEST_F(InfiltrationPages, NextChecksInOrderThenWarnsThenScreens)
{
    // No soil entry contains the stored name, and no centre is chosen: the soil comes first.
    Site("LF", "GRAVEL", 0);
    auto* page = qobject_cast<frmLAEInfiltLF*>(Forms::Show("frmLAEInfiltLF"));
    ASSERT_NE(page, nullptr);
    auto* next = Child<QPushButton>(page, "NextButton");
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    next->click();
    EXPECT_EQ(Shown(0), "No Soil Type Selected");
    Child<QListWidget>(page, "SoilTypeList")->setCurrentRow(0);
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    next->click();
    EXPECT_EQ(Shown(1), "No Climate Center Selected");

    // With a centre: the aquifer fails the transmissivity check; No stays with the choices stored.
    AnalysisState& state = AnalysisState::Get();
    state.climateCenterId = 1;
    state.climateCenterName = "Boise                    ID";
    // Recomputes the rates for the centre set directly in the state, since the list dialog was not
    // used.
    page->SetInfil();
    state.aquiferThickness = 10;
    state.aquiferConductivity = 1;
    MessageBox::Testing::QueueAnswer(Answer::No);
    next->click();
    EXPECT_EQ(Shown(2), "Transmissivity Check Warning");
    // The check uses the unrounded stored 0.0254, not the grid's text.
    EXPECT_DOUBLE_EQ(state.rechargeRate, 0.0254) << "the stored rate, not the 0.025 shown";
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT Soil_Type_Text FROM [Infiltration Controls]"),
              "Coarse-grained soil (sandy loam)");
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT Climate_Center FROM [Infiltration Controls]"), "1");
    // An LF page stores no waste permeability text.
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT Waste_Cond_Text FROM [Infiltration Controls]"), "");
    EXPECT_EQ(Forms::Find("frmLAEInfiltLF"), page);

    // Yes goes on to the screen, which refuses a base below the water table: the page stays enabled.
    ASSERT_TRUE(Db::Exec("UPDATE LocationParameters SET ent_value = 7 WHERE ID = 13"));
    // Yes to the warning, then Ok to the screen's refusal. Boxes 0 to 4 are then: soil, centre,
    // the warning answered No, the warning answered Yes, and the refusal.
    MessageBox::Testing::QueueAnswer(Answer::Yes);
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    next->click();
    ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 5);
    EXPECT_EQ(Shown(4), "ZELK");
    EXPECT_TRUE(MessageBox::Testing::ShownBoxes()[4].text.startsWith("Your inputs did not result"));
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(Forms::Find("frmLAEInfiltLF"), page);

    // A feasible scenario leaves the page for the constituent list.
    ASSERT_TRUE(Db::Exec("UPDATE LocationParameters SET ent_value = 2 WHERE ID = 13"));
    state.aquiferConductivity = 100;
    next->click();
    Settle();
    EXPECT_EQ(Forms::Find("frmLAEInfiltLF"), nullptr);
}

TEST_F(InfiltrationPages, SwitchingBetweenTheThreePages)
{
    Site("WP");
    auto* wastePile = static_cast<WizardPage*>(Forms::Show("frmLAEInfiltWP"));
    ASSERT_NE(wastePile, nullptr);
    EXPECT_EQ(Child<DataGrid>(wastePile, "CalInfGrid")->CellText(0, 0), "0.01");
    // The geometry is set in twips so that the user-defined page can be shown to take over the
    // same size.
    wastePile->SetGeometryTwips(600, 300, 9600, 7200);
    const int width = wastePile->WidthTwips(), height = wastePile->HeightTwips();
    Child<QLabel>(wastePile, "lblCity")->setText("Boise                    ID");

    // Choosing the site-specific rate swaps the page, carrying over the city label and the size,
    // and sets infiltrationMode to 1.
    Child<QRadioButton>(wastePile, "optYes")->click();
    Settle();
    EXPECT_EQ(Forms::Find("frmLAEInfiltWP"), nullptr);
    ChildForm* userDefined = Forms::Find("frmLAEInfiltUD");
    ASSERT_NE(userDefined, nullptr);
    EXPECT_EQ(AnalysisState::Get().infiltrationMode, 1);
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified) << "the mode is saved with the analysis";
    EXPECT_EQ(Child<QLabel>(userDefined, "lblCity")->text(), "Boise                    ID");
    EXPECT_EQ(userDefined->WidthTwips(), width);
    EXPECT_EQ(userDefined->HeightTwips(), height);
    EXPECT_TRUE(Child<QRadioButton>(userDefined, "optYes")->isChecked());
    EXPECT_EQ(Child<DataGrid>(userDefined, "RechargeGrid")->ColumnCaption(0), "All_Scenarios");

    // Choosing No returns to the page for the WMU type: a waste pile goes back to its own page.
    Child<QRadioButton>(userDefined, "optNo")->click();
    Settle();
    EXPECT_EQ(AnalysisState::Get().infiltrationMode, 0);
    ChildForm* back = Forms::Find("frmLAEInfiltWP");
    ASSERT_NE(back, nullptr) << "a waste pile returns to its own page";
    EXPECT_EQ(Child<QLabel>(back, "lblCity")->text(), "Boise                    ID");
    delete back;
    Settle();

    // SI, like LF and LAU, returns to the landfill page.
    AnalysisState::Get().wmuTypeCode = "SI";
    Forms::Show("frmLAEInfiltUD");
    Child<QRadioButton>(Forms::Find("frmLAEInfiltUD"), "optNo")->click();
    Settle();
    EXPECT_NE(Forms::Find("frmLAEInfiltLF"), nullptr) << "every other WMU type returns to the landfill page";
}

TEST_F(InfiltrationPages, UserDefinedRateChecksAndFullPrecision)
{
    Site("LF");
    AnalysisState::Get().infiltrationMode = 1;
    ChildForm* page = Forms::Show("frmLAEInfiltUD");
    auto* grid = Child<DataGrid>(page, "InfilGrid");
    EXPECT_EQ(grid->CellText(0, 0), "Site-specific infiltration rate (m/yr)");
    EXPECT_EQ(grid->CellStyle(0, 0), "Parameter");

    MessageBox::Testing::QueueAnswer(Answer::Ok);
    // The bounds reject 10.0001 and -0.001, while 10 is accepted further down.
    EXPECT_FALSE(grid->EditCell(0, 1, "10.0001"));
    EXPECT_EQ(Shown(0), "Outside Program Bounds");
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    EXPECT_FALSE(grid->EditCell(0, 1, "-0.001"));
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    EXPECT_FALSE(grid->EditCell(0, 1, "e")) << "no number at all";
    // Strings holding two numbers are refused outright, not read up to the first number.
    for (const char* typed : {"0.2.5", "1e-3e2", "5-3"}) {
        MessageBox::Testing::QueueAnswer(Answer::Ok);
        EXPECT_FALSE(grid->EditCell(0, 1, typed)) << typed << ": more than one number, never its front";
    }
    // A number no double holds is no 0, which would pass: typed, it is refused as out of bounds.
    for (const char* typed : {"1E-400", "1e-324"}) {
        // The count before each box gives its index, because each refusal adds one box.
        const auto shown = MessageBox::Testing::ShownBoxes().size();
        MessageBox::Testing::QueueAnswer(Answer::Ok);
        EXPECT_EQ(TypeIntoCell(grid, 0, 1, typed), typed);
        EXPECT_EQ(Shown(int(shown)), "Outside Program Bounds") << typed;
        // Escape closes the editor left open by the refused typing, so the next string starts from
        // a closed cell.
        for (QLineEdit* editor : grid->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    // No refused entry reached the table or marked the analysis modified.
    EXPECT_TRUE(Db::Scalar("SELECT Value FROM SiteSpecific").isNull());
    EXPECT_EQ(grid->CellText(0, 1), "");
    EXPECT_FALSE(AnalysisState::Get().analysisFile.modified);

    EXPECT_TRUE(grid->EditCell(0, 1, "10"));
    // Right after an edit the cell shows the typed value in its edit format: 10 as "1.0E+01" and
    // 0.00567 rounded to "0.006".
    EXPECT_EQ(grid->CellText(0, 1), "1.0E+01");
    EXPECT_TRUE(grid->EditCell(0, 1, "0.00567"));
    EXPECT_EQ(grid->CellText(0, 1), "0.006");
    EXPECT_EQ(Db::Scalar("SELECT Value FROM SiteSpecific").toDouble(), 0.00567) << "stored unrounded";
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified) << "the rate is saved with the analysis";

    // Next marks the missing data source before looking at the centre.
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Child<QPushButton>(page, "NextButton")->click();
    // Eight boxes came before: three single refusals, three multi-number strings and two
    // underflows, so Next's box has index 8.
    EXPECT_EQ(Shown(8), "Missing Information");
    // Only the empty Justification cell is marked as missing; the rate cell keeps its plain style.
    EXPECT_EQ(grid->CellStyle(0, 2), "Missing");
    EXPECT_EQ(grid->CellStyle(0, 1), "");

    EXPECT_TRUE(grid->EditCell(0, 2, "site survey"));
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT Justification FROM SiteSpecific"), "site survey");
    AnalysisState::Get().climateCenterName.clear();
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Child<QPushButton>(page, "NextButton")->click();
    // With the justification filled in, Next reaches the centre check.
    EXPECT_EQ(Shown(9), "No Climate Center Selected");
    delete page;
    Settle();

    // Reopened, the rate shows with the load pattern.
    ASSERT_TRUE(Db::Exec("UPDATE SiteSpecific SET Value = 10"));
    page = Forms::Show("frmLAEInfiltUD");
    // On load the same value is shown in the load format, "10" rather than "1.0E+01".
    EXPECT_EQ(Child<DataGrid>(page, "InfilGrid")->CellText(0, 1), "10");
    EXPECT_EQ(Child<DataGrid>(page, "InfilGrid")->CellStyle(0, 2), "") << "the mark lasts until the page reopens";
}

TEST_F(InfiltrationPages, AUserDefinedRateIsNotAddedBehindARowThatCouldNotBeRead)
{
    Site("LF");
    AnalysisState::Get().infiltrationMode = 1;
    ASSERT_TRUE(Db::Exec("UPDATE SiteSpecific SET Value = 2"));
    ASSERT_EQ(Db::Scalar("SELECT COUNT(*) FROM SiteSpecific").toInt(), 1);
    ChildForm* page = Forms::Show("frmLAEInfiltUD");
    auto* grid = Child<DataGrid>(page, "InfilGrid");
    MessageBox::Testing::Clear();
    {
        // The edit would store into a table whose row cannot be read. It must not add a second row
        // behind it.
        UnreadableRows broken("SiteSpecific", QString(), "1");
        MessageBox::Testing::QueueAnswer(Answer::Ok);
        grid->EditCell(0, 1, "5");
        ASSERT_EQ(MessageBox::Testing::ShownBoxes().size(), 1);
        EXPECT_TRUE(MessageBox::Testing::ShownBoxes().first().text.startsWith(
            "The site-specific infiltration could not be stored in the analysis database; nothing of it was changed."))
            << MessageBox::Testing::ShownBoxes().first().text.toStdString();
    }
    // Still one row, with the earlier value of 2.
    EXPECT_EQ(Db::Scalar("SELECT COUNT(*) FROM SiteSpecific").toInt(), 1);
    EXPECT_EQ(Db::Scalar("SELECT Value FROM SiteSpecific").toDouble(), 2.0);
    delete page;
    Settle();
}

TEST_F(InfiltrationPages, WastePilePreviousKeepsThePermeability)
{
    Site("WP");
    ChildForm* page = Forms::Show("frmLAEInfiltWP");
    // Row 2 is the high permeability, which selects the WP HIGH NL rate of 0.3.
    Child<QListWidget>(page, "ConductivityList")->setCurrentRow(2);
    EXPECT_EQ(AnalysisState::Get().wasteConductivity, 2);
    EXPECT_EQ(Child<DataGrid>(page, "CalInfGrid")->CellText(0, 0), "0.3");
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified) << "the permeability is saved with the analysis";
    // Previous stores the page's choices before the page closes.
    Child<QPushButton>(page, "BackButton")->click();
    Settle();
    EXPECT_EQ(Forms::Find("frmLAEInfiltWP"), nullptr);
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT Waste_Conductivity FROM [Infiltration Controls]"), "2");
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT Waste_Cond_Text FROM [Infiltration Controls]"), "High permeability");
    EXPECT_EQ(InfiltrationFixture::Cell("SELECT Soil_Type_Text FROM [Infiltration Controls]"),
              "Coarse-grained soil(sandy loam)");
}

TEST_F(InfiltrationPages, ClimateCentreListRecomputesAfterOkAndCancel)
{
    Site("LF", "SANDY LOAM", 0);
    ChildForm* page = Forms::Show("frmLAEInfiltLF");
    EXPECT_EQ(Child<DataGrid>(page, "CalInfGrid")->CellText(0, 0), "");

    auto choose = [](const QString& button, int row) {
        // Drives the modal list once it is up.
        QTimer::singleShot(0, [button, row] {
            ChildForm* cities = Forms::Find("frmCities2");
            ASSERT_NE(cities, nullptr);
            if (row >= 0)
                cities->findChild<QListWidget*>("ClimateList")->setCurrentRow(row);
            cities->findChild<QPushButton*>(button)->click();
        });
    };
    // Cancel before any centre is chosen looks nothing up (and reports no missing rates).
    choose("CancelButton", -1);
    Child<QPushButton>(page, "cmdselected_cities")->click();
    // Cancel with no centre leaves the grid empty and raises no box, because nothing is looked up.
    EXPECT_EQ(Child<DataGrid>(page, "CalInfGrid")->CellText(0, 0), "");
    EXPECT_FALSE(AnalysisState::Get().analysisFile.modified);

    // Row 1 is Boise, centre 1, whose LF no-liner rate is 0.025.
    choose("OKButton", 1);   // ordered by city: Albany, Boise
    Child<QPushButton>(page, "cmdselected_cities")->click();
    EXPECT_EQ(AnalysisState::Get().climateCenterId, 1);
    EXPECT_TRUE(Child<QLabel>(page, "lblCity")->text().startsWith("Boise"));
    EXPECT_EQ(Child<DataGrid>(page, "CalInfGrid")->CellText(0, 0), "0.025");
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified) << "the centre is saved with the analysis";

    // Cancel still recomputes with the current centre.
    ASSERT_TRUE(Db::Exec("UPDATE CalInfRate SET NoLiner = NULL"));
    choose("CancelButton", -1);
    Child<QPushButton>(page, "cmdselected_cities")->click();
    // The cleared NoLiner shows 0.025 again, which only happens if Cancel recalculated and stored
    // the rates.
    EXPECT_EQ(Child<DataGrid>(page, "CalInfGrid")->CellText(0, 0), "0.025");
}

} // namespace
