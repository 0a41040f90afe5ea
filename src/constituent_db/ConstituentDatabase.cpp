/*
 * Reads and writes the constituent tables through the Db helpers. Single-row lookups go through
 * FirstRow and return a Db::Lookup, so a caller can tell a row that was not found from a read that
 * failed. The list readers (CasNumbers, Names, Sources) step through a Db::Run query and return
 * only the rows they read, with no failure of their own. AddSource and AddConstituent each open a
 * Db::Transaction before their first read, so what they check or number and what they insert
 * commit together. A failure returns before Commit is reached.
 */
#include "constituent_db/ConstituentDatabase.h"

#include "core/Display.h"

#include <QSqlQuery>

namespace ConstituentDb {

namespace {

// Three outcomes: a failed read becomes a Failure carrying its error, no rows becomes the empty
// lookup, and otherwise the first row is returned. Any further rows are dropped, so each caller's
// "order by" decides which row wins when several match.
Db::Lookup<QSqlRecord> FirstRow(const QSqlDatabase& db, const QString& sql, const QVariantList& params)
{
    const Db::RowSet rows = Db::Rows(db, sql, params);
    if (rows.Failed())
        return Db::Lookup<QSqlRecord>::Failure(rows.Error());
    if (rows.isEmpty())
        return {};
    return rows.first();
}

// Maps a `Source_Ref` record onto Source; the bracketed column names with blanks are read as they
// are stored.
Source SourceFrom(const QSqlRecord& row)
{
    return {Db::Integer(row, QStringLiteral("Reference Number")), Db::Text(row, QStringLiteral("Source")),
            Db::Text(row, QStringLiteral("Full Source")), Db::Integer(row, QStringLiteral("Index"))};
}

} // namespace

Db::Lookup<QSqlRecord> ConstituentByCas(qint64 cas, const QSqlDatabase& db)
{
    return FirstRow(db, QStringLiteral("Select * from [Chemical Data] where CAS = ?"), {cas});
}

// Every named row is read in rowid order, and the first whose folded name equals the folded
// argument is returned, so among look-alike names the earliest stored row wins. Each call folds
// every stored name again.
Db::Lookup<QSqlRecord> ConstituentByName(const QString& name, const QSqlDatabase& db)
{
    // The database folds only ASCII letters, so the names are compared here.
    const Db::RowSet rows =
        Db::Rows(db, QStringLiteral("Select * from [Chemical Data] where ChemicalName is not null order by rowid"));
    if (rows.Failed())
        return Db::Lookup<QSqlRecord>::Failure(rows.Error());
    const QString folded = FoldedName(name);
    for (const QSqlRecord& row : rows)
        if (FoldedName(Db::Text(row, QStringLiteral("ChemicalName"))) == folded)
            return row;
    return {};
}

QString FoldedName(const QString& name)
{
    // Qt folds case one character to one; its upper-case mapping is the full one (ß to
    // SS, the ligature ﬁ to FI). Folding what that gives, until nothing changes (ẞ folds
    // to ß first), reaches the full folding; decomposing makes Ä and A with a combining
    // diaeresis the same.
    QString text = name.normalized(QString::NormalizationForm_D);
    // Worked example: "Straße" upper-cases to "STRASSE" and folds to "strasse"; the next round
    // gives the same text and breaks. The dotless ı goes to "I" and then to "i". Four rounds is a
    // hard cap.
    for (int round = 0; round < 4; ++round) {
        const QString next = text.toUpper().toCaseFolded();
        if (next == text)
            break;
        text = next;
    }
    // Normalized again so the result is decomposed whatever the case mappings produced.
    return text.normalized(QString::NormalizationForm_D);
}

bool SameName(const QString& a, const QString& b)
{
    return FoldedName(a) == FoldedName(b);
}

QList<int> CasNumbers(const QSqlDatabase& db)
{
    QList<int> numbers;
    QSqlQuery query = Db::Run(db, QStringLiteral("Select CAS from [Chemical Data] where CAS is not null order by CAS"));
    while (query.next())
        numbers.append(query.value(0).toInt());
    return numbers;
}

QStringList Names(const QSqlDatabase& db)
{
    QStringList names;
    QSqlQuery query = Db::Run(
        db, QStringLiteral("Select ChemicalName from [Chemical Data] where ChemicalName is not null order by ChemicalName"));
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

// Only the value of each lookup is read, never its failure flag. No bridge row gives "N/A". A
// bridge row whose RefNumber is null gives empty text. A RefNumber with no `Source_Ref` row gives
// "N/A" again.
QString PropertySourceText(int cas, const QString& sourceRef, const QSqlDatabase& db)
{
    const auto bridge = FirstRow(
        db, QStringLiteral("Select RefNumber from [SourceBridge] where CAS = ? and SourceRef = ? order by rowid"),
        {cas, sourceRef}).value;
    if (!bridge)
        return QStringLiteral("N/A");
    if (Db::IsNull(*bridge, QStringLiteral("RefNumber")))
        return QString();
    const auto source = FirstRow(db, QStringLiteral("Select Source from [Source_Ref] where [Reference Number] = ?"),
                                 {Db::Integer(*bridge, QStringLiteral("RefNumber"))}).value;
    return source ? Db::Text(*source, QStringLiteral("Source")) : QStringLiteral("N/A");
}

QList<Source> Sources(const QSqlDatabase& db)
{
    QList<Source> sources;
    // Sources sharing an `Index` keep their storing order through rowid.
    QSqlQuery query = Db::Run(db, QStringLiteral("Select * from [Source_Ref] order by [Index], rowid"));
    while (query.next())
        sources.append(SourceFrom(query.record()));
    return sources;
}

Db::Lookup<Source> SourceAtIndex(int index, const QSqlDatabase& db)
{
    // When several rows share a position, the earliest stored one is returned.
    const auto row = FirstRow(db, QStringLiteral("Select * from [Source_Ref] where [Index] = ? order by rowid"), {index});
    if (row.failed)
        return Db::Lookup<Source>::Failure(row.error);
    if (!row.value)
        return {};
    return SourceFrom(*row.value);
}

Db::Lookup<QString> FullSourceOf(const QString& source, const QSqlDatabase& db)
{
    // The column compares without regard to case; a citation is found by its exact text.
    const auto row = FirstRow(
        db, QStringLiteral("Select [Full Source] from [Source_Ref] where Source = ? collate binary order by [Index]"),
        {source});
    if (row.failed)
        return Db::Lookup<QString>::Failure(row.error);
    if (!row.value)
        return {};
    return Db::Text(*row.value, QStringLiteral("Full Source"));
}

Db::Lookup<bool> SourceStored(const QString& source, const QSqlDatabase& db)
{
    const auto row = FirstRow(db, QStringLiteral("Select 1 from [Source_Ref] where Source = ? collate binary"), {source});
    if (row.failed)
        return Db::Lookup<bool>::Failure(row.error);
    return row.value.has_value();
}

std::optional<Source> AddSource(const QString& source, const QString& fullSource, const QSqlDatabase& db,
                                QString* error)
{
    Db::Transaction transaction(db);
    // An aggregate with no group by always returns one row, even for an empty table, so emptiness
    // shows as null maxima rather than as no row. Worked example: highest Reference Number 7 and
    // highest Index 9 give a new source numbered 8 at position 10.
    const auto found = FirstRow(
        db, QStringLiteral("Select max([Reference Number]) as number, max([Index]) as position from [Source_Ref]"), {});
    // The read runs even when the transaction did not start; when both went wrong, the read's
    // error is the one reported.
    if (!transaction.IsActive() || found.failed) {
        if (error)
            *error = found.failed ? found.error : transaction.Error();
        return std::nullopt;
    }
    const std::optional<QSqlRecord>& highest = found.value;
    Source added;
    added.source = source;
    added.fullSource = fullSource;
    // The first source of an empty table takes the first position after the two fixed entries.
    added.referenceNumber = highest && !Db::IsNull(*highest, QStringLiteral("number"))
                                ? Db::Integer(*highest, QStringLiteral("number")) + 1
                                : 1;
    // The position and the reference number are derived separately, so each follows its own
    // column's maximum.
    added.index = highest && !Db::IsNull(*highest, QStringLiteral("position"))
                      ? Db::Integer(*highest, QStringLiteral("position")) + 1
                      : 2;
    // Db::Exec writes its reason into error itself; nothing is committed on this path.
    if (!Db::Exec(db,
                  QStringLiteral("Insert into [Source_Ref] ([Reference Number], Source, [Full Source], [Index]) "
                                 "values (?, ?, ?, ?)"),
                  {added.referenceNumber, source, fullSource, added.index}, error))
        return std::nullopt;
    if (!transaction.Commit()) {
        if (error)
            *error = transaction.Error();
        return std::nullopt;
    }
    return added;
}

Db::Lookup<bool> IsMetal(qint64 cas, const QSqlDatabase& db)
{
    const auto row = FirstRow(db, QStringLiteral("Select 1 from [Metals] where CAS = ?"), {cas});
    if (row.failed)
        return Db::Lookup<bool>::Failure(row.error);
    return row.value.has_value();
}

// Worked example with 7732185: the check digit is 5 and the rest is 773218. Weighting its digits
// from the right by 1, 2, 3 and so on gives 8·1 + 1·2 + 2·3 + 3·4 + 7·5 + 7·6 = 105, and 105 % 10
// == 5. A number below 10 has no digits before the check, so it is refused.
bool HasValidCheckDigit(qint64 cas)
{
    if (cas < 10)
        return false;
    const int check = static_cast<int>(cas % 10);
    qint64 rest = cas / 10;
    qint64 sum = 0;
    for (int weight = 1; rest > 0; ++weight, rest /= 10)
        sum += weight * (rest % 10);
    return sum % 10 == check;
}

AddResult AddConstituent(const NewConstituent& constituent, const QSqlDatabase& db, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return AddResult::Failed;
    };
    // The uniqueness checks repeat inside the transaction, so a constituent stored after an
    // earlier check is still caught here. CasTaken and NameTaken return without committing.
    Db::Transaction transaction(db);
    if (!transaction.IsActive())
        return fail(transaction.Error());
    const auto byCas = ConstituentByCas(constituent.cas, db);
    if (byCas.failed)
        return fail(byCas.error);
    if (byCas.value)
        return AddResult::CasTaken;
    const auto byName = ConstituentByName(constituent.name, db);
    if (byName.failed)
        return fail(byName.error);
    if (byName.value)
        return AddResult::NameTaken;

    // The five fixed columns come first, then one quoted column per value. Worked example: two
    // values give seven columns and "?, ?, ?, ?, ?, ?, ?" as placeholders, one per parameter in
    // the same order.
    QStringList columns{QStringLiteral("[CAS]"), QStringLiteral("[CAS_Str]"), QStringLiteral("[ChemicalName]"),
                        QStringLiteral("[ChemicalType]"), QStringLiteral("[NewChem]")};
    QVariantList params{constituent.cas, zelk::Display::FormatCAS(constituent.cas), constituent.name,
                        constituent.chemicalType, QStringLiteral("TRUE")};
    for (const auto& [column, value] : constituent.values) {
        columns << Db::Quoted(column);
        params << value;
    }
    const QString insert = QStringLiteral("Insert into [Chemical Data] (%1) values (%2)")
                               .arg(columns.join(QStringLiteral(", ")),
                                    QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    QString reason;
    if (!Db::Exec(db, insert, params, &reason))
        return fail(reason);
    for (const auto& [sourceRef, refNumber] : constituent.sources) {
        // A missing reference number is bound as a typed integer null, so the row stores no source
        // rather than a number.
        if (!Db::Exec(db, QStringLiteral("Insert into [SourceBridge] (CAS, SourceRef, RefNumber) values (?, ?, ?)"),
                      {constituent.cas, sourceRef, refNumber ? QVariant(*refNumber) : QVariant(QMetaType(QMetaType::Int))},
                      &reason))
            return fail(reason);
    }
    if (!transaction.Commit())
        return fail(transaction.Error());
    return AddResult::Added;
}

} // namespace ConstituentDb
