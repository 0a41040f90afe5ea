/*
 * Drives the real main window through Tier 1 as a user would, from the WMU type page to the final
 * screen: it picks a landfill, searches for and adds four constituents, types their concentrations
 * and checks each constituent's MCL and HBN result, the two stored recommendations and the final
 * page's label. Widgets are found by form name and object name through Forms::Find. Each click is
 * followed by a flush of deferred deletions, so a page that a click closed is gone before the next
 * lookup.
 */
#include "core/AnalysisState.h"
#include "platform/DataGrid.h"
#include "platform/Forms.h"
#include "shell/AnalysisCommands.h"
#include "shell/frmMain.h"
#include "support/TestProgramFolder.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A person's walk through Tier 1 on the shipped database: a landfill with four real
// constituents, from the WMU type page to the final screen, with the results checked
// by hand against the shipped thresholds.
TEST(ShippedTier1Walk, LandfillWithFourConstituentsNeedsACompositeLiner)
{
    TestProgramFolder folder(TestProgramFolder::Database::Built);
    // The analysis state and window layout are process-wide singletons, so they are reset before
    // the window is built; otherwise an earlier test's choices would show up on these pages.
    AnalysisState::Get() = AnalysisState{};
    WindowLayout::Get() = WindowLayout{};
    auto main = std::make_unique<frmMain>();
    main->resize(1280, 960);
    main->show();
    Analysis::ResetAnalysis();
    // Sends only the posted DeferredDelete events, which destroys objects queued with deleteLater
    // without running the rest of the event loop.
    const auto settle = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); };
    // Returns nullptr when the form is not loaded or has no child of that name, so a missing page
    // fails the assertion below instead of crashing.
    const auto child = [](const char* form, const char* name) {
        ChildForm* page = Forms::Find(QString::fromLatin1(form));
        return page ? page->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
    };
    // An ASSERT inside this void lambda returns only from the lambda. After a failed lookup the
    // test goes on, and the later assertions report the damage.
    const auto click = [&](const char* form, const char* name) {
        auto* button = qobject_cast<QAbstractButton*>(child(form, name));
        ASSERT_NE(button, nullptr) << form << "." << name;
        button->click();
        settle();
    };

    main->mnuEvaluationNational_Click();
    click("frmNEWMUType", "optLF");
    click("frmNEWMUType", "NextButton");
    auto* search = qobject_cast<QLineEdit*>(child("frmNEChemList", "txtChemical"));
    ASSERT_NE(search, nullptr);
    // The box is cleared before each name, so the search sees only the new name. The entry it
    // selects is the one Add moves across.
    for (const char* name : {"arsenic", "benzene", "lead", "trichloroethylene"}) {
        search->clear();
        QTest::keyClicks(search, QString::fromLatin1(name));
        click("frmNEChemList", "cmdAdd");
    }
    click("frmNEChemList", "NextButton");

    // Concentrations in mg/L, in the grid's CAS order.
    auto* grid = qobject_cast<DataGrid*>(child("frmNEConc", "ChemGrid"));
    ASSERT_NE(grid, nullptr);
    const QMap<QString, QString> concentrations{
        {"Benzene", "0.01"}, {"Trichloroethylene", "0.2"}, {"Lead", "0.03"}, {"Arsenic", "0.05"}};
    ASSERT_EQ(grid->Rows(), 4);
    // The grid lists rows in CAS order, so each concentration is looked up by the name in column 1
    // and typed into column 2.
    for (int row = 0; row < grid->Rows(); ++row)
        EXPECT_TRUE(grid->EditCell(row, 2, concentrations.value(grid->CellText(row, 1))));
    click("frmNEConc", "NextButton");

    // Landfill thresholds (no / single / composite liner): arsenic MCL 0.06 / 0.14 / 5 and
    // HBN 0.0034 / 0.0082 / 5; benzene MCL 0.0085 / 0.015 / 0.5 and HBN 0.011 / 0.019 / 0.5;
    // lead MCL 4.1 with no HBN; trichloroethylene MCL 0.0085 / 0.015 / 0.5, HBN 0.0071 / 0.013 / 0.5.
    auto* mcl = qobject_cast<DataGrid*>(child("frmNEOutSum", "MCLGrid"));
    auto* hbn = qobject_cast<DataGrid*>(child("frmNEOutSum", "HBNGrid"));
    ASSERT_NE(mcl, nullptr);
    QMap<QString, QString> mclResult, hbnResult;
    for (int row = 0; row < mcl->Rows(); ++row) {
        mclResult.insert(mcl->CellText(row, 1), mcl->CellText(row, 2));
        hbnResult.insert(hbn->CellText(row, 1), hbn->CellText(row, 2));
    }
    // The concentration is compared with the no-liner, then single, then composite threshold.
    // Arsenic 0.05 ≤ MCL 0.06 gives no liner. Benzene 0.01 > 0.0085 but ≤ 0.015 gives a single
    // liner. Lead 0.03 ≤ 4.1. TCE 0.2 > 0.015 but ≤ 0.5 gives a composite liner.
    EXPECT_EQ(mclResult, (QMap<QString, QString>{{"Arsenic", "No Liner"}, {"Benzene", "Single Liner"},
                                                 {"Lead", "No Liner"}, {"Trichloroethylene", "Composite Liner"}}));
    // Arsenic 0.05 > 0.0082 but ≤ 5 gives composite. Benzene 0.01 ≤ 0.011 gives no liner. Lead has
    // no HBN threshold, and TCE 0.2 > 0.013 gives composite.
    EXPECT_EQ(hbnResult, (QMap<QString, QString>{{"Arsenic", "Composite Liner"}, {"Benzene", "No Liner"},
                                                 {"Lead", "HBN Not Available"},
                                                 {"Trichloroethylene", "Composite Liner"}}));
    // The overall recommendation is the most demanding single result, which is composite for both
    // standards here.
    EXPECT_EQ(AnalysisState::Get().tier1MclRecommendation, "Composite Liner");
    EXPECT_EQ(AnalysisState::Get().tier1HbnRecommendation, "Composite Liner");

    click("frmNEOutSum", "NextButton");
    click("frmNEOutSum", "NextButton");
    auto* recommendation = qobject_cast<QLabel*>(child("frmFinal", "lblNatRec"));
    ASSERT_NE(recommendation, nullptr);
    EXPECT_EQ(recommendation->text(), "Composite Liner");

    // Every loaded child form is deleted before the main window, and the final settle flushes what
    // those deletions queued.
    for (ChildForm* form : Forms::Loaded())
        delete form;
    main.reset();
    settle();
}

} // namespace
