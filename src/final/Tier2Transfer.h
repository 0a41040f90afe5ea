#pragma once

#include "core/Database.h"

#include <QString>
#include <QStringList>

// Carrying a finished Tier 1 selection into Tier 2: the Tier 2 constituent tables are
// rebuilt from the selection and the daughter products each constituent forms.
namespace Final {

struct TransferResult {
    bool ok = false;
    QString error;              // why the database refused a read or a write; the tables are as they were
    QStringList passedOver;     // constituents and daughter products the constituent database lacks
    bool metalSelected = false; // a carried constituent is a metal
};

// Empties LocChems and LocDChems and fills them from SelChems and DChemicals, in one
// transaction. A constituent or daughter product without a Chemical Data row is passed
// over (a passed-over constituent takes its daughter products with it) and named in
// passedOver; a constituent that cannot be read is a failure, not a passed-over one.
TransferResult RebuildTier2Constituents(const QSqlDatabase& db = Db::Connection());

} // namespace Final
