/*
 * Builds the read-only Tier 2 input summary page: a tab strip whose fourth page holds a grid of
 * constituent properties above two side-by-side boxes of site text, one for the source and
 * unsaturated zone and one for the saturated zone. FormLoad fills the grid row by row, and
 * StyleRow greys each loaded row's overridden cells through the RowLoaded signal. Print_Summary
 * then builds the two texts, aligns their values with tab stops and records the widest line in
 * textWidth_. LayoutControls uses textWidth_ for the page's minimum size and places every control
 * from twip sizes; it runs after loading, after the texts change and on each resize of the tab
 * page. The tabs and the Previous and Next buttons only navigate to the neighbouring pages.
 */
#include "tier2_runs/frmLAEInSum.h"

#include "core/AnalysisState.h"
#include "platform/BusyPointer.h"
#include "platform/DataGrid.h"
#include "platform/GridFit.h"
#include "platform/PageKit.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"
#include "tier2_runs/InputSummary.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextOption>

ZELK_REGISTER_FORM(frmLAEInSum)

namespace {

// This string is both the name of the grid's style set and the style StyleRow applies, so the two
// always match.
const QString kUnused = QStringLiteral("Unused");

// Design widths of the grid's columns; they share out the room the texts leave.
const QList<int> kColumnWidths = {1720, 3200, 1720, 3200, 2011, 2037, 1826, 1561, 1588, 1588, 1455, 1588, 2434};

// The navy fill shows only because auto-fill is on; without it the label would not paint its
// palette's Window colour.
QLabel* MakeHeading(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 128));
    palette.setColor(QPalette::WindowText, QColor(Qt::white));
    label->setPalette(palette);
    return label;
}

// The box is read-only and unwrapped, with both scroll bars always shown. It takes the heading's
// text as its accessible name and becomes the heading's buddy.
QPlainTextEdit* MakeTextBox(QWidget* parent, const QString& name, QLabel* heading)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setAccessibleName(heading->text());
    heading->setBuddy(box);
    return box;
}

// Lines of "label, tabs, value" (a leading tab indents the label) show every value in
// one column: the texts count their tabs for fixed-width characters, so the box's tab
// stops are set instead, one for the indent and the next just right of the widest label,
// which every further tab of a run keeps (the stops after it are a 64th of a pixel apart).
// Returns the width the widest line needs.
int SetValueColumn(QPlainTextEdit* box, const QString& text)
{
    const QFontMetrics metrics(box->font());
    const int indent = metrics.horizontalAdvance(QStringLiteral("xxxx"));
    struct Line {
        int labelEnd = 0;
        QString value;
    };
    QList<Line> lines;
    int labelEnd = 0;
    // The texts end their lines with CR LF, not the box's newline; a trailing CR LF yields a last
    // empty line with label end 0 and no value.
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        const bool indented = line.startsWith(QLatin1Char('\t'));
        const QString body = indented ? line.mid(1) : line;
        const qsizetype tab = body.indexOf(QLatin1Char('\t'));
        Line shown;
        // For example, "\tDepth\t\t12" gives the body "Depth\t\t12" and tab 5, so the label ends
        // at the indent plus the width of "Depth", and the value is "12".
        shown.labelEnd = (indented ? indent : 0) + metrics.horizontalAdvance(tab < 0 ? body : body.left(tab));
        // A line with no tab, or whose body starts with a tab, counts as label only and never
        // moves the value column.
        if (tab > 0) {
            shown.value = body.mid(tab).remove(QLatin1Char('\t'));
            labelEnd = std::max(labelEnd, shown.labelEnd);
        }
        lines.append(shown);
    }
    // If no line has a value, the column sits three "x" widths from the left edge.
    const int valueColumn = labelEnd + metrics.horizontalAdvance(QStringLiteral("xxx"));
    QList<qreal> stops = {static_cast<qreal>(indent)};
    for (int i = 0; i < 16; ++i)
        stops.append(valueColumn + i / 64.0);
    QTextOption option = box->document()->defaultTextOption();
    option.setTabArray(stops);
    box->document()->setDefaultTextOption(option);
    int widest = 0;
    // A labelled line needs the value column plus its value, measured without tabs; a label-only
    // line needs just its label end.
    for (const Line& line : std::as_const(lines))
        widest = std::max(widest, line.value.isEmpty() ? line.labelEnd
                                                       : valueColumn + metrics.horizontalAdvance(line.value));
    return widest;
}

} // namespace

