// Opening a saved analysis from any pair of files: the input is the ".zlk" bytes and
// the companion's bytes, split at the first "\n--companion--\n". Open checks the pair
// and, when it accepts it, loads the companion into a small analysis database.
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/SavedAnalysis.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* folder = nullptr;

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    folder = new QTemporaryDir;
    qputenv("ZELK_HOME", folder->path().toLocal8Bit());
    // The analysis database: the shipped schema, empty.
    QFile schema(QStringLiteral(ZELK_SOURCE_DIR "/data/schema.sql"));
    const QString database = folder->filePath(QStringLiteral("zelk.mdb"));
    QString error;
    if (!schema.open(QIODevice::ReadOnly) || !WriteFile(database, QByteArray()) || !Db::Open(database, &error))
        std::abort();
    for (const QString& statement : QString::fromUtf8(schema.readAll()).split(QStringLiteral(";\n")))
        if (!statement.trimmed().isEmpty())
            Db::Exec(statement);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const QByteArray separator("\n--companion--\n");
    const qsizetype split = input.indexOf(separator);
    const QString text = folder->filePath(QStringLiteral("case.zlk"));
    const QString companion = folder->filePath(QStringLiteral("case.mdb"));
    QFile::remove(companion);
    if (!WriteFile(text, split < 0 ? input : input.left(split)))
        return 0;
    if (split >= 0 && !WriteFile(companion, input.mid(split + separator.size())))
        return 0;

    const Analysis::SavedFile file = Analysis::ReadSavedFile(text);
    if (file.problem == Analysis::OpenProblem::None && Analysis::LoadCompanion(file.companion)) {
        AnalysisState state;
        Analysis::ApplySavedFields(file.fields, state);
    }
    return 0;
}
