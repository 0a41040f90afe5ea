#pragma once

#include <QMainWindow>

#include <memory>

class QGraphicsView;
class QLabel;

namespace Report {
class Document;
}

// The window a report is shown in: pages, page navigation, zoom, printing and PDF export.
// It keeps its own copy of the pages, so it stays usable after the window that asked for
// the report has gone. A page is drawn when it comes into view, so a long report opens as
// soon as it is laid out.
class ReportPreview : public QMainWindow {
    Q_OBJECT

public:
    explicit ReportPreview(std::shared_ptr<const Report::Document> document, QWidget* parent = nullptr);
    ~ReportPreview() override;

    int CurrentPage() const;
    int PageCount() const;
    void ShowPage(int page);
    // How many times the window has drawn a page on the screen so far.
    int PagesDrawn() const { return pagesDrawn_; }

    void PrintReport();
    void ExportPdf();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How the page scale follows the window's size.
    enum class Fit { Width, WholePage, None };

    void SetFit(Fit fit);
    void ApplyFit();
    void Zoom(qreal factor);
    void UpdatePageLabel();
    // The file name Print and Export suggest for the report's PDF.
    QString SuggestedPdfName() const;

    std::shared_ptr<const Report::Document> document_;
    QGraphicsView* pages_;
    QLabel* pageLabel_;
    Fit fit_ = Fit::Width;
    int pagesDrawn_ = 0;
};
