/*
 * Builds the third introduction page, a scrolled list of the data both tiers need, laid out in
 * twips from a static table; each linked term opens a definition through
 * zelk::Display::ShowDefinition. The constructor makes a clip widget picMain_ holding a tall panel
 * pbxDef_, fills the panel from ListLines through BuildList, and adds a scroll bar whose value
 * moves the panel up. LayoutBody then sizes the clip, panel and bar from the page width and
 * BodyHeight and sets the scroll range from contentBottom_, which BuildList must already have set.
 * Labels that carry an index share one event filter that turns a left click or Enter into
 * lblDef_Click, and focus changes into ShowFocus.
 */
#include "core/Display.h"
#include "intro/IntroPage.h"
#include "platform/DisplayWindows.h"
#include "platform/ShippedFonts.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace {

// Plain and Heading are black, Heading bold; Link is blue, underlined and focusable; Symbol is set
// smaller.
enum class Piece { Plain, Heading, Link, Symbol };

// One run of text on a line; only pieces with an index become lblDef labels that react to input.
struct LinePiece {
    Piece kind;
    const char* text;
    int index = -1;   // lblDef index of headings 0 and 3 and of the links
};

// Pieces on a line are placed left to right, each starting where the one before it ended.
struct ListLine {
    int top;                  // twips from the top of the list
    int indent;               // twips; -1: under the opening parenthesis of the line above
    std::vector<LinePiece> pieces;
};

// The data requirements of both tiers; the terms link to their definitions.
const std::vector<ListLine>& ListLines()
{
    // Built once on first call; the table order is the order labels are created, and so also the
    // Tab order of the links.
    static const std::vector<ListLine> lines = {
        {0, 0, {{Piece::Heading, "For Tier 1, the model requires the following information:", 0}}},
        {300, 375, {{Piece::Link, "WMU ", 1}, {Piece::Plain, "type,"}}},
        {615, 375,
         {{Piece::Plain, "Estimated   "}, {Piece::Link, "leachate", 2},
          {Piece::Plain, "concentration for each constituent."}}},
        {945, 0, {{Piece::Heading, "For Tier 2, the model requires the following location-adjusted information:", 3}}},
        {1215, 375, {{Piece::Link, "WMU", 7}, {Piece::Plain, "type,"}}},
        {1545, 375, {{Piece::Plain, "WMU"}, {Piece::Link, "area,", 15}}},
        {1860, 375,
         {{Piece::Plain, "WMU"}, {Piece::Link, "depth", 16}, {Piece::Plain, "for landfills or"},
          {Piece::Link, "ponding depth", 12}, {Piece::Plain, "for surface impoundments"}}},
        {2160, 375,
         {{Piece::Plain, "Estimated "}, {Piece::Link, "leachate", 11},
          {Piece::Plain, "concentration for each constituent,"}}},
        {2490, 375,
         {{Piece::Link, "WMU infiltration rate", 8}, {Piece::Plain, "(user-defined or select from database with"},
          {Piece::Link, "soil type", 17}}},
        {2760, -1,
         {{Piece::Plain, "and geographic"}, {Piece::Link, "location", 18},
          {Piece::Plain, "for all WMUs except surface impoundments)"}}},
        {3090, 375,
         {{Piece::Link, "Regional infiltration rate", 19}, {Piece::Plain, "(select from database with"},
          {Piece::Link, "soil type", 20}, {Piece::Plain, "and geographic"}, {Piece::Link, "location)", 21}}},
        {4275, 0, {{Piece::Heading, "WMU Related Parameters"}}},
        {4560, 390,
         {{Piece::Link, "Depth of WMU base", 22},
          {Piece::Plain, "below ground surface (surface impoundments only) "}}},
        {4875, 405,
         {{Piece::Plain, "Distance to nearest"}, {Piece::Link, "surface water body", 23},
          {Piece::Plain, "(surface impoundments only)"}}},
        {5160, 390, {{Piece::Link, "Operational life", 24}, {Piece::Plain, "of WMU (surface impoundments only)"}}},
        {5490, 390, {{Piece::Link, "Sludge thickness", 25}, {Piece::Plain, "(surface impoundments only)"}}},
        {5805, 390, {{Piece::Link, "Waste type", 26}, {Piece::Plain, "(waste piles only)"}}},
        {6120, 390, {{Piece::Link, "Distance to the monitoring well ", 10}}},
        {6570, 0, {{Piece::Heading, "Subsurface Parameters"}}},
        {6885, 390, {{Piece::Link, "Depth to the water table", 9}}},
        {7185, 390, {{Piece::Link, "Aquifer thickness", 14}}},
        {7485, 390, {{Piece::Link, "Hydraulic conductivity", 28}}},
        {7800, 390, {{Piece::Link, "Regional hydraulic gradient", 27}}},
        {8115, 390, {{Piece::Link, "Aquiferal environment", 6}}},
        {8430, 390,
         {{Piece::Link, "Ground-water pH", 13}, {Piece::Plain, "(for calculation of metal-specific Kd)"}}},
        {8790, 0, {{Piece::Heading, "Chemical Parameters"}}},
        {9090, 390,
         {{Piece::Plain, "Chemical-specific first-order "}, {Piece::Link, "decay rate ", 4},
          {Piece::Symbol, "( \xCE\xBB )"}}},
        {9375, 390,
         {{Piece::Plain, "Chemical-specific "},
          {Piece::Link, "organic carbon distribution coefficient  (Koc) ", 5}}},
        {9645, 390, {{Piece::Link, "Soil-water partition coefficient ", 29}, {Piece::Plain, "for metals (Kd)"}}},
    };
    return lines;
}

