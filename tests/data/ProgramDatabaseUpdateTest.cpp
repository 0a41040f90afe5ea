// The build's update step of the program folder's zelk.mdb (data/UpdateProgramDatabase.cpp),
// run as the build runs it, over copies of the shipped database.

#include "constituent_db/ConstituentDatabase.h"
#include "core/Database.h"
#include "core/Display.h"
#include "core/KillTrials.h"
#include "support/TestProgramFolder.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

const QString kFixture = QStringLiteral("update-fixture");

struct Outcome {
    int exitCode = -1;
    QString out, err;
};

// The fixture's databases, each opened and closed again around its changes.
void Change(const QString& path, const std::function<void(const QSqlDatabase&)>& change)
{
    {
        QString error;
        const QSqlDatabase db = Db::OpenFile(path, kFixture, &error);
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
        change(db);
    }
    Db::CloseFile(kFixture);
}

void Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {})
{
    QString error;
    EXPECT_TRUE(Db::Exec(db, sql, params, &error)) << sql.toStdString() << ": " << error.toStdString();
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

// A program folder whose zelk.mdb is the shipped database with a constituent and a source
// that a user added, and a shipped database of a later release beside it.
class ProgramDatabaseUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(Folder()));
        ASSERT_TRUE(QFile::copy(TestProgramFolder::ShippedDatabase(), Target()));
        ASSERT_TRUE(QFile::copy(TestProgramFolder::ShippedDatabase(), Shipped()));
        QFile::setPermissions(Target(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(Shipped(), QFile::ReadOwner | QFile::WriteOwner);
        Change(Target(), [this](const QSqlDatabase& db) {
            QString error;
            const auto source = ConstituentDb::AddSource(QStringLiteral("Lab notes"),
                                                         QStringLiteral("Our own laboratory's notes, 2024."), db, &error);
            ASSERT_TRUE(source) << error.toStdString();
            userSourceBefore_ = source->referenceNumber;
            ConstituentDb::NewConstituent formaldehyde;
            formaldehyde.cas = 50000;
            formaldehyde.name = QStringLiteral("Formaldehyde");
            formaldehyde.values = {{QStringLiteral("MWt_Value"), 30.026}, {QStringLiteral("MCL"), 0.1}};
            formaldehyde.sources = {{QStringLiteral("MCL_Source"), source->referenceNumber},
                                    {QStringLiteral("Solubility_Source"), 1},
                                    {QStringLiteral("Ka_Source"), std::nullopt}};
            ASSERT_EQ(ConstituentDb::AddConstituent(formaldehyde, db, &error), ConstituentDb::AddResult::Added)
                << error.toStdString();
            shippedSource1_ = ConstituentDb::PropertySourceText(50000, QStringLiteral("Solubility_Source"), db);
            ASSERT_FALSE(shippedSource1_.isEmpty());
        });
    }

    void TearDown() override { Db::CloseFile(kFixture); }

    QString Folder() const { return dir_.path() + QStringLiteral("/program"); }
    QString Target() const { return Folder() + QStringLiteral("/zelk.mdb"); }
    QString Shipped() const { return dir_.path() + QStringLiteral("/shipped.mdb"); }
    QString Record() const { return dir_.path() + QStringLiteral("/record.sha256"); }
    // The copy of the shipped database the folder was made from, which the update keeps.
    QString ShippedCopy() const { return dir_.path() + QStringLiteral("/record.mdb"); }

    // A later release: one more shipped source, numbered as the user's was, and benzene's
    // MCL changed.
    void ShipALaterRelease()
    {
        Change(Shipped(), [](const QSqlDatabase& db) {
            ASSERT_TRUE(ConstituentDb::AddSource(QStringLiteral("New handbook"), QStringLiteral("A handbook, 2030."), db));
            Exec(db, QStringLiteral("UPDATE [Chemical Data] SET [MCL] = ? WHERE [CAS] = ?"), {0.004, 71432});
        });
    }

    // A later release ships a constituent of its own.
    void ShipConstituent(int cas, const QString& name)
    {
        Change(Shipped(), [&](const QSqlDatabase& db) {
            Exec(db, QStringLiteral("INSERT INTO [Chemical Data] ([CAS], [ChemicalName], [NewChem]) VALUES (?, ?, ?)"),
                 {cas, name, QStringLiteral("FALSE")});
        });
    }

    QStringList SourceTexts(const QSqlDatabase& db) const
    {
        QStringList texts;
        for (const ConstituentDb::Source& source : ConstituentDb::Sources(db))
            texts << source.source;
        return texts;
    }

    Outcome Update(const QString& program = QStringLiteral(ZELK_UPDATE_DATABASE), const QString& step = {}) const
    {
        QProcess update;
        QStringList arguments{Shipped(), Folder(), Record()};
        if (!step.isEmpty())
            arguments << step;
        update.start(program, arguments);
        Outcome outcome;
        if (!update.waitForFinished(60000)) {
            update.kill();
            update.waitForFinished();
            ADD_FAILURE() << "The update step did not end within a minute";
            return outcome;
        }
        outcome.exitCode = update.exitStatus() == QProcess::NormalExit ? update.exitCode() : -1;
        outcome.out = QString::fromLocal8Bit(update.readAllStandardOutput());
        outcome.err = QString::fromLocal8Bit(update.readAllStandardError());
        return outcome;
    }

    // Files the folder holds beside zelk.mdb and the lock (a temporary left behind).
    QStringList Leftovers() const
    {
        QStringList names = QDir(Folder()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("zelk.mdb"));
        names.removeAll(QStringLiteral("zelk.lock"));
        return names;
    }

    // The update stopped at step and killed there.
    void UpdateKilledAt(const QString& step) const
    {
        QProcess update;
        update.start(QStringLiteral(ZELK_UPDATE_STOP), {Shipped(), Folder(), Record(), step});
        const bool stopped = KillTrials::WaitFor(update, "at " + step.toUtf8(), 60000);
        update.kill();
        update.waitForFinished(10000);
        ASSERT_TRUE(stopped) << update.readAllStandardError().toStdString();
    }

    QTemporaryDir dir_;
    int userSourceBefore_ = 0;
    QString shippedSource1_;
};

