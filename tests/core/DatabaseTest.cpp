#include "core/Database.h"
#include "core/ProgramFolder.h"

#include "support/TestProgramFolder.h"

#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

TEST(ProgramFolder, FollowsZelkHome)
{
    TestProgramFolder folder;
    EXPECT_EQ(ProgramFolder::Path(), folder.Path());
    EXPECT_EQ(ProgramFolder::File("\\zelk.mdb"), folder.Path() + "/zelk.mdb");
    EXPECT_EQ(ProgramFolder::RunFolder(), folder.Path() + "/Run");
}

TEST(Database, BoundValuesAreNeverSqlText)
{
    TestProgramFolder folder;
    folder.ExecuteSql("CREATE TABLE [Chemical Data] (CAS INTEGER, ChemicalName TEXT, MCL REAL);\n");

    const QString name = QStringLiteral("O'Brien'); DROP TABLE [Chemical Data]; --");
    ASSERT_TRUE(Db::Exec("INSERT INTO [Chemical Data] (CAS, ChemicalName, MCL) VALUES (?, ?, ?)",
                         {50000, name, QVariant()}));
    const auto rows = Db::Rows("SELECT * FROM [Chemical Data] WHERE ChemicalName = ?", {name});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(Db::Integer(rows[0], "CAS"), 50000);
    EXPECT_EQ(Db::Text(rows[0], "ChemicalName"), name);
    EXPECT_TRUE(Db::IsNull(rows[0], "MCL"));
    EXPECT_DOUBLE_EQ(Db::Number(rows[0], "MCL", -1.0), -1.0);
    EXPECT_EQ(Db::Text(rows[0], "NoSuchColumn"), QString());
    EXPECT_EQ(Db::Scalar("SELECT count(*) FROM [Chemical Data]").toInt(), 1);
    EXPECT_EQ(Db::Columns(Db::Connection(), "Chemical Data"), QStringList({"CAS", "ChemicalName", "MCL"}));
}

TEST(Database, TransactionRollsBackUnlessCommitted)
{
    TestProgramFolder folder;
    folder.ExecuteSql("CREATE TABLE T (x INTEGER);\n");
    {
        Db::Transaction transaction;
        ASSERT_TRUE(transaction.IsActive());
        Db::Exec("INSERT INTO T VALUES (?)", {1});
    }
    EXPECT_EQ(Db::Scalar("SELECT count(*) FROM T").toInt(), 0);
    {
        Db::Transaction transaction;
        Db::Exec("INSERT INTO T VALUES (?)", {2});
        EXPECT_TRUE(transaction.Commit());
    }
    EXPECT_EQ(Db::Scalar("SELECT count(*) FROM T").toInt(), 1);
}

// abs() of the lowest integer fails while the row is read, not while the statement is
// prepared: a read that breaks off part-way.
constexpr const char* kBreaksAtThree =
    "CREATE TABLE Stored (x INTEGER);\n"
    "INSERT INTO Stored VALUES (1);\nINSERT INTO Stored VALUES (2);\nINSERT INTO Stored VALUES (3);\n"
    "CREATE VIEW T AS SELECT x, abs(CASE WHEN x = 3 THEN -9223372036854775807 - 1 ELSE 0 END) AS broken "
    "FROM Stored;\n";

TEST(Database, AFailedReadIsToldFromAnEmptyOne)
{
    TestProgramFolder folder;
    folder.ExecuteSql(kBreaksAtThree);

    const Db::RowSet none = Db::Rows("SELECT * FROM T WHERE x > 5");
    EXPECT_TRUE(none.isEmpty());
    EXPECT_FALSE(none.Failed());

    struct Case {
        const char* sql;
        const char* why;
    };
    for (const Case& c : {Case{"SELECT * FROM Missing", "no such table"},
                          Case{"SELECT * FROM T ORDER BY x", "integer overflow"}}) {
        SCOPED_TRACE(c.sql);
        const Db::RowSet rows = Db::Rows(c.sql);
        EXPECT_TRUE(rows.Failed());
        EXPECT_TRUE(rows.isEmpty()) << "no part of a failed read is handed on";
        EXPECT_TRUE(rows.Error().contains(c.why)) << rows.Error().toStdString();

        const Db::Value value = Db::Scalar(QString::fromLatin1(c.sql) + " LIMIT 1 OFFSET 2");
        EXPECT_TRUE(value.Failed());
        EXPECT_FALSE(value.isValid());

        QSqlQuery query = Db::Run(c.sql);
        int read = 0;
        while (Db::Next(query))
            ++read;
        EXPECT_TRUE(query.lastError().isValid());
    }
    const Db::Value noRow = Db::Scalar("SELECT x FROM T WHERE x > 5");
    EXPECT_FALSE(noRow.isValid());
    EXPECT_FALSE(noRow.Failed());
    EXPECT_EQ(Db::Scalar("SELECT x FROM T WHERE x = 2").toInt(), 2);
}

