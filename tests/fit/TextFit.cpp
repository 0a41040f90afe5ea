/*
 * Finds texts in a window that cannot be read whole and returns one readable line per finding.
 * CutTexts walks the window and its visible descendants and hands each supported widget to a
 * matching Check function. It then asks ShownPart whether an ancestor's edge hides part of that
 * widget. Each Check function compares the room the widget's style or layout gives with the width
 * or height the text needs in the widget's own font. All findings go through one Collector, which
 * formats them into the caller's list in the order the widgets are found.
 */
#include "fit/TextFit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QRegularExpression>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Grids are expected to show this many whole rows (or all they have) without scrolling.
constexpr int kRowsInView = 3;

// Formats each finding as one line and appends it to the list it was given; that list must outlive
// the collector. Every line starts with the widget's Path, so findings from different windows can
// be told apart.
class Collector {
public:
    explicit Collector(QStringList* out) : out_(out) {}

    // Reports a text that needs more room than it has. The third placeholder is left empty, and
    // simplified() collapses the doubled space it leaves. dimension names the unit: "px" by
    // default, or another unit when the caller counts something else, as the row check counts
    // rows.
    void Cut(const QWidget* widget, const QString& what, const QString& text, int need, int has,
             const char* dimension = "px")
    {
        out_->append(QStringLiteral("%1 %2 %3 \"%4\": needs %5 %6, has %7")
                         .arg(Path(widget), what, QString(), text)
                         .arg(need)
                         .arg(QString::fromLatin1(dimension))
                         .arg(has)
                         .simplified());
    }

    // Reports a text that fits but breaks badly; how is the reason BadBreak or LoneLastWord gave.
    void Broken(const QWidget* widget, const QString& what, const QString& text, const QString& how)
    {
        out_->append(QStringLiteral("%1 %2 \"%3\" %4").arg(Path(widget), what, text.simplified(), how));
    }

    // Reports a widget only part of which lies in view; shown is in the widget's own coordinates
    // and is compared to the widget's full size.
    void Hidden(const QWidget* widget, const QString& what, const QString& text, const QRect& shown)
    {
        out_->append(QStringLiteral("%1 %2 \"%3\": only %4 x %5 of %6 x %7 px in view")
                         .arg(Path(widget), what, text)
                         .arg(shown.width())
                         .arg(shown.height())
                         .arg(widget->width())
                         .arg(widget->height()));
    }

private:
    // The window's name and the widget's, so a failure says where to look.
    static QString Path(const QWidget* widget)
    {
        // Walks up to the nearest ancestor that inherits ChildForm, or to the top-level widget
        // when none does. A widget without an object name falls back to its class name, and a
        // widget that is itself that ancestor gets no prefix.
        const QWidget* window = widget;
        while (window->parentWidget() && !window->inherits("ChildForm"))
            window = window->parentWidget();
        const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                            : widget->objectName();
        return window == widget ? name : window->objectName() + QLatin1Char('/') + name;
    }

    QStringList* out_;
};

// The text as drawn: "&&" shows "&", a single "&" marks the mnemonic and shows nothing.
QString Shown(const QString& text)
{
    // Example: "Save && &Exit" becomes "Save & Exit". An ampersand in last position has nothing
    // after it and is kept as drawn.
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown.append(text.at(i));
    }
    return shown;
}

