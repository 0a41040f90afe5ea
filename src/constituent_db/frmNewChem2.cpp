/*
 * Collects a new constituent's values, each with a data source, in two grids whose rows mirror the
 * rows of two scratch tables, and stores the constituent when Add is pressed. FormLoad blanks both
 * tables and gives each grid one row per stored parameter. Every finished value or source edit is
 * written back to its table row by rowid, and SetIdentity fills the first two physical rows, which
 * refuse typing. Source choices, from the drop-down or from frmSelSource after New Source, are
 * kept per row in the shared SourceChoices arrays of the grid that last had focus. cmdAdd_Click
 * hands values, sources and source indices to NewConstituentRules, shows any refusal, then adds
 * the constituent and updates the constituent list page.
 */
#include "constituent_db/frmNewChem2.h"

#include "constituent_db/ConstituentDatabase.h"
#include "constituent_db/frmSelSource.h"
#include "core/Database.h"
#include "core/Display.h"
#include "platform/DataGrid.h"
#include "platform/GridDropDown.h"
#include "platform/GridEditing.h"
#include "platform/GridFit.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"

#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>

ZELK_REGISTER_FORM(frmNewChem2)

namespace {

const QString kPhysical = QStringLiteral("Physical");
const QString kChemical = QStringLiteral("Chemical");
const QString kNewSource = QStringLiteral("New Source");
const QString kNoSource = QStringLiteral("(No Source)");
const QString kMissing = QStringLiteral("Missing");
// Column 0 holds the property label; value and source cells are stored in the scratch columns vals
// and Justification.
constexpr int kValueCol = 1;
constexpr int kSourceCol = 2;
// Source text is cut to this many characters before it reaches the Justification column.
constexpr int kJustificationLength = 255;

// The property column widens until every label breaks at its blanks, never inside its unit
// ("Ka (/" over "mol/yr)"), as far as the grid leaves the data source some room.
void KeepLabelsWhole(DataGrid* grid)
{
    // Room the focus frame takes on both sides, plus a pixel each, so a label is measured against
    // the width its text actually gets.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    // The widest the property column may grow: the viewport less the value column and a sixth of
    // the viewport kept for the source. A 600-pixel viewport with a 96-pixel value column gives
    // 600 - 96 - 100 = 404.
    const int limit = grid->viewport()->width() - grid->columnWidth(kValueCol) - grid->viewport()->width() / 6;
    // The width only grows and carries over from row to row, so each label starts from the width
    // earlier labels needed; a width already at the limit is kept.
    int width = grid->columnWidth(0);
    for (int row = 0; row < grid->Rows(); ++row) {
        const QString label = grid->CellText(row, 0);
        // Steps of two pixels, so the column can end one pixel past the limit.
        while (width < limit && !GridFit::BreaksAtBlanks(grid->font(), label, width - margins))
            width += 2;
    }
    grid->setColumnWidth(0, width);
}

} // namespace