TEST(Database, ATransactionDuringWhichAStatementFailedRefusesToCommit)
{
    TestProgramFolder folder;
    folder.ExecuteSql(QString::fromLatin1(kBreaksAtThree) + "CREATE TABLE Kept (x INTEGER);\n");

    // A failed read that the code ignores still keeps the writes from being committed.
    {
        Db::Transaction transaction;
        ASSERT_TRUE(Db::Exec("INSERT INTO Kept VALUES (1)"));
        (void)Db::Rows("SELECT * FROM T");
        EXPECT_FALSE(transaction.Commit());
        EXPECT_TRUE(transaction.Error().contains("integer overflow")) << transaction.Error().toStdString();
    }
    // The same through a prepared statement, and through a walk with Next.
    {
        Db::Transaction transaction;
        ASSERT_TRUE(Db::Exec("INSERT INTO Kept VALUES (2)"));
        QSqlQuery insert;
        ASSERT_TRUE(Db::Prepare(insert, Db::Connection(), "INSERT INTO Kept SELECT broken FROM T WHERE x = ?"));
        EXPECT_FALSE(Db::ExecPrepared(insert, {3}));
        EXPECT_FALSE(transaction.Commit());
    }
    {
        Db::Transaction transaction;
        ASSERT_TRUE(Db::Exec("INSERT INTO Kept VALUES (3)"));
        QSqlQuery rows = Db::Run("SELECT * FROM T ORDER BY x");
        while (Db::Next(rows)) {
        }
        EXPECT_FALSE(transaction.Commit());
    }
    EXPECT_EQ(Db::Scalar("SELECT count(*) FROM Kept").toInt(), 0);

    // A failure before the transaction began does not count against it.
    (void)Db::Rows("SELECT * FROM Missing");
    Db::Transaction clean;
    ASSERT_TRUE(Db::Exec("INSERT INTO Kept VALUES (4)"));
    EXPECT_TRUE(clean.Commit()) << clean.Error().toStdString();
    EXPECT_EQ(Db::Scalar("SELECT count(*) FROM Kept").toInt(), 1);
}

