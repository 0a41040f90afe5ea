#include "AnalysisFolderFixture.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/DurableFile.h"
#include "core/SavedAnalysis.h"
#include "core/TextFile.h"
#include "core/WorkDeadline.h"
#include "support/SqliteWriteFault.h"
#include "support/TestProgramFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QSqlRecord>
#include <QThread>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include <sched.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

using Analysis::OpenProblem;

// The saved-analysis format on its own: no window, no message box.
class SavedFormatTest : public AnalysisFolderTest {
protected:
    // The bytes of every file of the folder named "site.*", by name.
    QHash<QString, QByteArray> SiteFiles() const
    {
        QHash<QString, QByteArray> bytes;
        for (const QString& name : QDir(folder_->Path()).entryList({QStringLiteral("site.*")}, QDir::Files)) {
            QFile file(Path(name));
            bytes.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        return bytes;
    }

    // Saves an analysis as site.zlk whose companion's SelChems holds so many rows.
    void SaveWithSelectedRows(int rows)
    {
        ASSERT_TRUE(Analysis::WriteSavedAnalysis(Path("site.zlk"), AnalysisState{}, {}).saved);
        {
            const QSqlDatabase companion = Db::OpenFile(Path("site.mdb"), QStringLiteral("grow"));
            ASSERT_TRUE(Db::Exec(companion,
                                 QStringLiteral("WITH RECURSIVE [n]([x]) AS (SELECT 1 UNION ALL SELECT [x] + 1 FROM [n] "
                                                "LIMIT %1) INSERT INTO [SelChems] SELECT [x], '', '', NULL FROM [n]")
                                     .arg(rows)));
        }
        Db::CloseFile(QStringLiteral("grow"));
    }

    static QVariant FacilityName()
    {
        return Db::Rows(QStringLiteral("SELECT [Value] FROM [Facility] ORDER BY rowid")).first().value(0);
    }
};

TEST_F(SavedFormatTest, WrittenFileReadsBackWithItsFieldsAndTables)
{
    AnalysisState state;
    state.wmuTypeIndex = 1;
    state.wmuTypeCode = QStringLiteral("SI");
    state.surfaceWaterDistanceChoice = 2;
    state.aquiferIndex = 12;
    state.soilType = 2;
    state.soilTypeName = QStringLiteral("SANDY LOAM");
    state.climateCenterId = 5;
    state.climateCenterName = QStringLiteral("Mérida");
    state.infiltrationMode = 1;
    Db::Exec(QStringLiteral("UPDATE [Facility] SET [Value] = 'Saved plant' WHERE rowid = 1"));

    const Analysis::SaveResult result = Analysis::WriteSavedAnalysis(Path("site.zlk"), state, {});
    ASSERT_TRUE(result.saved) << result.reason.toStdString();
    QFile text(Path("site.zlk"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), QByteArray("ZELK Project File\r\n 1 \r\nSI\r\nTrue\r\n 2 \r\n 12 \r\n 2 \r\nSANDY LOAM\r\n"
                                         " 5 \r\nM\xe9rida\r\n 3 \r\n 1 \r\n"));
    EXPECT_TRUE(QFile::exists(Path("site.mdb")));
    EXPECT_EQ(QDir(folder_->Path()).entryList({QStringLiteral("site.*")}, QDir::Files | QDir::Hidden).size(), 2)
        << "no temporary file is left beside the save";

    Db::Exec(QStringLiteral("UPDATE [Facility] SET [Value] = 'Other plant' WHERE rowid = 1"));
    const Analysis::SavedFile file = Analysis::ReadSavedFile(Path("site.zlk"));
    ASSERT_EQ(file.problem, OpenProblem::None);
    EXPECT_EQ(file.companion, Path("site.mdb"));
    EXPECT_EQ(file.fields.wmuTypeCode, "SI");
    EXPECT_FALSE(file.fields.distanceTyped);
    EXPECT_EQ(file.fields.surfaceWaterDistanceChoice, 2);
    EXPECT_EQ(file.fields.climateCenterName, "Mérida");
    ASSERT_TRUE(Analysis::LoadCompanion(file.companion));
    EXPECT_EQ(FacilityName().toString(), "Saved plant");

    AnalysisState opened;
    opened.surfaceWaterDistance = 77.0;
    Analysis::ApplySavedFields(file.fields, opened);
    EXPECT_EQ(opened.wmuTypeIndex, 1);
    EXPECT_EQ(opened.surfaceWaterDistanceChoice, 2);
    EXPECT_EQ(opened.surfaceWaterDistance, 77.0) << "a distance choice leaves the distance alone";
    EXPECT_EQ(opened.soilTypeName, "SANDY LOAM");
}

TEST_F(SavedFormatTest, ATableWhoseColumnsChangedIsSavedAndOpenedWithItsNewColumns)
{
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Path("before.zlk"), AnalysisState{}, {}).saved);
    ASSERT_TRUE(Db::Exec(QStringLiteral("ALTER TABLE [Facility] ADD COLUMN [Extra] REAL")));
    ASSERT_TRUE(Db::Exec(QStringLiteral("UPDATE [Facility] SET [Extra] = 2.5")));

    const Analysis::SaveResult saved = Analysis::WriteSavedAnalysis(Path("after.zlk"), AnalysisState{}, {});
    ASSERT_TRUE(saved.saved) << saved.reason.toStdString();
    ASSERT_TRUE(Db::Exec(QStringLiteral("UPDATE [Facility] SET [Extra] = NULL")));
    ASSERT_TRUE(Analysis::LoadCompanion(Path("after.mdb")));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT min([Extra]) FROM [Facility]")).toDouble(), 2.5);
    EXPECT_FALSE(Analysis::LoadCompanion(Path("before.mdb"))) << "the earlier companion lacks the new column";
}

