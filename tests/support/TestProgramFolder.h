#pragma once

#include "support/ScopedHome.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The most a test reads of a file: more than any the program writes.
constexpr qint64 kTestFileBytes = 64 * 1024 * 1024;

// A temporary program folder for one test: ZELK_HOME points at it while it lives,
// with Run/ and Reports/ laid out, and optionally the shipped database copied in.
class TestProgramFolder {
public:
    enum class Database { None, Built };

    explicit TestProgramFolder(Database database = Database::None);
    ~TestProgramFolder();
    TestProgramFolder(const TestProgramFolder&) = delete;
    TestProgramFolder& operator=(const TestProgramFolder&) = delete;

    QString Path() const { return dir_.path(); }
    QString File(const QString& relative) const;
    QString DatabasePath() const { return File(QStringLiteral("zelk.mdb")); }

    // Runs SQL statements (separated by ";" at line ends; "--" lines are comments) against
    // the folder's zelk.mdb, creating it if needed, and opens it as the program's database.
    void ExecuteSql(const QString& script);
    // Creates the shipped database's tables and views (data/schema.sql), empty, the same
    // way: fixtures that keep the shipped structures add only their rows.
    void CreateShippedTables();
    // A new folder whose zelk.mdb has the shipped tables and then the rows of script.
    static std::unique_ptr<TestProgramFolder> WithShippedTables(const QString& script);

    // Writes a text file relative to the folder.
    void WriteFile(const QString& relative, const QByteArray& bytes) const;

    // The built program folder of this build tree (Run/, Reports/, ...). Its zelk.mdb is the
    // program's, changed by every use: tests read ShippedDatabase instead.
    static QString BuiltProgramFolder();
    // The database as the build made it, which nothing changes.
    static QString ShippedDatabase();

private:
    QTemporaryDir dir_;
    ScopedHome home_{dir_.path()};
};
