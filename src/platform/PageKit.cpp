/*
 * Helpers for the wizard pages: they build buttons and grid captions, place a page's tab strip and
 * button row from twip sizes turned into pixels, route Enter and tab clicks to the page's steps,
 * and work out the width at which label text wraps. A ResizeWatcher, owned by the widget it
 * watches, calls a page's layout function again on every resize, so the placement functions run
 * once per size change. PlaceStripAndButtons and ButtonTop share the margin and button-height
 * constants, which keeps the button row where ButtonTop reports it. WrapWidth finds the balanced
 * width that PlaceLeadAndValue gives a wrapping lead label.
 */
#include "platform/PageKit.h"

#include "platform/DataGrid.h"
#include "platform/GridCopy.h"
#include "platform/GridFit.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStringList>

namespace PageKit {

namespace {

// All four are twips and go through Twips::ToPixels before use; ButtonTop and PlaceStripAndButtons
// both take the button row from kButtonHeightTwips + kMarginTwips, so changing either moves the
// row for both.
constexpr int kMarginTwips = 60;
constexpr int kButtonWidthTwips = 1590;
constexpr int kButtonHeightTwips = 420;
constexpr int kGapTwips = 90;

// Parented to the widget it filters, so it is deleted with that widget; each RelayoutOnResize call
// adds one more watcher, and each watcher's function runs on every resize.
class ResizeWatcher : public QObject {
public:
    ResizeWatcher(QWidget* widget, std::function<void()> relayout)
        : QObject(widget), relayout_(std::move(relayout))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            relayout_();
        // The resize is never swallowed: the base filter returns false, so the widget still
        // handles the event itself after the relayout.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> relayout_;
};

} // namespace

void RelayoutOnResize(QWidget* widget, std::function<void()> relayout)
{
    new ResizeWatcher(widget, std::move(relayout));
}

QPushButton* MakeButton(QWidget* parent, const QString& objectName, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    // Not auto-default, so a focused button does not take over Enter as a dialog's default;
    // EnterPresses decides what Enter presses.
    button->setAutoDefault(false);
    return button;
}

QPushButton* MakeIconButton(QWidget* parent, const QString& objectName, const QIcon& icon, const QString& tip)
{
    QPushButton* button = MakeButton(parent, objectName, QString());
    button->setIcon(icon);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

void StepOnTabClick(QObject* page, TabStrip* strip, int ownTab, std::function<void()> back,
                    std::function<void()> next)
{
    // By the time TabClicked arrives the strip already shows the clicked tab, so the target is
    // read first and the strip is then put back silently. Only the neighbouring tabs step: with
    // ownTab 2, a click on tab 1 calls back, a click on 3 calls next, and a click on 4 only
    // restores the strip.
    QObject::connect(strip, &TabStrip::TabClicked, page, [strip, ownTab, back, next](int previous) {
        const int target = strip->CurrentTab();
        strip->SetCurrentTabSilently(previous);
        if (target == ownTab - 1 && back)
            back();
        else if (target == ownTab + 1 && next)
            next();
    });
}

int ButtonTop(const QWidget* page)
{
    // The bottom margin and the button height are added in twips and converted once, then measured
    // up from the page's bottom edge.
    return page->height() - Twips::ToPixels(kButtonHeightTwips + kMarginTwips);
}

void PlaceStripAndButtons(QWidget* page, TabStrip* strip, QPushButton* back, QPushButton* next,
                          QPushButton* middle, int bottomTwips)
{
    const int margin = Twips::ToPixels(kMarginTwips);
    // The buttons share one width, wide enough for the longest caption they show.
    int buttonWidth = Twips::ToPixels(kButtonWidthTwips);
    // Null buttons are skipped, and a caption's size hint can only widen the shared width, never
    // narrow it below kButtonWidthTwips.
    for (const QPushButton* button : {back, next, middle})
        if (button)
            buttonWidth = std::max(buttonWidth, button->sizeHint().width());
    const int buttonHeight = Twips::ToPixels(kButtonHeightTwips);
    const int buttonTop = ButtonTop(page);
    // Both sizes are held at 1 or more so a page smaller than its margins still gets a valid
    // geometry; the strip ends kGapTwips plus bottomTwips above the button row.
    const int stripWidth = std::max(page->width() - 2 * margin, 1);
    const int stripHeight =
        std::max(buttonTop - Twips::ToPixels(kGapTwips + bottomTwips) - margin, 1);
    strip->setGeometry(margin, margin, stripWidth, stripHeight);
    if (back)
        back->setGeometry(margin, buttonTop, buttonWidth, buttonHeight);
    if (next)
        next->setGeometry(margin + stripWidth - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    if (middle)
        middle->setGeometry(margin + (stripWidth - buttonWidth) / 2, buttonTop, buttonWidth, buttonHeight);
}

void EnterPresses(QWidget* page, QPushButton* button, DataGrid* grid)
{
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Return and keypad Enter are separate keys, so each gets its own shortcut; the context
        // limits them to the time the focus is inside the page.
        auto* shortcut = new QShortcut(QKeySequence(key), page);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, [button, grid] {
            QWidget* focus = QApplication::focusWidget();
            auto* focusedButton = qobject_cast<QPushButton*>(focus);
            // The grid wins first, and its Enter only ends the cell edit; then a different focused
            // button that is enabled; a disabled focused button falls through to button.
            if (grid && focus && (focus == grid || grid->isAncestorOf(focus)))
                grid->CommitPendingEdit();
            else if (focusedButton && focusedButton != button && focusedButton->isEnabled())
                focusedButton->click();
            else
                button->click();
        });
    }
}

QLabel* MakeGridCaption(QWidget* parent, DataGrid* grid, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    // Colours come from the Active group, so the caption looks the same whether or not the window
    // has the keyboard.
    palette.setColor(QPalette::Window, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Active, QPalette::HighlightedText));
    label->setPalette(palette);
    label->setBuddy(grid);
    grid->setAccessibleName(caption);
    return label;
}

