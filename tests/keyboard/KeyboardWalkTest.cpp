#include "keyboard/KeyboardFixture.h"

#include "core/Database.h"
#include "platform/DataGrid.h"
#include "platform/FileDialog.h"
#include "platform/TabStrip.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

class KeyboardWalk : public KeyboardFixture {
protected:
    // The page that has the keyboard now is form, and a walk with Tab and Shift+Tab finds
    // every control of it reached and left.
    static ChildForm* Arrive(const char* form)
    {
        ChildForm* page = Forms::Find(QString::fromLatin1(form));
        if (!page || !page->isVisible()) {
            ADD_FAILURE() << form << " is not shown; the keyboard is on " << NameOf(Focus()).toStdString();
            return nullptr;
        }
        QWidget* focus = Focus();
        EXPECT_TRUE(focus && page->isAncestorOf(focus) && focus->isVisible())
            << form << " opened with the keyboard on " << NameOf(focus).toStdString();
        const QStringList faults = WalkFaults(page) + AltKeyFaults(page);
        EXPECT_TRUE(faults.isEmpty()) << form << ":\n" << faults.join(QLatin1Char('\n')).toStdString();
        return page;
    }

    // Presses Tab (or Shift+Tab) until the control of that name has the keyboard.
    static void TabTo(const char* name, bool back = false)
    {
        for (int press = 0; press < 60 && Focus() && Focus()->objectName() != QLatin1String(name); ++press)
            Press(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_TRUE(Focus() && Focus()->objectName() == QLatin1String(name))
            << "Tab does not reach " << name << "; the keyboard is on " << NameOf(Focus()).toStdString();
    }
};

// A landfill with benzene, toluene and ethylbenzene from the Tier 2 menu item to the report
// and its PDF, every step by a key: each page opens with the keyboard on one of its
// controls, Tab and Shift+Tab reach and leave every control, and the model runs for real.
TEST_F(KeyboardWalk, ATier2AnalysisWithThreeConstituentsReachesTheReportAndItsPdf)
{
    Alt(Qt::Key_E);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "Alt+E opens the Evaluation menu";
    Press(Qt::Key_2);

    ASSERT_NE(Arrive("frmLAEWMUType"), nullptr);
    Alt(Qt::Key_L);
    TabTo("FacInfoGrid");
    Press(Qt::Key_Home, Qt::ControlModifier);
    Press(Qt::Key_Tab);
    Type("Keyboard Landfill");
    Press(Qt::Key_Return);
    EXPECT_EQ(Db::Scalar("SELECT [Value] FROM [Facility] ORDER BY rowid LIMIT 1").toString(), "Keyboard Landfill");
    Alt(Qt::Key_N);

    ChildForm* parameters = Arrive("frmLAEWMUParams");
    ASSERT_NE(parameters, nullptr);
    Alt(Qt::Key_D);
    // The area and the waste thickness have no default: typed into the grid, each with its source.
    TabTo("LPGrid");
    Press(Qt::Key_Home, Qt::ControlModifier);
    Press(Qt::Key_Tab);
    for (const char* text : {"20000", "Site survey", "5", "Site survey"}) {
        Type(QString::fromLatin1(text));
        Press(Qt::Key_Tab);
    }
    Alt(Qt::Key_N);

    ASSERT_NE(Arrive("frmLAESubParams"), nullptr);
    TabTo("AqDescList");
    Press(Qt::Key_End);   // "Unknown": the default aquifer
    Alt(Qt::Key_N);

    ASSERT_NE(Arrive("frmLAEInfiltLF"), nullptr);
    // Site-specific infiltration is the other page; the arrows go there and back.
    TabTo("optNo");
    Press(Qt::Key_Up);
    ASSERT_NE(Arrive("frmLAEInfiltUD"), nullptr);
    TabTo("optYes");
    Press(Qt::Key_Down);
    ASSERT_NE(Arrive("frmLAEInfiltLF"), nullptr);
    TabTo("SoilTypeList");
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    TabTo("cmdselected_cities");
    InModal("frmCities2", [] {
        Press(Qt::Key_Down);
        Press(Qt::Key_Return);
    });
    Press(Qt::Key_Return);
    EXPECT_FALSE(AnalysisState::Get().climateCenterName.isEmpty());
    Alt(Qt::Key_N);

    ASSERT_NE(Arrive("frmLAEChemList"), nullptr);
    TabTo("txtChemical");
    for (const char* name : {"benzene", "toluene", "ethylbenzene"}) {
        Press(Qt::Key_A, Qt::ControlModifier);
        Type(QString::fromLatin1(name));
        Press(Qt::Key_Return);
    }
    TabTo("ChemGrid");
    Press(Qt::Key_Home, Qt::ControlModifier);
    Press(Qt::Key_Tab);
    for (const char* concentration : {"0.5", "2", "1"}) {
        Type(QString::fromLatin1(concentration));
        Press(Qt::Key_Return);
        Press(Qt::Key_Down);
    }
    Alt(Qt::Key_N);

    ASSERT_NE(Arrive("frmLAEChemProps"), nullptr);
    Alt(Qt::Key_N);

    ChildForm* standards = Arrive("frmLAEToxStds3");
    ASSERT_NE(standards, nullptr);
    // Each constituent: its row in the grid, the MCL by its Alt key, Apply, back to the grid.
    TabTo("StdGrid");
    for (int row = 0; row < 3; ++row) {
        Alt(Qt::Key_M);
        Alt(Qt::Key_A);
        TabTo("StdGrid", true);
        Press(Qt::Key_Down);
    }
    EXPECT_EQ(Db::Scalar("SELECT COUNT(*) FROM [LocChems] WHERE [Standard_Name] = 'MCL'").toInt(), 3);
    Alt(Qt::Key_N);

    ASSERT_NE(Arrive("frmLAEInSum"), nullptr);
    Alt(Qt::Key_N);

    ChildForm* runs = Arrive("frmLAERunManager");
    ASSERT_NE(runs, nullptr);
    Alt(Qt::Key_S);
    auto* next = runs->findChild<QPushButton*>("Next_Button");
    ASSERT_TRUE(WaitFor([next] { return next->isEnabled(); })) << "the model runs did not end";
    Alt(Qt::Key_N);

    ASSERT_NE(Arrive("frmLAEOutSum"), nullptr);
    Alt(Qt::Key_D);
    ASSERT_NE(Arrive("frmLAEOutDetails"), nullptr);
    Alt(Qt::Key_S);
    ASSERT_NE(Arrive("frmLAEOutSum"), nullptr);
    Alt(Qt::Key_R);

    ChildForm* final = Arrive("frmFinal");
    ASSERT_NE(final, nullptr);
    EXPECT_FALSE(final->findChild<QLabel*>("lblNatRec")->text().isEmpty());
    Alt(Qt::Key_R);
    QWidget* preview = QApplication::activeWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->objectName(), QStringLiteral("ReportPreview")) << "the report preview has the keyboard";