TEST_F(SavedFormatTest, OpenProblemsAreFoundBeforeAnythingIsLoaded)
{
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Path("good.zlk"), AnalysisState{}, {}).saved);
    QFile::copy(Path("good.mdb"), Path("bad.mdb"));
    TextFile::WriteLines(Path("bad.zlk"), {QStringLiteral("ZELK Project File"), QStringLiteral(" 9 ")});
    QFile::copy(Path("good.zlk"), Path("alone.zlk"));
    QDir(folder_->Path()).mkdir(QStringLiteral("folder.zlk"));
    QFile::copy(Path("good.mdb"), Path("folder.mdb"));

    const struct {
        const char* name;
        OpenProblem problem;
    } cases[] = {
        {"good.zlk", OpenProblem::None},
        {"alone.zlk", OpenProblem::CompanionMissing},
        {"bad.zlk", OpenProblem::UnrecognizedFormat},
        {"zelk.zlk", OpenProblem::UnrecognizedFormat}, // its companion is the program's database
        {"folder.zlk", OpenProblem::FileUnreadable},
    };
    const QVariant before = FacilityName();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Analysis::SavedFile file = Analysis::ReadSavedFile(Path(QString::fromLatin1(c.name)));
        EXPECT_EQ(file.problem, c.problem);
    }
    EXPECT_EQ(FacilityName(), before);
}

