#pragma once

#include "core/WorkDeadline.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The report template format (reports/README.md): a main report and named subreports,
// each a list of printed items, read from a line-oriented text file. Reading shows
// nothing; it gives the template or the reason it could not be read.
namespace Report {

struct Item;
using Items = std::vector<Item>;

// The narrowest column a template may ask for, in percent of the text width: room for a
// few characters beside the cell's padding.
constexpr double kMinColumnWidth = 2.0;

struct Column {
    double width = 0.0;   // share of the page's text width, in percent
    QString title;
    // A "value" column prints its numbers as the screens show computed values
    // (Display::FormatValue); any other column in the general number form.
    bool computed = false;
};

// Rows of a fixed statement on the data file; "?" marks are bound, in order, to the
// values of the formulas named in binds.
struct Table {
    QString query;
    QStringList binds;
    QList<Column> columns;
    QString empty;        // printed instead of the table when the statement gives no rows
};

struct Item {
    enum class Kind { Heading, Text, Blank, Insert, When, Table };
    Kind kind = Kind::Text;
    int line = 0;         // where the item starts, for messages
    QString text;         // Heading and Text: the line with its {formula} marks; Insert: the subreport name

    // When: the items of `then` print when the formula's value equals (or, with equal
    // false, differs from) value; the items of `otherwise` print in the other case.
    QString formula;
    bool equal = true;
    QString value;
    Items then;
    Items otherwise;

    Report::Table table;
};

struct Section {
    QString name;         // empty for the main report
    QStringList formulas; // the formula names the section defines, in their order
    Items items;
};

struct Template {
    Section main;
    std::vector<Section> subreports;   // in the order the file defines them

    // The subreport of that name, compared with case; null when there is none.
    const Section* Subreport(const QString& name) const;
};

// Reads the template file at path, with the files it includes from the same folder. Any
// file is refused rather than read without bound: only regular files, of limited size all
// together (each include counting besides its file), includes only from the template's own
// folder, "when" blocks nested only so deep, and nothing read once the deadline has passed.
bool LoadTemplate(const QString& path, Template* result, QString* error,
                  const WorkDeadline& deadline = WorkDeadline());

// Reads template text; includes are looked up in folder (none when folder is empty). Shows
// nothing and needs no window, so it can be driven by any text.
bool ParseTemplate(const QString& text, const QString& folder, Template* result, QString* error);

// The pieces of a text line: literal text and formula names, alternating, literal first
// ("Site: {Description}" -> "Site: ", "Description", ""). "{{" and "}}" stand for "{" and "}".
QStringList SplitMarks(const QString& line, QString* error);

} // namespace Report