// The scratch table names are set here, but the tables are read only in FormLoad.
frmNewChem2::frmNewChem2() : WizardPage(QStringLiteral("frmNewChem2"), Placement::FirstPage)
{
    SetCaption(QStringLiteral("Add New Constituent (20b) "));
    SetHelpContextId(110);

    NewChemGrid_Physical = NewEntryGrid(QStringLiteral("NewChemGrid_Physical"),
                                        QStringLiteral("Identity and Physical Properties"));
    NewChemGrid_Chemical = NewEntryGrid(QStringLiteral("NewChemGrid_Chemical"),
                                        QStringLiteral("Reference Ground-water Concentrations and Toxicity Factors"));
    // The rowid lists start empty; until LoadScratch fills them, WriteBack stores nothing.
    physical_ = {NewChemGrid_Physical, QStringLiteral("NewChem_PhysicalData"), {}};
    chemical_ = {NewChemGrid_Chemical, QStringLiteral("NewChem_ChemicalData"), {}};

    // Every character reaches a value cell, whose rule says what is wrong with the text when
    // its edit ends; the settled identity and the sources take no typing.
    new GridEditing(NewChemGrid_Physical, [this](int col, QChar) {
        // Rows 0 and 1 of the physical grid hold the identity, matching the editable flags
        // LoadScratch clears on those cells.
        return col == kValueCol && NewChemGrid_Physical->currentRow() > 1;
    });
    new GridEditing(NewChemGrid_Chemical, [](int col, QChar) { return col == kValueCol; });
    for (DataGrid* grid : {NewChemGrid_Physical, NewChemGrid_Chemical})
        grid->SetNumberColumn(kValueCol, {[this, grid](int row, const QString& text, bool) {
            return ValueRefusal(grid, row, text);
        }});

    selSourceDDown = new GridDropDown(this);
    selSourceDDown->setObjectName(QStringLiteral("selSourceDDown"));
    selSourceDDown->SetColumns({QStringLiteral("Source"), QStringLiteral("Full Reference")});
    // Column 1 is the data column, and the items FormLoad adds put kNoSource and kNewSource there,
    // the texts selSourceDDown_CloseUp compares the source cell with.
    selSourceDDown->SetDataColumn(1);
    selSourceDDown->AttachTo(NewChemGrid_Physical, kSourceCol);
    selSourceDDown->AttachTo(NewChemGrid_Chemical, kSourceCol);
    // The grid argument is ignored; the close-up acts on CurrentGrid, the grid that last had
    // focus.
    connect(selSourceDDown, &GridDropDown::CloseUp, this,
            [this](DataGrid*, int position) { selSourceDDown_CloseUp(position); });

    cmdAdd = new QPushButton(QStringLiteral("&Add"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdAdd, &QPushButton::clicked, this, &frmNewChem2::cmdAdd_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmNewChem2::cmdCancel_Click);
    // Esc closes through Unload, so FormQueryUnload still asks before entries are discarded.
    SetEscapeButton(cmdCancel);

    for (const ScratchGrid* scratch : {&physical_, &chemical_}) {
        DataGrid* grid = scratch->grid;
        // After each committed edit: store the cell in its scratch row, clear any Missing mark on
        // it, then mark the source cell Missing if the row now has a value but no source.
        connect(grid, &DataGrid::AfterUpdate, this, [this, grid](int row, int col) {
            WriteBack(grid == NewChemGrid_Physical ? physical_ : chemical_, row, col);
            grid->SetCellStyle(row, col, QString());
            RowLoaded(grid, row);
        });
    }
    setTabOrder(NewChemGrid_Physical, NewChemGrid_Chemical);
    setTabOrder(NewChemGrid_Chemical, cmdAdd);
    setTabOrder(cmdAdd, cmdCancel);
}

// The page filters each grid's events so focus changes reach eventFilter and set currentGridName.
DataGrid* frmNewChem2::NewEntryGrid(const QString& name, const QString& accessibleName)
{
    auto* grid = new DataGrid(this);
    grid->setObjectName(name);
    grid->setAccessibleName(accessibleName);
    grid->SetColumns({QStringLiteral("Property"), QStringLiteral("Value"), QStringLiteral("Data Source")});
    grid->SetColumnLocked(0, true);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->installEventFilter(this);
    return grid;
}

void frmNewChem2::FormLoad()
{
    // Cleared so a page loaded again asks before discarding new entries.
    added_ = false;
    // No grid is current until one takes focus; a close-up before then records nothing.
    currentGridName.clear();
    ApplyLayout();
    LoadScratch(physical_);
    LoadScratch(chemical_);
    LayoutControls();   // the labels decide the property column's width
    selSourceDDown->RemoveAll();
    // The item order fixes the positions CloseUp reports: no source first, New Source second, then
    // stored sources in the order Sources returns them.
    selSourceDDown->AddItem(QStringLiteral(" \t") + kNoSource);
    selSourceDDown->AddItem(kNewSource + QLatin1Char('\t') + kNewSource);
    for (const ConstituentDb::Source& source : ConstituentDb::Sources())
        selSourceDDown->AddItem(source.source + QLatin1Char('\t') + source.fullSource);
    NewChemGrid_Physical->CommitPendingEdit();
    NewChemGrid_Chemical->CommitPendingEdit();
    // The per-row source indices that SourceIndexOf hands out are reset for the new constituent.
    SourceChoices::Get().Reset();
}

void frmNewChem2::LoadScratch(ScratchGrid& scratch)
{
    // Quoted because the name is spliced into the SQL text.
    const QString table = Db::Quoted(scratch.table);
    // Blanks every value and source but keeps the Parameter rows, so each load starts from empty
    // rows.
    Db::Exec(QStringLiteral("Update %1 set vals = null, Justification = null").arg(table));
    DataGrid* grid = scratch.grid;
    grid->RemoveAll();
    scratch.rowids.clear();
    // Grid row i maps to rowids[i]; ordering by rowid keeps that mapping the same on every load.
    for (const QSqlRecord& row : Db::Rows(QStringLiteral("Select rowid, Parameter from %1 order by rowid").arg(table))) {
        scratch.rowids.append(row.value(0).toLongLong());
        // The two tabs leave value and source empty.
        grid->AddItem(Db::Text(row, QStringLiteral("Parameter")) + QStringLiteral("\t\t"));
        grid->SetCellStyle(grid->Rows() - 1, 0, QStringLiteral("Parameter"));
    }
    if (grid == NewChemGrid_Physical) {
        // The identity was settled by the identity check.
        for (int row = 0; row < std::min(2, grid->Rows()); ++row) {
            QTableWidgetItem* cell = grid->item(row, kValueCol);
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        }
    }
    // Typing starts on the first value that takes it, past the settled identity.
    for (int row = 0; row < grid->Rows(); ++row) {
        // If no value cell is editable, no cell is chosen here.
        if (grid->item(row, kValueCol)->flags() & Qt::ItemIsEditable) {
            grid->setCurrentCell(row, kValueCol);
            break;
        }
    }
}

void frmNewChem2::WriteBack(const ScratchGrid& scratch, int row, int col)
{
    // Only value and source cells of rows that came from the table are stored; label cells and
    // rows beyond rowids are dropped.
    if (row < 0 || row >= scratch.rowids.size() || (col != kValueCol && col != kSourceCol))
        return;
    QString text = scratch.grid->CellText(row, col);
    // A 300-character source stores its first 255 characters while the cell keeps all 300.
    if (col == kSourceCol)
        text = text.left(kJustificationLength);
    const QString sql = QStringLiteral("Update %1 set %2 = ? where rowid = ?")
                            .arg(Db::Quoted(scratch.table),
                                 col == kValueCol ? QStringLiteral("vals") : QStringLiteral("Justification"));
    // An empty cell is stored as a typed null string rather than an empty string, like the nulls
    // LoadScratch writes.
    Db::Exec(sql, {text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text), scratch.rowids.at(row)});
}

