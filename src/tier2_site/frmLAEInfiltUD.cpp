/*
 * Runs the variant of the infiltration page where the user types one site-specific infiltration
 * rate and its data source, while recharge still comes from the rate tables. The values live in
 * the first row of the SiteSpecific table and in rate_ and source_, which hold them at full
 * precision while the one-row grid shows them rounded. Each committed edit passes OnBeforeUpdate,
 * then OnAfterUpdate, which writes the edited column back at once. OnCurrentCellChanged clears an
 * out-of-bounds rate when the cursor leaves it. The "no" mode button switches back to the
 * waste-pile or landfill table page, chosen by WMU type code.
 */
#include "tier2_site/frmLAEInfiltUD.h"

#include "core/AnalysisOps.h"
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/Display.h"
#include "platform/BusyPointer.h"
#include "platform/DataGrid.h"
#include "platform/GridEditing.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"

#include <QGroupBox>
#include <QPushButton>
#include <QHeaderView>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

ZELK_REGISTER_FORM(frmLAEInfiltUD)

namespace {

constexpr int kCaptionCol = 0;
constexpr int kRateCol = 1;
constexpr int kSourceCol = 2;
// Both bounds are inclusive: 0 and 10 pass, while -0.1 and 10.01 are out of bounds.
constexpr double kMaxRate = 10.0;

bool OutOfBounds(double rate)
{
    return rate > kMaxRate || rate < 0.0;
}

} // namespace

frmLAEInfiltUD::frmLAEInfiltUD()
    : InfiltrationPage(QStringLiteral("frmLAEInfiltUD"), Infiltration::WastePileSoilEntries(),
                       QStringLiteral("All_Scenarios"))
{
    SetHelpContextId(107);
    Frame3 = AddFrame(QStringLiteral("Frame3"), QStringLiteral("Site-Specific Infiltration (m/yr)"));
    InfilGrid = new DataGrid(Frame3);
    InfilGrid->setObjectName(QStringLiteral("InfilGrid"));
    InfilGrid->setAccessibleName(Frame3->title());
    InfilGrid->SetColumns({QStringLiteral("Parameter"), QStringLiteral("Value"), QStringLiteral("Data Source")});
    InfilGrid->SetColumnLocked(kCaptionCol, true);
    InfilGrid->horizontalHeader()->setSectionResizeMode(kCaptionCol, QHeaderView::Stretch);
    InfilGrid->horizontalHeader()->setSectionResizeMode(kSourceCol, QHeaderView::Stretch);
    // The rate is one number: "0.2.5" or "1e-3e2" is refused, not read as its front, and
    // "1E-400" as the number it is, not stored as 0.
    new GridEditing(InfilGrid, [](int col, QChar) { return col == kSourceCol || col == kRateCol; });
    // Text that reads as no number gets the same refusal as a number outside 0..10, so "abc" and
    // "12" are both refused with the bounds message.
    InfilGrid->SetNumberColumn(kRateCol, {[](int, const QString& text, bool) -> std::optional<NumberRule::Refusal> {
        const std::optional<double> rate = zelk::Display::ReadTypedNumber(text).value;
        if (rate && !OutOfBounds(*rate))
            return std::nullopt;
        return NumberRule::Refusal{QStringLiteral("Only infiltration values between 0 and 10 are allowed."),
                                   QStringLiteral("Outside Program Bounds"), MessageBox::Icon::Information};
    }});
    // LayoutRows reads this layout's margins when it sizes the grid row, so Frame3 must keep a
    // layout.
    auto* layout = new QVBoxLayout(Frame3);
    layout->addWidget(InfilGrid);
    AskFullHeight(InfilGrid);
    OrderTabs({InfilGrid, cmdselected_cities, RechargeGrid});

    // Checked before the handlers are connected, so constructing the page switches nothing.
    optYes->setChecked(true);
    connect(optYes, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SetMode(1);
    });
    // Mode 0 has two table pages: a WP unit goes to the waste pile page, and every other type goes
    // to the landfill page.
    connect(optNo, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SwitchPage(0, AnalysisState::Get().wmuTypeCode == QLatin1String("WP") ? QStringLiteral("frmLAEInfiltWP")
                                                                                  : QStringLiteral("frmLAEInfiltLF"));
    });
    // Commits go through OnBeforeUpdate, which may cancel them, before OnAfterUpdate stores them.
    connect(InfilGrid, &DataGrid::BeforeUpdate, this, &frmLAEInfiltUD::OnBeforeUpdate);
    connect(InfilGrid, &DataGrid::AfterUpdate, this, &frmLAEInfiltUD::OnAfterUpdate);
    connect(InfilGrid, &QTableWidget::currentCellChanged, this, &frmLAEInfiltUD::OnCurrentCellChanged);
}

void frmLAEInfiltUD::FormLoad()
{
    BusyPointer busy;
    BeginLoad();
    LoadSiteSpecific();
    SelectStoredSoil();
    ShowStoredCity();
    EndLoad();
}

