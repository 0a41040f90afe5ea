// Model result files and saved result lines as the run list reads them. The input is
// the result file's bytes, then optionally "\n--saved--\n" and the bytes of the saved
// analysis file whose result lines the run list consults first. Each reading must give
// either no result or a number the judging can use, finite and not below 0, and a result
// file or a saved line only gives one when it is whole, each value the one its field
// holds as the program writes it.
#include "FuzzSupport.h"

#include "core/AnalysisState.h"
#include "core/SavedAnalysis.h"
#include "core/TextFile.h"
#include "tier2_runs/RunList.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using fuzz::Require;

void CheckResults(const RunList::StandardResults& results)
{
    for (const std::optional<double>& result : results)
        Require(!result || (std::isfinite(*result) && *result >= 0.0), "a result that is no concentration");
}

void CheckVerdict(const RunList::LinerVerdict& verdict)
{
    for (const RunList::ResultRow& row : verdict.rows)
        Require(std::isfinite(row.result) && row.result >= 0.0, "a judged row without a concentration");
}

bool AnyResult(const RunList::StandardResults& results)
{
    return std::any_of(results.begin(), results.end(), [](const std::optional<double>& r) { return r.has_value(); });
}

// A value as the model and the save write it: of at least 0 with a two-digit exponent,
// 0 only as 0.0000E+00.
const QString kValue = QStringLiteral("(0[.]0000E[+]00|[1-9][.][0-9]{4}E([+][0-9]{2}|-(?!00)[0-9]{2}))");

// What a result file must be for a value to be read from it: a count n of at least 1 in
// columns 25-30 of its first line, one of the next twelve lines naming n realizations and a
// percentile P, lines 14 to n + 13 numbered 1 to n, line n + 14 labelled "Pth percentile"
// and ending with its last field in column 100, and only blank lines after it. Gives that
// percentile line; none when the file is otherwise.
std::optional<QString> PercentileLine(const QStringList& lines)
{
    static const QRegularExpression digits(QStringLiteral("^\\s*(\\d+)\\s*$"));
    const QRegularExpressionMatch count = digits.match(lines.value(0).mid(24, 6));
    const qsizetype n = count.hasMatch() && lines.first().size() >= 30 ? count.captured(1).toLongLong() : 0;
    if (n < 1 || 13 + n >= lines.size())
        return std::nullopt;
    static const QRegularExpression named(QStringLiteral("^\\s*Realizations:\\s*(\\d{1,9})\\s+Percentile:\\s*(\\S+)"));
    const QStringList header = lines.mid(1, 12).filter(named);
    const QRegularExpressionMatch names = named.match(header.value(0));
    if (header.size() != 1 || names.captured(1).toLongLong() != n)
        return std::nullopt;
    for (qsizetype r = 1; r <= n; ++r)
        if (lines.at(12 + r).left(6).trimmed() != QString::number(r))
            return std::nullopt;
    const QString& last = lines.at(13 + n);
    const QString label = last.left(52).trimmed();
    if (last.size() != 100 || !label.endsWith(QLatin1String("th percentile")) ||
        label.chopped(13).toDouble() != names.captured(2).toDouble())
        return std::nullopt;
    if (!std::all_of(lines.begin() + 14 + n, lines.end(), [](const QString& line) { return line.trimmed().isEmpty(); }))
        return std::nullopt;
    return last;
}

