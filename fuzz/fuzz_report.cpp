// Report templates and formula values as the final screen's Report builds them: the
// input is the template text, then optionally "\n--formulas--\n" and one formula text
// ("Name = 'value'") a line for the main report's slots in order; a line "subreport
// NAME" turns to that subreport's slots. The template lies in a folder with the shipped
// templates, which it may include, and reads the shipped database. Building reads the
// template, evaluates it and lays it out on pages; a refusal is an answer. A template
// that is read gives every table columns the page can hold.
#include "FuzzSupport.h"

#include "core/Database.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportTemplate.h"

#include <QDir>
#include <QGuiApplication>

#include <cmath>

using fuzz::Require;

namespace {

void CheckColumns(const Report::Items& items)
{
    for (const Report::Item& item : items) {
        CheckColumns(item.then);
        CheckColumns(item.otherwise);
        double total = 0.0;
        for (const Report::Column& column : item.table.columns) {
            Require(std::isfinite(column.width) && column.width > 0.0, "a column without a width");
            total += column.width;
        }
        Require(total <= 100.0 + 1e-9, "a table wider than the page");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    const QTemporaryDir& folder = fuzz::ProgramFolder();
    const QDir shipped(QStringLiteral(ZELK_SOURCE_DIR "/reports"));
    for (const QString& name : shipped.entryList({QStringLiteral("*.rpt"), QStringLiteral("*.inc")}, QDir::Files))
        Require(QFile::copy(shipped.filePath(name), folder.filePath(name)), "the shipped templates cannot be copied");
    const QString dataFile = folder.filePath(QStringLiteral("data.mdb"));
    Require(QFile::copy(QStringLiteral(ZELK_SHIPPED_DATABASE), dataFile), "the shipped database cannot be copied");
    // An analysis of forty constituents, so that the shipped templates' tables have rows
    // and run over pages.
    {
        const QSqlDatabase db = Db::OpenFile(dataFile, QStringLiteral("analysis"));
        for (const char* statement : {
                 "UPDATE [Facility] SET [Value] = 'North landfill' WHERE [Facility_Info] = 'Facility Name'",
                 "INSERT INTO [SelChems] ([CASNumber], [CAS_Str], [ChemicalName], [Leachateconc]) "
                 "SELECT [CAS], [CAS_Str], [ChemicalName], 0.5 FROM [Chemical Data] ORDER BY [CAS] LIMIT 40",
                 "INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [MWt_Value]) "
                 "SELECT [CAS], [ChemicalName], [ChemicalType], [MWt_Value] FROM [Chemical Data] ORDER BY [CAS] LIMIT 40",
                 "INSERT INTO [Parent Results] ([CAS], [Liner], [Standard], [result], [Protective]) "
                 "SELECT [CAS], 0, 'MCL', 0.0125, 'Yes' FROM [LocChems]"})
            Require(Db::Exec(db, QString::fromLatin1(statement)), "the analysis rows cannot be written");
    }
    Db::CloseFile(QStringLiteral("analysis"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::Bytes(data, size);
    static const QByteArray separator("\n--formulas--\n");
    const qsizetype split = input.indexOf(separator);
    const QTemporaryDir& folder = fuzz::ProgramFolder();
    const QString path = folder.filePath(QStringLiteral("case.rpt"));
    if (!fuzz::WriteFile(path, split < 0 ? input : input.left(split)))
        return 0;

    ReportEngine engine;
    engine.Reset();
    engine.SetWindowTitle(QStringLiteral("Report"));
    engine.SetDataFile(0, folder.filePath(QStringLiteral("data.mdb")));
    engine.SetReportFile(path);
    if (split >= 0) {
        int slot = 0;
        for (const QString& line : QString::fromUtf8(input.mid(split + separator.size())).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("subreport "))) {
                engine.SetSubreportToChange(line.mid(10));
                slot = 0;
            } else {
                engine.SetFormula(slot++, line);
            }
        }
    }
    Report::Template read;
    QString error;
    if (Report::LoadTemplate(path, &read, &error)) {
        CheckColumns(read.main.items);
        for (const Report::Section& subreport : read.subreports)
            CheckColumns(subreport.items);
    }
    if (engine.Build())
        Require(engine.PageCount() >= 1, "a report built without a page");
    else
        Require(!engine.LastError().isEmpty(), "a report refused without a reason");
    return 0;
}
