#pragma once

#include "platform/report/ReportPage.h"
#include "platform/report/ReportPlan.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextBlock>

#include <chrono>
#include <limits>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QTextDocument;

// A built report laid out on pages by Qt's rich-text engine, and its painting. Coordinates
// are points (1/72 inch); every text reaches the paint device as text.
namespace Report {

class Document {
public:
    // The text stops at the first block once the deadline has passed, or once it would run
    // over maxPages pages.
    Document(const QString& title, const std::vector<Block>& blocks,
             const WorkDeadline& deadline = WorkDeadline(),
             int maxPages = std::numeric_limits<int>::max());
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    QString Title() const { return title_; }
    // False when the deadline passed before every block was in the text.
    bool Complete() const { return complete_; }
    // True when the text stopped because it would run over its pages.
    bool OverPages() const { return overPages_; }
    // The report's lines; table cells separated by tabs.
    QString PlainText() const { return plainText_.join(QLatin1Char('\n')); }
    int PageCount() const;
    // The page (from 0) on which the paragraph or table cell that reads exactly text starts;
    // -1 when there is none.
    int PageOf(const QString& text) const;

    // Draws page `page` (from 0) of the laid-out text with the painter's origin at the
    // paper's top-left corner, in points. Each line is drawn on its own page only, also
    // where no clip would show it on another.
    void DrawPage(QPainter* painter, int page) const;

    // The laid-out text. Its pages are taller than TextArea() by a strip at their foot that
    // no text takes; PageBody() is the part of it that a page shows.
    const QTextDocument& Text() const { return *text_; }
    // Where the text of page `page` (from 0) lies in Text(), as tall as TextArea().
    QRectF PageBody(int page) const;

private:
    // The lines [first, end) of a block that runs over pages that lie on one page. Qt's own
    // drawing of such a block would also put the last line above the page into the page's
    // text (hidden by the clip), so the document draws these lines itself.
    struct LinesOnPage {
        QTextBlock block;
        QPointF origin;   // where Qt places the block's lines from
        int first = 0;
        int end = 0;
    };
    const std::vector<LinesOnPage>& BlockLinesOnPage(int page) const;

    QString title_;
    bool complete_ = false;   // every block is in the text
    bool overPages_ = false;  // the text stopped at its pages
    QStringList plainText_;
    std::unique_ptr<QTextDocument> text_;
    mutable std::vector<std::vector<LinesOnPage>> blocksOverPages_;   // by page, found when first drawn
    mutable bool blocksOverPagesFound_ = false;
};

// Lays the blocks out on pages; null when the deadline passes first, or when the text would
// run over maxPages pages (which *overPages then says). The pages are planned as the text goes
// in (ReportPlan.h): a table row that does not fit what is left of a page goes whole to the
// next, and only a row taller than a page runs over pages. The layout looks at the clock
// after each few dozen pages or some hundred thousand characters.
std::unique_ptr<Document> Layout(const QString& title, const std::vector<Block>& blocks,
                                 const WorkDeadline& deadline = WorkDeadline(),
                                 int maxPages = std::numeric_limits<int>::max(), bool* overPages = nullptr);

// Paints page `page` (from 0) with the painter's origin at the paper's top-left corner, in
// points: the title at the top, the page's text, "Page n of m" at the foot.
void PaintPage(const Document& document, QPainter* painter, int page);

// Printing and writing a PDF file draw every page as PaintPage does, within the time that
// reports/README.md gives drawing; a report that takes longer is refused with that reason.

// Writes the document as a PDF file. A refused or failed write leaves no file behind, and an
// earlier file of that name as it was.
bool WritePdf(const Document& document, const QString& path, QString* error);

// Prints the document; a refused print sends nothing to the printer.
bool Print(const Document& document, QPrinter* printer, QString* error);

namespace Testing {
// The time drawing may take (10 s unless set).
void SetDrawingTime(std::chrono::milliseconds time);
} // namespace Testing

} // namespace Report
