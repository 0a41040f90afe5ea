#pragma once

#include <QChar>
#include <QString>
#include <QTextOption>

#include <vector>

// Text measured as Qt's rich-text engine will lay it out in a report: the same font, width
// and line breaks for each cell and paragraph, each line adding its height rounded up, each
// table row its cells' tallest rounded to a point. The pages are planned from these measures
// before Qt lays anything out.
namespace Report {

// The two invisible marks that decide where a line may break; neither reaches exported text.
constexpr QChar kWordJoiner(0x2060);
constexpr QChar kZeroWidthSpace(0x200B);

// A line that a plain sum of advances shows to be this much narrower than its room is one
// line, whatever the last letter's overhang; closer ones are laid out to know.
constexpr qreal kOneLineSlack = 2;

// The text as it goes into the document, marked so that a line breaks only at a blank or
// after a hyphen, and a run longer than a line may take breaks after every so many letters.
QString Breakable(const QString& text);

// Qt ends a paragraph at each of these in inserted text.
bool EndsParagraph(QChar c);

// How every text of a report wraps and runs.
QTextOption LayoutOption();

// One laid-out line of a measured text: where it lies in the text, and its height.
struct LineSpan {
    qsizetype start = 0;
    qsizetype end = 0;   // its paragraph's end, where it is the paragraph's last
    qreal step = 0;
    qreal height = 0;
};

// A text measured at a width as Qt lays it out.
struct Measured {
    qreal height = 0;     // its lines' steps together
    qreal minWidth = 0;   // its widest unbreakable piece, when it does not fit one line
    qreal natural = 0;    // its widest paragraph on one line; infinite when one takes more
    qreal widest = 0;     // its widest line as laid out
    std::vector<LineSpan> lines;
};

// Measures shown (a text as it goes into the document, from Breakable) in the font of role
// (a FontRole) at the width room: a paragraph of Latin-1 letters that is clearly narrower
// than the room by its advances, else by Qt's own line breaking.
Measured Measure(const QString& shown, int role, qreal room);

// The widest piece of shown that no line break divides, in the font of role.
qreal WidestWord(const QString& shown, int role);

// shown with a zero-width space wherever a word wider than room must break so that each of its
// pieces fits room: where Qt, breaking between words where it can and anywhere in a word where
// it must, ends a line inside a word.
QString BreakWithin(const QString& shown, int role, qreal room);

// A row's height as Qt gives it: its tallest cell with the cell's padding, rounded.
qreal RowHeight(qreal content, qreal top, qreal bottom);

} // namespace Report
