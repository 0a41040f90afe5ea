/*
 * Runs the subsurface parameters step of the Tier 2 site wizard. The user must pick a subsurface
 * environment and may type values with data sources into a grid backed by the Subsurface
 * Parameters table. FormLoad fills the grid from the table, keeping each row's ID, label and
 * shipped value in rows_, then restores the stored environment, whose defaults and sources
 * EnvironmentChosen fills in. Edits pass BeforeUpdate and AfterUpdate, and moving the cursor
 * writes the rows involved through StoreRow. NextButton_Click checks the selection, the
 * justifications and the limits, stores everything, updates the analysis state and opens the
 * infiltration page for the current mode and WMU type. BackButton_Click stores the rows and
 * returns to frmLAEWMUParams.
 */
#include "tier2_site/frmLAESubParams.h"

#include "core/AnalysisOps.h"
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/Display.h"
#include "platform/BusyPointer.h"
#include "platform/DataGrid.h"
#include "platform/MessageBox.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"
#include "platform/PageKit.h"
#include "tier2_site/Infiltration.h"
#include "tier2_site/SiteChecks.h"
#include "tier2_site/SiteGridEditing.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

#include <cfloat>
#include <cmath>

ZELK_REGISTER_FORM(frmLAESubParams)

namespace {

constexpr int kDefaultCol = 1;
constexpr int kValueCol = 2;
constexpr int kSourceCol = 3;
// This page's tab in the step strip. Clicking tab 1 acts as Previous and clicking tab 3 acts as
// Next.
constexpr int kOwnTab = 2;

// A NULL column gives no value rather than 0, so an empty entry and an entered 0 stay apart.
std::optional<double> OptionalNumber(const QSqlRecord& row, const QString& column)
{
    if (Db::IsNull(row, column))
        return std::nullopt;
    return Db::Number(row, column);
}

// A null of type double, so the bound parameter keeps its type when it carries NULL.
QVariant NullableNumber(std::optional<double> value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

// Empty text is stored as NULL, not as an empty string.
QVariant NullableText(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

} // namespace

frmLAESubParams::frmLAESubParams() : WizardPage(QStringLiteral("frmLAESubParams"), Placement::FollowPage)
{
    SetCaption(QStringLiteral("Tier 2 Input"));
    SetHelpContextId(105);

    SSTab1_ = NewSiteStepTabs(this, kOwnTab);
    QWidget* page = SSTab1_->TabPage(kOwnTab);

    Label2_ = new QLabel(QStringLiteral("This screen allows you to enter or change the subsurface parameters."), page);
    Label2_->setObjectName(QStringLiteral("Label2"));
    Label1_ = new QLabel(QStringLiteral("You MUST select a Subsurface Environment.  If you select 'unknown' then the "
                                        "default values will be used for all parameters.  In addition, you MAY enter "
                                        "values for one or more aquiferal parameter(s).  Data sources are required."),
                         page);
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label1_->setWordWrap(true);
    Label3_ = new QLabel(QStringLiteral("Select the Subsurface Environment:"), page);
    Label3_->setObjectName(QStringLiteral("Label3"));

    AqDescList_ = new QComboBox(page);
    AqDescList_->setObjectName(QStringLiteral("AqDescList"));
    AqDescList_->setAccessibleName(QStringLiteral("Select the Subsurface Environment:"));
    Label3_->setBuddy(AqDescList_);
    // activated fires only for the user's choices, not for setCurrentIndex, so the restore in
    // FormLoad skips AqDescList_Click and marks nothing changed.
    connect(AqDescList_, &QComboBox::activated, this, &frmLAESubParams::AqDescList_Click);

    SubsurfaceGrid_ = new DataGrid(page);
    SubsurfaceGrid_->setObjectName(QStringLiteral("SubsurfaceGrid"));
    SubsurfaceGrid_->setAccessibleName(QStringLiteral("Subsurface Parameters"));
    SubsurfaceGrid_->SetColumns({QStringLiteral("Parameter"), QStringLiteral("Default"), QStringLiteral("Value"),
                                 QStringLiteral("Data Source")});
    SubsurfaceGrid_->SetColumnLocked(0, true);
    SubsurfaceGrid_->SetColumnLocked(kDefaultCol, true);
    SubsurfaceGrid_->SetColumnWidthTwips(0, 3300);
    SubsurfaceGrid_->SetColumnWidthTwips(kDefaultCol, 1100);
    SubsurfaceGrid_->SetColumnWidthTwips(kValueCol, 1100);
    SubsurfaceGrid_->horizontalHeader()->setStretchLastSection(true);
    // Only the value and source columns take typing; the label and default columns are also
    // locked.
    editing_ = new GridEditing(SubsurfaceGrid_, [](int col, QChar) { return col == kValueCol || col == kSourceCol; });
    // A value is one number that the model takes: "1.2.3" is no 1.2, and one that no double
    // holds ("1E-400", "1E400") or too large for single precision is no number either.
    SubsurfaceGrid_->SetNumberColumn(kValueCol, {[](int, const QString& text, bool) -> std::optional<NumberRule::Refusal> {
        const std::optional<double> value = zelk::Display::ReadTypedNumber(text).value;
        // The value must fit single precision: 3E38 is accepted, while 1E39 is refused.
        if (value && std::fabs(*value) <= FLT_MAX)
            return std::nullopt;
        return NumberRule::Refusal{QStringLiteral("Please enter a valid entry for this parameter")};
    }});
    connect(SubsurfaceGrid_, &DataGrid::BeforeUpdate, this, &frmLAESubParams::SubsurfaceGrid_BeforeUpdate);
    connect(SubsurfaceGrid_, &DataGrid::AfterUpdate, this, &frmLAESubParams::SubsurfaceGrid_AfterUpdate);
    connect(SubsurfaceGrid_, &QTableWidget::currentCellChanged, this, &frmLAESubParams::SubsurfaceGrid_CellChanged);

    BackButton_ = new QPushButton(QStringLiteral("<< &Previous"), this);
    BackButton_->setObjectName(QStringLiteral("BackButton"));
    NextButton_ = new QPushButton(QStringLiteral("&Next >>"), this);
    NextButton_->setObjectName(QStringLiteral("NextButton"));
    connect(BackButton_, &QPushButton::clicked, this, &frmLAESubParams::BackButton_Click);
    connect(NextButton_, &QPushButton::clicked, this, &frmLAESubParams::NextButton_Click);
    // Other tabs do nothing here, and tab 0 is disabled in FormLoad.
    connect(SSTab1_, &TabStrip::TabClicked, this, [this](int) {
        if (SSTab1_->CurrentTab() == 1)
            BackButton_Click();
        else if (SSTab1_->CurrentTab() == 3)
            NextButton_Click();
    });
}

void frmLAESubParams::FormLoad()
{
    BusyPointer busy;
    // Kept false while loading, so CellChanged stores nothing and BeforeUpdate marks nothing
    // changed.
    loaded_ = false;
    ApplyLayout();

    AqDescList_->clear();
    AqDescList_->addItems(Analysis::SubsurfaceEnvironments());
    // No environment shows until a stored position is restored below.
    AqDescList_->setCurrentIndex(-1);

    SubsurfaceGrid_->RemoveAll();
    rows_.clear();
    const auto records = Db::Rows(QStringLiteral("Select * from [Subsurface Parameters]"));
    for (const QSqlRecord& record : records) {
        // shippedValue comes from the Value column; the user's entry comes from ent_value.
        ParameterRow row{Db::Integer(record, QStringLiteral("ID")), Db::Text(record, QStringLiteral("Parameter")),
                         OptionalNumber(record, QStringLiteral("Value"))};
        SubsurfaceGrid_->AddItem(QString());
        const int r = SubsurfaceGrid_->Rows() - 1;
        SubsurfaceGrid_->SetCellText(r, 0, row.label);
        SubsurfaceGrid_->SetCellStyle(r, 0, QStringLiteral("Parameter"));
        // Only rows with an entered value get their value and source here. The default column is
        // left to EnvironmentChosen.
        if (const auto value = OptionalNumber(record, QStringLiteral("ent_value"))) {
            // The cell shows the value at float precision, while SetCellValue keeps the full
            // double behind it for StoreRow and Next.
            SubsurfaceGrid_->SetCellText(r, kValueCol, zelk::Display::FormatValue(static_cast<float>(*value)));
            SetCellValue(SubsurfaceGrid_, r, kValueCol, value);
            SubsurfaceGrid_->SetCellText(r, kSourceCol, Db::Text(record, QStringLiteral("Justification")));
        }
        rows_.append(row);
    }
    FitColumns();

    const int position = AnalysisState::Get().aquiferIndex;
    // A stored position outside the list leaves no environment chosen, and focus goes to the list.
    if (position >= 0 && position < AqDescList_->count()) {
        AqDescList_->setCurrentIndex(position);
        EnvironmentChosen(position);
    }
    SSTab1_->SetTabEnabled(0, false);
    // Typing goes where the page points: the environment until one is chosen, then the grid.
    if (AqDescList_->currentIndex() < 0)
        AqDescList_->setFocus();
    else
        SubsurfaceGrid_->setFocus();
    LayoutControls();
    loaded_ = true;
}

void frmLAESubParams::AqDescList_Click(int index)
{
    if (loaded_ && index != AnalysisState::Get().aquiferIndex)
        Analysis::MarkAnalysisChanged();
    EnvironmentChosen(index);
}

// Each row passes whether a value is entered, plus its shipped value, to EnvironmentCells. When
// that gives no cells, the row's default and source stay as they are. The index is recorded in the
// state, but marking the analysis changed is left to AqDescList_Click.
void frmLAESubParams::EnvironmentChosen(int index)
{
    for (int r = 0; r < SubsurfaceGrid_->Rows(); ++r) {
        const bool valueEntered = !SubsurfaceGrid_->CellText(r, kValueCol).isEmpty();
        // rows_.value gives a default row if rows_ is shorter than the grid.
        if (const auto cells = Analysis::EnvironmentCells(index, valueEntered, rows_.value(r).shippedValue)) {
            SubsurfaceGrid_->SetCellText(r, kDefaultCol, cells->defaultText);
            SubsurfaceGrid_->SetCellText(r, kSourceCol, cells->source);
        }
    }
    FitColumns();
    if (SubsurfaceGrid_->Rows() > 0)
        SubsurfaceGrid_->setCurrentCell(0, kValueCol);
    AnalysisState::Get().aquiferIndex = index;
}

void frmLAESubParams::SubsurfaceGrid_BeforeUpdate(int, int, const QString& oldText, const QString& newText,
                                                  bool* cancel)
{
    // Committing an unchanged cell keeps the full-precision value behind its shown text.
    if (newText == oldText) {
        *cancel = true;
        return;
    }
    if (loaded_)
        Analysis::MarkAnalysisChanged();
    // Records whether the cell was empty before this edit. AfterUpdate then drops the default's
    // source text from a newly typed value. Source-column edits set it too, but AfterUpdate
    // ignores them.
    replacingDefault_ = oldText.isEmpty();
}

void frmLAESubParams::SubsurfaceGrid_AfterUpdate(int row, int col)
{
    if (col != kValueCol)
        return;
    // Only an empty text or a number the check took comes here.
    const QString text = SubsurfaceGrid_->CellText(row, kValueCol);
    const std::optional<double> value =
        text.isEmpty() ? std::nullopt : zelk::Display::ReadTypedNumber(text).value;
    // An emptied cell drops the full-precision value kept behind it, so StoreRow writes NULL.
    if (!value) {
        SetCellValue(SubsurfaceGrid_, row, kValueCol, std::nullopt);
        return;
    }
    // The cell shows the value formatted; the table receives the number as typed.
    SubsurfaceGrid_->SetCellText(row, kValueCol, zelk::Display::FormatValue(static_cast<float>(*value)));
    SetCellValue(SubsurfaceGrid_, row, kValueCol, *value);
    // A typed value never keeps the source text of a default; a corrected value of the
    // user's own keeps the user's own source.
    const QString source = SubsurfaceGrid_->CellText(row, kSourceCol);
    if (replacingDefault_ || source == Analysis::kUnknownDefaultSource || source == Analysis::kDistributionSource)
        SubsurfaceGrid_->SetCellText(row, kSourceCol, QString());
}

void frmLAESubParams::SubsurfaceGrid_CellChanged(int row, int, int previousRow, int)
{
    if (!loaded_)
        return;
    // The row left is written too, so an edit is in the table before anything else reads it.
    // A row that cannot be written now keeps its cells for Next and a save, which say so.
    QString error;
    // The left row is skipped when it is the current row, so a move within a row writes it once.
    // Errors here are not shown.
    if (previousRow >= 0 && previousRow < SubsurfaceGrid_->Rows() && previousRow != row)
        StoreRow(previousRow, false, &error);
    if (row >= 0 && row < SubsurfaceGrid_->Rows())
        StoreRow(row, false, &error);
}

// Finds the stored value and source by the row's label. A failed read returns false with the
// error, and a label with no table row counts as done. An empty value cell stores NULL for both
// value and source, even if a source was typed. keepSource lets an empty source cell keep the
// stored source. When nothing differs, no write happens and nothing is marked changed.
bool frmLAESubParams::StoreRow(int row, bool keepSource, QString* error)
{
    const QString label = SubsurfaceGrid_->CellText(row, 0);
    const auto stored =
        Db::Rows(QStringLiteral("Select ent_value, Justification from [Subsurface Parameters] where Parameter = ?"),
                 {label});
    if (stored.Failed()) {
        *error = stored.Error();
        return false;
    }
    if (stored.isEmpty())
        return true;
    const std::optional<double> oldValue = OptionalNumber(stored.first(), QStringLiteral("ent_value"));
    const QString oldSource = Db::Text(stored.first(), QStringLiteral("Justification"));

    std::optional<double> value;
    QString source;
    if (!SubsurfaceGrid_->CellText(row, kValueCol).isEmpty()) {
        // The full-precision value kept behind the cell is used first; the shown text is read only
        // when none is kept.
        value = CellValue(SubsurfaceGrid_, row, kValueCol);
        if (!value)
            value = zelk::Display::ReadNumber(SubsurfaceGrid_->CellText(row, kValueCol));
        source = SubsurfaceGrid_->CellText(row, kSourceCol);
        if (keepSource && source.isEmpty())
            source = oldSource;
    }
    // Exact comparison: a value read back from the shown rounded text counts as a change.
    if (value == oldValue && source == oldSource)
        return true;
    // Whatever reaches the table after the page was read is an unsaved change.
    Analysis::MarkAnalysisChanged();
    return Db::Exec(
        QStringLiteral("Update [Subsurface Parameters] set ent_value = ?, Justification = ? where Parameter = ?"),
        {NullableNumber(value), NullableText(source), label}, error);
}

// On failure, shows one message with the reason StoreEveryRow hands back and returns false, and
// the callers stay on this page.
bool frmLAESubParams::StoreRows(bool keepSource)
{
    QString error;
    if (StoreEveryRow(
            SubsurfaceGrid_->Rows(),
            [this, keepSource](int row, QString* reason) { return StoreRow(row, keepSource, reason); }, &error))
        return true;
    MessageBox::ShowFailure(QStringLiteral("The subsurface parameters could not be stored in the analysis database; "
                                           "none of them was changed."),
                            error);
    return false;
}

bool frmLAESubParams::StoreInfiltrationControls(int index, QString* error)
{
    // The selection is stored one-based, so position 0 is stored as 1. value() gives an empty name
    // for an index outside the list.
    return Infiltration::WriteSingleRow(QStringLiteral("Infiltration Controls"),
                                        {QStringLiteral("Aquifer_Selection"), QStringLiteral("Aquifer_Description")},
                                        {index + 1, Analysis::SubsurfaceEnvironments().value(index)}, error);
}

bool frmLAESubParams::ValidateDataInfil()
{
    const AnalysisState& state = AnalysisState::Get();
    // Uses the state's water table depth, which NextButton_Click updates just before calling this.
    return Analysis::RunDepthCheck({state.wmuTypeCode, state.wmuBaseDepth, state.waterTableDepth,
                                    state.sludgeThickness, state.pondingDepth},
                                   AppSettings::Get().verboseMode);
}

void frmLAESubParams::NextButton_Click()
{
    // A tab click that led here has already moved the strip, so every refusal puts this page's tab
    // back without signalling.
    const auto stayHere = [this] { SSTab1_->SetCurrentTabSilently(kOwnTab); };
    // A value refused as it was typed stays in its cell to be corrected.
    if (!SubsurfaceGrid_->CommitPendingEdit()) {
        stayHere();
        return;
    }
    const int position = AqDescList_->currentIndex();
    if (position < 0) {
        stayHere();
        MessageBox::Show(QStringLiteral("You must select a Subsurface Enviroment from the list provided before "
                                        "continuing."),
                         MessageBox::Buttons::Ok, QStringLiteral("No Selection"), MessageBox::Icon::Information);
        AqDescList_->setFocus();
        return;
    }

    // Every row with a value but no source is marked before the single message.
    bool missing = false;
    for (int r = 0; r < SubsurfaceGrid_->Rows(); ++r) {
        if (!SubsurfaceGrid_->CellText(r, kValueCol).isEmpty() &&
            SubsurfaceGrid_->CellText(r, kSourceCol).trimmed().isEmpty()) {
            SubsurfaceGrid_->SetCellStyle(r, kSourceCol, QStringLiteral("Missing"));
            missing = true;
        }
    }
    if (missing) {
        stayHere();
        MessageBox::Show(QStringLiteral("Justification is required for all parameter values that are entered."),
                         MessageBox::Buttons::Ok, QStringLiteral("Missing Justification"),
                         MessageBox::Icon::Information);
        FocusFirstMarkedCell(SubsurfaceGrid_, kSourceCol);
        return;
    }

    // Rows are stored before the limits check, which reads the values back from the table.
    if (!StoreRows(false)) {
        stayHere();
        return;
    }

    AnalysisState& state = AnalysisState::Get();
    // A value or a limit that could not be read is not one that is in range.
    const auto unreadable = [&](const QString& reason) {
        stayHere();
        MessageBox::ShowFailure(QStringLiteral("The subsurface parameters or their limits could not be read from the "
                                               "analysis database, so they cannot be checked."),
                                reason);
    };
    QList<Analysis::OutOfRangeRow> outOfRange;
    const Db::RowSet stored = Db::Rows(QStringLiteral("Select * from [Subsurface Parameters]"));
    if (stored.Failed())
        return unreadable(stored.Error());
    for (const QSqlRecord& record : stored) {
        const auto value = OptionalNumber(record, QStringLiteral("ent_value"));
        if (!value)
            continue;
        // instr matches when the unit's code appears anywhere in WMU_Type, so one limits row can
        // cover several WMU types.
        const Db::RowSet limits = Db::Rows(QStringLiteral("Select [Min] as MinValue, [Max] as MaxValue "
                                                          "from [Parameter Limits] "
                                                          "where instr(WMU_Type, ?) > 0 and Parameter_ID = ?"),
                                           {state.wmuTypeCode, Db::Integer(record, QStringLiteral("ID"))});
        if (limits.Failed())
            return unreadable(limits.Error());
        // A parameter with no limits for this WMU type is not checked.
        if (limits.isEmpty())
            continue;
        // Either bound may be NULL and is passed on as no value.
        const Analysis::ParameterLimits bounds{OptionalNumber(limits.first(), QStringLiteral("MinValue")),
                                               OptionalNumber(limits.first(), QStringLiteral("MaxValue"))};
        if (Analysis::IsOutOfRange(*value, bounds))
            outOfRange.append({Db::Text(record, QStringLiteral("Parameter")), bounds});
    }
    if (!outOfRange.isEmpty()) {
        stayHere();
        MessageBox::Show(Analysis::OutOfRangeMessage(outOfRange), MessageBox::Buttons::Ok,
                         QStringLiteral("Cannot Proceed"), MessageBox::Icon::Information);
        // The first value listed is the one to correct.
        for (int r = 0; r < SubsurfaceGrid_->Rows(); ++r) {
            if (SubsurfaceGrid_->CellText(r, 0) == outOfRange.first().parameter) {
                SubsurfaceGrid_->setCurrentCell(r, kValueCol);
                SubsurfaceGrid_->setFocus();
                break;
            }
        }
        return;
    }

    QString error;
    // The environment is stored only after every row has passed its checks.
    if (!StoreInfiltrationControls(position, &error)) {
        stayHere();
        MessageBox::ShowFailure(QStringLiteral("The subsurface environment could not be stored in the analysis "
                                               "database; nothing of it was changed."),
                                error);
        return;
    }

    // LAU units keep their water table depth. Otherwise the depth is taken from the ID 15 row, and
    // becomes kDepthNotGiven when that row is missing.
    if (state.wmuTypeCode != QLatin1String("LAU")) {
        const Db::RowSet rows =
            Db::Rows(QStringLiteral("Select ent_value, [Value] from [Subsurface Parameters] where ID = 15"));
        if (rows.Failed())
            return unreadable(rows.Error());
        state.waterTableDepth =
            rows.isEmpty() ? Analysis::kDepthNotGiven
                           : Analysis::WaterTableDepth(OptionalNumber(rows.first(), QStringLiteral("ent_value")),
                                                       OptionalNumber(rows.first(), QStringLiteral("Value")), position);
    }

    if (!ValidateDataInfil()) {
        stayHere();
        return;
    }

    // Reset to -1.0 so a value cleared since the last visit does not linger. Only rows with an
    // entered value set them again, matched by their exact label.
    state.aquiferConductivity = -1.0;
    state.aquiferThickness = -1.0;
    state.rechargeRate = -1.0;
    for (int r = 0; r < SubsurfaceGrid_->Rows(); ++r) {
        if (SubsurfaceGrid_->CellText(r, kValueCol).isEmpty())
            continue;
        const QString label = SubsurfaceGrid_->CellText(r, 0);
        const double value =
            CellValue(SubsurfaceGrid_, r, kValueCol).value_or(zelk::Display::ReadNumber(SubsurfaceGrid_->CellText(r, kValueCol)));
        if (label == QLatin1String("Aquifer hydraulic conductivity (m/yr)"))
            state.aquiferConductivity = value;
        else if (label == QLatin1String("Aquifer thickness (m)"))
            state.aquiferThickness = value;
    }
    state.aquiferIndex = position;
    // The next page depends on the infiltration mode as well as the WMU type.
    NavigateTo(Analysis::InfiltrationPageName(state.infiltrationMode, state.wmuTypeCode));
}

bool frmLAESubParams::StoreBeforeSave()
{
    // The commit result is not checked here; a refused edit stays in its editor while the rows are
    // stored.
    SubsurfaceGrid_->CommitPendingEdit();
    // keepSource is true, so an empty source cell keeps the source already stored.
    return StoreRows(true);
}

void frmLAESubParams::BackButton_Click()
{
    // Recorded before storing, so the choice is kept even when the page cannot be left.
    AnalysisState::Get().aquiferIndex = AqDescList_->currentIndex();
    if (!SubsurfaceGrid_->CommitPendingEdit() || !StoreBeforeSave()) {
        SSTab1_->SetCurrentTabSilently(kOwnTab);
        return;
    }
    NavigateTo(QStringLiteral("frmLAEWMUParams"));
}

void frmLAESubParams::FitColumns()
{
    // Labels, "Distribution" and the defaults read whole as long as the data sources keep
    // most of the grid.
    const int width = SubsurfaceGrid_->width();
    SubsurfaceGrid_->SetColumnWidthTwips(0, 3300);
    // Each column is reset, then widened to its contents up to a share of the grid. For a
    // 1000-pixel grid, that is up to 400 pixels for the labels and 200 for the defaults.
    SubsurfaceGrid_->WidenColumnToContents(0, width * 2 / 5);
    SubsurfaceGrid_->SetColumnWidthTwips(kDefaultCol, 1100);
    SubsurfaceGrid_->WidenColumnToContents(kDefaultCol, width / 5);
}

void frmLAESubParams::LayoutControls()
{
    PageKit::PlaceStripAndButtons(this, SSTab1_, BackButton_, NextButton_);
    // All positions below are in twips and converted to pixels when placed.
    const int stripWidth = Twips::FromPixels(SSTab1_->width());
    const int stripHeight = Twips::FromPixels(SSTab1_->height());

    const int left = 150;
    // The label width never falls below 1000 twips, however narrow the strip.
    const int textWidth = std::max(stripWidth - 150 - left, 1000);
    Label2_->setGeometry(Twips::ToPixels(left), Twips::ToPixels(120), Twips::ToPixels(textWidth),
                         Twips::ToPixels(285));
    Label1_->setGeometry(Twips::ToPixels(left), Twips::ToPixels(450), Twips::ToPixels(textWidth),
                         Twips::ToPixels(720));
    // At least 2900 twips, or the label's own width when that is wider; the list starts 100 twips
    // after it.
    const int labelWidth = std::max(2900, Twips::FromPixels(Label3_->sizeHint().width()));
    Label3_->setGeometry(Twips::ToPixels(left), Twips::ToPixels(1290), Twips::ToPixels(labelWidth),
                         Twips::ToPixels(315));
    const int listLeft = left + labelWidth + 100;
    AqDescList_->setGeometry(Twips::ToPixels(listLeft), Twips::ToPixels(1260),
                             Twips::ToPixels(std::max(stripWidth - 150 - listLeft, 1000)), Twips::ToPixels(345));
    // 1755 twips: the environment label's top of 1290, plus its 315 height, plus a 150 gap.
    const int gridTop = 1290 + 315 + 150;
    // The page's own height lags behind while the strip is being resized.
    const int pageHeight = stripHeight - Twips::FromPixels(SSTab1_->tabBar()->sizeHint().height()) - 60;
    // The grid keeps at least 1000 twips of width and 600 of height when the window is small.
    SubsurfaceGrid_->setGeometry(Twips::ToPixels(left), Twips::ToPixels(gridTop),
                                 Twips::ToPixels(std::max(stripWidth - 300, 1000)),
                                 Twips::ToPixels(std::max(pageHeight - gridTop - 150, 600)));
    FitColumns();
}
