#include "tier2_runs/frmLAEInSum.h"

#include "core/AnalysisState.h"
#include "platform/BusyPointer.h"
#include "platform/DataGrid.h"
#include "platform/PageKit.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"
#include "tier2_runs/InputSummary.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

ZELK_REGISTER_FORM(frmLAEInSum)

namespace {

const QString kUnused = QStringLiteral("Unused");

// Design widths of the grid's columns; they set the columns' proportions.
constexpr std::array<int, 13> kColumnWidths = {1720, 3200, 1720, 3200, 2011, 2037, 1826,
                                               1561, 1588, 1588, 1455, 1588, 2434};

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

QPlainTextEdit* MakeTextBox(QWidget* parent, const QString& name, QLabel* heading)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFrameShape(QFrame::NoFrame);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab stops every eight characters, as the texts' columns expect.
    box->setTabStopDistance(box->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 8);
    box->setAccessibleName(heading->text());
    heading->setBuddy(box);
    return box;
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
    SSTab1->SetCurrentTabSilently(3);
    QWidget* page = SSTab1->TabPage(3);

    ParentGrid = new DataGrid(page);
    ParentGrid->setObjectName(QStringLiteral("ParentGrid"));
    ParentGrid->SetColumns({QStringLiteral("Related Constituents"), QStringLiteral("CAS"), QStringLiteral("CAS"),
                            QStringLiteral("Constituent Name"), QStringLiteral("Leachate Concentration (mg/L)"),
                            QStringLiteral("Toxicity Standard"), QStringLiteral("RGC (mg/L)"),
                            QStringLiteral("Log(Koc) (L/kg)"), QStringLiteral("Ka (/mol/yr)"),
                            QStringLiteral("Kn (/yr)"), QStringLiteral("Kb (/mol/yr)"), QStringLiteral("Kd (L/kg)"),
                            QStringLiteral("Overall Decay Coefficient (/yr)")});
    ParentGrid->SetColumnVisible(1, false);
    PageKit::MakeReadOnly(ParentGrid);
    ParentGrid->setWordWrap(false);
    ParentGrid->horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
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
    SSTab1->blockSignals(true);
}

void frmLAEInSum::FormLoad()
{
    BusyPointer busy;
    ApplyLayout();
    SSTab1->SetTabEnabled(0, false);
    SSTab1->SetTabEnabled(1, false);
    for (const QString& row : InputSummary::ConstituentRows()) {
        ParentGrid->AddItem(row);
        const int added = ParentGrid->Rows() - 1;
        for (int col : {4, 6, 7, 8, 9, 10, 11, 12})
            ParentGrid->item(added, col)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    Print_Summary();
    LayoutControls();
}

void frmLAEInSum::Print_Summary()
{
    const InputSummary::SiteTexts texts = InputSummary::BuildSiteTexts(AnalysisState::Get());
    unSatText_ = texts.unsaturated;
    satText_ = texts.saturated;
    // The boxes show lines; the CR LF ends belong to the texts themselves.
    txtUnSatResults->setPlainText(QString(unSatText_).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    txtSatResults->setPlainText(QString(satText_).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void frmLAEInSum::StyleRow(int row)
{
    // A user's Kd replaces what Log Koc gives; a user's decay coefficient replaces the
    // three hydrolysis rate constants.
    if (!ParentGrid->CellText(row, InputSummary::kKdColumn).isEmpty())
        ParentGrid->SetCellStyle(row, InputSummary::kLogKocColumn, kUnused);
    if (!ParentGrid->CellText(row, InputSummary::kDecayColumn).isEmpty())
        for (int col : {8, 9, 10})
            ParentGrid->SetCellStyle(row, col, kUnused);
}

void frmLAEInSum::TabChanged()
{
    if (SSTab1->CurrentTab() == 2)
        NavigateTo(QStringLiteral("frmLAEToxStds3"));
    else
        NavigateTo(QStringLiteral("frmLAERunManager"));
}

bool frmLAEInSum::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SSTab1->TabPage(3) && event->type() == QEvent::Resize)
        LayoutControls();
    return WizardPage::eventFilter(watched, event);
}

void frmLAEInSum::LayoutControls()
{
    auto px = [](int twips) { return Twips::ToPixels(twips); };
    const int buttonWidth = std::max(px(2535), NextButton->sizeHint().width());
    const int buttonHeight = px(415);
    const int stripLeft = px(15);
    const int stripWidth = std::max(width() - px(120) + px(15), 1);
    const int stripHeight = std::max(height() - buttonHeight - px(75) - px(90), 1);
    SSTab1->setGeometry(stripLeft, 0, stripWidth, stripHeight);
    const int buttonTop = stripHeight + px(75);
    BackButton->setGeometry(px(45), buttonTop, buttonWidth, buttonHeight);
    NextButton->setGeometry(stripLeft + stripWidth - buttonWidth, buttonTop, buttonWidth, buttonHeight);

    const QWidget* page = SSTab1->TabPage(3);
    const int margin = px(45);
    const int gridWidth = std::max(page->width() - 2 * margin, 1);
    const int labelWidth = gridWidth / 2;
    const int labelHeight = px(315);
    const int boxHeight = static_cast<int>(page->height() * 0.4);
    const int boxTop = page->height() - boxHeight - px(60);
    const int labelTop = boxTop - labelHeight;
    lblEvaluationType->setGeometry(margin, labelTop, labelWidth, labelHeight);
    Label1->setGeometry(margin + labelWidth, labelTop, labelWidth, labelHeight);
    txtUnSatResults->setGeometry(margin, boxTop, labelWidth, boxHeight);
    txtSatResults->setGeometry(margin + labelWidth, boxTop, labelWidth, boxHeight);

    const int captionHeight = px(285);
    gridCaption_->setGeometry(margin, margin, gridWidth, captionHeight);
    const int gridTop = margin + captionHeight;
    ParentGrid->setGeometry(margin, gridTop, gridWidth, std::max(labelTop - gridTop - px(60), 1));

    int designTotal = 0;
    for (int col = 0; col < ParentGrid->Cols(); ++col)
        if (ParentGrid->ColumnVisible(col))
            designTotal += kColumnWidths[col];
    const int available = ParentGrid->viewport()->width();
    // Narrow windows keep the columns readable and scroll sideways.
    const int total = std::max(available, Twips::ToPixels(designTotal) * 2 / 3);
    for (int col = 0; col < ParentGrid->Cols(); ++col)
        if (ParentGrid->ColumnVisible(col))
            ParentGrid->setColumnWidth(col, total * kColumnWidths[col] / designTotal);
    PageKit::SetHeaderLines(ParentGrid, false);
}
