#pragma once

#include "core/Database.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <optional>

// ChemicalName .. HLC_Source, in the order CopyConstituentData fills them.
const QStringList& ConstituentCopyColumns();

// One constituent's copy: its values, none when `Chemical Data` has no row for it; or,
// when the constituent database could not be read, the reason (and no values).
struct ConstituentData {
    std::optional<QVariantList> values;
    QString error;
    bool failed = false;
};

// Values for ConstituentCopyColumns() of one constituent from its `Chemical Data` row and the
// source lookup (first joined SourceBridge/Source_Ref row; none gives a null QVariant).
ConstituentData CopyConstituentData(int cas, const QSqlDatabase& db = Db::Connection());

// The same copy for many constituents in a row: the source lookup is read once and the
// `Chemical Data` query prepared once.
class ConstituentCopier {
public:
    explicit ConstituentCopier(const QSqlDatabase& db = Db::Connection());

    ConstituentData Copy(int cas);

private:
    QSqlQuery chemical_;
    // CAS -> lower-case source column name -> source text of its first joined row.
    QHash<int, QHash<QString, QVariant>> sources_;
    QString error_;   // why the lookup or the statement could not be read or prepared
};