TEST_F(ProgramDatabaseUpdate, KeepsWhatAUserAddedAndBringsTheShippedTablesUpToDate)
{
    // The build copied the shipped database over the folder's: Formaldehyde and the user's
    // source were gone without a word.
    ShipALaterRelease();
    const Outcome outcome = Update();
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.out.contains(QStringLiteral("Formaldehyde (50-00-0)"))) << outcome.out.toStdString();
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(' ').toStdString();

    Change(Target(), [this](const QSqlDatabase& db) {
        EXPECT_DOUBLE_EQ(Db::Scalar(db, QStringLiteral("SELECT [MCL] FROM [Chemical Data] WHERE [CAS] = ?"), {71432})
                             .toDouble(),
                         0.004);
        const auto formaldehyde = ConstituentDb::ConstituentByCas(50000, db);
        ASSERT_TRUE(formaldehyde.value) << "the user's constituent is gone";
        EXPECT_EQ(Db::Text(*formaldehyde.value, QStringLiteral("ChemicalName")), QStringLiteral("Formaldehyde"));
        EXPECT_EQ(Db::Text(*formaldehyde.value, QStringLiteral("NewChem")), QStringLiteral("TRUE"));
        EXPECT_DOUBLE_EQ(Db::Number(*formaldehyde.value, QStringLiteral("MWt_Value")), 30.026);
        EXPECT_DOUBLE_EQ(Db::Number(*formaldehyde.value, QStringLiteral("MCL")), 0.1);
        // Each source row still names the source it named, the user's under a new number.
        EXPECT_EQ(ConstituentDb::PropertySourceText(50000, QStringLiteral("MCL_Source"), db), QStringLiteral("Lab notes"));
        EXPECT_EQ(ConstituentDb::PropertySourceText(50000, QStringLiteral("Solubility_Source"), db), shippedSource1_);
        EXPECT_EQ(ConstituentDb::PropertySourceText(50000, QStringLiteral("Ka_Source"), db), QString());
        // The sources: the shipped ones, the new one among them, then the user's, in one run
        // of positions.
        const QList<ConstituentDb::Source> sources = ConstituentDb::Sources(db);
        ASSERT_GE(sources.size(), 2);
        EXPECT_EQ(sources.at(sources.size() - 2).source, QStringLiteral("New handbook"));
        EXPECT_EQ(sources.last().source, QStringLiteral("Lab notes"));
        EXPECT_EQ(sources.last().fullSource, QStringLiteral("Our own laboratory's notes, 2024."));
        EXPECT_GT(sources.last().referenceNumber, userSourceBefore_);
        for (qsizetype i = 0; i < sources.size(); ++i)
            EXPECT_EQ(sources.at(i).index, i + 2) << sources.at(i).source.toStdString();
    });
}