// The lines of a text as the text engine wraps it at that width.
QStringList WrappedLines(const QFont& font, const QString& text, int width)
{
    // Lays the text out with word wrapping, line by line, as a wrapped label would. Widths below
    // one are raised to one. Each returned line keeps its trailing spaces, which BadBreak uses to
    // tell a break at a space from one inside a word.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

// Parentheses of at most this many characters hold a unit or a short note ("(mg/L)",
// "(standard units)"), which reads only whole.
constexpr qsizetype kShortParentheses = 24;

// What is wrong with the breaks of a wrapped text, or nothing: a line that ends inside a
// word other than after a hyphen ("(mg/" over "L)"), or inside short parentheses
// ("(standard" over "units)").
QString BadBreak(const QString& text, const QStringList& lines)
{
    // at is the offset in text where the next line starts, because the lines join back into the
    // whole text. Only breaks between lines are judged.
    qsizetype at = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString& line = lines.at(i);
        at += line.size();
        // A break inside a word: the line ends in neither a space nor a hyphen, and the next line
        // begins with no space.
        if (!line.isEmpty() && !line.back().isSpace() && line.back() != QLatin1Char('-') &&
            !lines.at(i + 1).isEmpty() && !lines.at(i + 1).front().isSpace())
            return QStringLiteral("breaks inside a word after \"%1\"").arg(line.trimmed());
        // The nearest "(" before the break, the nearest ")" after it, and no ")" between that "("
        // and the break mean the break lies inside one pair. Example: "Dose (standard units)"
        // wrapped as "Dose (standard " over "units)" gives at 15, open 5 and close 20. That is a
        // span of 16 characters, at most 24, so it is reported.
        const qsizetype open = text.lastIndexOf(QLatin1Char('('), at - 1);
        const qsizetype close = text.indexOf(QLatin1Char(')'), at);
        if (open >= 0 && close >= 0 && text.lastIndexOf(QLatin1Char(')'), at - 1) < open &&
            close - open + 1 <= kShortParentheses)
            return QStringLiteral("breaks inside \"%1\"").arg(text.mid(open, close - open + 1));
    }
    return QString();
}

// A sentence of this many words or more that wraps leaves more than its last word on its
// last line ("... the minimum liner recommended" over "is:").
constexpr qsizetype kSentenceWords = 6;

// Reports a wrapped sentence of six or more words whose last line holds a single word. Words are
// counted as spaces plus one in the simplified text, so "a b c d e f" counts six. A text laid out
// on one line is never reported.
QString LoneLastWord(const QString& text, const QStringList& lines)
{
    const QString last = lines.isEmpty() ? QString() : lines.constLast().trimmed();
    if (lines.size() > 1 && !last.contains(QLatin1Char(' ')) &&
        text.simplified().count(QLatin1Char(' ')) + 1 >= kSentenceWords)
        return QStringLiteral("leaves \"%1\" alone on its last line").arg(last);
    return QString();
}

// Widgets drawn as parts of another (a combo box's line edit, a tab bar's scroll
// buttons, a grid's editor) are judged with their owner.
bool IsPartOfAnother(const QWidget* widget)
{
    // Climbs only as far as the nearest window, so an owner in another window does not claim this
    // widget. Any owner found on the way, however many levels up, makes the widget one of its
    // parts.
    for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (p->isWindow())
            return false;
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QTabBar*>(p) || qobject_cast<const QScrollBar*>(p) ||
            qobject_cast<const QAbstractItemView*>(p))
            return true;
    }
    return false;
}

