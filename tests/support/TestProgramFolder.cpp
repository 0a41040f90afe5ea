#include "support/TestProgramFolder.h"
#include "support/SqlScript.h"

#include "core/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

TestProgramFolder::TestProgramFolder(Database database)
{
    hadHome_ = qEnvironmentVariableIsSet("ZELK_HOME");
    previousHome_ = qgetenv("ZELK_HOME");
    qputenv("ZELK_HOME", dir_.path().toLocal8Bit());
    QDir(dir_.path()).mkpath(QStringLiteral("Run"));
    QDir(dir_.path()).mkpath(QStringLiteral("Reports"));
    if (database == Database::Built) {
        const QString built = BuiltProgramFolder() + QStringLiteral("/zelk.mdb");
        if (!QFile::copy(built, DatabasePath()))
            ADD_FAILURE() << "Could not copy the built database " << built.toStdString();
        QFile::setPermissions(DatabasePath(), QFile::ReadOwner | QFile::WriteOwner);
        QString error;
        if (!Db::OpenProgramDatabase(&error))
            ADD_FAILURE() << "Could not open the copied database: " << error.toStdString();
    }
}

TestProgramFolder::~TestProgramFolder()
{
    Db::Close();
    if (hadHome_)
        qputenv("ZELK_HOME", previousHome_);
    else
        qunsetenv("ZELK_HOME");
}

QString TestProgramFolder::File(const QString& relative) const
{
    return dir_.path() + '/' + relative;
}

void TestProgramFolder::ExecuteSql(const QString& script)
{
    if (!Db::IsOpen() || Db::Connection().databaseName() != DatabasePath()) {
        QFile create(DatabasePath());
        if (!create.exists()) {
            create.open(QIODevice::WriteOnly);
            create.close();
        }
        QString error;
        if (!Db::Open(DatabasePath(), &error))
            ADD_FAILURE() << "Could not open " << DatabasePath().toStdString() << ": " << error.toStdString();
    }
    for (const QString& sql : SqlStatements(script)) {
        QSqlQuery query(Db::Connection());
        if (!query.exec(sql))
            ADD_FAILURE() << "Fixture SQL failed: " << sql.toStdString() << ": "
                          << query.lastError().text().toStdString();
    }
}

void TestProgramFolder::CreateShippedTables()
{
    QFile schema(ShippedSchemaFile());
    if (!schema.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "Could not read " << ShippedSchemaFile().toStdString();
    // One transaction: the schema is some sixty statements, each otherwise a commit of its own.
    ExecuteSql(QStringLiteral("BEGIN;\n") + QString::fromUtf8(schema.readAll()) + QStringLiteral("\nCOMMIT;\n"));
}

void TestProgramFolder::WriteFile(const QString& relative, const QByteArray& bytes) const
{
    QFile file(File(relative));
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "Could not write " << File(relative).toStdString();
}

QString TestProgramFolder::BuiltProgramFolder()
{
    return QStringLiteral(ZELK_BUILT_PROGRAM_DIR);
}
