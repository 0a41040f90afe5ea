#include "core/Database.h"
#include "core/ProgramFolder.h"

#include "support/TestProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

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
