/*
 * Wizard page "Leachate Concentration (8)", showing each constituent in [SelChems] in a grid whose
 * only editable column is the leachate concentration. Each accepted cell edit is written to the
 * table at once through StoreRow. Next commits any pending edit, runs ChecksPass and then stores
 * every row in one transaction before going to "frmNEOutSum". Previous stores only the non-empty
 * cells and returns to the constituent list. A failed load, kept in unread_, blocks Next. The page
 * also listens to the MDI area so that focus goes to the concentration column whenever its own
 * window is activated.
 */
#include "tier1/frmNEConc.h"

#include "core/AnalysisOps.h"
#include "core/Database.h"
#include "core/Display.h"
#include "platform/BusyPointer.h"
#include "platform/DataGrid.h"
#include "platform/GridFit.h"
#include "platform/MessageBox.h"
#include "platform/PageKit.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"
#include "tier1/Tier1Concentration.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlRecord>

ZELK_REGISTER_FORM(frmNEConc)

namespace {

// Indices into the grid's three columns set up in the constructor: CAS, name and concentration.
constexpr int kCasColumn = 0;
constexpr int kConcColumn = 2;
// Style name used to mark a concentration cell that the user must correct.
const QString kMissing = QStringLiteral("Missing");
const QString kUnableTitle = QStringLiteral("Unable to Process Values");

// The rule of the concentration column: a concentration above 0 and up to 1000 mg/L.
std::optional<NumberRule::Refusal> ConcentrationRefusal(const QString& text)
{
    // Each refused CheckCell result maps to the message and icon the grid shows; Accepted returns
    // nothing, so the edit stands.
    switch (Tier1Concentration::CheckCell(text)) {
    case Tier1Concentration::CellCheck::OutOfRange:
        return NumberRule::Refusal{
            QStringLiteral("You may not enter leachate concentrations less than zero or greater than 1000 mg/L."),
            QStringLiteral("Invalid Entry"), MessageBox::Icon::Warning};
    case Tier1Concentration::CellCheck::NotPositive:
        return NumberRule::Refusal{QStringLiteral("You must enter a leachate concentration greater than zero."),
                                   QStringLiteral("Invalid Entry"), MessageBox::Icon::Warning};
    case Tier1Concentration::CellCheck::NotANumber:
        return NumberRule::Refusal{QStringLiteral("Your entry cannot be interpreted as a number."),
                                   QStringLiteral("Data Entry Error"), MessageBox::Icon::Warning};
    case Tier1Concentration::CellCheck::Accepted:
        break;
    }
    return std::nullopt;
}

} // namespace

frmNEConc::frmNEConc() : WizardPage(QStringLiteral("frmNEConc"), Placement::FollowPage)
{
    SetCaption(QStringLiteral("Tier 1 Input"));
    SetHelpContextId(89);

    SSTab1 = new TabStrip(this);
    SSTab1->AddTab(QStringLiteral("WMU Type (6)"));
    SSTab1->AddTab(QStringLiteral("Constituent List (7)"));
    SSTab1->AddTab(QStringLiteral("Leachate Concentration (8)     "));
    SSTab1->SetCurrentTabSilently(2);

    ChemGrid = new DataGrid(SSTab1->TabPage(2));
    ChemGrid->setObjectName(QStringLiteral("ChemGrid"));
    ChemGrid->setAccessibleName(QStringLiteral("Estimated Leachate Concentration (mg/L)"));
    ChemGrid->SetColumns({QStringLiteral("CAS"), QStringLiteral("Constituent Name"),
                          QStringLiteral("Estimated Leachate Concentration (mg/L)")});
    // The CAS and name columns are locked, leaving only the concentration column editable.
    ChemGrid->SetColumnLocked(0, true);
    ChemGrid->SetColumnLocked(1, true);
    ChemGrid->horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    // The design shares: a fifth for the CAS number, half for the name, the rest for the
    // concentration, whose caption wraps at its blanks ("(mg/L)" whole).
    GridFit::Attach(ChemGrid, {20, 50, 30});
    // The grid's key presses are routed through eventFilter.
    ChemGrid->installEventFilter(this);
    // An empty cell is refused too: every constituent needs a concentration above zero.
    ChemGrid->SetNumberColumn(kConcColumn, {[](int, const QString& text, bool) { return ConcentrationRefusal(text); },
                                            false});
    connect(ChemGrid, &DataGrid::BeforeUpdate, this, &frmNEConc::ChemGrid_BeforeUpdate);
    // An accepted concentration goes to the table at once, so a save made while the
    // page is open holds what the user sees.
    connect(ChemGrid, &DataGrid::AfterUpdate, this, [this](int row, int col) {
        // Only edits in the concentration column are written back.
        if (col == kConcColumn)
            StoreRow(row);
    });

    NextButton = PageKit::MakeButton(this, QStringLiteral("NextButton"), QStringLiteral("&Next >>"));
    BackButton = PageKit::MakeButton(this, QStringLiteral("BackButton"), QStringLiteral("<< &Previous"));
    // Tab follows the screen: the grid, then Previous at the left and Next at the right.
    QWidget::setTabOrder(ChemGrid, BackButton);
    QWidget::setTabOrder(BackButton, NextButton);
    connect(NextButton, &QPushButton::clicked, this, &frmNEConc::Next);
    connect(BackButton, &QPushButton::clicked, this, &frmNEConc::Previous);
    PageKit::StepOnTabClick(this, SSTab1, 2, [this] { Previous(); }, {});
    PageKit::RelayoutOnResize(SSTab1->TabPage(2), [this] { LayoutControls(); });
}

