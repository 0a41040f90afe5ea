// A report's data file as the report engine reads it: the input is a statement, then
// "\n--data--\n" and the data file's bytes, and optionally "\n--log--\n" and the bytes of a
// log beside the file ("-wal"); without the first mark the whole input is the data file, read
// by a statement of its schema. The engine copies the file, measures and checks the copy and
// runs the statement as the one table of a report; a refusal is an answer. Nothing is made
// beside the file, and the file's schema measures the same read from the file as from memory.
#include "FuzzSupport.h"

#include "core/SqliteSchema.h"
#include "platform/report/ReportEngine.h"

#include <QDir>
#include <QGuiApplication>

using fuzz::Require;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    Require(QDir(fuzz::ProgramFolder().path()).mkpath(QStringLiteral("data")), "no data folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::Bytes(data, size);
    static const QByteArray dataMark("\n--data--\n");
    static const QByteArray logMark("\n--log--\n");
    QByteArray statement = "SELECT [name], [sql] FROM sqlite_schema";
    QByteArray file = input;
    if (const qsizetype at = input.indexOf(dataMark); at >= 0) {
        statement = input.left(at).replace('\n', ' ');
        file = input.mid(at + dataMark.size());
    }
    std::optional<QByteArray> log;
    if (const qsizetype at = file.indexOf(logMark); at >= 0) {
        log = file.mid(at + logMark.size());
        file.truncate(at);
    }

    const QDir folder(fuzz::ProgramFolder().filePath(QStringLiteral("data")));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        Require(QFile::remove(folder.filePath(name)), "a file of the last input cannot be removed");
    const QString path = folder.filePath(QStringLiteral("data.db"));
    const QString report = fuzz::ProgramFolder().filePath(QStringLiteral("case.rpt"));
    if (!fuzz::WriteFile(path, file) || (log && !fuzz::WriteFile(path + QStringLiteral("-wal"), *log))
        || !fuzz::WriteFile(report, "report\ntable\nquery " + statement + "\ncolumn 50 A\ncolumn 50 B\nend\nend\n"))
        return 0;
    const QStringList before = folder.entryList(QDir::Files | QDir::Hidden);

    const SqliteSchema::Measure onDisk = SqliteSchema::Measured(path);
    const SqliteSchema::Measure inMemory = SqliteSchema::MeasuredBytes(file);
    Require(onDisk.outcome == inMemory.outcome && onDisk.clause == inMemory.clause,
            "a schema measured otherwise from the file than from its bytes");

    ReportEngine engine;
    engine.Reset();
    engine.SetWindowTitle(QStringLiteral("Report"));
    engine.SetDataFile(0, path);
    engine.SetReportFile(report);
    if (engine.Build())
        Require(engine.PageCount() >= 1, "a report built without a page");
    else
        Require(!engine.LastError().isEmpty(), "a report refused without a reason");
    Require(folder.entryList(QDir::Files | QDir::Hidden) == before, "a file made beside the data file");
    return 0;
}
