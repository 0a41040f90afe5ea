#pragma once

#include "platform/ReportTemplate.h"

#include <QFont>
#include <QLineF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

class QPagedPaintDevice;

// A built report laid out on pages, and its painting. Coordinates are points (1/72 inch)
// from the paper's top-left corner; every text reaches the paint device as text.
namespace Report {

enum FontRole { BodyFont, TableFont, TableHeadFont, HeadingFont, PageTitleFont, FooterFont, FontRoleCount };

// What the template printed, in order, before it is laid out on pages.
struct Block {
    enum class Kind { Heading, Text, Blank, TableHead, TableRow };
    Kind kind = Kind::Text;
    QStringList cells;               // one for Heading and Text, one per column for table rows
    const QList<Column>* columns = nullptr;   // TableHead and TableRow
};

struct TextRun {
    float x = 0;
    float y = 0;    // baseline
    int font = BodyFont;
    QString text;
};

struct Page {
    std::vector<TextRun> runs;
    std::vector<QLineF> rules;
};

struct Document {
    QString title;                   // printed at the top of every page
    std::vector<Page> pages;         // at least one
    QStringList plainText;           // the report's lines; table cells separated by tabs
};

QFont FontFor(int role);
QSizeF PaperSize();                  // US Letter, in points

// Breaks the blocks into lines and pages.
Document Layout(const QString& title, const std::vector<Block>& blocks);

// Paints every page on the device (a printer or a PDF writer): the title at the top,
// "Page n of m" at the foot. False, with the reason, when the device cannot be painted.
bool Paint(const Document& document, QPagedPaintDevice* device, QString* error);

// Writes the document as a PDF file.
bool WritePdf(const Document& document, const QString& path, QString* error);

} // namespace Report
