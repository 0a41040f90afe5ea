#include "platform/report/ReportPreview.h"

#include "core/AnalysisState.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/report/ReportDocument.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace {

// Between the pages and around them, in points.
constexpr qreal kPageGap = 12;

void ShowFailure(const QString& reason)
{
    MessageBox::Show(QStringLiteral("The report could not be produced.\n") + reason, MessageBox::Buttons::Ok,
                     QStringLiteral("Report"), MessageBox::Icon::Critical);
}

void SetUpPrinter(QPrinter* printer, const QString& documentName)
{
    printer->setPageSize(QPageSize(QPageSize::Letter));
    printer->setPageOrientation(QPageLayout::Portrait);
    // The report places everything from the paper's corner, margins included.
    printer->setFullPage(true);
    printer->setDocName(documentName);
}

qreal PageStep()
{
    return Report::PaperSize().height() + kPageGap;
}

// One sheet of the report in the scene, in points. The view paints only the sheets in
// sight. (A cached picture of a sheet as large as the screen shows it would not outlast a
// few scroll steps in Qt's picture cache, so each sheet draws anew.)
class Sheet : public QGraphicsItem {
public:
    Sheet(const Report::Document& document, int page, int* drawn) : document_(document), page_(page), drawn_(drawn)
    {
        setPos(0, page * PageStep());
    }

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), Report::PaperSize()); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->fillRect(boundingRect(), Qt::white);
        Report::PaintPage(document_, painter, page_);
        painter->setPen(QPen(Qt::darkGray, 0));
        painter->drawRect(boundingRect());
        ++*drawn_;
    }

private:
    const Report::Document& document_;
    int page_;
    int* drawn_;
};

} // namespace