frmNEConc::~frmNEConc()
{
    // Signals are blocked and the MDI connection is dropped so that no edit or activation reaches
    // a page being destroyed.
    SSTab1->blockSignals(true);
    ChemGrid->blockSignals(true);
    if (QMdiArea* area = Forms::MdiArea())
        area->disconnect(this);
}

void frmNEConc::FormLoad()
{
    BusyPointer busy;
    const Db::RowSet rows = Db::Rows(
        QStringLiteral("Select CASNumber, ChemicalName, Leachateconc from [SelChems] order by CASNumber"));
    for (const QSqlRecord& row : rows) {
        // A null concentration shows as an empty cell, which ChecksPass later marks as missing.
        const QString conc = row.isNull(2) ? QString() : zelk::Display::GeneralNumber(row.value(2).toDouble()).trimmed();
        // Each row is one tab-separated string with its cells in column order: CAS, name,
        // concentration.
        ChemGrid->AddItem(zelk::Display::FormatCAS(row.value(0).toInt()) + QLatin1Char('\t') + row.value(1).toString() +
                          QLatin1Char('\t') + conc);
    }
    // After a failed read, the grid keeps whatever rows were read, and unread_ holds the reason.
    unread_ = rows.Failed() ? rows.Error() : QString();
    ApplyLayout();
    // The WMU Type tab cannot be clicked from this page.
    SSTab1->SetTabEnabled(0, false);
    // Activated is called for every activated subwindow, so it checks the window itself.
    if (QMdiArea* area = Forms::MdiArea())
        connect(area, &QMdiArea::subWindowActivated, this, &frmNEConc::Activated);
    if (rows.Failed()) {
        busy.Release();
        MessageBox::Show(QStringLiteral("The leachate concentrations could not be read from the analysis database."
                                        "\r\n\r\n") + unread_,
                         MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical);
    }
}

void frmNEConc::Activated(QMdiSubWindow* window)
{
    // Activations of other windows, or of no window, are ignored.
    if (!window || window != FrameWindow())
        return;
    ChemGrid->setFocus();
    // The current row is kept, or row 0 is used when none is current (currentRow is -1), and the
    // cursor moves to the concentration column.
    if (ChemGrid->Rows() > 0)
        ChemGrid->setCurrentCell(std::max(ChemGrid->currentRow(), 0), kConcColumn);
}

bool frmNEConc::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ChemGrid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shift+Tab goes back as anywhere else: sent forward, it would go round between the
        // grid and the button for ever.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier && ChemGrid->Rows() > 0 &&
            ChemGrid->currentRow() == ChemGrid->Rows() - 1) {
            // Plain Tab on the last row leaves the grid for Previous. Tab on earlier rows and
            // every other key are handled by the grid.
            BackButton->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return WizardPage::eventFilter(watched, event);
}