// A widget that a scroll bar beside it moves up and down inside its parent.
bool ScrolledByBar(const QWidget* content)
{
    // The widget sits in a clip widget whose own parent holds a visible vertical scroll bar as a
    // direct child; both levels must exist.
    const QWidget* clip = content->parentWidget();
    if (!clip || !clip->parentWidget())
        return false;
    for (const QScrollBar* bar : clip->parentWidget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
        if (bar->isVisible() && bar->orientation() == Qt::Vertical)
            return true;
    return false;
}

// The part of the widget that its ancestors leave in view, in its own coordinates. What
// a scroll area (the workspace included) or a scroll bar scrolls to is reachable, not cut.
QRect ShownPart(const QWidget* widget)
{
    // shown starts as the whole widget and shrinks by each ancestor's rectangle, mapped into the
    // widget's coordinates.
    QRect shown = widget->rect();
    const QWidget* child = widget;
    for (const QWidget* p = widget->parentWidget(); p; child = p, p = p->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
        // Inside a scroll area's viewport, the rest of the content is reachable by scrolling, so
        // clipping stops there.
        if (area && area->viewport() == p)
            break;
        const QPoint offset = widget->mapTo(p, QPoint(0, 0));
        QRect room = p->rect().translated(-offset);
        // A page moved by a scroll bar can be reached up and down, so only its left and right
        // edges cut it. The room takes the current top and bottom before this last intersection.
        if (ScrolledByBar(child)) {
            room.setTop(shown.top());
            room.setBottom(shown.bottom());
            shown &= room;
            break;
        }
        shown &= room;
        // The window is the outermost edge that counts.
        if (p->isWindow())
            break;
    }
    return shown;
}

void CheckLabel(const QLabel* label, Collector& out)
{
    // Labels without text, or labels showing a pixmap, have no text to measure.
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return;
    // Rich text is reduced to plain text for the report only; the measuring below still uses the
    // label's own hints.
    const QString text = label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())
                             ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                             : label->text();
    if (label->wordWrap()) {
        // The width of the label's minimum size hint is taken as the narrowest width the wrapped
        // text can take. If that is wider than the label, some line cannot fit however the text
        // wraps.
        const int longestWord = label->minimumSizeHint().width();
        if (longestWord > label->width())
            out.Cut(label, QStringLiteral("label width"), text, longestWord, label->width());
        // The height the text needs when wrapped at the label's current width.
        const int height = label->heightForWidth(label->width());
        if (height > label->height())
            out.Cut(label, QStringLiteral("label height"), text, height, label->height());
        // Breaks are judged for plain text only, since markup would change where lines break.
        if (label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text())) {
            // The room for lines is the contents width less the margin on both sides and the
            // indent; a negative indent counts as none.
            const int room = label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0);
            const QStringList lines = WrappedLines(label->font(), text, room);
            QString bad = BadBreak(text, lines);
            if (bad.isEmpty())
                bad = LoneLastWord(text, lines);
            if (!bad.isEmpty())
                out.Broken(label, QStringLiteral("label"), text, bad);
        }
        return;
    }
    // An unwrapped label needs its whole size hint in both directions.
    const QSize need = label->sizeHint();
    if (need.width() > label->width())
        out.Cut(label, QStringLiteral("label width"), text, need.width(), label->width());
    if (need.height() > label->height())
        out.Cut(label, QStringLiteral("label height"), text, need.height(), label->height());
}

void CheckButton(const QAbstractButton* button, Collector& out)
{
    // The text is measured as drawn, without mnemonic ampersands; tool buttons are skipped.
    const QString text = Shown(button->text());
    if (text.isEmpty() || qobject_cast<const QToolButton*>(button))
        return;
    // The option is built from the button's own state, so the content rectangle the style returns
    // matches what it paints.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    // Push-button contents are the default for any button that is neither a radio button nor a
    // check box.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    QString what = QStringLiteral("button");
    if (qobject_cast<const QRadioButton*>(button)) {
        contents = QStyle::SE_RadioButtonContents;
        what = QStringLiteral("option");
    } else if (qobject_cast<const QCheckBox*>(button)) {
        contents = QStyle::SE_CheckBoxContents;
        what = QStringLiteral("check box");
    }
    const QRect room = button->style()->subElementRect(contents, &option, button);
    const QFontMetrics metrics(button->font());
    // An icon adds its width plus four pixels of spacing. Example: a 60 px text with a 16 px icon
    // needs 80 px.
    int need = metrics.horizontalAdvance(text);
    if (!button->icon().isNull())
        need += button->iconSize().width() + 4;
    if (need > room.width())
        out.Cut(button, what + QStringLiteral(" width"), text, need, room.width());
    // The height check compares one line of the font with the content height.
    if (metrics.height() > room.height())
        out.Cut(button, what + QStringLiteral(" height"), text, metrics.height(), room.height());
}

