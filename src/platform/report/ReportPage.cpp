#include "platform/report/ReportPage.h"

#include "platform/ShippedFonts.h"

#include <array>

namespace Report {

QFont FontFor(int role)
{
    // The program's own font: the pages are the same on every desktop, and the text of an
    // exported file can be searched and copied.
    QFont font(ShippedFonts::Sans());
    static constexpr std::array<int, FontRoleCount> sizes = {9, 8, 8, 11, 12, 8};
    font.setPixelSize(sizes.at(role));
    font.setBold(role == TableHeadFont || role == HeadingFont || role == PageTitleFont);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Kerning would need Qt's shaping, which also joins "fi" into one glyph that an exported
    // file's text gives as the single letter "ﬁ", so "Landfill" could not be found there.
    // A character the font lacks (CJK, emoji, Devanagari...) is drawn as the font's own
    // missing-glyph box: merged in from the desktop's fonts, it would take another width and
    // line height on each desktop, in glyphs the pages were not measured for, after a search
    // through every font of the machine.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferNoShaping | QFont::NoFontMerging));
    return font;
}

QSizeF PaperSize()
{
    return {612, 792};
}

QRectF TextArea()
{
    return QRectF(kMarginX, kContentTop, PaperSize().width() - 2 * kMarginX, kContentBottom - kContentTop);
}

} // namespace Report
