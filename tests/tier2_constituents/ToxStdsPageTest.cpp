/*
 * Tests the toxicity standards page over a stored list of PCE, benzene and TCE, with benzene given
 * a user-defined standard beforehand. The grid lists each parent followed by its daughters, and
 * the panel below shows the standards available for the current row. ToxStds::Decide checks the
 * panel's choice and yields a refusal, a note, or the standard to store. Save writes that standard
 * on every LocChems and LocDChems row of the CAS and refreshes the grid. Tab 3 runs the Next
 * checks, and tab 1 goes to the properties page without checks.
 */
#include "Tier2ChemFixture.h"

#include "platform/DataGrid.h"
#include "platform/TabStrip.h"
#include "tier2_constituents/Tier2Store.h"
#include "tier2_constituents/ToxicityStandards.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using MessageBox::Answer;
using ToxStds::Option;

const QString kPage = QStringLiteral("frmLAEToxStds3");

class ToxStdsPage : public Tier2PageTest {
protected:
    // Benzene gets a stored standard so that one row already has one and is not marked missing.
    void SetUp() override
    {
        Tier2PageTest::SetUp();
        ASSERT_TRUE(StoreTier2Constituents({{"127-18-4", "Tetrachloroethylene", "10"},
                                            {"71-43-2", "Benzene", "2"},
                                            {"79-01-6", "Trichloroethylene", "4"}},
                                           true));
        Db::Exec("UPDATE [LocChems] SET [Standard_Name] = 'User Defined', [Standard_Value] = 0.00005, "
                 "[Standard_Justification] = 'state rule', [Exposure_Duration] = 30 WHERE [CAS] = 71432");
        ASSERT_NE(Forms::Show(kPage), nullptr);
    }
    static DataGrid* Grid() { return Child<DataGrid>(kPage, "StdGrid"); }
    static QRadioButton* Option(const char* name) { return Child<QRadioButton>(kPage, name); }
    static QLineEdit* Box(const char* name) { return Child<QLineEdit>(kPage, name); }
    // One "role|CAS name|standard|parent CAS" line for each grid row.
    static QStringList GridRows()
    {
        QStringList rows;
        for (int row = 0; row < Grid()->Rows(); ++row)
            rows << Grid()->CellText(row, 0) + '|' + Grid()->CellText(row, 1) + '|' + Grid()->CellText(row, 2) + '|' +
                        Grid()->CellText(row, 3);
        return rows;
    }
    // One "CAS:name/value/justification/duration" line for each row in rowid order; a Null prints
    // as empty text.
    static QStringList Standards(const char* table)
    {
        QStringList out;
        for (const QSqlRecord& row : Db::Rows(QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(table)))
            out << Db::Text(row, "CAS") + ":" + Db::Text(row, "Standard_Name") + "/" +
                       Db::Text(row, "Standard_Value") + "/" + Db::Text(row, "Standard_Justification") + "/" +
                       Db::Text(row, "Exposure_Duration");
        return out;
    }
};