void CheckGroupBox(const QGroupBox* box, Collector& out)
{
    if (box->title().isEmpty())
        return;
    // The frame and label subcontrols are requested so the style places the title where the box
    // paints it.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.textAlignment = box->alignment();
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // rect().right() is width - 1. So a title ending at pixel 120 in a 100 px box needs 121 px and
    // has 100.
    if (label.right() > box->rect().right())
        out.Cut(box, QStringLiteral("frame title"), Shown(box->title()), label.right() + 1, box->width());
}

void CheckTabBar(const QTabBar* bar, Collector& out)
{
    const QFontMetrics metrics(bar->font());
    // Hidden tabs and tabs without shown text are skipped.
    for (int i = 0; i < bar->count(); ++i) {
        const QString text = Shown(bar->tabText(i));
        if (!bar->isTabVisible(i) || text.isEmpty())
            continue;
        QStyleOptionTab option;
        option.initFrom(bar);
        option.rect = bar->tabRect(i);
        option.text = bar->tabText(i);
        option.shape = bar->shape();
        // The text rectangle the style leaves inside the tab's own rectangle.
        const QRect room = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
        const int need = metrics.horizontalAdvance(text);
        // A tab whose text is too wide is reported once, as cut. Only a tab whose text fits is
        // then checked for lying partly outside the bar.
        if (need > room.width())
            out.Cut(bar, QStringLiteral("tab"), text, need, room.width());
        else if (!bar->rect().contains(option.rect))
            out.Hidden(bar, QStringLiteral("tab"), text, option.rect & bar->rect());
    }
}

void CheckComboBox(const QComboBox* combo, Collector& out)
{
    // Only the current text is measured, not the other items of the list.
    const QString text = combo->currentText();
    if (text.isEmpty())
        return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.currentText = text;
    // The edit field is what the style leaves of the box for the text.
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    // A line edit keeps two pixels clear on either side.
    const int need = combo->fontMetrics().horizontalAdvance(text) + (combo->isEditable() ? 4 : 0);
    if (need > field.width())
        out.Cut(combo, QStringLiteral("combo box"), text, need, field.width());
}

void CheckLineEdit(const QLineEdit* edit, Collector& out)
{
    // Editable boxes scroll their text under the cursor, so only read-only boxes with text are
    // checked.
    if (!edit->isReadOnly() || edit->text().isEmpty())
        return;
    const QMargins margins = edit->textMargins();
    const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
    // Room is the width less the frame on both sides, four pixels of inner padding and the text
    // margins. Example: a 100 px box with frame 2 and no margins leaves 92 px.
    const int room = edit->width() - 2 * frame - 4 - margins.left() - margins.right();
    const int need = edit->fontMetrics().horizontalAdvance(edit->text());
    if (need > room)
        out.Cut(edit, QStringLiteral("text box"), edit->text(), need, room);
}

// A read-only box that does not wrap shows each line whole or cuts it at its right edge.
void CheckTextBox(const QPlainTextEdit* box, Collector& out)
{
    // Only read-only boxes that do not wrap are checked.
    if (!box->isReadOnly() || box->lineWrapMode() != QPlainTextEdit::NoWrap)
        return;
    const QTextDocument* document = box->document();
    // The document margin is taken off both sides of the viewport. Example: a 300 px viewport with
    // margin 4 leaves 292 px.
    const int room = box->viewport()->width() - 2 * static_cast<int>(document->documentMargin());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.text().isEmpty())
            continue;
        QTextLayout layout(block.text(), box->font());
        layout.setTextOption(document->defaultTextOption());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // A line width far beyond any text keeps the block on one line, so its natural width is
        // the width it needs unbroken.
        line.setLineWidth(100000);
        layout.endLayout();
        // Rounded up, so a fractional width just over the room still counts.
        const int need = static_cast<int>(std::ceil(line.naturalTextWidth()));
        if (need > room)
            out.Cut(box, QStringLiteral("text box line"), block.text().simplified(), need, room);
    }
}

