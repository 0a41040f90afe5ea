// The result lines of a saved ".zlk": one line per result file, its name in 40 columns
// and then its values.
#include "core/SavedAnalysisInternal.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/ProgramFolder.h"
#include "core/ResultFields.h"
#include "core/TextFile.h"
#include "core/VASKRun.h"

#include <QSet>
#include <QSqlRecord>

namespace Analysis {

namespace {

constexpr int kResultNameWidth = 40;

enum class ResultKind { Parent, Daughter };

// A result file (or saved line) belongs to a constituent when its name is the CAS
// digits and "_"; a parent's name goes on with the WMU code, a daughter's with the
// parent's CAS digits.
bool BelongsTo(const QString& name, const QString& casDigits, ResultKind kind)
{
    const QString prefix = casDigits + QLatin1Char('_');
    if (!name.startsWith(prefix))
        return false;
    const QChar next = name.size() > prefix.size() ? name.at(prefix.size()).toUpper() : QChar();
    const bool parentName = next == QLatin1Char('L') || next == QLatin1Char('S') || next == QLatin1Char('W');
    return parentName == (kind == ResultKind::Parent);
}

struct ResultSource {
    QString casDigits;
    bool hasExposureDuration = false;
};

// The constituents of one table in table order, each CAS once.
QList<ResultSource> ResultSources(const QString& schema, const QString& table)
{
    QList<ResultSource> sources;
    QSet<QString> seen;
    const QList<QSqlRecord> rows =
        Db::Rows(QStringLiteral("SELECT [CAS], [Exposure_Duration] FROM %1.%2 ORDER BY rowid")
                     .arg(Db::Quoted(schema), Db::Quoted(table)));
    for (const QSqlRecord& row : rows) {
        if (row.isNull(0))
            continue;
        const QString digits = QString::number(row.value(0).toLongLong());
        if (seen.contains(digits))
            continue;
        seen.insert(digits);
        sources.append({digits, !row.isNull(1)});
    }
    return sources;
}

// A result file whose earlier result a run voided, and no later run replaced.
bool IsVoidedResult(const QString& name)
{
    const auto& voided = AnalysisState::Get().voidedResults;
    const auto it = voided.find(name.toUpper());
    return it != voided.end() && !it.value();
}

} // namespace

namespace Internal {

QStringList ResultLines(const QStringList& carriedOver, const QString& schema)
{
    // A voided result's saved line is older than the run that voided it.
    const auto& voided = AnalysisState::Get().voidedResults;
    const QString runFolder = ProgramFolder::RunFolder();
    QStringList resultFiles =
        QDir(runFolder).entryList({QStringLiteral("*.sat")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    resultFiles.removeIf([](const QString& name) { return name.size() > kResultNameWidth; });

    QHash<QString, QStringList> filesByCas;
    for (const QString& name : std::as_const(resultFiles))
        filesByCas[name.section(QLatin1Char('_'), 0, 0)].append(name);

    QStringList lines;
    auto addLines = [&](const QString& table, ResultKind kind) {
        for (const ResultSource& source : ResultSources(schema, table)) {
            bool fromFiles = false;
            for (const QString& name : filesByCas.value(source.casDigits)) {
                if (!BelongsTo(name, source.casDigits, kind) || IsVoidedResult(name))
                    continue;
                fromFiles = true;
                // One read of the file serves all its results; a file that cannot be
                // read gives -999 for each of them.
                const VASKRun::SatResults read = VASKRun::ReadSatResults(runFolder + QLatin1Char('/') + name);
                QList<double> values = {read.For(QStringLiteral("MCL")), read.For(QStringLiteral("Cancer")),
                                        read.For(QStringLiteral("NonCancer"))};
                if (source.hasExposureDuration)
                    values.append(read.For(QStringLiteral("User")));
                lines.append(FormatSavedResultLine(name, values));
            }
            if (fromFiles)
                continue;
            for (const QString& line : carriedOver)
                if (BelongsTo(line, source.casDigits, kind) &&
                    !voided.contains(line.left(kResultNameWidth).trimmed().toUpper()))
                    lines.append(line);
        }
    };
    addLines(QStringLiteral("LocChems"), ResultKind::Parent);
    addLines(QStringLiteral("LocDChems"), ResultKind::Daughter);
    return lines;
}

QStringList SavedResultLinesOf(const QStringList& fileLines)
{
    QStringList results;
    for (qsizetype i = kHeaderLines; i < fileLines.size(); ++i)
        if (!fileLines.at(i).isEmpty())
            results.append(fileLines.at(i));
    return results;
}

} // namespace Internal

QString FormatResultValue(double value)
{
    return ResultFields::ValueText(value);
}

QString FormatSavedResultLine(const QString& resultFileName, const QList<double>& values)
{
    return ResultFields::SavedLine(resultFileName, values);
}

std::optional<QList<double>> SavedResultValues(const QString& line)
{
    return ResultFields::SavedValues(line);
}

QStringList ReadSavedResultLines(const QString& path, bool* ok, QString* error)
{
    bool read = false;
    const QStringList lines = TextFile::ReadLines(path, Internal::kMaxSavedFileBytes, &read, error);
    if (ok)
        *ok = read;
    return Internal::SavedResultLinesOf(lines);
}

} // namespace Analysis
