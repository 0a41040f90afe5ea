#pragma once

#include "core/Database.h"

#include <QString>
#include <QStringList>

// The Tier 1 constituent selection, kept in [SelChems]. List entries are those of
// ConstituentEntry.
namespace Tier1Selection {

// The shipped constituents for the filter ("All", "Metals", "Organics") in the
// order ("Name" or "CAS"); constituents the user added never appear.
QStringList MasterEntries(const QString& filter, const QString& sortOrder);

// The index of the first entry whose text (the name alone when byName) begins
// with typed, letter case ignored; -1 when none does.
int FindEntry(const QStringList& entries, const QString& typed, bool byName);

// The stored selection, in the table's own order, names trimmed.
[[nodiscard]] Db::ReadList<QString> StoredEntries();

// Makes [SelChems] hold exactly these constituents: new ones get a row without a
// concentration, kept ones keep theirs, the rest are deleted. False, with the reason, when
// nothing could be changed.
bool StoreSelection(const QStringList& entries, QString* error = nullptr);

} // namespace Tier1Selection
