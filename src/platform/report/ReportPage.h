#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>

// The paper a report is printed on, where its text goes, and the fonts and spacing of that
// text: what measuring, page planning and drawing agree on. In points (1/72 inch).
namespace Report {

enum FontRole { BodyFont, TableFont, TableHeadFont, HeadingFont, PageTitleFont, FooterFont, FontRoleCount };

QFont FontFor(int role);
QSizeF PaperSize();                  // US Letter, in points
QRectF TextArea();                   // where the text of each page goes on the paper

constexpr qreal kMarginX = 50;
constexpr qreal kContentTop = 66;
constexpr qreal kContentBottom = 792 - 48;
constexpr qreal kTitleBaseline = 36;
constexpr qreal kTitleRule = 44;
constexpr qreal kFooterBaseline = 792 - 26;
constexpr qreal kCellPadding = 1.5;
constexpr qreal kHeadingSpace = 8;
constexpr qreal kRuleWidth = 0.5;
// The height of a page's text.
constexpr qreal kBody = kContentBottom - kContentTop;
// Qt finds the page of a position in 64ths of a page, rounded, so a position within a 128th
// of a page above a page's end counts as the next page's. What follows a table that ends
// there, or a page break Qt takes from there, would be laid out against the next page's end
// and run across this one's. Each page of the laid-out text therefore ends in a strip that
// no text takes, wider than that 128th (the text of a page stays as tall as TextArea()).
constexpr qreal kPageFoot = 8;
static_assert(kPageFoot * 128 > kBody + kPageFoot);

} // namespace Report