// Kept out of the table because it wraps: BuildList gives it a fixed box instead of a one-line
// position.
const char* const kOptionalHeading =
    "For Tier 2, the model uses the following optional information (The user may wish to enter the default values "
    "displayed on the screen in the event that site-specific values are not available.) :";

// A term that occurs twice opens the definition of its first occurrence.
int DefinitionPosition(int index)
{
    // A repeated term maps to its first occurrence: Tier 2 "WMU" 7 opens position 1, leachate 11
    // opens 2, soil type 20 opens 17 and location 21 opens 18; any other index passes through
    // unchanged.
    switch (index) {
    case 7: return 1;
    case 11: return 2;
    case 20: return 17;
    case 21: return 18;
    default: return index;
    }
}

// "Data Requirements (3)": the data both tiers need, each term a link to its definition.
class frmIntro3 : public IntroPage {
public:
    frmIntro3() : IntroPage(3, QStringLiteral("Data Requirements (3)"), 84, false)
    {
        // picMain_ is the visible window onto the list and pbxDef_ the panel that moves inside it;
        // the panel takes the base and text colours so the list reads like a text box.
        picMain_ = new QWidget(this);
        picMain_->setObjectName(QStringLiteral("picMain"));
        pbxDef_ = new QWidget(picMain_);
        pbxDef_->setObjectName(QStringLiteral("pbxDef"));
        pbxDef_->setAutoFillBackground(true);
        QPalette listPalette = pbxDef_->palette();
        listPalette.setColor(QPalette::Window, palette().color(QPalette::Base));
        listPalette.setColor(QPalette::WindowText, palette().color(QPalette::Text));
        pbxDef_->setPalette(listPalette);
        // Must run before any layout, since it sets contentBottom_, which sizes the panel and the
        // scroll range.
        BuildList();

        // The bar is a child of the page, not of picMain_, so it sits beside the list and does not
        // scroll with it.
        VScroll_ = new QScrollBar(Qt::Vertical, this);
        VScroll_->setObjectName(QStringLiteral("VScroll"));
        // The list moves when the thumb is released, not while it is dragged.
        VScroll_->setTracking(false);
        // The value is in twips; moving the panel up by that amount shows the list from that depth
        // down.
        connect(VScroll_, &QScrollBar::valueChanged, this,
                [this](int value) { pbxDef_->move(0, -Twips::ToPixels(value)); });

    }

protected:
    // Only labels named lblDef that carry an index are handled, headings 0 and 3 included; every
    // event still reaches IntroPage::eventFilter except Enter on such a label.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QVariant index = watched->property("index");
        const bool definition = index.isValid() && watched->objectName() == QStringLiteral("lblDef");
        // A click counts on release, and only for the left button.
        if (definition && event->type() == QEvent::MouseButtonRelease) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                lblDef_Click(index.toInt());
        } else if (definition && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                lblDef_Click(index.toInt());
                // Enter is consumed so no other handler acts on it.
                return true;
            }
        } else if (definition && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
            ShowFocus(static_cast<QLabel*>(watched), event->type() == QEvent::FocusIn);
        }
        return IntroPage::eventFilter(watched, event);
    }

    void LoadBody() override
    {
        // Tab reads the links in their order, before the check box and the buttons (set once
        // the page is in its frame: in the constructor the order would not hold).
        for (qsizetype i = 1; i < links_.size(); ++i)
            setTabOrder(links_.at(i - 1), links_.at(i));
        // The last link hands on to the check box and then Back and Next, which come from
        // IntroPage.
        setTabOrder(links_.last(), chkIntro_);
        setTabOrder(chkIntro_, btnBack_);
        setTabOrder(btnBack_, btnNext_);
    }

    // Sizes are in twips: the list sits 180 from the left and 600 from the top, and 660 leaves
    // room for the 255-wide bar. For example, width 9000 gives a list 8340 wide with the bar from
    // 8520 to 8775.
    void LayoutBody(int width, int) override
    {
        const int listWidth = std::max(width - 660, 0);
        // A body with no height gives an empty list instead of a negative size.
        const int listHeight = std::max(BodyHeight(), 0);
        picMain_->setGeometry(Twips::ToPixels(180), Twips::ToPixels(600), Twips::ToPixels(listWidth),
                              Twips::ToPixels(listHeight));
        // The panel holds the whole list at every window size.
        const int panelHeight = std::max(4 * listHeight, contentBottom_);
        pbxDef_->resize(Twips::ToPixels(listWidth), Twips::ToPixels(panelHeight));
        VScroll_->setGeometry(Twips::ToPixels(180 + listWidth), Twips::ToPixels(600), Twips::ToPixels(255),
                              Twips::ToPixels(listHeight));
        // The range reaches the end of the list whatever the window's height.
        const int maximum = std::max(contentBottom_ - Twips::FromPixels(picMain_->height()), 0);
        VScroll_->setMinimum(0);
        VScroll_->setMaximum(maximum);
        VScroll_->setPageStep(static_cast<int>(zelk::Display::RoundHalfEven(maximum / 100.0)));
        VScroll_->setSingleStep(static_cast<int>(zelk::Display::RoundHalfEven(maximum / 10.0)));
        // Puts the panel at the bar's current value, which the new range may have clamped.
        pbxDef_->move(0, -Twips::ToPixels(VScroll_->value()));
    }

