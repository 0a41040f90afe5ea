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
    font.setStyleStrategy(QFont::PreferNoShaping);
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
