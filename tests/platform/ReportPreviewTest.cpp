/*
 * Tests the report preview window. Esc closes and deletes the window. The PDF export's suggested
 * file takes the analysis file's base name in the folder of the last file dialog. The test sets
 * AnalysisState and resets it at the end, so the singleton is back to its default for later tests.
 */
#include "core/AnalysisState.h"
#include "platform/FileDialog.h"
#include "platform/ReportDocument.h"
#include "platform/ReportPreview.h"

#include <QApplication>
#include <QGraphicsView>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A one-page document shared by both tests.
std::shared_ptr<const Report::Document> OnePage()
{
    return Report::Layout(QStringLiteral("Test Results"), {{Report::Block::Kind::Text, {QStringLiteral("One page")}, {}}});
}

TEST(ReportPreview, EscClosesThePreview)
{
    QPointer<ReportPreview> preview = new ReportPreview(OnePage());
    preview->show();
    auto* view = preview->findChild<QGraphicsView*>();
    ASSERT_NE(view, nullptr);
    QTest::keyClick(view, Qt::Key_Escape);
    // Closing deletes the preview through a posted deferred delete, and sending those events makes
    // that happen now.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preview.isNull());
}

// The export suggests the analysis's name as a PDF, in the folder used last by any file
// dialog, and names its filter once.
TEST(ReportPreview, ExportSuggestsTheAnalysisNameInTheFolderUsedLast)
{
    AnalysisState::Get().analysisFile.path = QStringLiteral("/data/sites/North Cell.zlk");
    FileDialog::Testing::QueueFileName(QStringLiteral("/data/reports/old.zlk"));
    // An answered open dialog makes /data/reports the folder used last.
    ASSERT_FALSE(FileDialog::GetOpenFileName(QStringLiteral("Open"), QStringLiteral("ZLK Files (*.zlk)|*.zlk")).isEmpty());

    ReportPreview preview(OnePage());
    FileDialog::Testing::QueueFileName(QString());
    preview.ExportPdf();
    const FileDialog::Testing::Shown& shown = FileDialog::Testing::ShownDialogs().constLast();
    EXPECT_EQ(shown.title, QStringLiteral("Export to PDF"));
    // The base name "North Cell" from the analysis path, with .pdf, in the folder of the last
    // dialog.
    EXPECT_EQ(shown.initialPath, QStringLiteral("/data/reports/North Cell.pdf"));
    EXPECT_EQ(FileDialog::ToQtFilter(shown.filter), QStringLiteral("PDF Files (*.pdf)"));
    AnalysisState::Get() = AnalysisState{};
}

} // namespace
