#pragma once

#include "core/WorkDeadline.h"
#include "platform/report/ReportMeasure.h"
#include "platform/report/ReportPage.h"
#include "platform/report/ReportTemplate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The pages of a report, decided before Qt lays the text out, so that no table row is split
// across a page: each table goes into the text as one Qt table per page it covers, the part
// on a later page beginning that page and carrying the table's headings and column titles
// again. The plan is made from the text's measures (ReportMeasure.h) and handed on, piece by
// piece, to what builds the document; Qt's layout then only follows.
namespace Report {

// What the template printed, in order, before it is laid out on pages.
struct Block {
    enum class Kind { Heading, Text, Blank, TableHead, TableRow };
    Kind kind = Kind::Text;
    QStringList cells;               // one for Heading and Text, one per column for table rows
    QList<Column> columns;           // TableHead: the table's columns
};

// A paragraph as it goes in.
struct PlannedParagraph {
    QString shown;                   // the text with its break marks
    int role = BodyFont;
    qreal topMargin = 0;
    bool newPage = false;            // it begins a page
};

// A table row as it goes in: what it is, its cells' texts and their measures, how its cells
// are padded and how tall it is.
struct PlannedRow {
    enum class Kind { Heading, Titles, Continued, Data };
    Kind kind = Kind::Data;
    QStringList cells;               // as they go into the document
    std::vector<Measured> measured;
    qreal top = kCellPadding;        // the cells' padding above and below
    qreal bottom = kCellPadding;
    qreal height = 0;
};

// One Qt table: the part of a report table on one page.
struct PlannedPart {
    bool newPage = false;
    std::vector<PlannedRow> header;  // the header rows
    std::vector<PlannedRow> rows;
};

// What a report table shares between its parts.
struct TableShape {
    QList<qreal> widths;             // of its columns, in whole points
    qreal padding = kCellPadding;
    int bodyRole = TableFont;
    bool grouped = false;            // a paragraph under its headings, which may run over pages
};

// Takes the planned text in order. A part whose header rows are headings is spaced from what
// is above it when spaced is true.
class PlanSink {
public:
    virtual ~PlanSink() = default;
    virtual void Paragraph(const PlannedParagraph& paragraph) = 0;
    virtual void Part(const TableShape& shape, const PlannedPart& part, bool spaced) = 0;
    // After each block and each part: the page the text has come to and the characters
    // measured since the last call. False stops the plan there.
    virtual bool GoOn(int page, qsizetype characters) = 0;
};

// Plans the blocks on pages into sink: paragraphs, and tables of a page each, whose header
// rows are the headings just before the table and its column titles. False when the deadline
// passes, the sink stops it, or the text would run over maxPages pages (which *overPages then
// says): the rest is left out.
bool PlanPages(const std::vector<Block>& blocks, PlanSink& sink, const WorkDeadline& deadline, int maxPages,
               bool* overPages);

} // namespace Report