TEST_F(ProgramDatabaseUpdate, AShippedDatabaseMadeAgainAlikeLeavesTheFoldersDatabaseUntouched)
{
    // A pull that touches data/ makes the shipped database again, byte for byte the same:
    // the folder's zelk.mdb, changed by the program since the last update, is not opened.
    ASSERT_EQ(Update().exitCode, 0);
    Change(Target(), [](const QSqlDatabase& db) {
        Exec(db, QStringLiteral("UPDATE [Facility] SET [Value] = ? WHERE rowid = 1"), {QStringLiteral("Site A")});
    });
    const QByteArray before = Bytes(Target());
    const QDateTime modified = QFileInfo(Target()).lastModified();
    const QByteArray shipped = Bytes(Shipped());
    QFile::remove(Shipped());
    QFile again(Shipped());
    ASSERT_TRUE(again.open(QIODevice::WriteOnly) && again.write(shipped) == shipped.size());
    again.close();

    const Outcome outcome = Update();
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.out.isEmpty()) << outcome.out.toStdString();
    EXPECT_EQ(Bytes(Target()), before);
    EXPECT_EQ(QFileInfo(Target()).lastModified(), modified);
    EXPECT_FALSE(QFileInfo::exists(Folder() + QStringLiteral("/zelk.lock")));
}

TEST_F(ProgramDatabaseUpdate, WaitsUntilNoProgramRunsFromTheFolder)
{
    // A program running from the folder works on its zelk.mdb, its unsaved analysis in it:
    // replacing the file under it lost what it stored after. The update refuses, changes
    // nothing, and is made by the next build once the program has ended.
    Change(Target(), [](const QSqlDatabase& db) {
        Exec(db, QStringLiteral("UPDATE [Facility] SET [Value] = ? WHERE rowid = 1"), {QStringLiteral("Site A")});
        Exec(db, QStringLiteral("INSERT INTO [LocChems] ([CAS], [ChemicalName]) VALUES (?, ?)"),
             {50000, QStringLiteral("Formaldehyde")});
    });
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZELK_HOME"), Folder());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZELK_FIRST_PROGRAM), {});
    QByteArray output;
    const QDeadlineTimer deadline(30000);
    while (!output.contains("ready") && program.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        program.waitForReadyRead(100);
        output += program.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("ready")) << program.readAllStandardError().toStdString();
    ShipALaterRelease();
    const QByteArray before = Bytes(Target());

    const Outcome refused = Update();
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("ZELK is running from"))) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("once you have removed its lock file:\n" + Folder() + "/zelk.lock"))
        << refused.err.toStdString();
    EXPECT_EQ(Bytes(Target()), before);
    EXPECT_FALSE(QFileInfo::exists(Record()));
    EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(' ').toStdString();
    program.kill();
    program.waitForFinished(10000);

    const Outcome updated = Update();
    ASSERT_EQ(updated.exitCode, 0) << updated.err.toStdString();
    Change(Target(), [](const QSqlDatabase& db) {
        EXPECT_TRUE(ConstituentDb::ConstituentByCas(50000, db).value);
        EXPECT_DOUBLE_EQ(Db::Scalar(db, QStringLiteral("SELECT [MCL] FROM [Chemical Data] WHERE [CAS] = ?"), {71432})
                             .toDouble(),
                         0.004);
    });
}