frmLAEInSum::frmLAEInSum() : WizardPage(QStringLiteral("frmLAEInSum"), Placement::FollowPage)
{
    SetCaption(QStringLiteral("Tier 2 Input"));
    SetHelpContextId(113);

    SSTab1 = new TabStrip(this);
    for (const char* caption : {"Constituent List (20)", "Constituent Properties (21)", "Reference GW Conc. (22)",
                                "Input Summary (23)"})
        SSTab1->AddTab(QString::fromLatin1(caption));
    // The tab is chosen before TabChanged is connected, so selecting it here never navigates.
    SSTab1->SetCurrentTabSilently(3);
    QWidget* page = SSTab1->TabPage(3);

    ParentGrid = new DataGrid(page);
    ParentGrid->setObjectName(QStringLiteral("ParentGrid"));
    // Thirteen captions, one for each entry of kColumnWidths; the first CAS column is hidden just
    // below.
    ParentGrid->SetColumns({QStringLiteral("Related Constituents"), QStringLiteral("CAS"), QStringLiteral("CAS"),
                            QStringLiteral("Constituent Name"), QStringLiteral("Leachate Concentration (mg/L)"),
                            QStringLiteral("Toxicity Standard"), QStringLiteral("RGC (mg/L)"),
                            QStringLiteral("Log(Koc) (L/kg)"), QStringLiteral("Ka (/mol/yr)"),
                            QStringLiteral("Kn (/yr)"), QStringLiteral("Kb (/mol/yr)"), QStringLiteral("Kd (L/kg)"),
                            QStringLiteral("Overall Decay Coefficient (/yr)")});
    ParentGrid->SetColumnVisible(1, false);
    PageKit::MakeReadOnly(ParentGrid);
    ParentGrid->horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    GridFit::Attach(ParentGrid, kColumnWidths);
    // On a small screen the name and the standard wrap, so every column shows.
    GridFit::WrapWhenNarrow(ParentGrid, {3, 5});
    // Unused cells show grey on the grid's ordinary base colour.
    ParentGrid->AddStyleSet(kUnused, QColor(192, 192, 192), ParentGrid->palette().color(QPalette::Base));
    connect(ParentGrid, &DataGrid::RowLoaded, this, &frmLAEInSum::StyleRow);

    gridCaption_ = PageKit::MakeGridCaption(page, ParentGrid, QStringLiteral("Constituent Properties"));
    gridCaption_->setObjectName(QStringLiteral("ParentGridCaption"));

    lblEvaluationType = MakeHeading(page, QStringLiteral("lblEvaluationType"), QStringLiteral("Source and Unsaturated Zone"));
    Label1 = MakeHeading(page, QStringLiteral("Label1"), QStringLiteral("Saturated Zone"));
    txtUnSatResults = MakeTextBox(page, QStringLiteral("txtUnSatResults"), lblEvaluationType);
    txtSatResults = MakeTextBox(page, QStringLiteral("txtSatResults"), Label1);

    BackButton = PageKit::MakeButton(this, QStringLiteral("BackButton"), QStringLiteral("<< &Previous"));
    NextButton = PageKit::MakeButton(this, QStringLiteral("NextButton"), QStringLiteral("&Next >>"));
    connect(BackButton, &QPushButton::clicked, this, [this] { NavigateTo(QStringLiteral("frmLAEToxStds3")); });
    connect(NextButton, &QPushButton::clicked, this, [this] { NavigateTo(QStringLiteral("frmLAERunManager")); });
    connect(SSTab1, &TabStrip::TabClicked, this, &frmLAEInSum::TabChanged);
    // A click on the page's own tab leaves it current, and goes on as Next does.
    connect(SSTab1, &TabStrip::CurrentTabClicked, this, &frmLAEInSum::TabChanged);
    // The strip sizes its page only once shown, after the page has laid itself out.
    page->installEventFilter(this);
}

frmLAEInSum::~frmLAEInSum()
{
    // Keeps a tab change during teardown from reaching TabChanged and navigating from a page being
    // destroyed.
    SSTab1->blockSignals(true);
}

