/*
 * Shared helpers of the site pages: a strip of the four site step tabs with one made current, and
 * an all-or-nothing store of grid rows inside one database transaction.
 */
#include "tier2_site/SiteGridEditing.h"

#include "core/Database.h"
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

bool StoreEveryRow(int count, const std::function<bool(int row, QString* error)>& store, QString* error)
{
    Db::Transaction transaction;
    if (!transaction.IsActive()) {
        *error = transaction.Error();
        return false;
    }
    // The first row whose store fails ends the loop, and its error is returned without a commit.
    for (int row = 0; row < count; ++row)
        if (!store(row, error))
            return false;
    if (transaction.Commit())
        return true;
    *error = transaction.Error();
    return false;
}
