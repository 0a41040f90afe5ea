#include "BenchSupport.h"

#include "core/Database.h"
#include "support/SqlScript.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace Bench {

namespace {

bool RunScript(const QString& script)
{
    if (script.isEmpty())
        return false;
    for (const QString& sql : SqlStatements(script))
        if (!QSqlQuery(Db::Connection()).exec(sql))
            return false;
    return true;
}

} // namespace

QString BuiltDatabase()
{
    return QStringLiteral(ZELK_BUILT_PROGRAM_DIR "/zelk.mdb");
}

ProgramFolder::ProgramFolder()
{
    QDir(dir_.path()).mkpath(QStringLiteral("Run"));
}

ProgramFolder::~ProgramFolder()
{
    Db::Close();
}

QString ProgramFolder::File(const QString& relative) const
{
    return dir_.filePath(relative);
}

bool ProgramFolder::CopyBuiltDatabase()
{
    const QString path = File(QStringLiteral("zelk.mdb"));
    if (!QFile::copy(BuiltDatabase(), path))
        return false;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return Db::Open(path);
}

bool ProgramFolder::CreateDatabase(const QStringList& sourceScripts)
{
    const QString path = File(QStringLiteral("zelk.mdb"));
    if (!QFile(path).open(QIODevice::WriteOnly) || !Db::Open(path))
        return false;
    if (!RunScript(ShippedSchemaScript()))
        return false;
    for (const QString& script : sourceScripts) {
        QFile file(QStringLiteral(ZELK_SOURCE_DIR "/") + script);
        if (!file.open(QIODevice::ReadOnly) || !RunScript(QString::fromUtf8(file.readAll())))
            return false;
    }
    return true;
}

} // namespace Bench