void frmNewChem2::SetIdentity(const QString& casText, const QString& name)
{
    // Fills the locked cells directly, then stores them and flags a missing source just as a typed
    // edit would.
    for (int row = 0; row < 2 && row < NewChemGrid_Physical->Rows(); ++row) {
        NewChemGrid_Physical->SetCellText(row, kValueCol, row == 0 ? casText : name);
        WriteBack(physical_, row, kValueCol);
        RowLoaded(NewChemGrid_Physical, row);
    }
}

std::optional<NumberRule::Refusal> frmNewChem2::ValueRefusal(const DataGrid* grid, int row, const QString& text) const
{
    // Bounds come first, so an out-of-range number gets the bounds message under Invalid Input
    // even if the rules would also reject it.
    if (const QString message = BoundsMessage(grid, row, text); !message.isEmpty())
        return NumberRule::Refusal{message, QStringLiteral("Invalid Input")};
    const bool logKoc = grid == NewChemGrid_Physical && row == NewConstituentRules::kLogKocRow;
    if (NewConstituentRules::AcceptedValue(text, logKoc))
        return std::nullopt;
    return NumberRule::Refusal{NewConstituentRules::InvalidValueMessage(), QStringLiteral("Invalid Data")};
}

QString frmNewChem2::BoundsMessage(const DataGrid* grid, int row, const QString& text) const
{
    // The rules read the number a text begins with.
    const double value = zelk::Display::ReadNumber(text);
    // Only the Log(Koc) row of the physical grid has a lower bound: -1500 there is refused, while
    // -1500 in another physical row passes this function and is left to AcceptedValue.
    if (grid == NewChemGrid_Physical && row == NewConstituentRules::kLogKocRow && value < -1000.0)
        return QStringLiteral("You cannot enter a value smaller than -1000 for the parameter Log(Koc)");
    if (grid == NewChemGrid_Chemical && value < -1000.0)
        return QStringLiteral("You cannot enter a value smaller than -1000 for the parameter ") +
               grid->CellText(row, 0);
    // Applies to every row of both grids: "2e9" is refused with that row's label appended.
    if (value > 1e9)
        return QStringLiteral("You cannot enter a value greater than 1E+9 for the parameter ") +
               grid->CellText(row, 0);
    return QString();
}

