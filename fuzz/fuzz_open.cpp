// Opening a saved analysis from any pair of files: the input is the ".zlk" bytes and
// the companion's bytes, split at the first "\n--companion--\n". Open checks the pair
// and, when it accepts it, loads the companion into a small analysis database.
#include "FuzzSupport.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/SavedAnalysis.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    // The analysis database: the shipped schema, empty.
    QFile schema(QStringLiteral(ZELK_SOURCE_DIR "/data/schema.sql"));
    const QString database = fuzz::ProgramFolder().filePath(QStringLiteral("zelk.mdb"));
    QString error;
    fuzz::Require(schema.open(QIODevice::ReadOnly) && fuzz::WriteFile(database, QByteArray()) && Db::Open(database, &error),
                  "the analysis database cannot be made");
    for (const QString& statement : QString::fromUtf8(schema.readAll()).split(QStringLiteral(";\n")))
        if (!statement.trimmed().isEmpty())
            Db::Exec(statement);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = fuzz::Bytes(data, size);
    static const QByteArray separator("\n--companion--\n");
    const qsizetype split = input.indexOf(separator);
    const QString text = fuzz::ProgramFolder().filePath(QStringLiteral("case.zlk"));
    const QString companion = fuzz::ProgramFolder().filePath(QStringLiteral("case.mdb"));
    QFile::remove(companion);
    if (!fuzz::WriteFile(text, split < 0 ? input : input.left(split)))
        return 0;
    if (split >= 0 && !fuzz::WriteFile(companion, input.mid(split + separator.size())))
        return 0;

    const Analysis::SavedFile file = Analysis::ReadSavedFile(text);
    if (file.problem == Analysis::OpenProblem::None && Analysis::LoadCompanion(file.companion)) {
        AnalysisState state;
        Analysis::ApplySavedFields(file.fields, state);
    }
    return 0;
}