// The field of a percentile line that a standard reads, when it holds one of the model's values.
std::optional<double> ModelValue(const QString& percentileLine, int standard)
{
    static const QRegularExpression field(QStringLiteral("^  ") + kValue + QStringLiteral("$"));
    static const std::array<int, RunList::kStandardCount> columns = {53, 77, 65, 77, 65, 89};
    const QString text = percentileLine.mid(columns.at(standard) - 1, 12);
    if (!field.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

// Results read from a result file are its whole file's values, field by field, and only
// from a percentile line whose every field holds a value: a field out of its form may have
// shifted a well-formed but wrong value into its neighbour.
void CheckFileResults(const RunList::StandardResults& results, const QStringList& lines)
{
    if (!AnyResult(results))
        return;
    const std::optional<QString> line = PercentileLine(lines);
    Require(line.has_value(), "a result read from a damaged result file");
    for (int k = 0; k < RunList::kStandardCount; ++k)
        Require(ModelValue(*line, k).has_value(), "a result read from a line with a damaged field");
    for (int k = 0; k < RunList::kStandardCount; ++k)
        Require(!results[k] || results[k] == ModelValue(*line, k), "a result read from a damaged field");
}

// What a saved result line must be for a value to be read from it: a name ending in ".sat"
// and blanks in 40 columns, then three or four values (or -9.9900E+02) three blanks apart,
// and blanks at most after the last.
bool WholeSavedLine(const QString& line)
{
    static const QRegularExpression number(QStringLiteral("^(-9[.]9900E[+]02|") + kValue + QStringLiteral(")$"));
    static const QRegularExpression name(QStringLiteral("^.*[.]sat *$"), QRegularExpression::CaseInsensitiveOption);
    QString values = line.mid(40);
    while (values.endsWith(QLatin1Char(' ')))
        values.chop(1);
    const QStringList fields = values.split(QStringLiteral("   "));
    return line.size() > 40 && name.match(line.left(40)).hasMatch() && (fields.size() == 3 || fields.size() == 4) &&
           std::all_of(fields.begin(), fields.end(), [](const QString& f) { return number.match(f).hasMatch(); });
}

// A landfill constituent judged against every standard, with each standard's value.
RunList::Constituent AllStandards()
{
    RunList::Constituent c;
    c.cas = 71432;
    c.name = QStringLiteral("Benzene");
    c.standardName = RunList::kAllAvailable;
    c.standardValue = 0.5;
    for (int k = 0; k < RunList::kStandardCount - 1; ++k)
        c.chemicalStandards[k] = 0.005 * (k + 1);
    return c;
}

// Finds, judges and lists one constituent's results as the run list does: earlier
// results first (the saved lines, else the file), then the file read after a run.
void ReadAs(const RunList::Constituent& c, const RunList::ResultSources& sources, const RunList::RunSetup& setup,
            const QString& resultPath, const QStringList& lines)
{
    const RunList::Thresholds thresholds = RunList::ThresholdsOf(c);
    const QString name = RunList::ResultFileName(c, setup, 0);
    RunList::LinerResults results;
    results[0] = sources.Find(name, thresholds);
    CheckResults(results[0]);
    const auto saved = sources.savedByName.find(name.toUpper());
    if (saved != sources.savedByName.end())
        Require(!AnyResult(results[0]) || WholeSavedLine(saved.value()), "a result read from a damaged saved line");
    else
        CheckFileResults(results[0], lines);
    RunList::Evaluate(c, thresholds, results, setup);

    // A file whose run has succeeded since counts, whatever the saved lines say.
    RunList::ResultSources afterRun = sources;
    afterRun.voided.insert(name.toUpper(), true);
    results[0] = afterRun.Find(name, thresholds);
    CheckResults(results[0]);
    CheckFileResults(results[0], lines);
    RunList::Evaluate(c, thresholds, results, setup);

    const RunList::LinerVerdict verdict = RunList::Judge(c, thresholds, VASKRun::ReadSatResults(resultPath), setup.LinerValue(0));
    CheckVerdict(verdict);
    Require(verdict.rows.isEmpty() || PercentileLine(lines), "a run judged from a damaged result file");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    Require(QDir(fuzz::ProgramFolder().path()).mkdir(QStringLiteral("Run")), "no run folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::Bytes(data, size);
    static const QByteArray separator("\n--saved--\n");
    const qsizetype split = input.indexOf(separator);

    AnalysisState state;
    state.wmuTypeCode = QStringLiteral("LF");
    const RunList::RunSetup setup = RunList::RunSetup::For(state);
    const RunList::Constituent all = AllStandards();
    QTemporaryDir& folder = fuzz::ProgramFolder();
    const QString resultPath = folder.filePath(QStringLiteral("Run/") + RunList::ResultFileName(all, setup, 0));
    if (!fuzz::WriteFile(resultPath, split < 0 ? input : input.left(split)))
        return 0;
    if (split >= 0) {
        state.analysisFile.path = folder.filePath(QStringLiteral("case.zlk"));
        state.analysisFile.untitled = false;
        if (!fuzz::WriteFile(state.analysisFile.path, input.mid(split + separator.size())))
            return 0;
        state.analysisFile.savedResults = Analysis::ReadSavedResultLines(state.analysisFile.path);
    }

    const RunList::ResultSources sources = RunList::ResultSources::For(state);
    for (const QString& line : sources.savedLines)
        Require(!Analysis::SavedResultValues(line) || WholeSavedLine(line), "values read from a damaged saved line");
    bool readable = false;
    const QStringList lines = TextFile::ReadLines(resultPath, 16 * 1024 * 1024, &readable);
    ReadAs(all, sources, setup, resultPath, lines);
    for (const QString& standard : RunList::StandardNames()) {
        RunList::Constituent one = all;
        one.standardName = standard;
        ReadAs(one, sources, setup, resultPath, lines);
    }
    return 0;
}
