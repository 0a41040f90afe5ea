#include "tier2_site/SiteGridEditing.h"

#include "platform/TabStrip.h"

TabStrip* NewSiteStepTabs(QWidget* page, int ownTab)
{
    auto* tabs = new TabStrip(page);
    tabs->AddTab(QStringLiteral("WMU Type (16)"));
    tabs->AddTab(QStringLiteral("WMU Parameters (17)"));
    tabs->AddTab(QStringLiteral("Subsurface Parameters (18)"));
    tabs->AddTab(QStringLiteral("Infiltration (19)"));
    tabs->SetCurrentTabSilently(ownTab);
    return tabs;
}
