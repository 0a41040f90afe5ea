#include "core/AnalysisState.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportPreview.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QPrintDialog>
#include <QMap>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

std::shared_ptr<const Report::Document> OnePage(const QString& title = QStringLiteral("Test Results"))
{
    return Report::Layout(title, {{Report::Block::Kind::Text, {QStringLiteral("One page")}, {}}});
}

std::shared_ptr<const Report::Document> Pages(int count)
{
    std::vector<Report::Block> blocks;
    for (int i = 0; i < count * 70; ++i)
        blocks.push_back({Report::Block::Kind::Text, {QString("Line %1").arg(i)}, {}});
    return Report::Layout(QStringLiteral("Test Results"), blocks);
}

// A preview on the screen with the keyboard.
void ShowActive(QWidget* preview)
{
    preview->show();
    preview->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
}

// Esc and the platform's close key close the preview, wherever its focus is.
TEST(ReportPreview, EscAndTheCloseKeyCloseThePreview)
{
    for (const QKeySequence& key : QList<QKeySequence>{Qt::Key_Escape} + QKeySequence::keyBindings(QKeySequence::Close)) {
        QPointer<ReportPreview> preview = new ReportPreview(OnePage());
        ASSERT_NO_FATAL_FAILURE(ShowActive(preview));
        auto* view = preview->findChild<QGraphicsView*>();
        ASSERT_NE(view, nullptr);
        QTest::keySequence(view, key);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(preview.isNull()) << key.toString().toStdString();
    }
}

// Every command of the preview has a key, the platform's own where it has one, named in the
// command's tooltip; each key triggers its command and no other.
TEST(ReportPreview, EveryCommandHasAKeyThatTriggersIt)
{
    ReportPreview preview(Pages(3));
    ASSERT_NO_FATAL_FAILURE(ShowActive(&preview));
    const QMap<QString, QList<QKeySequence>> expected = {
        {"actFirst", {QKeySequence(Qt::CTRL | Qt::Key_Home)}},
        {"actPrevious", {QKeySequence(Qt::Key_PageUp)}},
        {"actNext", {QKeySequence(Qt::Key_PageDown)}},
        {"actLast", {QKeySequence(Qt::CTRL | Qt::Key_End)}},
        {"actZoomIn", QKeySequence::keyBindings(QKeySequence::ZoomIn) + QList<QKeySequence>{Qt::CTRL | Qt::Key_Equal}},
        {"actZoomOut", QKeySequence::keyBindings(QKeySequence::ZoomOut)},
        {"actFitWidth", {QKeySequence(Qt::CTRL | Qt::Key_2)}},
        {"actWholePage", {QKeySequence(Qt::CTRL | Qt::Key_0)}},
        {"actPrint", QKeySequence::keyBindings(QKeySequence::Print)},
        {"actExport", {QKeySequence(Qt::CTRL | Qt::Key_E)}},
        {"actClose", QList<QKeySequence>{Qt::Key_Escape} + QKeySequence::keyBindings(QKeySequence::Close)},
    };
    auto* bar = preview.findChild<QToolBar*>("tbReport");
    ASSERT_NE(bar, nullptr);
    QStringList commands;
    std::map<QString, std::unique_ptr<QSignalSpy>> spies;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator() || qobject_cast<QWidgetAction*>(action))
            continue;
        commands << action->objectName();
        // The keys only: no dialog opens and the window stays.
        action->disconnect(&preview);
        spies[action->objectName()] = std::make_unique<QSignalSpy>(action, &QAction::triggered);
    }
    QStringList sorted = commands;
    sorted.sort();
    EXPECT_EQ(sorted, QStringList(expected.keys())) << "every command of the toolbar, each in the table";
    auto* view = preview.findChild<QGraphicsView*>("pages");
    ASSERT_NE(view, nullptr);
    view->setFocus();
    for (const QString& name : commands) {
        auto* action = preview.findChild<QAction*>(name);
        const QList<QKeySequence> keys = expected.value(name);
        ASSERT_FALSE(keys.isEmpty()) << name.toStdString() << " has no key";
        EXPECT_EQ(action->shortcuts(), keys) << name.toStdString();
        for (const QKeySequence& key : keys) {
            EXPECT_TRUE(action->toolTip().contains(key.toString(QKeySequence::NativeText)))
                << name.toStdString() << ": " << action->toolTip().toStdString();
            QTest::keySequence(view, key);
            for (const auto& [other, spy] : spies) {
                EXPECT_EQ(spy->count(), other == name ? 1 : 0)
                    << key.toString().toStdString() << " and " << other.toStdString();
                spy->clear();
            }
        }
    }
}