TEST_F(ToxStdsPage, GridRowsAndThePanelOfTheFirstRow)
{
    // TCE appears twice, as PCE's daughter and as a parent. Benzene has no daughters and so has an
    // empty role. Vinyl chloride appears under both of its parents.
    EXPECT_EQ(GridRows(), QStringList({"Parent|127-18-4 Tetrachloroethylene|Not Yet Selected|",
                                       "   Daughter|79-01-6 Trichloroethylene|Not Yet Selected|127-18-4",
                                       "   Daughter|75-01-4 Vinyl chloride|Not Yet Selected|127-18-4",
                                       "|71-43-2 Benzene|User Defined|",
                                       "Parent|79-01-6 Trichloroethylene|Not Yet Selected|",
                                       "   Daughter|75-01-4 Vinyl chloride|Not Yet Selected|79-01-6"}));
    EXPECT_FALSE(Grid()->ColumnVisible(3));
    EXPECT_FALSE(Child<TabStrip>(kPage, "SSTab1")->TabEnabled(0));
    EXPECT_EQ(Child<QLabel>(kPage, "ChemLabel")->text(), "127-18-4 Tetrachloroethylene");
    EXPECT_TRUE(Option("MCLOption")->isEnabled());
    // PCE's MCL is 0.005, and its four HBN columns are all NULL, so the four HBN options are
    // disabled.
    EXPECT_EQ(Child<QLabel>(kPage, "MCLRGCBox")->text(), "0.005");
    for (const char* name : {"HBN1Option", "HBN2Option", "HBN3Option", "HBN4Option"})
        EXPECT_FALSE(Option(name)->isEnabled()) << name;
    EXPECT_EQ(Child<QLabel>(kPage, "HBN1DurationBox")->text(), "");
    EXPECT_TRUE(Option("UDOption")->isEnabled());
    EXPECT_TRUE(Option("AllOption")->isEnabled());
    EXPECT_EQ(Option("HBN2Option")->text(), "HBN - Inha&lation, Non-Cancer");

    // A stored user-defined standard comes back in the panel; typing in the grid changes nothing.
    Grid()->setCurrentCell(3, 1);
    EXPECT_TRUE(Option("UDOption")->isChecked());
    // The stored 0.00005 is shown as 5E-05.
    EXPECT_EQ(Box("UDRGCBox")->text(), "5E-05");
    EXPECT_EQ(Box("UDDurationBox")->text(), "30");
    EXPECT_EQ(Box("UDJustificationBox")->text(), "state rule");
    EXPECT_TRUE(Option("HBN1Option")->isEnabled());
    // Benzene's C_Inhale_HBN of 0.01 fills the first HBN line.
    EXPECT_EQ(Child<QLabel>(kPage, "HBN1RGCBox")->text(), "0.01");
    EXPECT_EQ(Child<QLabel>(kPage, "HBN1DurationBox")->text(), "30");
    // The grid takes no typing, so the standard's cell stays unchanged.
    QTest::keyClicks(Grid(), "abc");
    EXPECT_EQ(Grid()->CellText(3, 2), "User Defined");
}

