#include "SitePart1Fixture.h"

namespace {

// The named controls in the order Tab reaches them, starting from the form.
QStringList TabSequence(ChildForm* form, const QStringList& names)
{
    QStringList seen;
    QWidget* widget = form;
    do {
        widget = widget->nextInFocusChain();
        if (names.contains(widget->objectName()) && !seen.contains(widget->objectName()))
            seen.append(widget->objectName());
    } while (widget != form && seen.size() < names.size());
    return seen;
}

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
        EXPECT_EQ(TabSequence(form, c.order), c.order) << c.form;
        form->Unload();
        Settle();
    }
}

} // namespace
