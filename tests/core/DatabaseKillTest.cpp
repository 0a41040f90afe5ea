#include "KillTrials.h"

#include "core/Database.h"
#include "support/DatabaseFingerprint.h"
#include "support/TestProgramFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

namespace {

// Carrying the selection into Tier 2 (Continue) and adding a constituent, killed at
// random moments, after any of their row writes and at their commit, must leave the
// program folder's zelk.mdb, which holds both the analysis and the constituent database,
// as it was before the operation or as the operation leaves it: never part of it.
// ZELK_KILL_TRIALS sets the number of trials of each (100 by default).
class DatabaseKill : public ::testing::Test {
protected:
    static constexpr int kOperations = 2;

    void SetUp() override
    {
        folder_ = std::make_unique<TestProgramFolder>(TestProgramFolder::Database::Built);
        QString error;
        ASSERT_TRUE(Db::OpenProgramDatabase(&error)) << error.toStdString();
        // A selection with daughter products and one constituent the database lacks, and
        // the Tier 2 list of an earlier selection.
        for (const char* statement :
             {"DELETE FROM [SelChems]", "DELETE FROM [LocChems]", "DELETE FROM [LocDChems]",
              "INSERT INTO [SelChems] ([CASNumber], [CAS_Str], [ChemicalName], [Leachateconc]) "
              "SELECT [CAS], [CAS_Str], [ChemicalName], 1.5 FROM [Chemical Data] "
              "WHERE [CAS] IN (SELECT [ParentCAS] FROM [DChemicals]) ORDER BY [CAS] LIMIT 8",
              "INSERT INTO [SelChems] VALUES (999992, '999-99-2', 'Not in the database', 2)",
              "INSERT INTO [LocChems] ([CAS], [ChemicalName]) VALUES (71432, 'Benzene'), (7440382, 'Arsenic')",
              "INSERT INTO [LocDChems] ([CAS], [Parent_CAS], [ChemicalName]) VALUES (75014, 79016, 'Vinyl chloride')"})
            ASSERT_TRUE(Db::Exec(QString::fromLatin1(statement), {}, &error)) << error.toStdString();
        Db::Close();
        pristine_ = folder_->File(QStringLiteral("pristine.mdb"));
        ASSERT_TRUE(QFile::copy(folder_->DatabasePath(), pristine_));
    }

    // The database as the test set it up, with nothing a killed helper left beside it.
    void Restore() const
    {
        Db::Close();
        QFile::remove(folder_->DatabasePath() + QStringLiteral("-journal"));
        QFile::remove(folder_->DatabasePath());
        ASSERT_TRUE(QFile::copy(pristine_, folder_->DatabasePath()));
    }