    QTemporaryDir pdfFolder;
    const QString pdf = pdfFolder.filePath(QStringLiteral("report.pdf"));
    FileDialog::Testing::QueueFileName(pdf);
    Press(Qt::Key_E, Qt::ControlModifier);
    EXPECT_GT(QFileInfo(pdf).size(), 0) << "Ctrl+E did not export the report";
}

// Tier 1 and its results by the keyboard: the view tabs of the summary switch by Ctrl+Tab
// and Ctrl+PgUp from its read-only grid, and the keyboard leaves that grid.
TEST_F(KeyboardWalk, Tier1FromTheMenuToTheFinalScreen)
{
    Alt(Qt::Key_E);
    Press(Qt::Key_1);
    ASSERT_NE(Arrive("frmNEWMUType"), nullptr);
    Alt(Qt::Key_W);
    Alt(Qt::Key_N);

    ASSERT_NE(Arrive("frmNEChemList"), nullptr);
    TabTo("txtChemical");
    Type("benz");
    auto* master = Forms::Find("frmNEChemList")->findChild<QListWidget*>("lstMaster");
    ASSERT_NE(master->currentItem(), nullptr);
    EXPECT_TRUE(master->currentItem()->text().endsWith(" Benzene")) << "the found entry is the current one";
    const int found = master->currentRow();
    Press(Qt::Key_Return);
    TabTo("lstMaster");
    Press(Qt::Key_Down);
    EXPECT_EQ(master->currentRow(), found + 1) << "Down goes on from the found entry";
    TabTo("txtChemical", true);
    Press(Qt::Key_A, Qt::ControlModifier);
    Type("tolu");
    Press(Qt::Key_Return);
    EXPECT_EQ(Forms::Find("frmNEChemList")->findChild<QListWidget*>("lstSelected")->count(), 2);
    Alt(Qt::Key_N);

    ASSERT_NE(Arrive("frmNEConc"), nullptr);
    TabTo("ChemGrid");
    for (const char* concentration : {"0.01", "0.02"}) {
        Type(QString::fromLatin1(concentration));
        Press(Qt::Key_Return);
        Press(Qt::Key_Down);
    }
    Alt(Qt::Key_N);

    ChildForm* summary = Arrive("frmNEOutSum");
    ASSERT_NE(summary, nullptr);
    auto* views = summary->findChild<TabStrip*>("SSTab1");
    TabTo("MCLGrid");
    Press(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(views->CurrentTab(), 1) << "Ctrl+Tab from the grid shows the HBN summary";
    Press(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(views->CurrentTab(), 0) << "Ctrl+PgUp shows the MCL summary again";
    Press(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(views->CurrentTab(), 0) << "the first view stays: the views do not go round";
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(views->CurrentTab(), 1);
    EXPECT_TRUE(WalkFaults(summary).isEmpty()) << WalkFaults(summary).join('\n').toStdString();
    Alt(Qt::Key_D);

    ASSERT_NE(Arrive("frmNEOutDetails"), nullptr);
    Alt(Qt::Key_N);
    Alt(Qt::Key_N);
    Alt(Qt::Key_R);
    ASSERT_NE(Arrive("frmFinal"), nullptr);
}

// The windows off the road of the walks above: the waste pile's infiltration page and the
// dialogs shown inside the main window.
TEST_F(KeyboardWalk, ThePagesOffTheRoad)
{
    AnalysisState& state = AnalysisState::Get();
    state.currentTier = QStringLiteral("Tier 2");
    state.wmuTypeIndex = 2;
    state.wmuTypeCode = QStringLiteral("WP");
    for (const char* form :
         {"frmLAEInfiltWP", "frmValidateConstituent", "frmNewChem2", "frmSelSource", "Chemicals", "TechSup"}) {
        ASSERT_NE(Forms::Show(QString::fromLatin1(form)), nullptr) << form;
        QApplication::processEvents();
        EXPECT_NE(Arrive(form), nullptr);
    }
}

// The five introduction pages from the Help menu: the definition links of page 3 are reached
// by Tab and opened by Enter.
TEST_F(KeyboardWalk, TheIntroductionAndItsDefinitionLinks)
{
    Alt(Qt::Key_H);
    Press(Qt::Key_I);
    for (const char* page : {"frmIntro1", "frmIntro2"}) {
        ASSERT_NE(Arrive(page), nullptr);
        Alt(Qt::Key_N);
    }
    ChildForm* third = Arrive("frmIntro3");
    ASSERT_NE(third, nullptr);

    auto* link = qobject_cast<QLabel*>(Focus());
    ASSERT_NE(link, nullptr) << "the page opens on its first link, not on " << NameOf(Focus()).toStdString();
    const QString term = link->text().trimmed();
    Press(Qt::Key_Return);
    ChildForm* definitions = Forms::Find("frmDefWin");
    ASSERT_NE(definitions, nullptr) << "Enter opens no definition";
    EXPECT_TRUE(definitions->Caption().contains(term, Qt::CaseInsensitive)) << definitions->Caption().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowActive(definitions));
    Press(Qt::Key_Escape);
    EXPECT_EQ(Forms::Find("frmDefWin"), nullptr) << "Esc closes the definition";
    Alt(Qt::Key_N);
    ASSERT_NE(Arrive("frmIntro4"), nullptr);
    Alt(Qt::Key_N);
    ASSERT_NE(Arrive("frmIntro5"), nullptr);
}

} // namespace