// Only the concentration column can mark the analysis changed, and only when Changes says the new
// text differs from the old.
void frmNEConc::ChemGrid_BeforeUpdate(int, int col, const QString& oldText, const QString& newText, bool*)
{
    // A new concentration is an unsaved change of the analysis.
    if (col == kConcColumn && Tier1Concentration::Changes(oldText, newText))
        Analysis::MarkAnalysisChanged();
}

bool frmNEConc::ChecksPass()
{
    // The checks run in stages: empty cells, then values at or below zero, then values above the
    // limit, then solubility. Each stage that fails returns before the next one runs.
    const int rows = ChemGrid->Rows();
    bool missing = false;
    for (int row = 0; row < rows; ++row) {
        // Every empty cell is marked before the single message is shown.
        if (ChemGrid->CellText(row, kConcColumn).isEmpty()) {
            ChemGrid->SetCellStyle(row, kConcColumn, kMissing);
            missing = true;
        }
    }
    if (missing) {
        MessageBox::Show(
            QStringLiteral("You must specify an estimated leachate concentration for all constituents of concern."),
            MessageBox::Buttons::Ok, QStringLiteral("Missing Data"), MessageBox::Icon::Information);
        return false;
    }

    QList<int> aboveLimit;
    for (int row = 0; row < rows; ++row) {
        const double value = Tier1Concentration::Read(ChemGrid->CellText(row, kConcColumn));
        // The first value at or below zero is marked and stops the checks; both answers to the
        // OK/Cancel box return false.
        if (value <= 0.0) {
            ChemGrid->SetCellStyle(row, kConcColumn, kMissing);
            MessageBox::Show(QStringLiteral("Please enter a positive value for the leachate concentration"),
                             MessageBox::Buttons::OkCancel, kUnableTitle, MessageBox::Icon::None);
            return false;
        }
        // Every value above the limit is collected. For example, 1500 in row 1 and 2000 in row 3
        // are both marked, one question is asked, and on Yes both cells become "1000".
        if (value > Tier1Concentration::kLimit) {
            ChemGrid->SetCellStyle(row, kConcColumn, kMissing);
            aboveLimit.append(row);
        }
    }
    if (!aboveLimit.isEmpty()) {
        const auto answer = MessageBox::Show(
            QStringLiteral("The model cannot process leachate concentrations greater than 1000 mg/l.  Do you want "
                           "to change these concentrations to 1000 mg/l?"),
            MessageBox::Buttons::YesNo, kUnableTitle, MessageBox::Icon::Question);
        if (answer != MessageBox::Answer::Yes) {
            MessageBox::Show(QStringLiteral("ZELK cannot proceed with the current values."), MessageBox::Buttons::Ok,
                             QStringLiteral("Stopping Model"), MessageBox::Icon::Warning);
            return false;
        }
        for (int row : aboveLimit)
            ChemGrid->SetCellText(row, kConcColumn, QStringLiteral("1000"));
        // Capping changes the analysis even though the user made no edit in the grid.
        Analysis::MarkAnalysisChanged();
    }

    // The solubility check reads the cells after any capping, so a capped row is compared as 1000.
    for (int row = 0; row < rows; ++row) {
        const int32_t cas = zelk::Display::ParseCAS(ChemGrid->CellText(row, kCasColumn));
        const Db::RowSet chemical = Db::Rows(
            QStringLiteral("Select ChemicalName, Solubility_Value from [Chemical Data] where CAS=?"), {cas});
        // A solubility that could not be read is not one that is not recorded.
        if (chemical.Failed()) {
            MessageBox::ShowFailure(QStringLiteral("The solubility of ") + ChemGrid->CellText(row, 1) +
                                        QStringLiteral(" could not be read from the constituent database, so the "
                                                       "leachate concentrations cannot be checked."),
                                    chemical.Error());
            return false;
        }
        // A constituent with no [Chemical Data] row is not checked against solubility.
        if (chemical.isEmpty())
            continue;
        const std::optional<double> solubility =
            chemical.first().isNull(1) ? std::nullopt : std::optional<double>(chemical.first().value(1).toDouble());
        const double value = Tier1Concentration::Read(ChemGrid->CellText(row, kConcColumn));
        // The message below dereferences solubility, so this check must be false whenever the
        // solubility is null.
        if (!Tier1Concentration::ExceedsSolubility(value, solubility))
            continue;
        const auto answer = MessageBox::Show(
            QStringLiteral("The leachate concentration specified for ") + chemical.first().value(0).toString() +
                QStringLiteral(" is greater than the cited solubility value in the database of ") +
                zelk::Display::GeneralNumber(*solubility) + QStringLiteral(" mg/l.") + QLatin1Char('\n') +
                QStringLiteral("Do you want to change the leachate concentration ?"),
            MessageBox::Buttons::YesNo, QString(), MessageBox::Icon::None);
        // Yes marks the cell and stops so the user can edit it; No goes on, so each constituent
        // over its solubility is asked about in turn.
        if (answer == MessageBox::Answer::Yes) {
            ChemGrid->SetCellStyle(row, kConcColumn, kMissing);
            return false;
        }
    }
    return true;
}

