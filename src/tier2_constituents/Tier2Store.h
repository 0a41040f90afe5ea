#pragma once

#include "core/Database.h"

#include <QList>
#include <QString>

// One row of the Tier 2 constituent list as the page shows it.
struct ChemListRow {
    QString casText;        // as FormatCAS writes it
    QString name;
    QString concentration;  // as typed; empty until given
};

// Stores the constituent list into [LocChems] and [LocDChems] and sets metalSelected:
// new parents get their properties and their daughter products, kept parents their new
// concentration (and, with refreshDaughters, their daughters' concentrations and any
// daughter rows they lack), parents no longer listed go with their daughters.
// All or nothing: false (with the reason) when the database refused a change.
bool StoreTier2Constituents(const QList<ChemListRow>& rows, bool refreshDaughters, QString* error = nullptr,
                            const QSqlDatabase& db = Db::Connection());