void MakeReadOnly(DataGrid* grid)
{
    for (int col = 0; col < grid->Cols(); ++col)
        grid->SetColumnLocked(col, true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    GridCopy::Enable(grid);
}

void SetHeaderLines(DataGrid* grid, bool oneLine)
{
    // A caption that does not fit on one line gets the lines it needs, whatever the rule
    // asked for, so no caption is cut off.
    GridFit::FitHeader(grid, oneLine ? 1 : 2);
}

int WrapWidth(const QFont& font, const QStringList& texts, int lines, int atLeast)
{
    const QFontMetrics metrics(font);
    // Both start at 1 so the result is never zero; oneLine is the widest text on a single line,
    // and longest is the widest word, below which no text can break only at blanks.
    int oneLine = 1;
    int longest = 1;
    for (const QString& text : texts) {
        oneLine = std::max(oneLine, metrics.horizontalAdvance(text));
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            longest = std::max(longest, metrics.horizontalAdvance(word));
    }
    const auto fits = [&](int width) {
        for (const QString& text : texts) {
            const QRect wrapped = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
            // A width fits only if every text stays within the line count and
            // GridFit::BreaksAtBlanks agrees that it breaks at blanks only.
            if (wrapped.height() > lines * metrics.lineSpacing() || !GridFit::BreaksAtBlanks(font, text, width))
                return false;
        }
        return true;
    };
    int width = std::max(longest, atLeast);
    // Steps up one pixel at a time from the widest word (or atLeast) and stops at oneLine, where
    // every text shows unbroken; an atLeast above oneLine is returned without a check.
    while (width < oneLine && !fits(width))
        ++width;
    return width;
}

void PlaceLeadAndValue(QLabel* lead, QLabel* value, const QRect& area, int gap)
{
    const int width = area.width();
    const int valueWidth = value->fontMetrics().horizontalAdvance(value->text());
    const QFontMetrics metrics(lead->font());
    // A wrapped line drops its closing blanks ("is:  "); the value keeps their width from the
    // lead all the same, as it does beside a lead on one line.
    const QString text = lead->text();
    // For "is:  " kept ends at 3, and closing is the width of the two blanks.
    qsizetype kept = text.size();
    while (kept > 0 && text.at(kept - 1).isSpace())
        --kept;
    const int closing = metrics.horizontalAdvance(text.mid(kept));
    // At most three quarters of the area, less the value, gap, closing blanks and margin, but
    // never under half: width 400, value 100, gap 10, closing 8, margin 6 give min(300, 276) =
    // 276.
    const int leadRoom = std::max(
        std::min(width * 3 / 4, width - valueWidth - gap - closing - Twips::ToPixels(kMarginTwips)), width / 2);
    int leadWidth = leadRoom;
    int dropped = 0;
    if (metrics.horizontalAdvance(text) > leadRoom) {
        const int height = metrics.boundingRect(QRect(0, 0, std::max(leadRoom, 1), 100000), Qt::TextWordWrap,
                                                text).height();
        // Rounds the wrapped height up to whole lines, so WrapWidth can look for the narrowest
        // width that still needs only that many lines and makes them of like length.
        const int lines = (height + metrics.lineSpacing() - 1) / std::max(metrics.lineSpacing(), 1);
        leadWidth = std::min(leadRoom, WrapWidth(lead->font(), {text}, std::max(lines, 1)));
        // Wrapped, the last line loses its closing blanks, so the value is moved right by their
        // width instead.
        dropped = closing;
    }
    // The lead keeps its place (and background); its text wraps at the narrower width.
    lead->setGeometry(area.left(), area.top(), leadRoom, area.height());
    // The label keeps the full leadRoom so its background spans it; the left contents margin
    // narrows only the text, to leadWidth, against the value.
    lead->setContentsMargins(leadRoom - leadWidth, 0, 0, 0);
    const int valueLeft = leadRoom + gap + dropped;
    value->setGeometry(area.left() + valueLeft, area.top(), std::max(width - valueLeft, 1), area.height());
}

void SetContentMinimum(QWidget* page, const QSize& minimum)
{
    // An unchanged size is not set again, so a relayout on every resize leaves the minimum alone.
    if (page->minimumSize() != minimum)
        page->setMinimumSize(minimum);
}

} // namespace PageKit
