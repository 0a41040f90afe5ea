/*
 * Sets up a temporary program folder for one test. The constructor lays out Run and Reports and,
 * for Database::Built, copies the shipped database in and opens it. ExecuteSql makes the folder's
 * zelk.mdb the open connection, creating the file if needed, then runs a script one statement at a
 * time. CreateShippedTables and WithShippedTables apply the schema first and the fixture rows
 * after. Failures are reported with ADD_FAILURE and the remaining steps still run.
 */
#include "support/TestProgramFolder.h"

#include "core/Database.h"
#include "support/SqlScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

TestProgramFolder::TestProgramFolder(Database database)
{
    // dir_ is declared before home_, so by now the temporary folder exists and ZELK_HOME points at
    // it.
    QDir(dir_.path()).mkpath(QStringLiteral("Run"));
    QDir(dir_.path()).mkpath(QStringLiteral("Reports"));
    if (database == Database::Built) {
        const QString shipped = ShippedDatabase();
        if (!QFile::copy(shipped, DatabasePath()))
            ADD_FAILURE() << "Could not copy the shipped database " << shipped.toStdString();
        // Makes the copy readable and writable by its owner, whatever the shipped file's
        // permissions are.
        QFile::setPermissions(DatabasePath(), QFile::ReadOwner | QFile::WriteOwner);
        QString error;
        if (!Db::OpenProgramDatabase(&error))
            ADD_FAILURE() << "Could not open the copied database: " << error.toStdString();
    }
}

TestProgramFolder::~TestProgramFolder()
{
    // The body runs before the members are destroyed, so the database closes before ZELK_HOME is
    // restored and the folder is removed.
    Db::Close();
}

QString TestProgramFolder::File(const QString& relative) const
{
    return dir_.path() + '/' + relative;
}

void TestProgramFolder::ExecuteSql(const QString& script)
{
    // Reopens when nothing is open or when the open connection is on another file, such as a
    // database another folder left open.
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
    // Statements run one by one; a failing one is reported and the ones after it still run.
    for (const QString& sql : SqlStatements(script)) {
        QSqlQuery query(Db::Connection());
        if (!query.exec(sql))
            ADD_FAILURE() << "Fixture SQL failed: " << sql.toStdString() << ": "
                          << query.lastError().text().toStdString();
    }
}

void TestProgramFolder::CreateShippedTables()
{
    const QString schema = ShippedSchemaScript();
    // An empty schema still goes to ExecuteSql, which opens zelk.mdb but finds no statements to
    // run.
    if (schema.isEmpty())
        ADD_FAILURE() << "Could not read the shipped schema";
    ExecuteSql(schema);
}

std::unique_ptr<TestProgramFolder> TestProgramFolder::WithShippedTables(const QString& script)
{
    auto folder = std::make_unique<TestProgramFolder>();
    // The schema goes first, so the script's rows land in tables that already exist.
    folder->CreateShippedTables();
    folder->ExecuteSql(script);
    return folder;
}

void TestProgramFolder::WriteFile(const QString& relative, const QByteArray& bytes) const
{
    QFile file(File(relative));
    // Creates any missing parent folders, so "Run/a/b.txt" also makes Run/a.
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "Could not write " << File(relative).toStdString();
}

QString TestProgramFolder::BuiltProgramFolder()
{
    return QStringLiteral(ZELK_BUILT_PROGRAM_DIR);
}

QString TestProgramFolder::ShippedDatabase()
{
    return QStringLiteral(ZELK_SHIPPED_DATABASE);
}
