#pragma once

#include "core/Database.h"

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <optional>

// Reads and writes of the constituent tables: `Chemical Data`, `SourceBridge` and
// `Source_Ref`. They only grow: one constituent or one source at a time.
namespace ConstituentDb {

// The constituent row of a CAS number; none when no row has it.
Db::Lookup<QSqlRecord> ConstituentByCas(qint64 cas, const QSqlDatabase& db = Db::Connection());
// The first constituent row whose name is the same as name (SameName).
Db::Lookup<QSqlRecord> ConstituentByName(const QString& name, const QSqlDatabase& db = Db::Connection());

// Whether two constituent names are the same name: letter case is ignored in every script,
// with the full folding that makes "STRASSE" the same as "straße", and a letter with an
// accent is the same whether it is typed as one character or two. (Dotless i counts as i.)
bool SameName(const QString& a, const QString& b);
// The form SameName compares.
QString FoldedName(const QString& name);

// Every stored CAS number, ascending (rows without one left out).
QList<int> CasNumbers(const QSqlDatabase& db = Db::Connection());
// Every stored name in the database's name order (rows without one left out).
QStringList Names(const QSqlDatabase& db = Db::Connection());

// What the browser shows as the data source of a property: "N/A" when the constituent
// has no SourceBridge row for sourceRef (compared without regard to case), empty when
// the row records no source, else the source's short citation ("N/A" when the row points
// at no stored source).
QString PropertySourceText(int cas, const QString& sourceRef, const QSqlDatabase& db = Db::Connection());

struct Source {
    int referenceNumber = 0;
    QString source;
    QString fullSource;
    int index = 0;
};

// Every source, by its position in the data-source list (`Index`).
QList<Source> Sources(const QSqlDatabase& db = Db::Connection());
// The source at a drop-down position; none when no row holds it.
Db::Lookup<Source> SourceAtIndex(int index, const QSqlDatabase& db = Db::Connection());
// The full citation of the source whose short citation is exactly source (case and
// blanks count); none when no source has that text.
Db::Lookup<QString> FullSourceOf(const QString& source, const QSqlDatabase& db = Db::Connection());
// Whether a source's short citation is exactly source.
[[nodiscard]] Db::Lookup<bool> SourceStored(const QString& source, const QSqlDatabase& db = Db::Connection());

// Appends a source numbered one above the highest stored (`Reference Number` 1 and
// `Index` 2 in an empty table). None, with the reason, when it could not be stored.
std::optional<Source> AddSource(const QString& source, const QString& fullSource,
                                const QSqlDatabase& db = Db::Connection(), QString* error = nullptr);

// Whether the shipped list of metals names the CAS number.
Db::Lookup<bool> IsMetal(qint64 cas, const QSqlDatabase& db = Db::Connection());

// The last digit of a CAS registry number is the check digit of the others.
bool HasValidCheckDigit(qint64 cas);

// A new constituent as it is stored.
struct NewConstituent {
    int cas = 0;
    QString name;
    QString chemicalType = QStringLiteral("O");
    // `Chemical Data` columns and their values; columns not listed stay empty.
    QList<QPair<QString, double>> values;
    // The SourceBridge rows in storing order; a null RefNumber records no source.
    QList<QPair<QString, std::optional<int>>> sources;
};

enum class AddResult { Added, CasTaken, NameTaken, Failed };

// Stores the constituent row and its source rows in one transaction, after checking
// inside it that neither the CAS number nor the name (SameName) is stored; any failure,
// a read among them, leaves nothing behind.
AddResult AddConstituent(const NewConstituent& constituent, const QSqlDatabase& db = Db::Connection(),
                         QString* error = nullptr);

} // namespace ConstituentDb