// With the keyboard alone, Ctrl+E writes the PDF where the file dialog says.
TEST(ReportPreview, CtrlEExportsThePdf)
{
    QTemporaryDir dir;
    ReportPreview preview(Pages(2));
    ASSERT_NO_FATAL_FAILURE(ShowActive(&preview));
    FileDialog::Testing::QueueFileName(dir.filePath("report.pdf"));
    QTest::keySequence(preview.findChild<QGraphicsView*>("pages"), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_GT(QFileInfo(dir.filePath("report.pdf")).size(), 0);
}

// A PDF export or a print whose drawing runs past its time ends with the reason and leaves
// nothing: no file, an earlier file of that name as it was, nothing sent to the printer (a
// printer that writes a file here).
TEST(ReportPreview, ADrawingPastItsTimeLeavesNoFileAndPrintsNothing)
{
    QTemporaryDir dir;
    QFile earlier(dir.filePath("earlier.pdf"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier export");
    earlier.close();
    struct DrawingTime {
        DrawingTime() { Report::Testing::SetDrawingTime(std::chrono::milliseconds(0)); }
        ~DrawingTime() { Report::Testing::SetDrawingTime(std::chrono::seconds(10)); }
    };
    const std::shared_ptr<const Report::Document> pages = Pages(3);
    const std::string reason = "The report takes longer than 0 s to draw.";
    {
        const DrawingTime noTime;
        ReportPreview preview(pages);
        for (const char* name : {"earlier.pdf", "new.pdf"}) {
            MessageBox::Testing::Clear();
            FileDialog::Testing::QueueFileName(dir.filePath(name));
            MessageBox::Testing::QueueAnswer(MessageBox::Answer::Ok);
            preview.ExportPdf();
            const QList<MessageBox::Testing::Shown> shown = MessageBox::Testing::ShownBoxes();
            EXPECT_EQ(shown.size(), 1) << name;
            EXPECT_EQ(shown.value(0).text.toStdString(), "The report could not be produced.\n" + reason) << name;
            MessageBox::Testing::Clear();
        }
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("printed.pdf"));
        QString error;
        EXPECT_FALSE(Report::Print(*pages, &printer, &error));
        EXPECT_EQ(error.toStdString(), reason);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(), "earlier.pdf");
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll().toStdString(), "an earlier export");
        earlier.close();
    }
    // In its time the same print goes to the printer.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    QString error;
    EXPECT_TRUE(Report::Print(*pages, &printer, &error)) << error.toStdString();
    EXPECT_GT(QFileInfo(dir.filePath("printed.pdf")).size(), 0);
}

// A print covers the pages chosen in the print dialog, and no others.
TEST(ReportPreview, APrintCoversThePagesChosen)
{
    QTemporaryDir dir;
    const std::shared_ptr<const Report::Document> pages = Pages(3);
    const int count = pages->PageCount();
    ASSERT_GE(count, 3);
    struct Case {
        int from, to;      // 0: every page
        int first, last;   // the pages printed
    };
    const QList<Case> cases = {{0, 0, 1, count}, {2, 3, 2, 3}, {count, count + 5, count, count}};
    for (const Case& c : cases) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString file = dir.filePath(QStringLiteral("printed-%1-%2.pdf").arg(c.from).arg(c.to));
        printer.setOutputFileName(file);
        if (c.from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(c.from, c.to);
        }
        QString error;
        ASSERT_TRUE(Report::Print(*pages, &printer, &error)) << error.toStdString();
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        ASSERT_TRUE(pdftotext.waitForFinished(60000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        for (int page = 1; page <= count; ++page)
            EXPECT_EQ(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(count)),
                      page >= c.first && page <= c.last)
                << "page " << page << " of a print of " << c.from << "-" << c.to;
    }
}