void CheckTable(const QTableView* view, Collector& out)
{
    const QAbstractItemModel* model = view->model();
    // A grid without a model has nothing to measure.
    if (!model)
        return;
    const QHeaderView* header = view->horizontalHeader();
    // Cell text is inset by the focus frame margin plus one on each side; captions are inset by
    // the header margin on each side.
    const int cellMargin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int headerMargin = view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The current column's caption is drawn bold.
    QFont bold = header->font();
    bold.setBold(true);
    // Every caption is measured in bold, as it is drawn when its column is current.
    const QFontMetrics captionMetrics(bold);
    for (int col = 0; col < model->columnCount(); ++col) {
        if (view->isColumnHidden(col))
            continue;
        const int width = view->columnWidth(col);
        const QString caption = model->headerData(col, Qt::Horizontal).toString();
        if (header->isVisible() && !caption.isEmpty()) {
            const QVariant aligned = model->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole);
            // A column's own alignment role overrides the header's default alignment.
            const int alignment = aligned.isValid() ? aligned.toInt() : static_cast<int>(header->defaultAlignment());
            const int room = width - 2 * headerMargin;
            // A wrapping caption fits when its longest word fits the room and its wrapped lines
            // fit the header height less two pixels. The height is checked only when the words
            // fit.
            if (alignment & Qt::TextWordWrap) {
                int longest = 0;
                for (const QString& word : caption.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                    longest = std::max(longest, captionMetrics.horizontalAdvance(word));
                const int height = captionMetrics.boundingRect(QRect(0, 0, std::max(room, 1), 100000),
                                                               Qt::TextWordWrap, caption).height();
                if (longest > room)
                    out.Cut(view, QStringLiteral("header %1").arg(col), caption, longest, room);
                else if (height > header->height() - 2)
                    out.Cut(view, QStringLiteral("header %1 height").arg(col), caption, height, header->height() - 2);
                // The current column's caption shows bold, the others plain: both must break well.
                for (const QFont& font : {bold, header->font()}) {
                    // Both fonts are tried, and the first bad break found is reported once.
                    const QString bad = BadBreak(caption, WrappedLines(font, caption, room));
                    if (!bad.isEmpty()) {
                        out.Broken(view, QStringLiteral("header %1").arg(col), caption, bad);
                        break;
                    }
                }
            } else {
                // An unwrapped caption must fit on one line in both directions.
                const int need = captionMetrics.horizontalAdvance(caption);
                if (need > room)
                    out.Cut(view, QStringLiteral("header %1").arg(col), caption, need, room);
                if (captionMetrics.height() > header->height() - 2)
                    out.Cut(view, QStringLiteral("header %1 height").arg(col), caption, captionMetrics.height(),
                            header->height() - 2);
            }
        }
        // Each visible row's non-empty cell is measured in the font the model gives for it, or
        // else in the grid's font.
        for (int row = 0; row < model->rowCount(); ++row) {
            if (view->isRowHidden(row))
                continue;
            const QModelIndex index = model->index(row, col);
            const QString text = index.data().toString();
            if (text.isEmpty())
                continue;
            const QVariant font = index.data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view->font());
            // Example: an 80 px text with a cell margin of 3 needs 86 px, so any column of 86 px
            // or wider passes.
            const int need = metrics.horizontalAdvance(text) + 2 * cellMargin;
            if (need <= width)
                continue;
            // A cell that wraps is whole when its words fit and its lines fit the row.
            if (view->wordWrap() && !text.contains(QLatin1Char('\n'))) {
                // Wrapped lines are laid out in the column less both margins and must fit that
                // width and the row's height. Text with explicit newlines does not get this pass.
                const QRect room(0, 0, width - 2 * cellMargin, 100000);
                const QRect wrapped = metrics.boundingRect(room, Qt::TextWordWrap, text);
                if (wrapped.width() <= room.width() && wrapped.height() <= view->rowHeight(row))
                    continue;
            }
            // The report gives the unwrapped need against the whole column width.
            out.Cut(view, QStringLiteral("cell (%1, %2)").arg(row).arg(col), text, need, width);
        }
    }
    // Columns in view: a grid that scrolls sideways cuts the caption of the column at its edge.
    if (header->isVisible()) {
        // right sums the widths of visible columns from the left edge of the grid's content.
        int right = 0;
        int edgeColumn = -1;
        for (int col = 0; col < model->columnCount(); ++col) {
            if (view->isColumnHidden(col))
                continue;
            // Only one column can start inside the viewport and end past it, because right only
            // grows. Example: a 300 px viewport with columns of 120, 120 and 120 px makes the
            // third the edge column; it starts at 240 and ends at 360.
            if (right < view->viewport()->width() && right + view->columnWidth(col) > view->viewport()->width())
                edgeColumn = col;
            right += view->columnWidth(col);
        }
        // The need reported is the width of all visible columns together, 360 against 300 in the
        // example above.
        if (edgeColumn >= 0)
            out.Cut(view, QStringLiteral("header %1 at the grid's edge").arg(edgeColumn),
                    model->headerData(edgeColumn, Qt::Horizontal).toString(), right, view->viewport()->width());
    }
    // Rows in view from the top: enough of them to read the grid without scrolling at once.
    int rows = 0;
    // shown counts rows from the top whose bottom lies within the viewport; once one row
    // overflows, no later row counts.
    int shown = 0;
    int used = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (view->isRowHidden(row))
            continue;
        ++rows;
        used += view->rowHeight(row);
        if (used <= view->viewport()->height())
            ++shown;
    }
    // Example: a 50 px viewport with three 20 px rows fits two, fewer than the three wanted, so it
    // reports needing 3 rows and having 2. A grid with one row wants only that row.
    const int wanted = std::min(rows, kRowsInView);
    if (shown < wanted)
        out.Cut(view, QStringLiteral("rows in view"), QString(), wanted, shown, "rows");
}

} // namespace

