#pragma once

#include "core/Database.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

#include <optional>

// ChemicalName .. HLC_Source, in the order CopyConstituentData fills them.
const QStringList& ConstituentCopyColumns();

// Values for ConstituentCopyColumns() of one constituent from its `Chemical Data` row and the
// source lookup (first joined SourceBridge/Source_Ref row; none gives a null QVariant);
// std::nullopt when `Chemical Data` has no row for cas.
std::optional<QVariantList> CopyConstituentData(int cas, const QSqlDatabase& db = Db::Connection());