// Reads only one row. A missing row or NULL columns leave the caption empty, rate_ unset and
// source_ empty, but the grid still gets exactly one row, so the page always edits row 0.
void frmLAEInfiltUD::LoadSiteSpecific()
{
    QString caption;
    // Cleared before reading, so a rate from an earlier load does not survive when the row or its
    // value is gone.
    rate_.reset();
    source_.clear();
    // The rate read here is not checked against 0..10; OnCurrentCellChanged deals with such a
    // value once the cursor leaves the cell.
    QSqlQuery query = Db::Run(QStringLiteral("SELECT Caption, Value, Justification FROM SiteSpecific LIMIT 1"));
    if (query.next()) {
        caption = query.value(0).toString();
        if (!query.isNull(1))
            rate_ = Infiltration::RateValue(query.value(1).toString());
        if (!query.isNull(2))
            source_ = query.value(2).toString();
    }
    InfilGrid->RemoveAll();
    // One tab-separated line holds the caption, the shown rate and the source. An unset rate shows
    // as an empty cell.
    InfilGrid->AddItem(caption + '\t' + (rate_ ? Infiltration::GridDisplay(Infiltration::RateText(*rate_)) : QString()) +
                       '\t' + source_);
    InfilGrid->SetCellStyle(0, kCaptionCol, QStringLiteral("Parameter"));
}

void frmLAEInfiltUD::StoreSiteSpecific(const QString& column, const QVariant& value)
{
    // The page edits the first row only. A count that could not be read is not "no row":
    // a row added then would stand behind the stored one, and the value would be lost.
    const Db::Value count = Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM SiteSpecific"));
    QString error = count.Error();
    // The column name is quoted into the SQL and the value is bound. With no row, the INSERT
    // creates one that holds only this column; otherwise only the row with the lowest rowid is
    // updated.
    const bool stored =
        !count.Failed() &&
        (count.toInt() == 0
             ? Db::Exec(QStringLiteral("INSERT INTO SiteSpecific (%1) VALUES (?)").arg(Db::Quoted(column)), {value},
                        &error)
             : Db::Exec(QStringLiteral("UPDATE SiteSpecific SET %1 = ? WHERE rowid = (SELECT MIN(rowid) FROM "
                                       "SiteSpecific)")
                            .arg(Db::Quoted(column)),
                        {value}, &error));
    if (!stored)
        MessageBox::ShowFailure(QStringLiteral("The site-specific infiltration could not be stored in the analysis "
                                               "database; nothing of it was changed."),
                                error);
}

// The caption column is cancelled too, so only rate and source commits reach OnAfterUpdate.
void frmLAEInfiltUD::OnBeforeUpdate(int, int col, const QString& oldText, const QString& newText, bool* cancel)
{
    // An editor closed unchanged keeps the stored value, not the rounded text it showed.
    if (col == kCaptionCol || newText == oldText)
        *cancel = true;
}

// A blank rate cell becomes no rate; otherwise the typed text is read again at full precision. The
// analysis is marked changed only after loading and only when the number differs from rate_. For
// example, typing 2.50 over a shown 2.5 passes OnBeforeUpdate but marks nothing, though the table
// is still written.
void frmLAEInfiltUD::OnAfterUpdate(int row, int col)
{
    const QString text = InfilGrid->CellText(row, col);
    if (col == kRateCol) {
        std::optional<double> rate;
        if (!text.trimmed().isEmpty())
            rate = zelk::Display::ReadTypedNumber(text).value;
        if (LoadFinished() && rate != rate_)
            Analysis::MarkAnalysisChanged();
        rate_ = rate;
        StoreSiteSpecific(QStringLiteral("Value"), rate ? QVariant(*rate) : QVariant());
        // The cell is rewritten with the rounded display of the value, not the text as typed.
        InfilGrid->SetCellText(row, col, rate ? Infiltration::GridDisplay(Infiltration::RateText(*rate), kMaxRate)
                                              : QString());
    } else if (col == kSourceCol) {
        // A source of only spaces counts as none and is stored as NULL; any other text is kept
        // untrimmed.
        const QString source = text.trimmed().isEmpty() ? QString() : text;
        if (LoadFinished() && source != source_)
            Analysis::MarkAnalysisChanged();
        source_ = source;
        StoreSiteSpecific(QStringLiteral("Justification"), source.isEmpty() ? QVariant() : QVariant(source));
    }
}