void frmNewChem2::RowLoaded(DataGrid* grid, int row)
{
    // Only ever marks; clearing a Missing mark is done by the AfterUpdate handler before this
    // call.
    if (!grid->CellText(row, kValueCol).isEmpty() && grid->CellText(row, kSourceCol).isEmpty())
        grid->SetCellStyle(row, kSourceCol, kMissing);
}

bool frmNewChem2::eventFilter(QObject* watched, QEvent* event)
{
    // Only focus arriving at a grid changes the name; focus moving to a button or another page
    // keeps the last grid, which CloseUp and frmSelSource both act on.
    for (DataGrid* grid : {NewChemGrid_Physical, NewChemGrid_Chemical})
        if (watched == grid && event->type() == QEvent::FocusIn)
            currentGridName = grid == NewChemGrid_Physical ? kPhysical : kChemical;
    return WizardPage::eventFilter(watched, event);
}

DataGrid* frmNewChem2::CurrentGrid() const
{
    if (currentGridName == kPhysical)
        return NewChemGrid_Physical;
    if (currentGridName == kChemical)
        return NewChemGrid_Chemical;
    return nullptr;
}

std::array<int, NewConstituentRules::kSourceSlots>& frmNewChem2::SourceIndexOf(const DataGrid* grid) const
{
    // Returns a reference into shared state, so writes through it change what Entries later reads;
    // each grid has kSourceSlots slots.
    SourceChoices& choices = SourceChoices::Get();
    return grid == NewChemGrid_Physical ? choices.physicalSourceIndex : choices.chemicalSourceIndex;
}

void frmNewChem2::selSourceDDown_CloseUp(int position)
{
    DataGrid* grid = CurrentGrid();
    if (!grid)
        return;
    const int row = grid->currentRow();
    // Rows past kSourceSlots have no slot, so their choice is not recorded.
    if (row < 0 || row >= NewConstituentRules::kSourceSlots)
        return;
    const QString text = grid->CellText(row, kSourceCol);
    if (text == kNewSource) {
        auto* dialog = Forms::Load<frmSelSource>(QStringLiteral("frmSelSource"));
        if (!dialog)
            return;
        dialog->refType = QStringLiteral("New");
        dialog->SetCaption(QStringLiteral("Add New Data Source (20d)"));
        Forms::Show(QStringLiteral("frmSelSource"));
        // This page stays hidden while frmSelSource is up; that page shows it again when it
        // closes.
        FrameWindow()->hide();
        return;
    }
    // An empty cell or (No Source) is recorded as -1; any other choice keeps its drop-down
    // position.
    SourceIndexOf(grid)[row] = text.isEmpty() || text == kNoSource ? -1 : position;
}

void frmNewChem2::AppendSource(const QString& source, const QString& fullSource)
{
    // Appended at the end, so positions already recorded for earlier items stay valid.
    selSourceDDown->AddItem(source + QLatin1Char('\t') + fullSource);
}

void frmNewChem2::SetRowSource(DataGrid* grid, int row, const QString& text, std::optional<int> sourceIndex)
{
    if (!grid || row < 0 || row >= grid->Rows())
        return;
    grid->EditCell(row, kSourceCol, text);
    // With no index, the row keeps whatever choice was recorded before.
    if (sourceIndex && row < NewConstituentRules::kSourceSlots)
        SourceIndexOf(grid)[row] = *sourceIndex;
}