TEST_F(ToxStdsPage, ApplyChecksAndTheColumnsItWrites)
{
    const QString noteText = "Note: You have indicated that you want to compare to all available standards, and you "
                             "have entered partial information for a user-defined standard.  In order to compare to "
                             "a user-defined standard, you MUST supply information in all three of the entries on the "
                             "user-defined standard row.\r\n\r\nYour user-defined standard WILL NOT be saved at this "
                             "time.";
    const QString rgcRange = "Incorrect Input: The user-defined standard must be between 0 and 10,000";
    const QString durationRange = "Incorrect Input: The user-defined exposure duration must be between 0 and 100";
    const QString insufficient = "Insufficient Input: When supplying a user-defined standard, you must specify the "
                                 "RGC, the exposure duration, and a justification.";
    const QString rgcUnread =
        "Incorrect Input: The user-defined standard cannot be read as a number (for example 1000 or 2.5)";
    const QString durationUnread =
        "Incorrect Input: The user-defined exposure duration cannot be read as a number (for example 30 or 2.5)";
    const struct {
        std::optional<ToxStds::Option> option;
        const char* rgc;
        const char* duration;
        const char* justification;
        QString box;
        QString stored;   // empty when nothing is written
    } cases[] = {
        {std::nullopt, "", "", "", "No Selection: Please select a standard before attempting to save the selection.", ""},
        {Option::MCL, "", "", "", "", "MCL/0.005//"},
        {Option::UserDefined, "10000", "100", "rule", "", "User Defined/10000/rule/100"},
        {Option::UserDefined, "2.5 mg/L", "30", " ", "", "User Defined/2.5/ /30"},
        {Option::UserDefined, "", "30", "rule", insufficient, ""},
        {Option::UserDefined, "0", "30", "rule", rgcRange, ""},
        {Option::UserDefined, "10000.5", "30", "rule", rgcRange, ""},
        {Option::UserDefined, "-1", "30", "rule", rgcRange, ""},
        {Option::UserDefined, "abc", "30", "rule", rgcUnread, ""},
        {Option::UserDefined, "12abc", "30", "rule", rgcUnread, ""},
        {Option::UserDefined, "2.5.1", "30", "rule", rgcUnread, ""},
        {Option::UserDefined, "2.5", "30 days", "rule", durationUnread, ""},
        {Option::UserDefined, "2.5", "30 YR", "rule", "", "User Defined/2.5/rule/30"},
        {Option::UserDefined, "1", "100.1", "rule", durationRange, ""},
        {Option::UserDefined, "1,000", "30", "rule",
         "Incorrect Input: The user-defined standard must be typed without a comma (for example 1000 or 2.5)", ""},
        {Option::UserDefined, "1", "2,5", "rule",
         "Incorrect Input: The user-defined exposure duration must be typed without a comma (for example 30 or 2.5)",
         ""},
        {Option::AllAvailable, "", "", "", "", "All Available///"},
        {Option::AllAvailable, "3", "", "", noteText, "All Available///"},
        {Option::AllAvailable, "3", "7", "rule", "", "All Available/3/rule/7"},
        {Option::AllAvailable, "0", "7", "rule", rgcRange, ""},
    };
    for (const auto& c : cases) {
        // Decide gets the option, the three typed texts and 0.005 as the MCL. A refusal is shown
        // in place of a note, and a refusal stores nothing.
        const ToxStds::Decision decision = ToxStds::Decide({c.option, c.rgc, c.duration, c.justification}, 0.005);
        const std::optional<ToxStds::Message> shown = decision.refusal ? decision.refusal : decision.note;
        EXPECT_EQ(shown ? shown->title + ": " + shown->text : QString(), c.box) << c.rgc;
        const ToxStds::StoredStandard& s = decision.standard;
        // Matches the empty stored text that the cases give for a refusal.
        const QString stored = decision.refusal ? QString()
                                                : s.name + "/" + s.value.toString() + "/" +
                                                      s.justification.toString() + "/" + s.duration.toString();
        EXPECT_EQ(stored, c.stored) << c.rgc;
    }
}

TEST_F(ToxStdsPage, ApplyStoresOnEveryRowOfTheCasAndRefreshesTheGrid)
{
    // Vinyl chloride, a daughter of both parents.
    Grid()->setCurrentCell(2, 1);
    Option("MCLOption")->click();
    Child<QPushButton>(kPage, "SaveButton")->click();
    // Both vinyl chloride rows get its own MCL of 0.002, and TCE's daughter row is untouched. Grid
    // row 5, vinyl chloride under TCE, is refreshed too, and the selection stays on row 2.
    EXPECT_EQ(Standards("LocDChems"), QStringList({"79016:///", "75014:MCL/0.002//", "75014:MCL/0.002//"}));
    EXPECT_EQ(Grid()->CellText(5, 2), "MCL");
    EXPECT_EQ(Grid()->currentRow(), 2);
    EXPECT_TRUE(AnalysisState::Get().analysisFile.modified) << "a standard is a change to save";

    // TCE, a parent and a daughter: both tables; MCL after a user-defined standard clears its extras.
    Grid()->setCurrentCell(4, 1);
    Option("UDOption")->click();
    Box("UDRGCBox")->setText("0.5");
    Box("UDDurationBox")->setText("7");
    Box("UDJustificationBox")->setText("permit");
    Child<QPushButton>(kPage, "SaveButton")->click();
    EXPECT_EQ(Standards("LocChems")[2], "79016:User Defined/0.5/permit/7");
    EXPECT_EQ(Standards("LocDChems")[0], "79016:User Defined/0.5/permit/7");
    EXPECT_EQ(Grid()->CellText(1, 2), "User Defined");
    Option("MCLOption")->click();
    Child<QPushButton>(kPage, "SaveButton")->click();
    // Switching to MCL stores 0.005 and clears the justification and duration left by the
    // user-defined standard.
    EXPECT_EQ(Standards("LocChems")[2], "79016:MCL/0.005//");
}