TEST(Database, TransactionsNest)
{
    TestProgramFolder folder;
    folder.ExecuteSql("CREATE TABLE T (x INTEGER);\n");

    // An inner rollback undoes its own rows only; the outer commit keeps the rest.
    {
        Db::Transaction outer;
        Db::Exec("INSERT INTO T VALUES (1)");
        {
            Db::Transaction inner;
            ASSERT_TRUE(inner.IsActive()) << "a nested transaction is a real one";
            Db::Exec("INSERT INTO T VALUES (2)");
        }
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(Db::Scalar("SELECT group_concat(x) FROM T").toString(), "1");

    // An inner commit is undone by the outer rollback.
    {
        Db::Transaction outer;
        {
            Db::Transaction inner;
            Db::Exec("INSERT INTO T VALUES (3)");
            EXPECT_TRUE(inner.Commit());
        }
    }
    EXPECT_EQ(Db::Scalar("SELECT group_concat(x) FROM T").toString(), "1");

    // An inner failure leaves nothing of the inner work, and the outer cannot commit either.
    {
        Db::Transaction outer;
        Db::Exec("INSERT INTO T VALUES (4)");
        {
            Db::Transaction inner;
            Db::Exec("INSERT INTO T VALUES (5)");
            Db::Exec("INSERT INTO Missing VALUES (6)");
            EXPECT_FALSE(inner.Commit());
        }
        EXPECT_EQ(Db::Scalar("SELECT count(*) FROM T WHERE x = 5").toInt(), 0);
        EXPECT_FALSE(outer.Commit());
    }
    EXPECT_EQ(Db::Scalar("SELECT group_concat(x) FROM T").toString(), "1");
}

// Interrupts the statements on the program's connection while it lives, as an interrupted
// write, an I/O error or a full memory end one: SQLite then rolls back the whole transaction.
class Interruption {
public:
    explicit Interruption(const QSqlDatabase& db = Db::Connection())
    {
        db_ = Db::SqliteHandle(db);
        if (db_)
            sqlite3_progress_handler(db_, 1, [](void*) { return 1; }, nullptr);
    }
    ~Interruption()
    {
        if (db_)
            sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    }
    bool IsSet() const { return db_ != nullptr; }

private:
    sqlite3* db_ = nullptr;
};

TEST(Database, NothingWrittenAfterTheDatabaseRolledBackATransactionItselfIsKept)
{
    TestProgramFolder folder;
    folder.ExecuteSql("CREATE TABLE T (x INTEGER);\nCREATE TABLE Source (x INTEGER);\n"
                      "INSERT INTO Source VALUES (10), (11), (12);\n");
    const auto interruptedCopy = [] {
        const Interruption interruption;
        ASSERT_TRUE(interruption.IsSet());
        EXPECT_FALSE(Db::Exec("INSERT INTO T SELECT x FROM Source"));
    };

    // The write after the interrupted one is not looked at; it must not stay.
    {
        Db::Transaction transaction;
        ASSERT_TRUE(Db::Exec("INSERT INTO T VALUES (1)"));
        interruptedCopy();
        Db::Exec("INSERT INTO T VALUES (2)");
        EXPECT_FALSE(transaction.Commit());
    }
    EXPECT_EQ(Db::Scalar("SELECT count(*) FROM T").toInt(), 0);

    // Nested: the writes after it, through Db, a bare query and a transaction begun after
    // it, are undone, and every transaction refuses to commit.
    {
        Db::Transaction outer;
        ASSERT_TRUE(Db::Exec("INSERT INTO T VALUES (3)"));
        {
            Db::Transaction inner;
            interruptedCopy();
            Db::Exec("INSERT INTO T VALUES (4)");
            EXPECT_FALSE(inner.Commit());
        }
        QSqlQuery(Db::Connection()).exec("INSERT INTO T VALUES (5)");
        {
            Db::Transaction later;
            Db::Exec("INSERT INTO T VALUES (6)");
            EXPECT_FALSE(later.Commit());
        }
        Db::Exec("INSERT INTO T VALUES (7)");
        EXPECT_FALSE(outer.Commit());
        EXPECT_FALSE(outer.Error().isEmpty());
    }
    EXPECT_EQ(Db::Scalar("SELECT count(*) FROM T").toInt(), 0);

    // Once the transactions have ended, writes are kept as usual.
    ASSERT_TRUE(Db::Exec("INSERT INTO T VALUES (8)"));
    {
        Db::Transaction transaction;
        ASSERT_TRUE(Db::Exec("INSERT INTO T VALUES (9)"));
        EXPECT_TRUE(transaction.Commit()) << transaction.Error().toStdString();
    }
    EXPECT_EQ(Db::Scalar("SELECT group_concat(x) FROM T").toString(), "8,9");
}

// A name opened again while open is a new SQLite handle, often at the closed one's
// address; its transactions must be guarded as the first one's were.
TEST(Database, AConnectionOpenedAgainUnderItsNameStillGuardsItsTransactions)
{
    TestProgramFolder folder;
    folder.ExecuteSql("CREATE TABLE T (x INTEGER);\nCREATE TABLE Source (x INTEGER);\n"
                      "INSERT INTO Source VALUES (10), (11), (12);\n");
    const QString name = QStringLiteral("reopened");
    for (int trial = 0; trial < 5; ++trial) {
        ASSERT_TRUE(Db::OpenFile(folder.DatabasePath(), name).isOpen());
        const QSqlDatabase db = Db::OpenFile(folder.DatabasePath(), name);
        ASSERT_TRUE(db.isOpen());
        {
            Db::Transaction transaction(db);
            ASSERT_TRUE(Db::Exec(db, "INSERT INTO T VALUES (1)"));
            {
                const Interruption interruption(db);
                ASSERT_TRUE(interruption.IsSet());
                EXPECT_FALSE(Db::Exec(db, "INSERT INTO T SELECT x FROM Source"));
            }
            Db::Exec(db, "INSERT INTO T VALUES (2)");
            EXPECT_FALSE(transaction.Commit());
        }
        EXPECT_EQ(Db::Scalar(db, "SELECT count(*) FROM T").toInt(), 0) << "trial " << trial;
    }
    Db::CloseFile(name);
}

// SQLite opens its files itself, after the program looked at them: whatever lies there by then,
// it opens only a plain file (and folders, to sync them), never a fifo, a socket or a device.
TEST(Database, SqliteOpensOnlyAPlainFile)
{
    TestProgramFolder folder;
    folder.ExecuteSql("CREATE TABLE [T] ([x] INTEGER);\n");
    QTemporaryDir dir;
    const QByteArray fifo = QFile::encodeName(dir.filePath("fifo.mdb"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QByteArray socket = QFile::encodeName(dir.filePath("socket.mdb"));
    {
        const int unix = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        ASSERT_LT(size_t(socket.size()), sizeof address.sun_path);
        std::copy(socket.begin(), socket.end(), address.sun_path);
        ASSERT_EQ(::bind(unix, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(unix);
    }
    // A device of the test's own, never one of the system's; only where devices may be made.
    const QByteArray device = QFile::encodeName(dir.filePath("device.mdb"));
    const bool deviceMade = ::mknod(device.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    ASSERT_TRUE(QFile::link(dir.filePath(deviceMade ? "device.mdb" : "fifo.mdb"), dir.filePath("link.mdb")));
    for (const char* name : {"fifo.mdb", "socket.mdb", "device.mdb", "link.mdb"}) {
        SCOPED_TRACE(name);
        if (!deviceMade && std::string(name) == "device.mdb")
            continue;
        QString error;
        EXPECT_FALSE(Db::OpenFile(dir.filePath(name), QStringLiteral("outside"), &error).isOpen());
        EXPECT_FALSE(error.isEmpty());
        Db::CloseFile(QStringLiteral("outside"));
    }
    EXPECT_TRUE(Db::OpenFile(folder.DatabasePath(), QStringLiteral("outside")).isOpen());
    Db::CloseFile(QStringLiteral("outside"));
}

// A program may be started with its standard input, output or error closed.
TEST(Database, ADatabaseOpensWhereAStandardDescriptorIsClosed)
{
    TestProgramFolder folder;
    folder.ExecuteSql("CREATE TABLE [T] ([x] INTEGER);\n");
    const int kept = ::dup(0);
    ASSERT_GE(kept, 0);
    ::close(0);
    QString error;
    bool opened = false;
    {
        const QSqlDatabase db = Db::OpenFile(folder.DatabasePath(), QStringLiteral("outside"), &error);
        opened = db.isOpen() && Db::Scalar(db, QStringLiteral("SELECT count(*) FROM [T]")).isValid();
    }
    Db::CloseFile(QStringLiteral("outside"));
    ::dup2(kept, 0);
    ::close(kept);
    EXPECT_TRUE(opened) << qPrintable(error);
}

TEST(Database, MissingFileIsNotCreated)
{
    TestProgramFolder folder;
    QString error;
    EXPECT_FALSE(Db::OpenProgramDatabase(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(folder.DatabasePath()));
}

TEST(Database, QuotedNamesLoseStrayBrackets)
{
    EXPECT_EQ(Db::Quoted("Chemical Data"), "[Chemical Data]");
    EXPECT_EQ(Db::Quoted("[Log Koc]"), "[Log Koc]");
    EXPECT_EQ(Db::Quoted("a]b"), "[ab]");
}

} // namespace