template <std::size_t N>
std::array<NewConstituentRules::Entry, N> frmNewChem2::Entries(const DataGrid* grid) const
{
    // N must not exceed kSourceSlots, since each row reads chosen[row]; rows 0 to N-1 are taken in
    // order.
    std::array<NewConstituentRules::Entry, N> entries;
    const auto& chosen = SourceIndexOf(grid);
    for (int row = 0; row < static_cast<int>(N); ++row)
        entries[row] = {grid->CellText(row, kValueCol), grid->CellText(row, kSourceCol), chosen[row]};
    return entries;
}

void frmNewChem2::cmdAdd_Click()
{
    using NewConstituentRules::Refusal;
    // A value refused as it was typed stays in its cell to be corrected.
    const bool physicalTaken = NewChemGrid_Physical->CommitPendingEdit();
    // The chemical edit is committed only once the physical one was taken.
    if (!physicalTaken || !NewChemGrid_Chemical->CommitPendingEdit())
        return;
    const NewConstituentRules::Prepared prepared = NewConstituentRules::PrepareConstituent(
        Entries<NewConstituentRules::kPhysicalRows>(NewChemGrid_Physical),
        Entries<NewConstituentRules::kChemicalRows>(NewChemGrid_Chemical));
    // Each refusal shows its message and returns with nothing stored.
    switch (prepared.refusal) {
    case Refusal::MissingSource: {
        // Only the grid that failed gets its rows marked.
        DataGrid* grid = prepared.physicalGridFailed ? NewChemGrid_Physical : NewChemGrid_Chemical;
        for (int row : prepared.physicalGridFailed ? prepared.physicalRows : prepared.chemicalRows)
            grid->SetCellStyle(row, kSourceCol, kMissing);
        MessageBox::Show(prepared.message, MessageBox::Buttons::Ok, QStringLiteral("Missing Information"),
                         MessageBox::Icon::Warning);
        // Moves to row 0, keeping the current column unless that is the label column.
        grid->setCurrentCell(0, std::max(grid->currentColumn(), kValueCol));
        return;
    }
    case Refusal::NoReferenceConcentration:
        MessageBox::Show(prepared.message, MessageBox::Buttons::Ok, QStringLiteral("Insufficient Data Provided"),
                         MessageBox::Icon::Warning);
        return;
    case Refusal::MissingFactor:
        MessageBox::Show(prepared.message);
        return;
    case Refusal::InvalidValue:
        for (int row : prepared.physicalRows)
            NewChemGrid_Physical->SetCellStyle(row, kValueCol, kMissing);
        for (int row : prepared.chemicalRows)
            NewChemGrid_Chemical->SetCellStyle(row, kValueCol, kMissing);
        MessageBox::Show(prepared.message, MessageBox::Buttons::Ok, QStringLiteral("Invalid Data"));
        return;
    case Refusal::Unreadable:
        MessageBox::Show(prepared.message, MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical);
        return;
    case Refusal::None:
        break;
    }

    const ConstituentDb::NewConstituent& constituent = prepared.constituent;
    QString error;
    switch (ConstituentDb::AddConstituent(constituent, Db::Connection(), &error)) {
    case ConstituentDb::AddResult::CasTaken:
        // The CAS message quotes the text as shown in the grid.
        MessageBox::Show(NewConstituentRules::CasTakenMessage(NewChemGrid_Physical->CellText(0, kValueCol)));
        return;
    case ConstituentDb::AddResult::NameTaken:
        MessageBox::Show(NewConstituentRules::NameTakenMessage(constituent.name));
        return;
    case ConstituentDb::AddResult::Failed:
        MessageBox::Show(QStringLiteral("The new constituent could not be stored; nothing was added.") +
                             QStringLiteral("\r\n") + error,
                         MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical);
        return;
    case ConstituentDb::AddResult::Added:
        break;
    }

    // The list page is changed only once the constituent is stored.
    const QString casText = zelk::Display::FormatCAS(constituent.cas);
    // Asked only once the constituent is stored; a No still closes the page.
    const bool include = MessageBox::Show(QStringLiteral("Do you want to include this constituent in the current "
                                                         "analysis? "),
                                          MessageBox::Buttons::YesNo) == MessageBox::Answer::Yes;
    if (ChildForm* list = Forms::Find(QStringLiteral("frmLAEChemList"))) {
        if (include) {
            bool added = false;
            // Both calls go by name through Qt's meta-object system, so a list page lacking either
            // method just gets no call; the returned flag is not used.
            QMetaObject::invokeMethod(list, "AppendChemGridRow", Q_RETURN_ARG(bool, added),
                                      Q_ARG(QString, casText), Q_ARG(QString, constituent.name));
        }
        QMetaObject::invokeMethod(list, "RebuildMasterList");
    }
    // Set before Unload so FormQueryUnload lets the page close without asking.
    added_ = true;
    Unload();
}