TEST_F(ToxStdsPage, NextMarksEveryRowWithoutAStandardAndStays)
{
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    // Tab 3 is the Next path. With standards missing it shows one box and stays on tab 2.
    Child<TabStrip>(kPage, "SSTab1")->SetCurrentTab(3);
    EXPECT_EQ(TakeBoxes(), QStringList({"Missing Information: You must select a toxicity standard for each "
                                        "constituent of concern (all parents and daughters)\r\nand click on the "
                                        "'Apply Standard(s)' button."}));
    EXPECT_EQ(Child<TabStrip>(kPage, "SSTab1")->CurrentTab(), 2);
    for (int row : {0, 1, 2, 4, 5})
        EXPECT_EQ(Grid()->CellStyle(row, 2), "Missing") << row;
    EXPECT_EQ(Grid()->CellStyle(3, 2), "");
    // Every row but benzene's is marked, and the selection moves to row 0, the first marked row.
    EXPECT_EQ(Grid()->currentRow(), 0);

    // Rows 0 to 2 cover PCE, TCE and vinyl chloride. A standard reaches every row of its CAS, so
    // rows 4 and 5 are filled too.
    for (int row : {0, 1, 2}) {
        Grid()->setCurrentCell(row, 1);
        Option("AllOption")->click();
        Child<QPushButton>(kPage, "SaveButton")->click();
    }
    Child<QPushButton>(kPage, "NextButton")->click();
    Settle();
    // Where Next goes depends on whether the input summary page is registered.
    if (Forms::IsRegistered("frmLAEInSum")) {
        EXPECT_EQ(Forms::Find(kPage), nullptr);
    } else {
        EXPECT_NE(Forms::Find(kPage), nullptr) << "without the input summary, Next ends after its checks";
    }
    EXPECT_TRUE(TakeBoxes().isEmpty());
}

TEST_F(ToxStdsPage, PreviousOpensThePropertiesWithoutChecks)
{
    // Tab 1 is the Previous path.
    Child<TabStrip>(kPage, "SSTab1")->SetCurrentTab(1);
    Settle();
    EXPECT_EQ(Forms::Find(kPage), nullptr);
    EXPECT_NE(Forms::Find("frmLAEChemProps"), nullptr);
}

TEST_F(ToxStdsPage, AStandardWhoseValueCannotBeReadIsNotStored)
{
    // Without Chemical Data the MCL value cannot be read, so one box is expected and nothing is
    // stored.
    Sql("ALTER TABLE [Chemical Data] RENAME TO [Gone]");
    Grid()->setCurrentCell(0, 1);
    Option("MCLOption")->click();
    MessageBox::Testing::QueueAnswer(Answer::Ok);
    Child<QPushButton>(kPage, "SaveButton")->click();
    const QStringList boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains("The standard could not be read from the constituent database"))
        << boxes.first().toStdString();
    // PCE's row keeps an empty standard, and the grid still says Not Yet Selected.
    EXPECT_EQ(Standards("LocChems").first(), "127184:///");
    EXPECT_EQ(Grid()->CellText(0, 2), "Not Yet Selected");
}

TEST_F(ToxStdsPage, AMinimisedPageTakesBackItsWindowState)
{
    // A minimised page is put back to the state it had, and the window layout records that state.
    QWidget* frame = Forms::Find(kPage)->FrameWindow();
    frame->showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(frame->isMinimized()) << "a page not maximised comes back as normal";
    EXPECT_EQ(WindowLayout::Get().wizardWindowState, 0);
    frame->showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(frame->isMaximized()) << "a maximised page stays maximised";
    EXPECT_EQ(WindowLayout::Get().wizardWindowState, 2);
}

} // namespace