TEST_F(SavedFormatTest, AFailedSaveGivesTheReasonAndKeepsThePreviousSave)
{
    const Analysis::SaveResult refused = Analysis::CheckSaveTarget(Path("zelk.zlk"));
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.reason, "It would replace the program's own database.");
    EXPECT_TRUE(Analysis::CheckSaveTarget(Path("site.zlk")).saved);
    // Never under a lock's name, which would be taken for the lock of "site".
    for (const char* lock : {"site.lock", "site.LOCK"}) {
        const Analysis::SaveResult named = Analysis::CheckSaveTarget(Path(lock));
        EXPECT_FALSE(named.saved) << lock;
        EXPECT_TRUE(named.reason.startsWith("A name that ends in .lock is kept for")) << named.reason.toStdString();
    }

    const Analysis::SaveResult missing = Analysis::WriteSavedAnalysis(Path("no/site.zlk"), AnalysisState{}, {});
    EXPECT_FALSE(missing.saved);
    EXPECT_EQ(missing.reason, "The folder " + Path("no") + " cannot be written: " +
                                  QString::fromLocal8Bit(std::strerror(ENOENT)) + ".");

    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Path("site.zlk"), AnalysisState{}, {}).saved);
    const QByteArray previous = [&] {
        QFile file(Path("site.zlk"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    // The companion cannot be written: a table the save copies is gone.
    Db::Exec(QStringLiteral("DROP TABLE [SelChems]"));
    AnalysisState changed;
    changed.wmuTypeIndex = 0;
    changed.wmuTypeCode = QStringLiteral("LF");
    const Analysis::SaveResult failed = Analysis::WriteSavedAnalysis(Path("site.zlk"), changed, {});
    EXPECT_FALSE(failed.saved);
    EXPECT_EQ(failed.reason, "The table SelChems of the analysis database cannot be read.");
    QFile file(Path("site.zlk"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), previous);
}

// What a save may not write is named with the system's reason, and no file changes: a folder
// that takes no new file, and a file there that this user may not write (whoever made it
// read-only meant to keep it; the new companion would otherwise be made with its rights and
// fail as a read-only database).
TEST_F(SavedFormatTest, ASaveThatMayNotWriteNamesTheFolderOrFileAndWhy)
{
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Path("site.zlk"), AnalysisState{}, {}).saved);
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
    const struct {
        const char* what;
        mode_t folder, text, companion;
        QString reason;
    } cases[] = {
        {"a read-only folder", 0555, 0666, 0666,
         "The folder " + folder_->Path() + " cannot be written: " + denied + "."},
        {"a read-only companion", 0777, 0666, 0444,
         "The database file " + Path("site.mdb") + " may not be written: " + denied + "."},
        {"a read-only file", 0777, 0444, 0666, "The file " + Path("site.zlk") + " may not be written: " + denied + "."},
    };
    const auto pair = [&] {
        return QDir(folder_->Path()).entryList({QStringLiteral("site.*")}, QDir::Files | QDir::Hidden, QDir::Name);
    };
    const QStringList before = pair();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(QFile::encodeName(Path("site.zlk")).constData(), c.text), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(Path("site.mdb")).constData(), c.companion), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder_->Path()).constData(), c.folder), 0);
        // Root writes anything: it saves as another user instead.
        const bool root = ::geteuid() == 0;
        ASSERT_TRUE(!root || ::seteuid(65534) == 0);
        const Analysis::SaveResult saved = Analysis::WriteSavedAnalysis(Path("site.zlk"), AnalysisState{}, {});
        ASSERT_TRUE(!root || ::seteuid(0) == 0);
        ::chmod(QFile::encodeName(folder_->Path()).constData(), 0700);
        EXPECT_FALSE(saved.saved);
        EXPECT_EQ(saved.reason, c.reason);
        EXPECT_EQ(pair(), before);
    }
}

// A write that fails as a save writes its files names the file the user saves and the
// system's reason, in place of SQLite's "database or disk is full" or "disk I/O error" and the
// driver's words: a full disk or a failed device as the ".zlk" or the companion is written.
// The previous save stays, and no temporary file is left.
TEST_F(SavedFormatTest, AWriteThatFailsNamesTheFileAndTheSystemsReason)
{
    AnalysisState first;
    first.climateCenterName = QStringLiteral("first");
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Path("site.zlk"), first, {}).saved);
    const QHash<QString, QByteArray> before = SiteFiles();
    const QString full = QString::fromLocal8Bit(std::strerror(ENOSPC));
    const QString failed = QString::fromLocal8Bit(std::strerror(EIO));
    const struct {
        const char* what;
        std::function<std::unique_ptr<SqliteWriteFault>()> fail;
        QString reason;
    } cases[] = {
        {"a full disk as the file is written",
         [] {
             DurableFile::Testing::SetWriteFault([](const QString& path) { return path.contains(".zlk.zelk-"); });
             return nullptr;
         },
         "The file " + Path("site.zlk") + " cannot be written: " + full + "."},
        {"a full disk as the companion is written",
         [] { return std::make_unique<SqliteWriteFault>(".mdb.zelk-new-", SQLITE_FULL); },
         "The database file " + Path("site.mdb") + " cannot be written: " + full + "."},
        {"a failed device as the companion is written",
         [] { return std::make_unique<SqliteWriteFault>(".mdb.zelk-new-", SQLITE_IOERR_WRITE); },
         "The database file " + Path("site.mdb") + " cannot be written: " + failed + "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AnalysisState second;
        second.climateCenterName = QStringLiteral("second");
        Analysis::SaveResult saved;
        {
            const std::unique_ptr<SqliteWriteFault> fault = c.fail();
            saved = Analysis::WriteSavedAnalysis(Path("site.zlk"), second, {});
            DurableFile::Testing::SetWriteFault({});
        }
        EXPECT_FALSE(saved.saved);
        EXPECT_TRUE(saved.previousUnchanged);
        EXPECT_EQ(saved.reason.toStdString(), c.reason.toStdString());
        EXPECT_TRUE(SiteFiles() == before);
    }
}