// Acts only when the cursor leaves row 0's rate cell while rate_ is outside 0..10. It warns,
// clears the rate in memory, in the table and in the grid, then puts the cursor back. refusing_
// blocks re-entry while the message box and setCurrentCell move the current cell.
void frmLAEInfiltUD::OnCurrentCellChanged(int, int, int previousRow, int previousCol)
{
    if (refusing_ || previousRow != 0 || previousCol != kRateCol || !rate_ || !OutOfBounds(*rate_))
        return;
    refusing_ = true;
    MessageBox::Show(QStringLiteral("The site-specific infiltration rate cannot be lesser than 0 or greater than 10 "
                                    "m/yr.") +
                         QStringLiteral("\r\n\r\n") +
                         QStringLiteral("If appropriate for your site, enter an infiltration value between 0 and 10 "
                                        "m/yr."),
                     MessageBox::Buttons::Ok, QStringLiteral("Invalid Infiltration"));
    rate_.reset();
    StoreSiteSpecific(QStringLiteral("Value"), QVariant());
    InfilGrid->SetCellText(0, kRateCol, QString());
    InfilGrid->setCurrentCell(0, kRateCol);
    refusing_ = false;
}

// Leaving is refused while the open edit cannot be committed, such as text the rate rule refuses.
bool frmLAEInfiltUD::BeforeLeaving()
{
    return InfilGrid->CommitPendingEdit();
}

void frmLAEInfiltUD::SetInfil()
{
    const AnalysisState& state = AnalysisState::Get();
    // Here only recharge comes from the tables: neither the WMU type nor a waste choice is passed.
    ApplyRates(Infiltration::RechargeOnlyRates(state.soilTypeName, SelectedSoilText(), state.climateCenterId), false);
}

void frmLAEInfiltUD::AfterSoilChoice()
{
    if (!AnalysisState::Get().climateCenterName.isEmpty())
        SetInfil();
}

void frmLAEInfiltUD::AfterCityList()
{
    if (SelectedSoil() >= 0)
        SetInfil();
}

bool frmLAEInfiltUD::NextChecks()
{
    // Puts the current cell on row 0, in the current column, or in column 0 when no column is
    // current.
    if (InfilGrid->Rows() > 0)
        InfilGrid->setCurrentCell(0, std::max(InfilGrid->currentColumn(), 0));
    // Both missing cells are marked before a single message, unlike the centre and soil checks
    // below, which stop at the first one missing.
    bool missing = false;
    if (!rate_) {
        InfilGrid->SetCellStyle(0, kRateCol, QStringLiteral("Missing"));
        missing = true;
    }
    if (source_.trimmed().isEmpty()) {
        InfilGrid->SetCellStyle(0, kSourceCol, QStringLiteral("Missing"));
        missing = true;
    }
    if (missing) {
        MessageBox::Show(QStringLiteral("You must enter a site-specific infiltration and justification."),
                         MessageBox::Buttons::Ok, QStringLiteral("Missing Information"), MessageBox::Icon::Information);
        return false;
    }
    if (AnalysisState::Get().climateCenterName.isEmpty()) {
        MessageBox::Show(QStringLiteral("You must select the nearest climate center before proceeding."),
                         MessageBox::Buttons::Ok, QStringLiteral("No Climate Center Selected"),
                         MessageBox::Icon::Information);
        return false;
    }
    if (SelectedSoil() < 0) {
        MessageBox::Show(QStringLiteral("You must select a soil type before proceeding."), MessageBox::Buttons::Ok,
                         QStringLiteral("No Soil Type Selected"), MessageBox::Icon::Information);
        return false;
    }
    return true;
}

// Unlike the table pages, the user's grid takes row 1 and Frame2 moves down beside Frame4.
QList<QWidget*> frmLAEInfiltUD::RowFrames(int row) const
{
    if (row == 0)
        return {Frame1};
    if (row == 1)
        return {Frame3};
    return {Frame2, Frame4};
}

void frmLAEInfiltUD::LayoutRows(const QRect& rowOne, const QRect& rowTwo, const QRect& rowThree)
{
    const int gap = Twips::ToPixels(120);
    Frame1->setGeometry(rowOne);
    Frame3->setGeometry(rowTwo);
    // A tall row where the frame leaves the grid room for one, below its title and header.
    const QMargins frame = Frame3->contentsMargins() + Frame3->layout()->contentsMargins();
    // gridRoom is the height left for the single row. For example, a 200-pixel row with 30 pixels
    // of margins, a 25-pixel header and 2-pixel frames leaves 141 pixels. That is at least 800
    // twips (53 pixels at 15 twips a pixel), so the row gets 800 twips; otherwise it gets 400.
    const int gridRoom = rowTwo.height() - frame.top() - frame.bottom() - InfilGrid->horizontalHeader()->height() -
                         2 * InfilGrid->frameWidth();
    InfilGrid->setRowHeight(0, Twips::ToPixels(gridRoom >= Twips::ToPixels(800) ? 800 : 400));
    // Frame2 takes 60% of row three, and Frame4 takes the rest after the gap.
    const int climateWidth = static_cast<int>(0.6 * rowThree.width());
    Frame2->setGeometry(rowThree.left(), rowThree.top(), climateWidth, rowThree.height());
    Frame4->setGeometry(rowThree.left() + climateWidth + gap, rowThree.top(), rowThree.width() - climateWidth - gap,
                        rowThree.height());
}