bool frmNEConc::Store(bool skipEmpty)
{
    Db::Transaction transaction;
    // With skipEmpty (Previous), empty cells leave their stored value as it is. Without it (Next),
    // every row is written, and ChecksPass has already ensured that none is empty.
    for (int row = 0; row < ChemGrid->Rows(); ++row) {
        const QString text = ChemGrid->CellText(row, kConcColumn);
        if (skipEmpty && text.isEmpty())
            continue;
        // Each row is matched to its table row by the CAS number parsed from the displayed text.
        Db::Exec(QStringLiteral("Update [SelChems] set Leachateconc=? where CASNumber=?"),
                 {Tier1Concentration::Read(text), zelk::Display::ParseCAS(ChemGrid->CellText(row, kCasColumn))});
    }
    if (transaction.Commit())
        return true;
    MessageBox::Show(QStringLiteral("The leachate concentrations could not be stored in the analysis database."
                                    "\r\n\r\n") + transaction.Error(),
                     MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical);
    return false;
}

void frmNEConc::StoreRow(int row)
{
    // One update per accepted edit, outside any transaction; Store writes every row again on Next
    // or Previous.
    Db::Exec(QStringLiteral("Update [SelChems] set Leachateconc=? where CASNumber=?"),
             {Tier1Concentration::Read(ChemGrid->CellText(row, kConcColumn)),
              zelk::Display::ParseCAS(ChemGrid->CellText(row, kCasColumn))});
}

void frmNEConc::Next()
{
    // A concentration refused as its edit ended stays in its cell to be corrected.
    if (!ChemGrid->CommitPendingEdit())
        return;
    // Constituents the page could not show would go to the evaluation unchecked.
    if (!unread_.isEmpty()) {
        MessageBox::Show(QStringLiteral("The leachate concentrations could not be read from the analysis database, "
                                        "so they cannot be checked; nothing was stored.\r\n\r\n") + unread_,
                         MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical);
        return;
    }
    // Store runs only after every check passes, so values capped at 1000 are the ones stored.
    if (!ChecksPass() || !Store(false))
        return;
    NavigateTo(QStringLiteral("frmNEOutSum"));
}

void frmNEConc::Previous()
{
    if (!ChemGrid->CommitPendingEdit())
        return;
    // Previous runs no checks, so a page with missing or unchecked values can still be left
    // backwards.
    if (!Store(true))
        return;
    NavigateTo(QStringLiteral("frmNEChemList"));
}

void frmNEConc::LayoutControls()
{
    PageKit::PlaceStripAndButtons(this, SSTab1, BackButton, NextButton);
    const QWidget* tab = SSTab1->TabPage(2);
    const int margin = Twips::ToPixels(75);
    ChemGrid->setGeometry(margin, margin, std::max(tab->width() - 2 * margin, 1),
                          std::max(tab->height() - 2 * margin, 1));
    // Headers take two lines when the concentration column is narrow.
    const bool oneLine = Twips::FromPixels(ChemGrid->columnWidth(2)) >= 3200;
    // The 3200-twip threshold is measured in twips, so whether the headers fit on one line does
    // not depend on screen resolution.
    PageKit::SetHeaderLines(ChemGrid, oneLine);
}