// A journal of unfinished changes goes with the companion it lies beside, under a second name
// of that very file; when the folder does not make one, the save stops with the system's reason.
TEST_F(SavedFormatTest, AJournalThatCannotBeKeptWithItsCompanionStopsTheSaveWithTheSystemsReason)
{
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Path("site.zlk"), AnalysisState{}, {}).saved);
    folder_->WriteFile(QStringLiteral("site.mdb-journal"), QByteArray("unfinished changes"));
    const QHash<QString, QByteArray> before = SiteFiles();
    DurableFile::Testing::SetLinkFault([](const QString&) { return EIO; });
    const Analysis::SaveResult saved = Analysis::WriteSavedAnalysis(Path("site.zlk"), AnalysisState{}, {});
    DurableFile::Testing::SetLinkFault({});
    EXPECT_FALSE(saved.saved);
    EXPECT_EQ(saved.reason, "The journal " + Path("site.mdb-journal") + " of unfinished changes lies beside the "
                            "database file " + Path("site.mdb") + ", which cannot be given a second name to keep the "
                            "journal with it: " + QString::fromLocal8Bit(std::strerror(EIO)) + ".");
    EXPECT_TRUE(SiteFiles() == before);
}

// The ".zlk" cannot be put in place, nor the previous companion put back: the new ".zlk"
// and the previous companion stay beside the pair, and the next open completes the save.
TEST_F(SavedFormatTest, ASaveThatCanNeitherFinishNorUndoItsRenamesKeepsTheFilesThatCan)
{
    AnalysisState first;
    first.climateCenterName = QStringLiteral("first");
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Path("site.zlk"), first, {}).saved);

    AnalysisState second;
    second.climateCenterName = QStringLiteral("second");
    int companionRenames = 0;
    DurableFile::Testing::SetRenameFault([&](const QString& to) {
        return to == Path("site.zlk") || (to == Path("site.mdb") && ++companionRenames > 1);
    });
    const Analysis::SaveResult failed = Analysis::WriteSavedAnalysis(Path("site.zlk"), second, {});
    DurableFile::Testing::SetRenameFault({});
    EXPECT_FALSE(failed.saved);
    EXPECT_FALSE(failed.previousUnchanged);
    EXPECT_EQ(failed.reason, "The file " + Path("site.zlk") + " cannot be replaced: " +
                                 QString::fromLocal8Bit(std::strerror(EIO)) + ".");
    const QStringList left = QDir(folder_->Path()).entryList({QStringLiteral("site.*")}, QDir::Files, QDir::Name);
    ASSERT_EQ(left.size(), 4) << left.join(' ').toStdString();
    EXPECT_TRUE(left.at(1).startsWith("site.mdb.zelk-old-"));
    EXPECT_TRUE(left.at(3).startsWith("site.zlk.zelk-new-"));

    Analysis::SavedFile file = Analysis::ReadSavedFile(Path("site.zlk"));
    ASSERT_EQ(file.problem, OpenProblem::None);
    EXPECT_EQ(file.fields.climateCenterName, "second");
    file.lock.reset();
    EXPECT_EQ(QDir(folder_->Path()).entryList({QStringLiteral("site.*")}, QDir::Files, QDir::Name),
              QStringList({"site.mdb", "site.zlk"}));

    // A first save whose companion cannot be put in place takes its ".zlk" away again.
    DurableFile::Testing::SetRenameFault([&](const QString& to) { return to == Path("new.mdb"); });
    const Analysis::SaveResult refused = Analysis::WriteSavedAnalysis(Path("new.zlk"), second, {});
    DurableFile::Testing::SetRenameFault({});
    EXPECT_FALSE(refused.saved);
    EXPECT_TRUE(refused.previousUnchanged);
    EXPECT_EQ(QDir(folder_->Path()).entryList({QStringLiteral("new.*")}, QDir::Files), QStringList());
}

