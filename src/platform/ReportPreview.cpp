/*
 * A top-level window that shows a built report page by page and can print it or export it as a
 * PDF. QPrintPreviewWidget draws the pages by asking, through paintRequested, for the document to
 * be painted on its printer; the toolbar moves between pages and zooms, and the page label follows
 * previewChanged. Printing and export paint the same shared document again, on a printer or PDF
 * writer of their own. A filter on the preview's internal graphics view scrolls to the top of the
 * current page after each resize.
 */
#include "platform/ReportPreview.h"

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/ReportDocument.h"

#include <QAction>
#include <QEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QToolBar>

#include <algorithm>

namespace {

// Shows the reason under a fixed first line in a critical message box.
void ShowFailure(const QString& reason)
{
    MessageBox::Show(QStringLiteral("The report could not be produced.\n") + reason, MessageBox::Buttons::Ok,
                     QStringLiteral("Report"), MessageBox::Icon::Critical);
}

// Letter in portrait matches the paper size the layout places its text on.
void SetUpPrinter(QPrinter* printer, const QString& title)
{
    printer->setPageSize(QPageSize(QPageSize::Letter));
    printer->setPageOrientation(QPageLayout::Portrait);
    // The report places everything from the paper's corner, margins included.
    printer->setFullPage(true);
    printer->setDocName(title);
}

} // namespace

ReportPreview::ReportPreview(std::shared_ptr<const Report::Document> document, QWidget* parent)
    : QMainWindow(parent), document_(std::move(document)), printer_(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("ReportPreview"));
    // Deleted when closed, so closing an old preview also frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    // The program ends when its main window closes, whatever previews are still open.
    setAttribute(Qt::WA_QuitOnClose, false);
    SetUpPrinter(&printer_, document_->Title());

    pages_ = new QPrintPreviewWidget(&printer_, this);
    pages_->setObjectName(QStringLiteral("pages"));
    pages_->setAccessibleName(QStringLiteral("Report pages"));
    connect(pages_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        QString error;
        Report::Paint(*document_, printer, &error);
    });
    connect(pages_, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::UpdatePageLabel);
    setCentralWidget(pages_);

    auto* bar = addToolBar(QStringLiteral("Report"));
    bar->setObjectName(QStringLiteral("tbReport"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds a toolbar action with an object name and shortcut, wired to slot on this window.
    const auto add = [&](const QString& name, const QString& text, const QKeySequence& key, auto slot) {
        QAction* action = bar->addAction(text);
        action->setObjectName(name);
        action->setIconText(text);   // keeps the "..." of the dialog commands
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("actFirst"), QStringLiteral("|<"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { ShowPage(1); });
    add(QStringLiteral("actPrevious"), QStringLiteral("<"), QKeySequence(Qt::Key_PageUp),
        [this] { ShowPage(CurrentPage() - 1); });
    pageLabel_ = new QLabel(bar);
    pageLabel_->setObjectName(QStringLiteral("lblPage"));
    pageLabel_->setMargin(6);
    bar->addWidget(pageLabel_);
    add(QStringLiteral("actNext"), QStringLiteral(">"), QKeySequence(Qt::Key_PageDown),
        [this] { ShowPage(CurrentPage() + 1); });
    add(QStringLiteral("actLast"), QStringLiteral(">|"), QKeySequence(Qt::CTRL | Qt::Key_End),
        [this] { ShowPage(PageCount()); });
    bar->addSeparator();
    add(QStringLiteral("actZoomIn"), QStringLiteral("Zoom In"), QKeySequence::ZoomIn, [this] { pages_->zoomIn(); });
    add(QStringLiteral("actZoomOut"), QStringLiteral("Zoom Out"), QKeySequence::ZoomOut, [this] { pages_->zoomOut(); });
    add(QStringLiteral("actFitWidth"), QStringLiteral("Fit Width"), QKeySequence(),
        [this] { pages_->fitToWidth(); });
    add(QStringLiteral("actWholePage"), QStringLiteral("Whole Page"), QKeySequence(),
        [this] { pages_->fitInView(); });
    bar->addSeparator();
    add(QStringLiteral("actPrint"), QStringLiteral("Print..."), QKeySequence::Print, &ReportPreview::PrintReport);
    add(QStringLiteral("actExport"), QStringLiteral("Export to PDF..."), QKeySequence(), &ReportPreview::ExportPdf);

    pages_->setViewMode(QPrintPreviewWidget::SinglePageView);
    pages_->fitToWidth();
    // Renders the pages now, so the label set next already shows the real page count.
    pages_->updatePreview();
    UpdatePageLabel();
    // Fitting the page to the width on every resize centres it, which opens the report
    // in the middle of its first page; the top of the page is where reading starts.
    if (auto* view = pages_->findChild<QGraphicsView*>())
        view->installEventFilter(this);
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Queued, because the filter runs before the view handles the resize itself; scrolling at once
    // would be undone by its refit.
    if (event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &ReportPreview::ShowPageTop, Qt::QueuedConnection);
    return QMainWindow::eventFilter(watched, event);
}

void ReportPreview::ShowPageTop()
{
    auto* view = pages_->findChild<QGraphicsView*>();
    if (!view || !view->scene())
        return;
    // Top-level scene items are taken as the pages and sorted top to bottom, so index n-1 is page
    // n.
    QList<QGraphicsItem*> pages;
    for (QGraphicsItem* item : view->scene()->items())
        if (!item->parentItem())
            pages.append(item);
    std::sort(pages.begin(), pages.end(), [](const QGraphicsItem* a, const QGraphicsItem* b) {
        return a->sceneBoundingRect().top() < b->sceneBoundingRect().top();
    });
    const int page = CurrentPage() - 1;
    if (page < 0 || page >= pages.size())
        return;
    // A small margin of the background above the page, as the page commands leave.
    QScrollBar* bar = view->verticalScrollBar();
    // mapFromScene gives the page top's offset in the viewport; adding it to the scroll value
    // brings that top to the viewport's top, less 10 pixels. E.g. value 400 with the top 250 down
    // gives 640.
    bar->setValue(bar->value() + view->mapFromScene(pages.at(page)->sceneBoundingRect().topLeft()).y() - 10);
}

int ReportPreview::CurrentPage() const
{
    return pages_->currentPage();
}

int ReportPreview::PageCount() const
{
    return pages_->pageCount();
}

void ReportPreview::ShowPage(int page)
{
    // Out-of-range pages are clamped: with 5 pages, 0 gives 1 and 6 gives 5; with no pages the
    // range is just 1.
    pages_->setCurrentPage(std::clamp(page, 1, std::max(1, PageCount())));
    UpdatePageLabel();
}

void ReportPreview::UpdatePageLabel()
{
    pageLabel_->setText(QStringLiteral("Page %1 of %2").arg(CurrentPage()).arg(PageCount()));
}

void ReportPreview::PrintReport()
{
    // A printer of its own, so choices made in the dialog leave printer_ and the preview
    // unchanged.
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(&printer, document_->Title());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!Report::Paint(*document_, &printer, &error))
        ShowFailure(error);
}

void ReportPreview::ExportPdf()
{
    const QString path = FileDialog::GetSaveFileName(QStringLiteral("Export to PDF"), QStringLiteral("PDF Files (*.pdf)|*.pdf"),
                                                     QStringLiteral("pdf"), true, QString(), this);
    // An empty path ends without writing anything.
    if (path.isEmpty())
        return;
    QString error;
    if (!Report::WritePdf(*document_, path, &error))
        ShowFailure(error);
}
