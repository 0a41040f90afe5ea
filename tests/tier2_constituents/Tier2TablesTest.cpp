/*
 * Page-fixture tests for two rules. Property overrides and toxicity standards write every row of a
 * CAS in LocChems and LocDChems, or none. metalSelected is cleared when the analysis is reset and
 * is restored from whichever saved analysis is opened.
 */
#include "Tier2ChemFixture.h"

#include "core/AnalysisOps.h"
#include "shell/AnalysisCommands.h"
#include "tier2_constituents/ConstituentProperties.h"
#include "tier2_constituents/Tier2Store.h"
#include "tier2_constituents/ToxicityStandards.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

using Tier2TablesTest = Tier2PageTest;

// An override and a standard reach every row of the CAS or none: a refused daughter row
// rolls the parent's row back too.
TEST_F(Tier2TablesTest, OverrideAndStandardAreAllOrNothing)
{
    ASSERT_TRUE(StoreTier2Constituents({{"127-18-4", "Tetrachloroethylene", "10"},
                                        {"79-01-6", "Trichloroethylene", "4"}},
                                       true));
    // TCE is both a parent row in LocChems and a daughter row of PCE in LocDChems. Refusing every
    // daughter update must therefore also roll back its LocChems update.
    Sql("CREATE TRIGGER [Refused] BEFORE UPDATE ON [LocDChems] BEGIN SELECT RAISE(ABORT, 'refused'); END");
    QString error;
    EXPECT_FALSE(ChemProps::StoreOverride(79016, {"2", 2.0, "lab"}, ChemProps::UserValue{"1", 1.0, "lab"}, &error));
    EXPECT_TRUE(error.contains("refused"));
    EXPECT_TRUE(Db::Scalar("SELECT [Kd] FROM [LocChems] WHERE [CAS] = 79016").isNull());
    EXPECT_FALSE(ToxStds::StoreStandard(79016, {"MCL", 0.005, {}, {}}, &error));
    EXPECT_TRUE(Db::Scalar("SELECT [Standard_Name] FROM [LocChems] WHERE [CAS] = 79016").isNull());
}

TEST_F(Tier2TablesTest, MetalSelectedIsClearedByANewAnalysisAndFollowsTheAnalysisOpened)
{
    // Arsenic sets metalSelected; the file saved next must carry that flag.
    ASSERT_TRUE(StoreTier2Constituents({{"7440-38-2", "Arsenic", "1"}}, true));
    ASSERT_TRUE(AnalysisState::Get().metalSelected);
    const QString metals = folder_->File("metals.zlk");
    ASSERT_TRUE(Analysis::SaveAnalysis(metals));
    ASSERT_TRUE(StoreTier2Constituents({{"71-43-2", "Benzene", "1"}}, true));
    const QString organics = folder_->File("organics.zlk");
    ASSERT_TRUE(Analysis::SaveAnalysis(organics));

    // Clearing the analysis must clear the flag, or the open checks below would pass trivially.
    Analysis::ResetAnalysisData();
    EXPECT_FALSE(AnalysisState::Get().metalSelected);

    // OpenAnalysis shows the frmOpen form. The zero-delay timer fires once events run during that
    // call, picks optOpen_1 and clicks Open, so the test needs no user.
    const auto open = [](const QString& path) {
        QTimer::singleShot(0, [] {
            ChildForm* dialog = Forms::Find(QStringLiteral("frmOpen"));
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QRadioButton*>(QStringLiteral("optOpen_1"))->setChecked(true);
            dialog->findChild<QPushButton*>(QStringLiteral("btnOpen"))->click();
        });
        return Analysis::OpenAnalysis(path);
    };
    ASSERT_TRUE(open(metals));
    EXPECT_TRUE(AnalysisState::Get().metalSelected);
    ASSERT_TRUE(open(organics));
    EXPECT_FALSE(AnalysisState::Get().metalSelected);
}

} // namespace
