// The result lines of a saved ".zlk": one line per result file, its name in 40 columns
// and then its values.
#include "core/SavedAnalysisInternal.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/ProgramFolder.h"
#include "core/TextFile.h"
#include "core/VASKRun.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>

#include <cmath>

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
QList<ResultSource> ResultSources(const QString& table)
{
    QList<ResultSource> sources;
    QSet<QString> seen;
    const QList<QSqlRecord> rows = Db::Rows(
        QStringLiteral("SELECT [CAS], [Exposure_Duration] FROM %1 ORDER BY rowid").arg(Db::Quoted(table)));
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

QStringList ResultLines(const QStringList& carriedOver)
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
        for (const ResultSource& source : ResultSources(table)) {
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

} // namespace Internal

QString FormatResultValue(double value)
{
    return QString::number(value, 'E', 4);
}

QString FormatSavedResultLine(const QString& resultFileName, const QList<double>& values)
{
    QString line = resultFileName.leftJustified(kResultNameWidth, QLatin1Char(' '));
    for (int i = 0; i < values.size(); ++i) {
        line += FormatResultValue(values.at(i));
        if (i < 3)
            line += QStringLiteral("   ");
    }
    return line;
}

std::optional<QList<double>> SavedResultValues(const QString& line)
{
    // By the line's fixed layout: a negative value is one column wider and moves the fields
    // after it, so each field begins three blanks after the one before ends.
    static const QRegularExpression layout(QStringLiteral(
        "\\A.{40}(-?\\d\\.\\d{4}E[+-]\\d{2,3})   (-?\\d\\.\\d{4}E[+-]\\d{2,3})   (-?\\d\\.\\d{4}E[+-]\\d{2,3})"
        "(?:   (-?\\d\\.\\d{4}E[+-]\\d{2,3})?)? *\\z"));
    const QRegularExpressionMatch match = layout.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    QList<double> values;
    for (int field = 1; field <= match.lastCapturedIndex(); ++field) {
        const double value = match.capturedView(field).toDouble();
        if (!std::isfinite(value))
            return std::nullopt;
        values.append(value);
    }
    return values;
}

QStringList ReadSavedResultLines(const QString& path, bool* ok, QString* error)
{
    bool read = false;
    const QStringList lines = TextFile::ReadLines(path, Internal::kMaxSavedFileBytes, &read, error);
    if (ok)
        *ok = read;
    QStringList results;
    if (!read)
        return results;
    for (qsizetype i = Internal::kHeaderLines; i < lines.size(); ++i)
        if (!lines.at(i).isEmpty())
            results.append(lines.at(i));
    return results;
}

std::optional<QStringList> CarriedOverResults(const QString& openFile, QString* reason)
{
    if (openFile.isEmpty() || openFile.compare(QLatin1String("Untitled.zlk"), Qt::CaseInsensitive) == 0 ||
        !QFileInfo::exists(openFile))
        return QStringList();
    bool ok = false;
    QString error;
    const QStringList lines = ReadSavedResultLines(openFile, &ok, &error);
    if (!ok) {
        if (reason)
            *reason = QStringLiteral("The results saved in %1 cannot be read: %2").arg(openFile, error);
        return std::nullopt;
    }
    return lines;
}

} // namespace Analysis