QStringList CutTexts(QWidget* window)
{
    // The list the Collector fills and the function returns.
    QStringList cut;
    Collector out(&cut);
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // The window itself is checked first, but it is never checked for being hidden.
    widgets.prepend(window);
    for (QWidget* widget : std::as_const(widgets)) {
        // Widgets drawn as parts of another are measured through their owner.
        if (!widget->isVisible() || IsPartOfAnother(widget))
            continue;
        // Free windows the page owns (a drop-down list, a tool tip) are not part of it.
        if (widget != window && widget->isWindow())
            continue;
        // text names the widget in a report of hiding. It stays empty for widgets with nothing to
        // name, and an empty text skips that check.
        QString text;
        // Each widget is handled by the first listed type it matches, and widgets of no listed
        // type are skipped.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            CheckLabel(label, out);
            text = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            CheckButton(button, out);
            text = Shown(button->text());
        } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            CheckGroupBox(box, out);
            text = box->title();
        } else if (auto* bar = qobject_cast<QTabBar*>(widget)) {
            // A tab bar leaves text empty, because CheckTabBar itself reports tabs that lie
            // outside the bar.
            CheckTabBar(bar, out);
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            CheckComboBox(combo, out);
            text = combo->currentText();
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            CheckLineEdit(edit, out);
            // Editable line edits carry no text here, so they are not checked for being hidden.
            text = edit->isReadOnly() ? edit->text() : QString();
        } else if (auto* textBox = qobject_cast<QPlainTextEdit*>(widget)) {
            CheckTextBox(textBox, out);
            text = textBox->isReadOnly() ? textBox->document()->firstBlock().text() : QString();
        } else if (auto* table = qobject_cast<QTableView*>(widget)) {
            CheckTable(table, out);
            // A grid is named by its accessible name, so a grid without one is not checked for
            // being hidden.
            text = table->accessibleName();
        } else {
            continue;
        }
        if (text.isEmpty() || widget == window)
            continue;
        // Any difference from the full rectangle means an ancestor's edge hides part of the
        // widget.
        const QRect shown = ShownPart(widget);
        if (shown != widget->rect())
            out.Hidden(widget, QString::fromLatin1(widget->metaObject()->className()), Shown(text).simplified(), shown);
    }
    return cut;
}