// The export suggests the analysis's name with the report's title as a PDF, so that the
// reports of the two tiers do not overwrite each other, in the folder used last by any file
// dialog, and names its filter once.
TEST(ReportPreview, ExportSuggestsTheAnalysisAndReportInTheFolderUsedLast)
{
    AnalysisState::Get().analysisFile.path = QStringLiteral("/data/sites/North Cell.zlk");
    FileDialog::Testing::QueueFileName(QStringLiteral("/data/reports/old.zlk"));
    ASSERT_FALSE(FileDialog::GetOpenFileName(QStringLiteral("Open"), QStringLiteral("ZLK Files (*.zlk)|*.zlk")).isEmpty());

    struct Case {
        const char* title;
        const char* suggested;
    };
    for (const Case& c : {Case{"Tier 1 Evaluation Results", "/data/reports/North Cell Tier 1 Evaluation Results.pdf"},
                          Case{"Tier 2 Evaluation Results", "/data/reports/North Cell Tier 2 Evaluation Results.pdf"},
                          Case{"Wells 1/2", "/data/reports/North Cell Wells 1-2.pdf"}}) {
        ReportPreview preview(OnePage(c.title));
        FileDialog::Testing::QueueFileName(QString());
        preview.ExportPdf();
        const FileDialog::Testing::Shown& shown = FileDialog::Testing::ShownDialogs().constLast();
        EXPECT_EQ(shown.title, QStringLiteral("Export to PDF"));
        EXPECT_EQ(shown.initialPath, QString(c.suggested));
        EXPECT_EQ(FileDialog::ToQtFilter(shown.filter), QStringLiteral("PDF Files (*.pdf)"));
    }
    AnalysisState::Get() = AnalysisState{};
}

// Zoom In and Zoom Out answer to the keys a user presses for them: Ctrl with "=" or "+", of the
// main keys or the keypad, and Ctrl with "-"; each changes the scale by a step.
TEST(ReportPreview, TheZoomKeysOfTheMainKeysAndTheKeypadZoom)
{
    ReportPreview preview(Pages(2));
    ASSERT_NO_FATAL_FAILURE(ShowActive(&preview));
    auto* view = preview.findChild<QGraphicsView*>("pages");
    ASSERT_NE(view, nullptr);
    view->setFocus();
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool in;
    } cases[] = {
        {"Ctrl+=", Qt::Key_Equal, Qt::ControlModifier, true},
        {"Ctrl++", Qt::Key_Plus, Qt::ControlModifier, true},
        {"Ctrl+keypad +", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, true},
        {"Ctrl+-", Qt::Key_Minus, Qt::ControlModifier, false},
        {"Ctrl+keypad -", Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, false},
    };
    for (const auto& c : cases) {
        const qreal before = view->transform().m11();
        QTest::keyClick(view, c.key, c.modifiers);
        const qreal after = view->transform().m11();
        if (c.in)
            EXPECT_GT(after, before * 1.05) << c.name;
        else
            EXPECT_LT(after, before / 1.05) << c.name;
    }
}

// Print and Export suggest one name for the report's PDF: the analysis's name with the
// report's title.
TEST(ReportPreview, PrintAndExportSuggestOneNameForThePdf)
{
    AnalysisState::Get().analysisFile.path = QStringLiteral("/data/sites/North Cell v1.2.zlk");
    ReportPreview preview(OnePage(QStringLiteral("Tier 1 Evaluation Results")));
    FileDialog::Testing::QueueFileName(QString());
    preview.ExportPdf();
    const QString exported = QFileInfo(FileDialog::Testing::ShownDialogs().constLast().initialPath).fileName();
    EXPECT_EQ(exported, QStringLiteral("North Cell v1.2 Tier 1 Evaluation Results.pdf"));

    QString printed;
    QTimer::singleShot(0, [&printed] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr) << "no print dialog";
        if (auto* print = qobject_cast<QPrintDialog*>(dialog))
            printed = print->printer()->docName();
        dialog->close();
    });
    preview.PrintReport();
    // The print dialog's "Print to File" is named after the document (on X11; Qt's other
    // platforms name no file there).
    EXPECT_EQ(printed, exported) << "the name the print dialog is given";
    AnalysisState::Get() = AnalysisState{};
}

} // namespace