    // Opening rolls back what a killed operation left in the journal, as the program's next
    // start does; the database must then be sound. A file seen before to the byte holds the
    // rows it held then.
    QString Fingerprint()
    {
        QString fingerprint;
        {
            const QSqlDatabase db = Db::OpenFile(folder_->DatabasePath(), QStringLiteral("kill_check"));
            EXPECT_EQ(Db::Scalar(db, QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
            QFile file(folder_->DatabasePath());
            const QByteArray bytes =
                file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1) : QByteArray();
            fingerprint = seenFiles_.value(bytes);
            if (fingerprint.isEmpty()) {
                fingerprint = DatabaseFingerprint(db);
                if (!bytes.isEmpty())
                    seenFiles_.insert(bytes, fingerprint);
            }
        }
        Db::CloseFile(QStringLiteral("kill_check"));
        return fingerprint;
    }

    // The database before the first operation and after each, and the rows each writes,
    // from a helper left to finish.
    struct Reference {
        QStringList fingerprints;
        QList<int> rows;
    };
    Reference ReferenceRun(const QString& operation)
    {
        Reference reference;
        Restore();
        reference.fingerprints << Fingerprint();
        reference.rows << 0;
        QProcess helper;
        helper.start(QStringLiteral(ZELK_DB_LOOP), {operation, QString::number(kOperations), QStringLiteral("reference")});
        EXPECT_TRUE(helper.waitForFinished(60000));
        EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
        for (const QByteArray& line : helper.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.trimmed().split(' ');
            if (words.size() == 5 && words.at(0) == "done") {
                reference.rows << words.at(3).toInt();
                reference.fingerprints << QString::fromLatin1(words.at(4));
            }
        }
        EXPECT_EQ(reference.fingerprints.size(), kOperations + 1);
        return reference;
    }

    void RunTrials(const QString& operation)
    {
        const int trials = KillTrials::Count();
        const Reference reference = ReferenceRun(operation);
        ASSERT_EQ(reference.fingerprints.size(), kOperations + 1);
        ASSERT_NE(reference.fingerprints.at(0), reference.fingerprints.at(1)) << "the operation changes nothing";
        const quint32 seed = QRandomGenerator::global()->generate();
        SCOPED_TRACE("seed " + std::to_string(seed));
        QRandomGenerator random(seed);
        std::array<int, kOperations + 1> endedAt{};
        int halfWritten = 0;

        for (int trial = 0; trial < trials; ++trial) {
            // At random; after a row write; after the last row write; at the commit.
            const int kind = trial % 4;
            const int n = 1 + static_cast<int>(random.bounded(kOperations));
            const int row = kind == 2 ? reference.rows.at(n) : 1 + static_cast<int>(random.bounded(reference.rows.at(n)));
            QStringList arguments = {operation, QString::number(kOperations)};
            QByteArray announcement;
            if (kind == 1 || kind == 2) {
                arguments << QStringLiteral("row") << QString::number(n) << QString::number(row);
                announcement = "at row " + QByteArray::number(row);
            } else if (kind == 3) {
                arguments << QStringLiteral("commit") << QString::number(n);
                announcement = "at commit";
            }
            SCOPED_TRACE("trial " + std::to_string(trial) + ": " + arguments.join(' ').toStdString());
            Restore();

            QProcess helper;
            helper.start(QStringLiteral(ZELK_DB_LOOP), arguments);
            ASSERT_TRUE(KillTrials::WaitFor(helper, "ready")) << helper.readAllStandardError().toStdString();
            if (!announcement.isEmpty()) {
                ASSERT_TRUE(KillTrials::WaitFor(helper, announcement)) << helper.readAllStandardError().toStdString();
            } else {
                // After the first operation, a kill anywhere within the next two operations' time.
                ASSERT_TRUE(KillTrials::WaitIntoALaterOperation(helper, "done 1", random))
                    << helper.readAllStandardError().toStdString();
            }
            helper.kill();
            helper.waitForFinished(10000);

            const QString fingerprint = Fingerprint();
            const qsizetype state = reference.fingerprints.indexOf(fingerprint);
            ++(state < 0 ? halfWritten : endedAt[state]);
            if (announcement.isEmpty())
                EXPECT_GE(state, 0) << "the database is neither before nor after";
            else
                EXPECT_EQ(fingerprint, reference.fingerprints.at(n - 1)) << "an uncommitted operation left rows";
        }
        // The tally, for the record of a longer run (ZELK_KILL_TRIALS). Where a second operation
        // leaves what the first left, its state counts as the first's.
        std::printf("%d killed %s trials: %d as at the start, %d as after the first operation, %d as after the second; "
                    "%d half-written\n",
                    trials, qPrintable(operation), endedAt[0], endedAt[1], endedAt[2], halfWritten);
    }

    std::unique_ptr<TestProgramFolder> folder_;
    QString pristine_;
    QHash<QByteArray, QString> seenFiles_;   // fingerprints by the file's digest
};

TEST_F(DatabaseKill, EveryKilledContinueLeavesTheTier2ListBeforeOrAfter)
{
    RunTrials(QStringLiteral("continue"));
}

TEST_F(DatabaseKill, EveryKilledConstituentAddLeavesTheDatabaseBeforeOrAfter)
{
    RunTrials(QStringLiteral("add"));
}

} // namespace