void frmLAEInSum::FormLoad()
{
    BusyPointer busy;
    ApplyLayout();
    // Only tab 2, which leads back, and this page's tab stay usable.
    SSTab1->SetTabEnabled(0, false);
    SSTab1->SetTabEnabled(1, false);
    for (const QString& row : InputSummary::ConstituentRows()) {
        ParentGrid->AddItem(row);
        // AddItem appends, so the new row is always the last.
        const int added = ParentGrid->Rows() - 1;
        // The numeric columns are right-aligned; the related-constituent, CAS, name and
        // toxicity-standard columns keep the default alignment.
        for (int col : {4, 6, 7, 8, 9, 10, 11, 12})
            ParentGrid->item(added, col)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    Print_Summary();
    LayoutControls();
}

void frmLAEInSum::Print_Summary()
{
    const InputSummary::SiteTexts texts = InputSummary::BuildSiteTexts(AnalysisState::Get());
    // The stored copies keep CR LF for UnSatText and SatText; only the text handed to the boxes is
    // converted.
    unSatText_ = texts.unsaturated;
    satText_ = texts.saturated;
    // The boxes show lines; the CR LF ends belong to the texts themselves.
    txtUnSatResults->setPlainText(QString(unSatText_).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    txtSatResults->setPlainText(QString(satText_).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Both boxes are laid out at the same width, so the wider text sets it.
    textWidth_ = std::max(SetValueColumn(txtUnSatResults, unSatText_), SetValueColumn(txtSatResults, satText_));
    LayoutControls();
}

void frmLAEInSum::StyleRow(int row)
{
    // A user's Kd replaces what Log Koc gives; a user's decay coefficient replaces the
    // three hydrolysis rate constants.
    if (!ParentGrid->CellText(row, InputSummary::kKdColumn).isEmpty())
        ParentGrid->SetCellStyle(row, InputSummary::kLogKocColumn, kUnused);
    // Columns 8 to 10 are Ka, Kn and Kb in the grid's column list.
    if (!ParentGrid->CellText(row, InputSummary::kDecayColumn).isEmpty())
        for (int col : {8, 9, 10})
            ParentGrid->SetCellStyle(row, col, kUnused);
}

void frmLAEInSum::TabChanged()
{
    // Tab 2 goes back. Tabs 0 and 1 are disabled, so any other click comes from this page's own
    // tab and goes forward.
    if (SSTab1->CurrentTab() == 2)
        NavigateTo(QStringLiteral("frmLAEToxStds3"));
    else
        NavigateTo(QStringLiteral("frmLAERunManager"));
}

bool frmLAEInSum::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of the summary tab page trigger a relayout; every event still passes on to the
    // base filter.
    if (watched == SSTab1->TabPage(3) && event->type() == QEvent::Resize)
        LayoutControls();
    return WizardPage::eventFilter(watched, event);
}

void frmLAEInSum::LayoutControls()
{
    // All design sizes below are in twips, converted one by one, so px(120) - px(15) can differ
    // from px(105) by rounding.
    auto px = [](int twips) { return Twips::ToPixels(twips); };
    const int buttonWidth = std::max(px(2535), NextButton->sizeHint().width());
    const int buttonHeight = px(415);
    const int stripLeft = px(15);
    // The max with 1 keeps every computed size positive on a window too small for the margins.
    const int stripWidth = std::max(width() - px(120) + px(15), 1);
    const int stripHeight = std::max(height() - buttonHeight - px(75) - px(90), 1);
    SSTab1->setGeometry(stripLeft, 0, stripWidth, stripHeight);
    const int buttonTop = stripHeight + px(75);
    BackButton->setGeometry(px(45), buttonTop, buttonWidth, buttonHeight);
    // Next is right-aligned with the strip's right edge, and Previous sits near its left edge.
    NextButton->setGeometry(stripLeft + stripWidth - buttonWidth, buttonTop, buttonWidth, buttonHeight);

    QWidget* page = SSTab1->TabPage(3);
    const int margin = px(45);
    const int labelHeight = px(315);
    const int captionHeight = px(285);
    // Both boxes show their widest line, the grid its header and a few rows.
    const int boxFrame = 2 * static_cast<int>(txtSatResults->document()->documentMargin()) +
                         txtSatResults->verticalScrollBar()->sizeHint().width() + 2 * txtSatResults->frameWidth();
    const int lineHeight = txtSatResults->fontMetrics().lineSpacing();
    // A box must show six lines plus its horizontal scroll bar.
    const int boxMinimum = 6 * lineHeight + txtSatResults->horizontalScrollBar()->sizeHint().height();
    const int gridMinimum = ParentGrid->horizontalHeader()->height() +
                            GridFit::kRowsInView * ParentGrid->verticalHeader()->defaultSectionSize() +
                            2 * ParentGrid->frameWidth();
    // For example, textWidth_ 300, boxFrame 30 and margin 3 give a minimum width of 2 × 330 + 6 =
    // 666. The height stacks the margin, caption, grid, a gap, the heading, the box and the bottom
    // gap.
    PageKit::SetContentMinimum(page, QSize(2 * (textWidth_ + boxFrame) + 2 * margin,
                                           margin + captionHeight + gridMinimum + px(60) + labelHeight +
                                               boxMinimum + px(60)));

    const int gridWidth = std::max(page->width() - 2 * margin, 1);
    // Headings and boxes each take half the grid width; an odd width leaves the rightmost pixel
    // uncovered.
    const int labelWidth = gridWidth / 2;
    // The boxes take 40% of the page height but never less than boxMinimum; a page 500 high gives
    // 200.
    const int boxHeight = std::max(static_cast<int>(page->height() * 0.4), boxMinimum);
    // The boxes end px(60) above the page's bottom, with their headings directly above them.
    const int boxTop = page->height() - boxHeight - px(60);
    const int labelTop = boxTop - labelHeight;
    lblEvaluationType->setGeometry(margin, labelTop, labelWidth, labelHeight);
    Label1->setGeometry(margin + labelWidth, labelTop, labelWidth, labelHeight);
    txtUnSatResults->setGeometry(margin, boxTop, labelWidth, boxHeight);
    txtSatResults->setGeometry(margin + labelWidth, boxTop, labelWidth, boxHeight);

    gridCaption_->setGeometry(margin, margin, gridWidth, captionHeight);
    const int gridTop = margin + captionHeight;
    // The grid fills the space from under its caption to a px(60) gap above the headings, but is
    // at least 1 high.
    ParentGrid->setGeometry(margin, gridTop, gridWidth, std::max(labelTop - gridTop - px(60), 1));
}
