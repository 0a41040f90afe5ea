/*
 * Prepares a ReportEngine for the Tier 1 or Tier 2 report from the analysis database. Each set-up
 * follows the same order. It finds the template from the tier and the WMU index and stops at once
 * when there is none. It reads the facility name, then resets and titles the engine, writes the
 * header formulas and the counts read one statement at a time. It then sets the template and
 * points each subreport at the same data file. A failed read stops the set-up and returns false,
 * with a reason that ReadFailure builds from the database error.
 */
#include "final/ReportSetup.h"

#include "core/Database.h"
#include "core/ProgramFolder.h"
#include "platform/report/ReportEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

#include <array>

namespace Final {

namespace {

// Indexed by wmuTypeIndex from 0 to 3. The template arrays below follow the same order.
const std::array<QString, 4> kWmuNames = {QStringLiteral("Landfill"), QStringLiteral("Surface Impoundment"),
                                          QStringLiteral("Waste Pile"), QStringLiteral("Land Application Unit")};
const std::array<QString, 4> kTier1Templates = {QStringLiteral("lf.rpt"), QStringLiteral("si.rpt"),
                                                QStringLiteral("wp.rpt"), QStringLiteral("lt.rpt")};
const std::array<QString, 4> kTier2Templates = {QStringLiteral("LFT2.rpt"), QStringLiteral("SIT2.rpt"),
                                                QStringLiteral("WPT2.rpt"), QStringLiteral("LTT2.rpt")};
const QString kFacilityInfo = QStringLiteral("Facility Info");

// The saved count queries of the Tier 1 report, in the order they are read, and the
// formulas that carry them from slot 6 upward.
struct Tier1Counts {
    QStringList queries;
    QStringList formulas;
};

// Queries and formulas are built in step, so entry i of one belongs with entry i of the other. For
// index 1 the queries run SI_MCL_NL_C, SI_MCL_SL_C, SI_MCL_CL_C, SI_HBN_NL_C and so on. The
// formulas run mclnl to hbncl and fill slots 6 to 11. Index 3 yields two pairs, for slots 6 and 7.
// Callers reach this only after ReportTemplatePath has accepted the index.
Tier1Counts CountsOf(int wmuTypeIndex)
{
    if (wmuTypeIndex == 3)
        return {{QStringLiteral("LAU_MCL_NL_C"), QStringLiteral("LAU_HBN_NL_C")}, {QStringLiteral("mcl"), QStringLiteral("hbn")}};
    static const std::array<QString, 3> codes = {QStringLiteral("LF"), QStringLiteral("SI"), QStringLiteral("WP")};
    Tier1Counts counts;
    for (const QString& standard : {QStringLiteral("MCL"), QStringLiteral("HBN")}) {
        for (const QString& liner : {QStringLiteral("NL"), QStringLiteral("SL"), QStringLiteral("CL")}) {
            // For example "LF_HBN_CL_C" for index 0, standard HBN and liner CL.
            counts.queries << QStringLiteral("%1_%2_%3_C").arg(codes.at(wmuTypeIndex), standard, liner);
            counts.formulas << standard.toLower() + liner.toLower();
        }
    }
    return counts;
}

// The subreports named in the template, each of which is pointed at the data file. Indexes 0 and 1
// differ only in the third name.
QStringList Tier1Subreports(int wmuTypeIndex)
{
    switch (wmuTypeIndex) {
    case 0:
    case 1:
        return {kFacilityInfo, QStringLiteral("Selected Chemicals"),
                wmuTypeIndex == 0 ? QStringLiteral("Summary Results") : QStringLiteral("Summary HBN"),
                QStringLiteral("SumMCL"), QStringLiteral("HBNNL"), QStringLiteral("HBNSL"), QStringLiteral("HBNCL"),
                QStringLiteral("MCLNL"), QStringLiteral("MCLSL"), QStringLiteral("MCLCL"),
                QStringLiteral("ChemicalDetail"), QStringLiteral("FullSource")};
    case 2:
        return {kFacilityInfo, QStringLiteral("Selected Chemicals"), QStringLiteral("HBNSUM"), QStringLiteral("MCLSUM"),
                QStringLiteral("WPHBNNL"), QStringLiteral("WPHBNSL"), QStringLiteral("WPHBNCL"), QStringLiteral("WPMCLNL"),
                QStringLiteral("WPMCLSL"), QStringLiteral("WPMCLCL"), QStringLiteral("ChemicalDetail"),
                QStringLiteral("FullSource")};
    default:
        return {kFacilityInfo, QStringLiteral("Selected Chemicals"), QStringLiteral("Summary Results"),
                QStringLiteral("SumMCL"), QStringLiteral("SUMHBN"), QStringLiteral("SUMMCL"),
                QStringLiteral("ChemicalDetail"), QStringLiteral("FullSource")};
    }
}

// Index 3 has no single or composite liner subreports: it yields 11 names, and the other indexes
// yield 15.
QStringList Tier2Subreports(int wmuTypeIndex)
{
    const bool liners = wmuTypeIndex != 3;
    QStringList names = {kFacilityInfo, QStringLiteral("Location Parameters"), QStringLiteral("Subsurface Parameters"),
                         QStringLiteral("Infil"), QStringLiteral("Infil User"), QStringLiteral("Chem Tox"),
                         QStringLiteral("DChem Tox"), QStringLiteral("Noliner")};
    if (liners)
        names << QStringLiteral("SingleLiner") << QStringLiteral("CLiner");
    names << QStringLiteral("D_NoLiner");
    if (liners)
        names << QStringLiteral("D_SingleLiner") << QStringLiteral("D_CLiner");
    names << QStringLiteral("ChemicalDetail") << QStringLiteral("FullSource");
    return names;
}

// The one data file used by the main report and by every subreport.
QString DataFile()
{
    return ProgramFolder::File(QStringLiteral("zelk.mdb"));
}

QString NoTemplateReason()
{
    return QStringLiteral("No WMU type is chosen, so there is no report template for it.");
}

// Why a read of the analysis database failed, as a clause after a colon. SQLite's message alone
// would not say which file, nor that a busy file is being written by another program: a reader
// waits only on a writer's lock.
QString ReadFailure(const QSqlError& error)
{
    const QString path = QDir::toNativeSeparators(DataFile());
    bool ok = false;
    // The native code is parsed from text, and the mask keeps the primary result code in the low
    // byte. An extended busy code such as 517 therefore also matches, because 517 & 0xff is 5.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (ok && code == SQLITE_BUSY)
        return QStringLiteral("another program is writing %1; once it has finished, the report can be produced.")
            .arg(path);
    // An empty file opens as a database without tables, which SQLite reports table by table.
    if (const QFileInfo file(DataFile()); file.isFile() && file.size() == 0)
        return QStringLiteral("%1 is empty.").arg(path);
    return error.text();
}

// Reset, window and the main report's data file: the same for both tiers.
void StartReport(ReportEngine& engine, const QString& title)
{
    // Runs only after the template and the facility name are known, so a failure up to that point
    // leaves the engine as it was.
    engine.Reset();
    engine.SetWindowState(Qt::WindowMaximized);
    engine.SetWindowTitle(title);
    engine.SetDataFile(0, DataFile());
}

} // namespace

bool IsTier1Report(const QString& currentTier)
{
    // Exact, case-sensitive comparison: any other text, including an empty one, selects the Tier 2
    // report.
    return currentTier == QLatin1String("Tier 1");
}

// This range check keeps the .at() calls on the template arrays, kWmuNames and the codes in
// CountsOf within bounds.
QString ReportTemplatePath(bool tier1, int wmuTypeIndex)
{
    if (wmuTypeIndex < 0 || wmuTypeIndex > 3)
        return QString();
    return ProgramFolder::File(QStringLiteral("Reports/") +
                               (tier1 ? kTier1Templates : kTier2Templates).at(wmuTypeIndex));
}

// "Description" with O'Brien gives Description = 'O''Brien'.
QString FormulaText(const QString& name, const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return name + QStringLiteral(" = '") + quoted + QLatin1Char('\'');
}

bool ReadFacilityName(QString* name, QString* error)
{
    // Only the first matching row in rowid order is read. A Null value becomes an empty string
    // through toString.
    QSqlQuery query = Db::Run(QStringLiteral("SELECT [Value] FROM [Facility] WHERE [Facility_Info] = ? ORDER BY rowid LIMIT 1"),
                              {QStringLiteral("Facility Name")});
    // The error is tested whether or not a row was found, so a failed statement is never taken for
    // a missing row.
    const bool found = query.isActive() && Db::Next(query);
    if (query.lastError().isValid()) {
        *error = QStringLiteral("The facility name cannot be read: ") + ReadFailure(query.lastError());
        return false;
    }
    *name = found ? query.value(0).toString().trimmed() : QString();
    return true;
}

bool ReadCount(const QString& statement, int* count, QString* error)
{
    QSqlQuery query = Db::Run(statement);
    const bool found = query.isActive() && Db::Next(query);
    if (query.lastError().isValid()) {
        *error = QStringLiteral("The count \"%1\" cannot be read: %2").arg(statement, ReadFailure(query.lastError()));
        return false;
    }
    if (!found) {
        *error = QStringLiteral("The count \"%1\" gives no row.").arg(statement);
        return false;
    }
    const QVariant value = query.value(0);
    bool whole = false;
    const qlonglong number = value.toLongLong(&whole);
    // Null is refused on its own test as well as by the conversion. Values such as -1 or 40000 are
    // refused by the range test.
    if (value.isNull() || !whole || number < 0 || number > 32767) {
        *error = QStringLiteral("The count \"%1\" gives no whole number from 0 to 32767.").arg(statement);
        return false;
    }
    *count = int(number);
    return true;
}

bool SetUpTier1Report(ReportEngine& engine, const ReportInputs& inputs, QString* error)
{
    const QString templatePath = ReportTemplatePath(true, inputs.wmuTypeIndex);
    if (templatePath.isEmpty()) {
        *error = NoTemplateReason();
        return false;
    }
    QString facility;
    if (!ReadFacilityName(&facility, error))
        return false;

    StartReport(engine, QStringLiteral("Tier 1 Evaluation Results"));
    engine.SetFormula(0, QStringLiteral("Title = 'National Evaluation Report'"));
    engine.SetFormula(2, FormulaText(QStringLiteral("Description"), facility));
    engine.SetFormula(3, FormulaText(QStringLiteral("Result"), inputs.result));
    engine.SetFormula(4, FormulaText(QStringLiteral("Show"), inputs.show));

    // All counts are read before any count slot is written, so a failed read leaves slots 6 and up
    // unset.
    const Tier1Counts counts = CountsOf(inputs.wmuTypeIndex);
    QList<int> values;
    for (const QString& query : counts.queries) {
        int count = 0;
        // Each saved query is read as "SELECT * from name", and its first column is the count.
        if (!ReadCount(QStringLiteral("SELECT * from ") + query, &count, error))
            return false;
        values << count;
    }
    // Count slots start at 6, after the header slots 0, 2, 3 and 4 set above.
    for (int i = 0; i < values.size(); ++i)
        engine.SetFormula(6 + i, FormulaText(counts.formulas.at(i), QString::number(values.at(i))));

    // The template is set after the main formulas. The loop then selects each subreport in turn,
    // and Facility Info also gets the WMU name in its slot 0.
    engine.SetReportFile(templatePath);
    for (const QString& subreport : Tier1Subreports(inputs.wmuTypeIndex)) {
        engine.SetSubreportToChange(subreport);
        engine.SetDataFile(0, DataFile());
        if (subreport == kFacilityInfo)
            engine.SetFormula(0, FormulaText(QStringLiteral("WMU"), kWmuNames.at(inputs.wmuTypeIndex)));
    }
    return true;
}

bool SetUpTier2Report(ReportEngine& engine, const ReportInputs& inputs, QString* error)
{
    const QString templatePath = ReportTemplatePath(false, inputs.wmuTypeIndex);
    if (templatePath.isEmpty()) {
        *error = NoTemplateReason();
        return false;
    }
    QString facility;
    if (!ReadFacilityName(&facility, error))
        return false;

    StartReport(engine, QStringLiteral("Tier 2 Evaluation Results"));
    // Built once and used both in main slot 2 and in slot 0 of the two no-liner subreports.
    const QString rptType = FormulaText(QStringLiteral("RptType"), QString::number(inputs.infiltrationMode));
    engine.SetFormula(0, FormulaText(QStringLiteral("Description"), facility));
    engine.SetFormula(1, FormulaText(QStringLiteral("Result"), inputs.result));
    engine.SetFormula(2, rptType);
    engine.SetFormula(3, QStringLiteral("Title = 'National Evaluation Report'"));
    // The seven counts go to slots 4 to 10 in this order.
    static const std::array<std::pair<QString, QString>, 7> counts = {{
        {QStringLiteral("DChems"), QStringLiteral("select count(*) from LocDChems")},
        {QStringLiteral("P0"), QStringLiteral("select count(*) from [Parent Results] where Liner = 0")},
        {QStringLiteral("P1"), QStringLiteral("select count(*) from [Parent Results] where Liner = 1")},
        {QStringLiteral("P2"), QStringLiteral("select count(*) from [Parent Results] where Liner = 2")},
        {QStringLiteral("D0"), QStringLiteral("select count(*) from [Daughter Results] where Liner = 0")},
        {QStringLiteral("D1"), QStringLiteral("select count(*) from [Daughter Results] where Liner = 1")},
        {QStringLiteral("D2"), QStringLiteral("select count(*) from [Daughter Results] where Liner = 2")},
    }};
    // Unlike Tier 1, each count is written as soon as it is read, so a failure midway leaves the
    // earlier slots set.
    for (int i = 0; i < int(counts.size()); ++i) {
        int count = 0;
        if (!ReadCount(counts.at(i).second, &count, error))
            return false;
        engine.SetFormula(4 + i, FormulaText(counts.at(i).first, QString::number(count)));
    }

    engine.SetReportFile(templatePath);
    for (const QString& subreport : Tier2Subreports(inputs.wmuTypeIndex)) {
        engine.SetSubreportToChange(subreport);
        engine.SetDataFile(0, DataFile());
        if (subreport == kFacilityInfo)
            engine.SetFormula(0, FormulaText(QStringLiteral("WMU"), kWmuNames.at(inputs.wmuTypeIndex)));
        else if (subreport == QLatin1String("Noliner") || subreport == QLatin1String("D_NoLiner"))
            engine.SetFormula(0, rptType);
    }
    return true;
}

} // namespace Final