TEST_F(ProgramDatabaseUpdate, ADatabaseWhoseUserRowsCannotBeCarriedIsKeptAsItIs)
{
    using Arrange = std::function<void(const QString& target, const QString& shipped)>;
    struct Case {
        const char* name;
        Arrange arrange;
        QString reason;
    };
    const Case cases[] = {
        {"not a database",
         [](const QString& target, const QString&) {
             QFile file(target);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray(8192, 'x'));
         },
         QStringLiteral("cannot be read")},
        {"no constituent table",
         [](const QString& target, const QString&) {
             Change(target, [](const QSqlDatabase& db) { Exec(db, QStringLiteral("DROP TABLE [Chemical Data]")); });
         },
         QStringLiteral("has no table Chemical Data")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        QFile::remove(Target());
        QFile::remove(Shipped());
        SetUp();
        ShipALaterRelease();
        c.arrange(Target(), Shipped());
        const QByteArray before = Bytes(Target());

        const Outcome outcome = Update();
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.err.contains(c.reason)) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains(QStringLiteral("It stays as it is"))) << outcome.err.toStdString();
        EXPECT_EQ(Bytes(Target()), before);
        EXPECT_FALSE(QFileInfo::exists(Record()));
        EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(' ').toStdString();
    }
}

TEST_F(ProgramDatabaseUpdate, CarriesOnlyTheSourcesThatAreTheUsers)
{
    // A shipped source that a release reworded or dropped was carried as if a user had added
    // it: Source_Ref held both texts. Carried are the sources the user's constituents name and
    // those the shipped database the folder was made from did not hold.
    struct Case {
        const char* name;
        std::function<void(const QSqlDatabase& shipped)> release;
        bool forgetTheCopy;   // the copy of the shipped database made again by a build that changed nothing
        QStringList carried;  // after the shipped list, by the text they had in the folder
    };
    const QString reworded = QStringLiteral(" (2nd ed.)");
    const auto Reword = [&](int number) {
        return [&, number](const QSqlDatabase& db) {
            Exec(db, QStringLiteral("UPDATE [Source_Ref] SET [Source] = [Source] || ? WHERE [Reference Number] = ?"),
                 {reworded, number});
        };
    };
    const Case cases[] = {
        {"a shipped source no constituent of the user's names, reworded", Reword(2), false, {"Lab notes"}},
        {"the same, the copy made again by a build that changed nothing", Reword(2), true, {"Lab notes"}},
        {"the last shipped source dropped",
         [](const QSqlDatabase& db) {
             Exec(db, QStringLiteral("DELETE FROM [Source_Ref] WHERE [Index] = (SELECT MAX([Index]) FROM [Source_Ref])"));
         },
         false, {"Lab notes"}},
        {"the shipped source the user's constituent names, reworded", Reword(1), false, {"<source 1>", "Lab notes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        QFile::remove(Target());
        QFile::remove(Shipped());
        QFile::remove(Record());
        QFile::remove(ShippedCopy());
        SetUp();
        ASSERT_EQ(Update().exitCode, 0);   // the folder made from the first release
        if (c.forgetTheCopy) {
            ASSERT_TRUE(QFile::remove(ShippedCopy()));
            ASSERT_EQ(Update().exitCode, 0);
        }
        QString source1;
        Change(Shipped(), [&](const QSqlDatabase& db) {
            source1 = SourceTexts(db).value(0);
            c.release(db);
        });
        QStringList expected;
        Change(Shipped(), [&](const QSqlDatabase& db) { expected = SourceTexts(db); });
        for (const QString& text : c.carried)
            expected << (text == QStringLiteral("<source 1>") ? source1 : text);

        const Outcome outcome = Update();
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.out.contains(QStringLiteral("1 constituent(s) (Formaldehyde (50-00-0)) and %1 source(s)")
                                             .arg(c.carried.size())))
            << outcome.out.toStdString();
        Change(Target(), [&](const QSqlDatabase& db) {
            EXPECT_EQ(SourceTexts(db).join(QStringLiteral(" | ")).toStdString(),
                      expected.join(QStringLiteral(" | ")).toStdString());
            EXPECT_EQ(ConstituentDb::PropertySourceText(50000, QStringLiteral("Solubility_Source"), db), source1);
            EXPECT_EQ(ConstituentDb::PropertySourceText(50000, QStringLiteral("MCL_Source"), db),
                      QStringLiteral("Lab notes"));
        });
    }
}

TEST_F(ProgramDatabaseUpdate, AUserConstituentThatTheShippedDataNowHasGivesWayAndIsKeptBeside)
{
    // Every build failed, and the folder kept the old data, once a release shipped the CAS
    // number or the name of a constituent that a user had added. The shipped data comes in;
    // the database as it was, the only copy of the user's constituent, stays beside it.
    struct Case {
        const char* name;
        int cas;
        QString shippedName;
    };
    const Case cases[] = {
        {"the user's CAS number shipped since", 50000, QStringLiteral("Methanal")},
        {"the user's name shipped since", 50011, QStringLiteral("FORMALDEHYDE")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        QFile::remove(Target());
        QFile::remove(Shipped());
        QFile::remove(Folder() + QStringLiteral("/zelk-before-update.mdb"));
        SetUp();
        ShipALaterRelease();
        ShipConstituent(c.cas, c.shippedName);
        const QByteArray before = Bytes(Target());

        const Outcome outcome = Update();
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        const QString kept = Folder() + QStringLiteral("/zelk-before-update.mdb");
        EXPECT_TRUE(outcome.out.contains(QStringLiteral("Formaldehyde (50-00-0) by %1 (%2)")
                                             .arg(c.shippedName, zelk::Display::FormatCAS(c.cas))))
            << outcome.out.toStdString();
        EXPECT_TRUE(outcome.out.contains(QDir::toNativeSeparators(kept))) << outcome.out.toStdString();
        EXPECT_EQ(Leftovers(), QStringList{QStringLiteral("zelk-before-update.mdb")});
        EXPECT_EQ(Bytes(kept), before);
        EXPECT_TRUE(QFileInfo::exists(Record()));
        Change(Target(), [&](const QSqlDatabase& db) {
            EXPECT_DOUBLE_EQ(
                Db::Scalar(db, QStringLiteral("SELECT [MCL] FROM [Chemical Data] WHERE [CAS] = ?"), {71432}).toDouble(),
                0.004);
            EXPECT_EQ(Db::Scalar(db, QStringLiteral("SELECT COUNT(*) FROM [Chemical Data] WHERE [NewChem] = 'TRUE'"))
                          .toInt(),
                      0);
            const auto shipped = ConstituentDb::ConstituentByCas(c.cas, db);
            ASSERT_TRUE(shipped.value);
            EXPECT_EQ(Db::Text(*shipped.value, QStringLiteral("ChemicalName")), c.shippedName);
            // The user's own source was never shipped: it stays.
            EXPECT_EQ(SourceTexts(db).last(), QStringLiteral("Lab notes"));
        });
        // The next build has nothing to do.
        const QByteArray updated = Bytes(Target());
        EXPECT_EQ(Update().exitCode, 0);
        EXPECT_EQ(Bytes(Target()), updated);
    }
}

// An update stopped after it kept the folder's database, before or after the new one took
// its place: the kept file was a second name of the live database, which the program then went
// on changing, and after the replace nobody was told of it. It is a copy of its own, and the
// next build names it, once. Where the file system has no hard links, it is kept all the same;
// where the new database cannot take the folder's place, the copy goes again and nothing is
// left to name.
TEST_F(ProgramDatabaseUpdate, TheKeptDatabaseIsACopyOfItsOwnAndNamedHoweverTheUpdateEnds)
{
    const QString kept = Folder() + QStringLiteral("/zelk-before-update.mdb");
    for (const QString& step : {QStringLiteral("kept"), QStringLiteral("replaced"), QStringLiteral("without-links"),
                                QStringLiteral("unplaceable")}) {
        SCOPED_TRACE(step.toStdString());
        TearDown();
        for (const QString& file : {Target(), Shipped(), Record(), ShippedCopy(), kept,
                                    Folder() + QStringLiteral("/zelk-before-update-2.mdb")})
            QFile::remove(file);
        SetUp();
        ShipALaterRelease();
        ShipConstituent(50000, QStringLiteral("Methanal"));
        const QByteArray before = Bytes(Target());

        if (step == QStringLiteral("without-links")) {
            const Outcome outcome = Update(QStringLiteral(ZELK_UPDATE_STOP), step);
            ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
            EXPECT_TRUE(outcome.out.contains(QDir::toNativeSeparators(kept))) << outcome.out.toStdString();
            EXPECT_EQ(Bytes(kept), before);
            continue;
        }
        if (step == QStringLiteral("unplaceable")) {
            const Outcome outcome = Update(QStringLiteral(ZELK_UPDATE_STOP), step);
            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_TRUE(outcome.err.contains(QStringLiteral("cannot be put in its place"))) << outcome.err.toStdString();
            EXPECT_EQ(Bytes(Target()), before);
            EXPECT_TRUE(Leftovers().isEmpty()) << Leftovers().join(' ').toStdString();
            const Outcome next = Update();
            EXPECT_EQ(next.exitCode, 0) << next.err.toStdString();
            EXPECT_FALSE(next.out.contains(QStringLiteral("stopped"))) << next.out.toStdString();
            continue;
        }
        UpdateKilledAt(step);
        ASSERT_EQ(Bytes(kept), before);
        struct stat keptFile {}, live {};
        ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &keptFile), 0);
        ASSERT_EQ(::stat(QFile::encodeName(Target()).constData(), &live), 0);
        EXPECT_NE(keptFile.st_ino, live.st_ino) << "the kept file is a second name of the live database";
        EXPECT_EQ(keptFile.st_nlink, 1u);
        // The program changes its database before the next build.
        Change(Target(), [](const QSqlDatabase& db) {
            Exec(db, QStringLiteral("UPDATE [Facility] SET [Value] = ? WHERE rowid = 1"), {QStringLiteral("Site B")});
        });
        EXPECT_EQ(Bytes(kept), before);

        const Outcome next = Update();
        ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
        EXPECT_TRUE(next.out.contains(QStringLiteral("is kept as ") + QDir::toNativeSeparators(kept)))
            << next.out.toStdString();
        EXPECT_EQ(Bytes(kept), before);
        Change(Target(), [](const QSqlDatabase& db) {
            const auto shipped = ConstituentDb::ConstituentByCas(50000, db);
            ASSERT_TRUE(shipped.value);
            EXPECT_EQ(Db::Text(*shipped.value, QStringLiteral("ChemicalName")), QStringLiteral("Methanal"));
        });
        const Outcome after = Update();
        EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
        EXPECT_FALSE(after.out.contains(QStringLiteral("zelk-before-update"))) << after.out.toStdString();
    }
}

} // namespace
