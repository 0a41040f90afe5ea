#include "AnalysisFolderFixture.h"

#include "core/AnalysisState.h"
#include "core/SavedAnalysis.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Saves and opens through symbolic links: a link stands for the file the system opens at its
// end.
class LinkedSave : public AnalysisFolderTest {
protected:
    void SetUp() override
    {
        AnalysisFolderTest::SetUp();
        ASSERT_TRUE(QDir(folder_->Path()).mkpath(QStringLiteral("w")));
    }

    QString In(const QString& name) const { return Path(QStringLiteral("w/") + name); }

    bool Link(const QString& name, const QString& to) const
    {
        return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(In(name)).constData()) == 0;
    }

    static AnalysisState Marked(const char* mark)
    {
        AnalysisState state;
        state.climateCenterName = QString::fromLatin1(mark);
        return state;
    }

    // The mark of the analysis that an open of path shows, its companion in companion; empty,
    // with the problem, when it does not open.
    static QString OpenedMark(const QString& path, QString* companion = nullptr)
    {
        Analysis::SavedFile file = Analysis::ReadSavedFile(path);
        file.lock.reset();
        if (companion)
            *companion = file.companion;
        return file.problem == Analysis::OpenProblem::None
                   ? file.fields.climateCenterName
                   : QStringLiteral("problem %1: %2").arg(int(file.problem)).arg(file.reason);
    }
};

// A link is resolved as the system resolves it: its ".." from the real folder it lies in. The
// open shows the analysis in the file the link names and the save writes that file, never
// another one that cutting the text would name.
TEST_F(LinkedSave, LinksAreResolvedAsTheSystemResolvesThem)
{
    const struct {
        const char* what;
        QStringList folders;
        QList<QPair<QString, QString>> links;
        QString named;    // the name opened and saved
        QString file;     // the file that the name leads to
        QString decoy;    // the file that cutting the text would lead to, another analysis
    } cases[] = {
        {"a link's .. below a linked folder", {"T/deep/a/b"},
         {{"T/L", "deep/a/b"}, {"T/deep/a/b/link.zlk", "../real.zlk"}}, "T/L/link.zlk", "T/deep/a/real.zlk",
         "T/real.zlk"},
        {"a folder link into another tree", {"F/real/work", "F/real/shared", "F/shared"},
         {{"F/work", "real/work"}, {"F/real/work/site.zlk", "../shared/site.zlk"}}, "F/work/site.zlk",
         "F/real/shared/site.zlk", "F/shared/decoy.zlk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& folder : c.folders)
            ASSERT_TRUE(QDir().mkpath(In(folder)));
        for (const auto& [name, to] : c.links)
            ASSERT_TRUE(Link(name, to));
        ASSERT_TRUE(Analysis::WriteSavedAnalysis(In(c.file), Marked("named"), {}).saved);
        ASSERT_TRUE(Analysis::WriteSavedAnalysis(In(c.decoy), Marked("decoy"), {}).saved);
        const QString decoyFolder = QFileInfo(In(c.decoy)).absolutePath();
        const QStringList decoys = QDir(decoyFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);

        QString companion;
        EXPECT_EQ(OpenedMark(In(c.named), &companion), "named");
        EXPECT_EQ(companion, Analysis::CompanionPath(In(c.file)));
        const Analysis::SaveResult saved = Analysis::WriteSavedAnalysis(In(c.named), Marked("saved through"), {});
        ASSERT_TRUE(saved.saved) << saved.reason.toStdString();
        EXPECT_EQ(OpenedMark(In(c.file)), "saved through");
        EXPECT_EQ(OpenedMark(In(c.decoy)), "decoy");
        EXPECT_EQ(QDir(decoyFolder).entryList(QDir::Files | QDir::Hidden | QDir::System), decoys);
    }
}

} // namespace
