#include "AnalysisFolderFixture.h"

#include "core/AnalysisState.h"
#include "core/SavedAnalysis.h"
#include "core/SqliteSchema.h"
#include "core/TextFile.h"
#include "support/HangGuard.h"

#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

// What lies at a name may change between a look at it and its open: here a plain file and a
// fifo change names over and over (a fifo opened to be read waits for a writer). Every
// reader of a file from outside, and every writer of one, ends each try at once, whatever
// it came to; one that waits ends the test program (HangGuard) instead of holding up the run.
class SwappedForAFifo : public AnalysisFolderTest {};

TEST_F(SwappedForAFifo, NoOpenOfAFileFromOutsideWaitsForIt)
{
    const QString target = Path(QStringLiteral("site.zlk"));
    ASSERT_TRUE(Analysis::WriteSavedAnalysis(target, AnalysisState{}, {}).saved);
    // Another name whose companion is site.mdb too, which a save of site.zlk reads.
    ASSERT_TRUE(QFile::copy(target, Path(QStringLiteral("site.txt"))));
    ASSERT_TRUE(TextFile::WriteLines(Path(QStringLiteral("tarnevod.ini")), {"True", "False", "", "", "", "", ""}));

    const struct {
        const char* what;
        const char* swapped;
        std::function<void()> open;
    } readers[] = {
        {"a text file read whole (settings, registry, help, fonts, model results, the .zlk)", "tarnevod.ini",
         [&] { TextFile::ReadBytes(Path(QStringLiteral("tarnevod.ini")), 64 * 1024); }},
        {"a text file written whole", "tarnevod.ini",
         [&] { TextFile::WriteLines(Path(QStringLiteral("tarnevod.ini")), {"True"}); }},
        {"a database measured before SQLite opens it", "site.mdb",
         [&] { SqliteSchema::Measured(Path(QStringLiteral("site.mdb"))); }},
        {"the open of a saved analysis", "site.zlk", [&] { Analysis::OpenSavedFile(target); }},
        {"the open of its companion", "site.mdb", [&] { Analysis::OpenSavedFile(target); }},
        {"the save's read of another name of its companion", "site.txt",
         [&] { Analysis::WriteSavedAnalysis(target, AnalysisState{}, {}); }},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.what);
        const QByteArray name = QFile::encodeName(Path(QString::fromLatin1(reader.swapped)));
        const QByteArray fifo = QFile::encodeName(Path(QStringLiteral("swapped")));
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
        std::atomic<bool> stop = false;
        std::atomic<int> swaps = 0;
        std::thread swapper([&] {
            while (!stop)
                if (::renameat2(AT_FDCWD, name.constData(), AT_FDCWD, fifo.constData(), RENAME_EXCHANGE) == 0)
                    ++swaps;
        });
        // Reads go on until the swapper, which a busy machine may hold back, has swapped often
        // enough among them; a read that waits for the fifo is the hang the guard reports.
        constexpr int kSwapsAmongTheTries = 30;
        int tries = 0;
        {
            const HangGuard guard(60s, std::string(reader.what) + " beside a fifo");
            for (; (tries < 300 || swaps < kSwapsAmongTheTries) && tries < 100000; ++tries)
                reader.open();
        }
        stop = true;
        swapper.join();
        EXPECT_GE(swaps, kSwapsAmongTheTries) << "the swaps came between the tries";
        // The file back at its name, the fifo gone.
        struct stat info {};
        if (::lstat(name.constData(), &info) == 0 && S_ISFIFO(info.st_mode)) {
            ASSERT_EQ(::renameat2(AT_FDCWD, name.constData(), AT_FDCWD, fifo.constData(), RENAME_EXCHANGE), 0);
        }
        ASSERT_EQ(::unlink(fifo.constData()), 0);
    }
}

} // namespace