private:
    // Makes one piece's label on the panel with its kind's font and colour; indexed labels get the
    // name and property the event filter looks for, and links also join links_ in creation order.
    QLabel* AddLabel(const QString& text, Piece kind, int index)
    {
        auto* label = new QLabel(text, pbxDef_);
        QFont font(ShippedFonts::Sans());
        font.setPointSizeF(kind == Piece::Symbol ? 8.25 : 9.75);
        font.setBold(kind == Piece::Heading);
        font.setUnderline(kind == Piece::Link);
        label->setFont(font);
        QPalette labelPalette = label->palette();
        labelPalette.setColor(QPalette::WindowText, kind == Piece::Link ? QColor(0, 0, 255) : QColor(0, 0, 0));
        label->setPalette(labelPalette);
        if (index >= 0) {
            label->setObjectName(QStringLiteral("lblDef"));
            label->setProperty("index", index);
            label->installEventFilter(this);
        }
        if (kind == Piece::Link) {
            label->setCursor(Qt::PointingHandCursor);
            // A link is a Tab stop; Enter opens its definition.
            label->setFocusPolicy(Qt::StrongFocus);
            links_.append(label);
        }
        // Fits the label to its text, so BuildList can place the next piece from its width.
        label->adjustSize();
        return label;
    }

    // The link with the keyboard reads highlighted and is scrolled into the list's view.
    void ShowFocus(QLabel* link, bool focused)
    {
        QPalette linkPalette = link->palette();
        linkPalette.setColor(QPalette::Window, palette().color(QPalette::Highlight));
        linkPalette.setColor(QPalette::WindowText, focused ? palette().color(QPalette::HighlightedText)
                                                           : QColor(0, 0, 255));
        link->setPalette(linkPalette);
        link->setAutoFillBackground(focused);
        if (!focused)
            return;
        // Scrolls only as far as needed, up to show the top or down to show the bottom, capped at
        // the maximum. For example, with value 0, a 2500-twip view and a link from 2490 to 2730,
        // the value becomes 230.
        const int top = Twips::FromPixels(link->y());
        const int bottom = Twips::FromPixels(link->y() + link->height());
        const int shown = Twips::FromPixels(picMain_->height());
        if (top < VScroll_->value())
            VScroll_->setValue(top);
        else if (bottom > VScroll_->value() + shown)
            VScroll_->setValue(std::min(bottom - shown, VScroll_->maximum()));
    }

    // A piece ending in a space already carries its gap; any other piece is followed by one space
    // width of the page font. A piece starting with '(' records its left edge, and a line with
    // indent -1 starts there: the 2760 line starts under "(user-defined" on the 2490 line.
    void BuildList()
    {
        const int space = Twips::FromPixels(QFontMetrics(font()).horizontalAdvance(QLatin1Char(' ')));
        // A -1 line met before any '(' would start at the usual 375 indent.
        int parenthesisLeft = 375;
        int bottom = 0;
        for (const ListLine& line : ListLines()) {
            int left = line.indent >= 0 ? line.indent : parenthesisLeft;
            for (const LinePiece& piece : line.pieces) {
                const QString text = QString::fromUtf8(piece.text);
                QLabel* label = AddLabel(text, piece.kind, piece.index);
                if (text.startsWith('('))
                    parenthesisLeft = left;
                label->move(Twips::ToPixels(left), Twips::ToPixels(line.top));
                left += Twips::FromPixels(label->width()) + (text.endsWith(' ') ? 0 : space);
                // bottom follows the lowest label edge; the table is in top order, so this ends at
                // the last line.
                bottom = std::max(bottom, line.top + Twips::FromPixels(label->height()));
            }
        }
        auto* heading = AddLabel(QString::fromLatin1(kOptionalHeading), Piece::Heading, -1);
        heading->setWordWrap(true);
        // The wrapped heading fills 3450 to 4185, the gap between the 3090 line and the 4275
        // heading.
        heading->setGeometry(0, Twips::ToPixels(3450), Twips::ToPixels(7575), Twips::ToPixels(735));
        // Leaves 120 twips of margin below the last line.
        contentBottom_ = bottom + 120;
    }

    void lblDef_Click(int index)
    {
        // The two headings are part of the array but lead nowhere.
        if (index == 0 || index == 3)
            return;
        // Repeated terms open their first occurrence's definition.
        zelk::Display::ShowDefinition(DefinitionPosition(index));
    }

    // Clip widget that shows a part of the panel.
    QWidget* picMain_;
    // Panel holding every label, moved up by the scroll value.
    QWidget* pbxDef_;
    QScrollBar* VScroll_;
    // Link labels in table order, used for the Tab order.
    QList<QLabel*> links_;
    // Lowest label edge plus margin, in twips; 0 until BuildList runs.
    int contentBottom_ = 0;
};

} // namespace

// Registered like the other introduction pages.
ZELK_REGISTER_FORM(frmIntro3)
