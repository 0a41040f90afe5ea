/*
 * Loads each of four tier-2 site pages with a surface impoundment type and a water table depth of
 * -1, and checks that tabbing reaches the listed controls in exactly the listed order. Each page
 * is unloaded and the fixture settles before the next page is loaded, so only one is open at a
 * time.
 */
#include "SitePart1Fixture.h"
#include "support/TabSequence.h"

namespace {

using TabOrderTest = site_part1::SitePagesFixture;

// Tab moves through a page in the order a person reads it.
TEST_F(TabOrderTest, SitePagesFollowTheScreen)
{
    AnalysisState::Get().wmuTypeCode = QStringLiteral("SI");
    AnalysisState::Get().waterTableDepth = -1.0f;
    const struct {
        const char* form;
        QStringList order;
    } cases[] = {
        {"frmLAEWMUParams", {"cboDISW", "LPGrid", "BackButton", "DefaultsButton", "NextButton"}},
        {"frmLAEInfiltLF", {"SoilTypeList", "cmdselected_cities", "CalInfGrid", "RechargeGrid", "BackButton",
                            "NextButton"}},
        {"frmLAEInfiltWP", {"SoilTypeList", "ConductivityList", "cmdselected_cities", "CalInfGrid", "RechargeGrid",
                            "BackButton", "NextButton"}},
        {"frmLAEInfiltUD", {"SoilTypeList", "InfilGrid", "cmdselected_cities", "RechargeGrid", "BackButton",
                            "NextButton"}},
    };
    for (const auto& c : cases) {
        ChildForm* form = Forms::Load(QString::fromLatin1(c.form));
        ASSERT_NE(form, nullptr) << c.form;
        // The page name follows each failure so a broken case can be told apart from the others.
        EXPECT_EQ(TabSequence(form, c.order), c.order) << c.form;
        form->Unload();
        Settle();
    }
}

} // namespace