ReportPreview::ReportPreview(std::shared_ptr<const Report::Document> document, QWidget* parent)
    : QMainWindow(parent), document_(std::move(document))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The program ends when its main window closes, whatever previews are still open.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* scene = new QGraphicsScene(this);
    const int pageCount = std::max(1, document_->PageCount());
    for (int p = 0; p < pageCount; ++p)
        scene->addItem(new Sheet(*document_, p, &pagesDrawn_));
    scene->setSceneRect(-kPageGap, -kPageGap, Report::PaperSize().width() + 2 * kPageGap, pageCount * PageStep() + kPageGap);
    pages_ = new QGraphicsView(scene, this);
    pages_->setObjectName(QStringLiteral("pages"));
    pages_->setAccessibleName(QStringLiteral("Report pages"));
    pages_->setBackgroundBrush(palette().brush(QPalette::Dark));
    pages_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    pages_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A bar that came and went as the page is fitted to the width would change the width.
    pages_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pages_->viewport()->installEventFilter(this);
    connect(pages_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPreview::UpdatePageLabel);
    setCentralWidget(pages_);

    auto* bar = addToolBar(QStringLiteral("Report"));
    bar->setObjectName(QStringLiteral("tbReport"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Every command has a key, named in its tooltip beside what the command does.
    const auto add = [&](const QString& name, const QString& shown, const QString& what, const QList<QKeySequence>& keys,
                         auto slot) {
        QAction* action = bar->addAction(what);
        action->setObjectName(name);
        action->setIconText(shown);   // keeps the "..." of the dialog commands
        action->setShortcuts(keys);
        QStringList keyNames;
        for (const QKeySequence& key : keys)
            keyNames << key.toString(QKeySequence::NativeText);
        action->setToolTip(QStringLiteral("%1 (%2)").arg(what, keyNames.join(QStringLiteral(", "))));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    using Keys = QList<QKeySequence>;
    add(QStringLiteral("actFirst"), QStringLiteral("|<"), QStringLiteral("First Page"), Keys{Qt::CTRL | Qt::Key_Home},
        [this] { ShowPage(1); });
    add(QStringLiteral("actPrevious"), QStringLiteral("<"), QStringLiteral("Previous Page"), Keys{Qt::Key_PageUp},
        [this] { ShowPage(CurrentPage() - 1); });
    pageLabel_ = new QLabel(bar);
    pageLabel_->setObjectName(QStringLiteral("lblPage"));
    pageLabel_->setMargin(6);
    bar->addWidget(pageLabel_);
    add(QStringLiteral("actNext"), QStringLiteral(">"), QStringLiteral("Next Page"), Keys{Qt::Key_PageDown},
        [this] { ShowPage(CurrentPage() + 1); });
    add(QStringLiteral("actLast"), QStringLiteral(">|"), QStringLiteral("Last Page"), Keys{Qt::CTRL | Qt::Key_End},
        [this] { ShowPage(PageCount()); });
    bar->addSeparator();
    // Ctrl with "=" as well: the "+" of the main keys is Shift+"=".
    add(QStringLiteral("actZoomIn"), QStringLiteral("Zoom In"), QStringLiteral("Zoom In"),
        QKeySequence::keyBindings(QKeySequence::ZoomIn) + Keys{Qt::CTRL | Qt::Key_Equal}, [this] { Zoom(1.1); });
    add(QStringLiteral("actZoomOut"), QStringLiteral("Zoom Out"), QStringLiteral("Zoom Out"),
        QKeySequence::keyBindings(QKeySequence::ZoomOut), [this] { Zoom(1 / 1.1); });
    add(QStringLiteral("actFitWidth"), QStringLiteral("Fit Width"), QStringLiteral("Fit Width"), Keys{Qt::CTRL | Qt::Key_2},
        [this] { SetFit(Fit::Width); });
    add(QStringLiteral("actWholePage"), QStringLiteral("Whole Page"), QStringLiteral("Whole Page"),
        Keys{Qt::CTRL | Qt::Key_0}, [this] { SetFit(Fit::WholePage); });
    bar->addSeparator();
    add(QStringLiteral("actPrint"), QStringLiteral("Print..."), QStringLiteral("Print"),
        QKeySequence::keyBindings(QKeySequence::Print), &ReportPreview::PrintReport);
    add(QStringLiteral("actExport"), QStringLiteral("Export to PDF..."), QStringLiteral("Export to PDF"),
        Keys{Qt::CTRL | Qt::Key_E}, &ReportPreview::ExportPdf);
    bar->addSeparator();
    add(QStringLiteral("actClose"), QStringLiteral("Close"), QStringLiteral("Close"),
        Keys{Qt::Key_Escape} + QKeySequence::keyBindings(QKeySequence::Close), &QWidget::close);

    ApplyFit();
    ShowPage(1);
}

// The pages outlive the window's own members as its children are taken down, and scroll
// as their scene goes; the page label has no document to count by then.
ReportPreview::~ReportPreview()
{
    pages_->verticalScrollBar()->disconnect(this);
    pages_->viewport()->removeEventFilter(this);
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Refitting keeps the page in view at its top, where reading starts.
    if (watched == pages_->viewport() && event->type() == QEvent::Resize && fit_ != Fit::None) {
        const int page = CurrentPage();
        ApplyFit();
        ShowPage(page);
    }
    return QMainWindow::eventFilter(watched, event);
}

void ReportPreview::SetFit(Fit fit)
{
    const int page = CurrentPage();
    fit_ = fit;
    ApplyFit();
    ShowPage(page);
}

void ReportPreview::ApplyFit()
{
    const QSizeF sheet = Report::PaperSize() + QSizeF(2 * kPageGap, 2 * kPageGap);
    const QSize room = pages_->viewport()->size();
    if (fit_ == Fit::None || room.isEmpty())
        return;
    qreal scale = room.width() / sheet.width();
    if (fit_ == Fit::WholePage)
        scale = std::min(scale, room.height() / sheet.height());
    pages_->setTransform(QTransform::fromScale(scale, scale));
}

void ReportPreview::Zoom(qreal factor)
{
    const int page = CurrentPage();
    fit_ = Fit::None;
    pages_->scale(factor, factor);
    ShowPage(page);
}

int ReportPreview::CurrentPage() const
{
    // The page at the top of the window (the window's size does not move it, so a resize
    // keeps it), counted from the margin above it.
    const qreal top = pages_->mapToScene(QPoint(0, 0)).y();
    return std::clamp(int(std::floor((top + 1.5 * kPageGap) / PageStep())) + 1, 1, PageCount());
}

int ReportPreview::PageCount() const
{
    return std::max(1, document_->PageCount());
}

void ReportPreview::ShowPage(int page)
{
    page = std::clamp(page, 1, PageCount());
    // A small margin of the background above the page.
    const QPointF top(0, (page - 1) * PageStep() - kPageGap);
    QScrollBar* bar = pages_->verticalScrollBar();
    bar->setValue(bar->value() + pages_->mapFromScene(top).y());
    UpdatePageLabel();
}

void ReportPreview::UpdatePageLabel()
{
    pageLabel_->setText(QStringLiteral("Page %1 of %2").arg(CurrentPage()).arg(PageCount()));
}

void ReportPreview::PrintReport()
{
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(&printer, SuggestedPdfName());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    // Printing to a file offers the folder and name that Export offers, where every file
    // dialog of the program starts, not the home folder the print dialog would take.
    if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
        file->setText(QDir::toNativeSeparators(FileDialog::StartPath(SuggestedPdfName())));
    dialog.setMinMax(1, PageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!Report::Print(*document_, &printer, &error))
        ShowFailure(error);
}

QString ReportPreview::SuggestedPdfName() const
{
    // The analysis's name and the report's title: each report of an analysis gets a name of
    // its own.
    const QString analysis = QFileInfo(AnalysisState::Get().analysisFile.path).completeBaseName();
    QString title = document_->Title().simplified();
    title.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    return QStringList{analysis.isEmpty() ? QStringLiteral("Untitled") : analysis, title}.join(QLatin1Char(' ')).trimmed() +
           QStringLiteral(".pdf");
}

void ReportPreview::ExportPdf()
{
    // Where every file dialog of the program starts: the folder used last.
    const QString path = FileDialog::GetSaveFileName(QStringLiteral("Export to PDF"), QStringLiteral("PDF Files (*.pdf)|*.pdf"),
                                                     QStringLiteral("pdf"), true, SuggestedPdfName(), this);
    if (path.isEmpty())
        return;
    QString error;
    if (!Report::WritePdf(*document_, path, &error))
        ShowFailure(error);
}