// Every statement of a companion's read runs against its time: one that runs past it
// stops the read, and the analysis tables stay as they were.
TEST_F(SavedFormatTest, ACompanionReadStopsAtItsTimeAndChangesNothing)
{
    SaveWithSelectedRows(50000);
    if (HasFatalFailure())
        return;
    Db::Exec(QStringLiteral("UPDATE [Facility] SET [Value] = 'Open before' WHERE rowid = 1"));
    const Analysis::SavedFile file = Analysis::ReadSavedFile(Path("site.zlk"));
    ASSERT_EQ(file.problem, OpenProblem::None);

    Analysis::Testing::SetCompanionReadTime(std::chrono::milliseconds(0));
    QString reason;
    const bool loaded = Analysis::LoadCompanion(file.companion, &reason);
    Analysis::Testing::SetCompanionReadTime(std::chrono::seconds(10));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(reason, "it takes longer than 0 s to read.");
    EXPECT_EQ(FacilityName().toString(), "Open before");
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM [SelChems]")).toInt(), 0);

    ASSERT_TRUE(Analysis::LoadCompanion(file.companion, &reason)) << reason.toStdString();
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM [SelChems]")).toInt(), 50000);
}

// The work of SQLite's check of a database's pages that no progress handler stops: its walk
// of the pages, one step of its machine, before it looks at the rows.
std::chrono::nanoseconds PageWalkWork(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {};
    }
    sqlite3_progress_handler(db, 1000, [](void*) { return 1; }, nullptr);
    const std::chrono::nanoseconds before = ThreadWorkTime();
    sqlite3_exec(db, "PRAGMA quick_check(1)", nullptr, nullptr, nullptr);
    const std::chrono::nanoseconds work = ThreadWorkTime() - before;
    sqlite3_close(db);
    return work;
}

// Only a watcher on another thread stops SQLite's walk of a companion's pages for its check:
// that walk stops at the read's time too, long before it would end.
TEST_F(SavedFormatTest, TheCheckOfACompanionsPagesStopsAtTheReadsTime)
{
    SaveWithSelectedRows(2000000);
    if (HasFatalFailure())
        return;
    const std::chrono::nanoseconds walk = PageWalkWork(Path("site.mdb"));
    constexpr std::chrono::milliseconds kReadTime(5);
    ASSERT_GT(walk, 4 * kReadTime) << "a walk far longer than the read's time";

    Analysis::Testing::SetCompanionReadTime(kReadTime);
    const auto restore = qScopeGuard([] { Analysis::Testing::SetCompanionReadTime(std::chrono::seconds(10)); });
    QString reason;
    const std::chrono::nanoseconds before = ThreadWorkTime();
    EXPECT_FALSE(Analysis::LoadCompanion(Path("site.mdb"), &reason));
    const std::chrono::nanoseconds work = ThreadWorkTime() - before;
    EXPECT_EQ(reason, "it takes longer than 0.005 s to read.");
    EXPECT_LT(work, kReadTime + walk / 2);
}

// The work of every thread of the process: this one's and that of the threads it starts.
std::chrono::nanoseconds ProcessWorkTime()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Holds this thread, and every thread it starts, to the processor it runs on while it lives.
class OnOneProcessor {
public:
    OnOneProcessor()
    {
        CPU_ZERO(&previous_);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(std::max(sched_getcpu(), 0), &one);
        held_ = sched_getaffinity(0, sizeof previous_, &previous_) == 0 && sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OnOneProcessor()
    {
        if (held_)
            sched_setaffinity(0, sizeof previous_, &previous_);
    }
    OnOneProcessor(const OnOneProcessor&) = delete;
    OnOneProcessor& operator=(const OnOneProcessor&) = delete;

    bool Held() const { return held_; }

private:
    cpu_set_t previous_;
    bool held_ = false;
};

// A companion made 16 GiB long by a hole, still a valid database, takes far longer to hash
// than an open may take. The open is refused as not readable now within its time, whether the
// hash runs on a thread of its own, whose work the opening thread's clock does not see, or on
// the opening thread where the program has one processor: each thread counts its own work.
TEST_F(SavedFormatTest, AHugeCompanionIsRefusedWithinTheOpensTimeOnAnyNumberOfProcessors)
{
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(Path("site.zlk"), AnalysisState{}, {}).saved);
    const QByteArray companion = QFile::encodeName(Path("site.mdb"));
    if (::truncate(companion.constData(), qint64(16) << 30) != 0)
        GTEST_SKIP() << "the temporary folder takes no file of 16 GiB: " << std::strerror(errno);
    struct stat status {};
    ASSERT_EQ(::stat(companion.constData(), &status), 0);
    if (status.st_blocks * 512 > qint64(64) << 20)
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";