void frmNewChem2::cmdCancel_Click()
{
    Unload();
}

bool frmNewChem2::AnythingEntered() const
{
    for (const DataGrid* grid : {NewChemGrid_Physical, NewChemGrid_Chemical}) {
        // The identity came from the identity check; its sources are the user's.
        const int first = grid == NewChemGrid_Physical ? 2 : 0;
        for (int row = 0; row < grid->Rows(); ++row)
            if ((row >= first && !grid->CellText(row, kValueCol).isEmpty()) || !grid->CellText(row, kSourceCol).isEmpty())
                return true;
    }
    return false;
}

bool frmNewChem2::FormQueryUnload()
{
    // What was entered is lost with the page: the user says so first, and Esc or Enter in the
    // question keeps it.
    if (added_ || !AnythingEntered())
        return true;
    // Only Yes, labelled Discard, lets the page close.
    return MessageBox::Show(QStringLiteral("Do you want to discard the values you have entered for this "
                                           "constituent?"),
                            MessageBox::Buttons::YesNo, QStringLiteral("Discard New Constituent?"),
                            MessageBox::Icon::Question, {QStringLiteral("&Discard"), QStringLiteral("&Keep Editing"), {}},
                            this) == MessageBox::Answer::Yes;
}

void frmNewChem2::FormUnload()
{
    // However the page closes, the constituent list shows again.
    if (ChildForm* list = Forms::Find(QStringLiteral("frmLAEChemList"))) {
        list->FrameWindow()->show();
        list->FrameWindow()->raise();
    }
}

void frmNewChem2::FormResize()
{
    // The page enforces no minimum size.
    LayoutControls();
}

void frmNewChem2::LayoutControls()
{
    const int width = WidthTwips();
    const int height = HeightTwips();
    // Nothing is placed while the page has no size or its state code is 1.
    if (width <= 0 || height <= 0 || WindowStateCode() == 1)
        return;
    auto px = [](double twips) { return Twips::ToPixels(twips); };
    const int buttonHeight = 375;
    const int left = 120;
    // For a page 10000 by 8000 twips: grids 9500 wide and (8000 - 375 - 1000) / 2 = 3312 high, the
    // chemical grid at 3682, buttons at 7144 and 2375 wide.
    const int gridWidth = std::max(width - 500, 0);
    const int gridHeight = std::max((height - buttonHeight - 1000) / 2, 0);
    const int physicalTop = 120;
    NewChemGrid_Physical->setGeometry(px(left), px(physicalTop), px(gridWidth), px(gridHeight));
    const int chemicalTop = physicalTop + gridHeight + 250;
    NewChemGrid_Chemical->setGeometry(px(left), px(chemicalTop), px(gridWidth), px(gridHeight));
    const int buttonTop = chemicalTop + gridHeight + 150;
    const int buttonWidth = gridWidth / 4;
    cmdAdd->setGeometry(px(left), px(buttonTop), px(buttonWidth), px(buttonHeight));
    cmdCancel->setGeometry(px(gridWidth - buttonWidth), px(buttonTop), px(buttonWidth), px(buttonHeight));
    for (DataGrid* grid : {NewChemGrid_Physical, NewChemGrid_Chemical}) {
        // Labels start at 42% and values at 16% of the width, the source column stretching over
        // the rest; KeepLabelsWhole may then widen the labels.
        grid->setColumnWidth(0, static_cast<int>(px(gridWidth) * 0.42));
        grid->setColumnWidth(1, static_cast<int>(px(gridWidth) * 0.16));
        KeepLabelsWhole(grid);
        grid->CommitPendingEdit();
    }
}
