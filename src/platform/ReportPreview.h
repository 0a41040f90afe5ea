#pragma once

#include <QMainWindow>
#include <QPrinter>

#include <memory>

class QLabel;
class QPrintPreviewWidget;

namespace Report {
struct Document;
}

// The window a report is shown in: pages, page navigation, zoom, printing and PDF export.
// It keeps its own copy of the pages, so it stays usable after the window that asked for
// the report has gone.
class ReportPreview : public QMainWindow {
    Q_OBJECT

public:
    explicit ReportPreview(std::shared_ptr<const Report::Document> document, QWidget* parent = nullptr);

    int CurrentPage() const;
    int PageCount() const;
    void ShowPage(int page);

    void PrintReport();
    void ExportPdf();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdatePageLabel();
    void ShowPageTop();

    std::shared_ptr<const Report::Document> document_;
    QPrinter printer_;
    QPrintPreviewWidget* pages_;
    QLabel* pageLabel_;
};