    constexpr std::chrono::milliseconds kOpenTime(300);
    Analysis::Testing::SetCompanionReadTime(kOpenTime);
    const auto restore = qScopeGuard([] { Analysis::Testing::SetCompanionReadTime(std::chrono::seconds(10)); });
    for (const bool oneProcessor : {false, true}) {
        SCOPED_TRACE(oneProcessor ? "on one processor" : "on the processors the test was given");
        std::optional<OnOneProcessor> held;
        if (oneProcessor) {
            held.emplace();
            ASSERT_TRUE(held->Held());
            ASSERT_EQ(QThread::idealThreadCount(), 1);
        }
        const std::chrono::nanoseconds before = ProcessWorkTime();
        const Analysis::SavedFile file = Analysis::ReadSavedFile(Path("site.zlk"));
        const std::chrono::nanoseconds work = ProcessWorkTime() - before;
        EXPECT_EQ(file.problem, OpenProblem::CannotReadNow);
        EXPECT_EQ(file.reason.toStdString(), Path("site.mdb").toStdString() + ": it takes longer than 0.3 s to read.");
        // The open's time on each of its threads at the most, and what the process's other
        // threads do meanwhile.
        EXPECT_LT(work, 2 * kOpenTime + std::chrono::seconds(1));
    }
}

// Adds count schema objects of a kind ("view" or "table") to a database, written into its
// schema directly: creating them one by one would take SQLite minutes. The tables share the
// first analysis table's pages, which reading the schema never looks at.
void AddSchemaObjects(const QString& path, const char* type, int count)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const auto exec = [db](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    const bool view = std::strcmp(type, "view") == 0;
    int rootPage = 0;
    sqlite3_stmt* insert = nullptr;
    bool written = sqlite3_prepare_v2(db, "SELECT min([rootpage]) FROM sqlite_master WHERE [type] = 'table'", -1,
                                      &insert, nullptr) == SQLITE_OK &&
                   sqlite3_step(insert) == SQLITE_ROW;
    if (written && !view)
        rootPage = sqlite3_column_int(insert, 0);
    sqlite3_finalize(insert);
    written = written && exec("PRAGMA writable_schema = ON") && exec("BEGIN") &&
              sqlite3_prepare_v2(db,
                                 "INSERT INTO sqlite_master ([type], [name], [tbl_name], [rootpage], [sql]) "
                                 "VALUES (?, ?, ?, ?, ?)",
                                 -1, &insert, nullptr) == SQLITE_OK;
    for (int i = 0; written && i < count; ++i) {
        const QByteArray name = "Extra" + QByteArray::number(i);
        const QByteArray sql = view ? "CREATE VIEW " + name + " AS SELECT 1" : "CREATE TABLE " + name + " (x)";
        sqlite3_bind_text(insert, 1, type, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, rootPage);
        sqlite3_bind_text(insert, 5, sql.constData(), -1, SQLITE_TRANSIENT);
        written = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    written = written && exec("COMMIT");
    sqlite3_close(db);
    ASSERT_TRUE(written);
}

// A companion whose schema holds far more than any save writes is refused for good, with its
// reason, before SQLite parses it (which would take longer than the open's time for 100,000
// views), and the whole open ends far within its time.
TEST_F(SavedFormatTest, ACompanionWithSchemaObjectsNoSaveWritesIsRefusedWithinTheOpensTime)
{
    const struct {
        const char* type;
        int count;
    } cases[] = {{"view", 100000}, {"table", 70000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const QString saved = Path(QString::fromLatin1(c.type) + ".zlk");
        ASSERT_TRUE(Analysis::WriteSavedAnalysis(saved, AnalysisState{}, {}).saved);
        const QString companion = Analysis::CompanionPath(saved);
        AddSchemaObjects(companion, c.type, c.count);
        if (HasFatalFailure())
            return;
        const QByteArray before = TextFile::ReadBytes(companion, 64 * 1024 * 1024).value_or("unread");

        QElapsedTimer time;
        time.start();
        Analysis::SavedFile file = Analysis::ReadSavedFile(saved);
        if (file.problem == OpenProblem::None)
            Analysis::LoadCompanion(file);
        EXPECT_LT(time.elapsed(), 5000);
        EXPECT_EQ(file.problem, OpenProblem::CompanionUnreadable);
        EXPECT_EQ(file.unreadable, companion);
        EXPECT_EQ(file.reason, "its schema holds more than 1,000 entries, more than any file of the program.");
        EXPECT_EQ(TextFile::ReadBytes(companion, 64 * 1024 * 1024).value_or("unread"), before);
    }
}

} // namespace
