/*
 * Edits the location parameters of the chosen waste management unit type in a three-column grid
 * (parameter, value, data source) and, for a surface impoundment, the distance to the nearest
 * surface water body in an editable combo box. FormLoad fills the grid and the parallel rows_ list
 * from [LocationParameters]; typed values are checked against [Parameter Limits] as they are
 * committed, and stored values as the cursor leaves them. Next, Previous and a save write the grid
 * back through StoreRow and the distance through WriteDistance, and each change to the analysis is
 * flagged through Analysis::MarkAnalysisChanged. The loaded_, movingCursor_ and listEntrySelected_
 * flags decide which handlers act while the page is loading, while the cursor is moved by code,
 * and whether the distance came from the list or was typed.
 */
#include "tier2_site/frmLAEWMUParams.h"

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
#include "tier2_site/SiteChecks.h"
#include "tier2_site/SiteGridEditing.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <cfloat>
#include <cmath>

ZELK_REGISTER_FORM(frmLAEWMUParams)

namespace {

// Grid column indexes: column 0 holds the parameter label, which StoreRow, LimitsRefusal and
// IsAreaRow use to find the row's table record.
constexpr int kValueCol = 1;
constexpr int kSourceCol = 2;
const QString kDistanceLabel = QStringLiteral("Distance to Nearest Surface Water Body (m)");
// Distances in metres, indexed like the three combo entries, so index 2 ("greater than 2000m")
// gives 5000.
constexpr double kDistanceChoices[3] = {360.0, 360.0, 5000.0};

// A null column gives an empty optional rather than a number, so "no value" and 0 stay apart.
std::optional<double> OptionalNumber(const QSqlRecord& row, const QString& column)
{
    if (Db::IsNull(row, column))
        return std::nullopt;
    return Db::Number(row, column);
}

// The limits of the distance to surface water, or why they could not be read.
Db::Lookup<Analysis::ParameterLimits> DistanceLimits()
{
    // The limits row keyed by the same ID 12 that FormLoad leaves out of the grid, because the
    // distance has its own combo box.
    const Db::RowSet limits = Db::Rows(QStringLiteral("Select [Min] as MinValue, [Max] as MaxValue "
                                                      "from [Parameter Limits] where Parameter_ID = 12"));
    if (limits.Failed())
        return Db::Lookup<Analysis::ParameterLimits>::Failure(limits.Error());
    Analysis::ParameterLimits bounds;
    // An empty result or a null column leaves that bound as ParameterLimits initialises it.
    if (!limits.isEmpty()) {
        if (!Db::IsNull(limits.first(), QStringLiteral("MinValue")))
            bounds.min = Db::Number(limits.first(), QStringLiteral("MinValue"));
        if (!Db::IsNull(limits.first(), QStringLiteral("MaxValue")))
            bounds.max = Db::Number(limits.first(), QStringLiteral("MaxValue"));
    }
    return bounds;
}

// A limit that could not be read is not one that is kept.
NumberRule::Refusal UnreadLimits(const QString& label, const QString& reason)
{
    // The refusal has an empty title and a critical icon, and ends with the database's own reason
    // after a blank line.
    return NumberRule::Refusal(QStringLiteral("The limits of '") + label +
                                   QStringLiteral("' could not be read from the analysis database, so the value "
                                                  "cannot be checked.\r\n\r\n") +
                                   reason,
                               QString(), MessageBox::Icon::Critical);
}

} // namespace

frmLAEWMUParams::frmLAEWMUParams() : WizardPage(QStringLiteral("frmLAEWMUParams"), Placement::FollowPage)
{
    SetCaption(QStringLiteral("Tier 2 Input"));
    SetHelpContextId(104);

    // Tab 1 of the site step strip holds this page; every control but the buttons sits on it.
    SSTab1_ = NewSiteStepTabs(this, 1);
    QWidget* page = SSTab1_->TabPage(1);

    Label7_ = new QLabel(page);
    Label7_->setObjectName(QStringLiteral("Label7"));
    Label7_->setWordWrap(true);

    lblDISW_ = new QLabel(kDistanceLabel, page);
    lblDISW_->setObjectName(QStringLiteral("lblDISW"));
    cboDISW_ = new QComboBox(page);
    cboDISW_->setObjectName(QStringLiteral("cboDISW"));
    cboDISW_->setAccessibleName(kDistanceLabel);
    cboDISW_->setEditable(true);
    cboDISW_->setInsertPolicy(QComboBox::NoInsert);
    cboDISW_->setCompleter(nullptr);
    // The filter lets eventFilter see the line edit lose focus, so a typed distance is checked on
    // leaving the field.
    cboDISW_->lineEdit()->installEventFilter(this);
    lblDISW_->setBuddy(cboDISW_);
    connect(cboDISW_, &QComboBox::activated, this, &frmLAEWMUParams::cboDISW_Chosen);
    // Any typed edit makes the text a typed distance again, until a list entry is chosen, which
    // sets the flag back in cboDISW_Chosen.
    connect(cboDISW_->lineEdit(), &QLineEdit::textEdited, this, [this] { listEntrySelected_ = false; });

    LPGrid_ = new DataGrid(page);
    LPGrid_->setObjectName(QStringLiteral("LPGrid"));
    LPGrid_->setAccessibleName(QStringLiteral("WMU Parameters"));
    LPGrid_->SetColumns({QStringLiteral("Parameter"), QStringLiteral("Value"), QStringLiteral("Data Source")});
    LPGrid_->SetColumnLocked(0, true);
    LPGrid_->SetColumnWidthTwips(0, 3900);
    LPGrid_->SetColumnWidthTwips(1, 1300);
    LPGrid_->horizontalHeader()->setStretchLastSection(true);
    // Key filter: the value column takes any character and leaves the check to the number rule
    // below; the source column takes only what AcceptsSourceChar allows; the label column takes
    // none.
    editing_ = new GridEditing(
        LPGrid_, [](int col, QChar c) { return col == kValueCol || (col == kSourceCol && AcceptsSourceChar(c)); },
        [this](int row, int col, const QString&) { LPGrid_Enter(row, col); });
    // The number rule refuses a committed value through ValueRefusal, which also applies the
    // limits for the row.
    LPGrid_->SetNumberColumn(kValueCol, {[this](int row, const QString& text, bool focusLost) {
        return ValueRefusal(row, text, focusLost);
    }});
    connect(LPGrid_, &DataGrid::BeforeUpdate, this, &frmLAEWMUParams::LPGrid_BeforeUpdate);
    connect(LPGrid_, &DataGrid::AfterUpdate, this, &frmLAEWMUParams::LPGrid_AfterUpdate);
    connect(LPGrid_, &QTableWidget::currentCellChanged, this, &frmLAEWMUParams::LPGrid_CellChanged);

    DefaultsButton_ = new QPushButton(QStringLiteral("Apply &Defaults"), this);
    DefaultsButton_->setObjectName(QStringLiteral("DefaultsButton"));
    BackButton_ = new QPushButton(QStringLiteral("<< &Previous"), this);
    BackButton_->setObjectName(QStringLiteral("BackButton"));
    NextButton_ = new QPushButton(QStringLiteral("&Next >>"), this);
    NextButton_->setObjectName(QStringLiteral("NextButton"));
    // Tab follows the button row from left to right.
    QWidget::setTabOrder(LPGrid_, BackButton_);
    QWidget::setTabOrder(BackButton_, DefaultsButton_);
    QWidget::setTabOrder(DefaultsButton_, NextButton_);
    connect(DefaultsButton_, &QPushButton::clicked, this, &frmLAEWMUParams::DefaultsButton_Click);
    connect(BackButton_, &QPushButton::clicked, this, &frmLAEWMUParams::BackButton_Click);
    connect(NextButton_, &QPushButton::clicked, this, &frmLAEWMUParams::NextButton_Click);
    // Clicking the tab before this one acts as Previous and the tab after as Next; both handlers
    // reset the strip to tab 1 when they stay.
    connect(SSTab1_, &TabStrip::TabClicked, this, [this](int) {
        if (SSTab1_->CurrentTab() == 0)
            BackButton_Click();
        else if (SSTab1_->CurrentTab() == 2)
            NextButton_Click();
    });
}

frmLAEWMUParams::~frmLAEWMUParams()
{
    // eventFilter reads cboDISW_, so the filter is removed before the page's children are
    // destroyed.
    cboDISW_->lineEdit()->removeEventFilter(this);
}

void frmLAEWMUParams::FormLoad()
{
    BusyPointer busy;
    // While loaded_ is false, filling the grid and restoring the distance choice neither flag the
    // analysis as changed nor run the cell checks in LPGrid_CellChanged.
    loaded_ = false;
    ApplyLayout();
    const AnalysisState& state = AnalysisState::Get();
    const QString code = state.wmuTypeCode;
    Label7_->setText(QStringLiteral("This screen allows you to enter or change ") + Analysis::WmuPhrase(code) +
                     QStringLiteral("parameters.  Justifications for parameters are required."));

    LPGrid_->RemoveAll();
    rows_.clear();
    if (!code.isEmpty()) {
        // instr(WMU_Type, ?) > 0 matches each record whose WMU_Type contains the code, so a record
        // can belong to several unit types.
        const auto records =
            Db::Rows(QStringLiteral("Select * from [LocationParameters] where instr(WMU_Type, ?) > 0"), {code});
        for (const QSqlRecord& record : records) {
            const int id = Db::Integer(record, QStringLiteral("ID"));
            // The distance record is skipped here and in rows_ alike, which keeps rows_ indexed
            // like the grid rows for shippedValue lookups.
            if (id == 12)
                continue;
            ParameterRow row{id, Db::Text(record, QStringLiteral("Parameter")),
                             OptionalNumber(record, QStringLiteral("Value"))};
            LPGrid_->AddItem(QString());
            const int r = LPGrid_->Rows() - 1;
            LPGrid_->SetCellText(r, 0, row.label);
            LPGrid_->SetCellStyle(r, 0, QStringLiteral("Parameter"));
            // A value cell and its source are filled only when the record has an entered value;
            // otherwise both stay empty for the user or Apply Defaults to fill.
            if (const auto value = OptionalNumber(record, QStringLiteral("ent_value"))) {
                SetValueCell(r, value, Analysis::PlainDecimal(*value));
                LPGrid_->SetCellText(r, kSourceCol, Db::Text(record, QStringLiteral("Justification")));
            }
            rows_.append(row);
        }
    }
    FitColumns();

    // Only the "SI" unit type shows the distance label and combo box; every other type hides them
    // and skips the distance on Next and on saving.
    isSurfaceImpoundment_ = code == QLatin1String("SI");
    lblDISW_->setVisible(isSurfaceImpoundment_);
    cboDISW_->setVisible(isSurfaceImpoundment_);
    listEntrySelected_ = false;
    if (isSurfaceImpoundment_) {
        cboDISW_->clear();
        cboDISW_->addItems({QStringLiteral("Unknown (Model uses 360m)"),
                            QStringLiteral("Unknown, but less than 2000m (Model uses 360m)"),
                            QStringLiteral("Unknown, but greater than 2000m (Model uses 5000m)")});
        const int choice = state.surfaceWaterDistanceChoice;
        // A stored list choice is reselected and rerun through cboDISW_Chosen, which sets the
        // distance again without flagging a change while loaded_ is false.
        if (choice >= 0 && choice < 3) {
            cboDISW_->setCurrentIndex(choice);
            cboDISW_Chosen(choice);
        } else {
            // No list choice: the combo shows the stored typed distance, or stays empty when the
            // distance is -1.
            cboDISW_->setCurrentIndex(-1);
            cboDISW_->setEditText(state.surfaceWaterDistance != -1.0
                                      ? Analysis::PlainDecimal(state.surfaceWaterDistance)
                                      : QString());
        }
    }

    // Tab 3 stays disabled while this page is shown.
    SSTab1_->SetTabEnabled(3, false);
    if (LPGrid_->Rows() > 0)
        LPGrid_->setCurrentCell(0, kValueCol);
    // Typing goes where reading starts: the distance above the grid, else the grid's cell.
    if (isSurfaceImpoundment_)
        cboDISW_->setFocus();
    else
        LPGrid_->setFocus();
    LayoutControls();
    // Set last, so only edits made after this point count as changes.
    loaded_ = true;
}

bool frmLAEWMUParams::IsAreaRow(int row) const
{
    // Rows whose label contains "area" in any case, such as "Area (m2)", keep their typed text and
    // skip the single-precision check in LimitsRefusal.
    return LPGrid_->CellText(row, 0).toUpper().contains(QLatin1String("AREA"));
}

void frmLAEWMUParams::SetValueCell(int row, std::optional<double> value, const QString& text)
{
    LPGrid_->SetCellText(row, kValueCol, text);
    // The grid keeps the number behind the text, so the shown text may be rounded while the full
    // value is still stored.
    SetCellValue(LPGrid_, row, kValueCol, value);
}

void frmLAEWMUParams::LPGrid_BeforeUpdate(int, int, const QString& oldText, const QString& newText, bool* cancel)
{
    // Committing an unchanged cell keeps the full-precision value behind its shown text.
    if (newText == oldText) {
        *cancel = true;
        return;
    }
    // Edits made while FormLoad fills the grid are not changes by the user.
    if (loaded_)
        Analysis::MarkAnalysisChanged();
}

void frmLAEWMUParams::LPGrid_AfterUpdate(int row, int col)
{
    if (col != kValueCol)
        return;
    // Only an empty text or a number the column's rule took comes here.
    const QString text = LPGrid_->CellText(row, kValueCol);
    // Only text the column's rule accepted reaches this point, so an empty optional means the cell
    // was cleared and its held number is dropped too.
    const std::optional<double> typed =
        text.isEmpty() ? std::nullopt : zelk::Display::ReadTypedNumber(text).value;
    if (!typed) {
        SetCellValue(LPGrid_, row, kValueCol, std::nullopt);
        return;
    }
    const double value = *typed;
    // A value taken is no longer the one refused before it, and a changed default needs a
    // data source of its own.
    LPGrid_->SetCellStyle(row, kValueCol, QString());
    const QString source = LPGrid_->CellText(row, kSourceCol);
    // The data source is passed through Analysis::SourceAfterLimitsCheck with the value and the
    // row's shipped default, and written back only if that returns another text.
    const QString kept = Analysis::SourceAfterLimitsCheck(source, value, rows_.value(row).shippedValue);
    if (kept != source)
        LPGrid_->SetCellText(row, kSourceCol, kept);
    // Area rows keep the text as typed; every other value is reshown through float formatting
    // while the held number stays double.
    if (IsAreaRow(row)) {
        SetCellValue(LPGrid_, row, kValueCol, value);
        return;
    }
    // The cell shows the value formatted; the table receives the number as typed.
    SetValueCell(row, value, zelk::Display::FormatValue(static_cast<float>(value)));
}

std::optional<NumberRule::Refusal> frmLAEWMUParams::ValueRefusal(int row, const QString& text, bool focusLost) const
{
    // Surrounding spaces are ignored; text that is not a number is refused before the limits are
    // queried.
    const zelk::Display::TypedNumber typed = zelk::Display::ReadTypedNumber(text.trimmed());
    if (!typed.isNumber)
        return NumberRule::Refusal{QStringLiteral("Please enter a valid entry for this item")};
    return LimitsRefusal(row, typed.value, focusLost);
}

std::optional<NumberRule::Refusal> frmLAEWMUParams::LimitsRefusal(int row, std::optional<double> value,
                                                                 bool focusLost) const
{
    const QString label = LPGrid_->CellText(row, 0);
    // The limits are found by the row's label and the unit type code, joined through the
    // parameter's ID.
    const Db::RowSet bounds = Db::Rows(QStringLiteral("Select L.[Min] as MinValue, L.[Max] as MaxValue "
                                                      "from [LocationParameters] P inner join [Parameter Limits] L "
                                                      "on L.Parameter_ID = P.ID "
                                                      "where P.Parameter = ? and instr(P.WMU_Type, ?) > 0"),
                                       {label, AnalysisState::Get().wmuTypeCode});
    if (bounds.Failed())
        return UnreadLimits(label, bounds.Error());
    // The range applies only when a limits row exists with both bounds set; with either bound
    // null, any number passes this step.
    if (!bounds.isEmpty() && !Db::IsNull(bounds.first(), QStringLiteral("MinValue")) &&
        !Db::IsNull(bounds.first(), QStringLiteral("MaxValue"))) {
        // Both bounds pass through Analysis::RoundLimit before the comparison and the message, so
        // the check uses the bounds as rounded there.
        const double min = Analysis::RoundLimit(Db::Number(bounds.first(), QStringLiteral("MinValue")));
        const double max = Analysis::RoundLimit(Db::Number(bounds.first(), QStringLiteral("MaxValue")));
        // A number no double holds ("1E-400") lies outside the range, never at 0.
        if (!value || Analysis::IsOutOfRange(*value, {min, max}))
            return NumberRule::Refusal{Analysis::WmuRangeMessage(label, min, max, focusLost)};
    }
    // Reached with no value only when no full range applied; a text no double holds is still
    // refused.
    if (!value)
        return NumberRule::Refusal{QStringLiteral("Please enter a valid entry for this item")};
    // Shown through single precision, a larger number would read as infinity.
    if (!IsAreaRow(row) && std::fabs(*value) > FLT_MAX)
        return NumberRule::Refusal{QStringLiteral("Please enter a valid entry for this parameter")};
    return std::nullopt;
}

bool frmLAEWMUParams::StoredValuePasses(int row)
{
    const QString text = LPGrid_->CellText(row, kValueCol);
    // An empty cell passes here; Next finds empty value cells with MarkEmptyCells before this
    // check runs.
    if (text.trimmed().isEmpty())
        return true;
    // The held full-precision number is checked first; the shown text is parsed only when no
    // number is held.
    std::optional<double> value = CellValue(LPGrid_, row, kValueCol);
    if (!value)
        value = zelk::Display::ReadTypedNumber(text.trimmed()).value;
    // focusLost is false because the check runs on a stored value, not on an edit being left.
    const auto refusal = LimitsRefusal(row, value, false);
    if (!refusal)
        return true;
    refusal->Show();
    // The value to correct is where the message points.
    LPGrid_->SetCellStyle(row, kValueCol, QStringLiteral("Missing"));
    // The move runs under MoveCursor, so LPGrid_CellChanged does not check the cell being left and
    // show a second message.
    MoveCursor([this, row] { LPGrid_->setCurrentCell(row, kValueCol); });
    LPGrid_->setFocus();
    return false;
}

void frmLAEWMUParams::LPGrid_CellChanged(int row, int col, int previousRow, int previousCol)
{
    // A value the tables held, left unedited, is checked as the cursor leaves it; an edit was
    // checked as it ended.
    if (!loaded_ || movingCursor_ || previousCol != kValueCol || previousRow < 0 || previousRow >= LPGrid_->Rows() ||
        (row == previousRow && col == previousCol))
        return;
    StoredValuePasses(previousRow);
}

void frmLAEWMUParams::MoveCursor(const std::function<void()>& move)
{
    // The flag holds only while the move runs, so each currentCellChanged signal raised by the
    // move is ignored.
    movingCursor_ = true;
    move();
    movingCursor_ = false;
}

void frmLAEWMUParams::LPGrid_Enter(int row, int col)
{
    // Reached through the GridEditing callback set in the constructor; only a value cell is
    // checked.
    if (col == kValueCol)
        StoredValuePasses(row);
}

void frmLAEWMUParams::cboDISW_Chosen(int index)
{
    // Indexes outside the three entries, such as -1 for no selection, change nothing.
    if (index < 0 || index > 2)
        return;
    AnalysisState& state = AnalysisState::Get();
    // Reselecting the entry already stored, or any choice during loading, leaves the analysis
    // unmarked.
    if (loaded_ && (state.surfaceWaterDistanceChoice != index || state.surfaceWaterDistance != kDistanceChoices[index]))
        Analysis::MarkAnalysisChanged();
    state.surfaceWaterDistance = kDistanceChoices[index];
    state.surfaceWaterDistanceChoice = index;
    listEntrySelected_ = true;
}

bool frmLAEWMUParams::eventFilter(QObject* watched, QEvent* event)
{
    // Every character reaches the distance, so that the text is the one typed ("360.5" is not
    // 3605 m); what is no number is refused when the page is left by Next.
    if (watched == cboDISW_->lineEdit() && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        cboDISW_LostFocus();
    return WizardPage::eventFilter(watched, event);
}

void frmLAEWMUParams::cboDISW_LostFocus()
{
    // A list entry was already stored by cboDISW_Chosen, so only typed text is checked here.
    if (!loaded_ || listEntrySelected_)
        return;
    const QString text = cboDISW_->currentText().trimmed();
    const zelk::Display::TypedNumber typed = zelk::Display::ReadTypedNumber(text);
    // Text that is not a number is left as typed; TakeTypedDistance refuses it when Next is
    // clicked.
    if (!typed.isNumber)
        return;
    const Db::Lookup<Analysis::ParameterLimits> limits = DistanceLimits();
    if (limits.failed) {
        UnreadLimits(kDistanceLabel, limits.error).Show();
        cboDISW_->setFocus();
        return;
    }
    const Analysis::ParameterLimits& bounds = *limits.value;
    // A number outside the limits, or one no double holds, clears the text and keeps the focus in
    // the combo box.
    if (!typed.value || Analysis::IsOutOfRange(*typed.value, bounds)) {
        MessageBox::Show(Analysis::DistanceRangeMessage(bounds), MessageBox::Buttons::Ok,
                         QStringLiteral("Incorrect Data"));
        cboDISW_->setEditText(QString());
        cboDISW_->setFocus();
        return;
    }
    AnalysisState& state = AnalysisState::Get();
    // An accepted number sets only the choice to -1; the distance itself is taken by
    // TakeTypedDistance when the page is left.
    if (state.surfaceWaterDistanceChoice != -1 || state.surfaceWaterDistance != *typed.value)
        Analysis::MarkAnalysisChanged();
    state.surfaceWaterDistanceChoice = -1;
}

bool frmLAEWMUParams::TakeTypedDistance(bool checkLimits)
{
    const QString text = cboDISW_->currentText().trimmed();
    // A typed or pasted "1,000" must not become 1 m; without the check (Previous), the
    // distance given before stays.
    const zelk::Display::TypedNumber typed = zelk::Display::ReadTypedNumber(text);
    // With checkLimits false (Previous or saving), unreadable text is not reported and leaves the
    // stored distance as it is.
    if (!typed.isNumber) {
        if (checkLimits) {
            MessageBox::Show(QStringLiteral("The distance to the nearest surface water body cannot be read as a "
                                            "number.\r\nPlease enter the distance in metres."),
                             MessageBox::Buttons::Ok, QStringLiteral("Incorrect Data"));
            cboDISW_->setFocus();
        }
        return false;
    }
    // The limits are read and applied only for Next; a limits read that fails refuses the value as
    // well.
    if (checkLimits) {
        const Db::Lookup<Analysis::ParameterLimits> limits = DistanceLimits();
        if (limits.failed) {
            UnreadLimits(kDistanceLabel, limits.error).Show();
            cboDISW_->setFocus();
            return false;
        }
        const Analysis::ParameterLimits& bounds = *limits.value;
        if (!typed.value || Analysis::IsOutOfRange(*typed.value, bounds)) {
            MessageBox::Show(Analysis::DistanceRangeMessage(bounds), MessageBox::Buttons::Ok,
                             QStringLiteral("Incorrect Data"));
            cboDISW_->setEditText(QString());
            cboDISW_->setFocus();
            return false;
        }
    }
    // Without the check a number no double holds leaves the distance given before too.
    if (!typed.value)
        return false;
    AnalysisState& state = AnalysisState::Get();
    const double value = *typed.value;
    // Setting a number equal to the stored one, with no list choice stored, leaves the analysis
    // unmarked.
    if (state.surfaceWaterDistanceChoice != -1 || state.surfaceWaterDistance != value)
        Analysis::MarkAnalysisChanged();
    state.surfaceWaterDistance = value;
    // A typed distance replaces any list choice, so a reopened analysis shows it.
    state.surfaceWaterDistanceChoice = -1;
    return true;
}

bool frmLAEWMUParams::WriteDistance()
{
    const QString code = AnalysisState::Get().wmuTypeCode;
    const double distance = AnalysisState::Get().surfaceWaterDistance;
    // The stored value is read first only to decide whether writing the distance changes the
    // analysis.
    const Db::Value stored = Db::Scalar(QStringLiteral("Select ent_value from [LocationParameters] "
                                                       "where Parameter = ? and instr(WMU_Type, ?) > 0"),
                                        {kDistanceLabel, code});
    QString error = stored.Error();
    if (!stored.Failed()) {
        // A null stored value counts as a change, since any distance written replaces it.
        if (stored.isNull() || stored.toDouble() != distance)
            Analysis::MarkAnalysisChanged();
        if (Db::Exec(QStringLiteral("Update [LocationParameters] set ent_value = ? "
                                    "where Parameter = ? and instr(WMU_Type, ?) > 0"),
                     {distance, kDistanceLabel, code}, &error))
            return true;
    }
    MessageBox::ShowFailure(QStringLiteral("The distance to the nearest surface water body could not be stored in "
                                           "the analysis database; it was not changed."),
                            error);
    return false;
}

bool frmLAEWMUParams::StoreRow(int row, bool storeValue, bool storeSource, QString* error)
{
    const QString code = AnalysisState::Get().wmuTypeCode;
    const QString label = LPGrid_->CellText(row, 0);
    // The table row is found by the grid label and unit type code; a label with no record writes
    // nothing and counts as done.
    const auto stored = Db::Rows(QStringLiteral("Select ent_value, Justification from [LocationParameters] "
                                                "where Parameter = ? and instr(WMU_Type, ?) > 0"),
                                 {label, code});
    if (stored.Failed()) {
        *error = stored.Error();
        return false;
    }
    if (stored.isEmpty())
        return true;
    std::optional<double> value = OptionalNumber(stored.first(), QStringLiteral("ent_value"));
    QString source = Db::Text(stored.first(), QStringLiteral("Justification"));
    bool changed = false;
    if (storeValue) {
        const QString text = LPGrid_->CellText(row, kValueCol);
        std::optional<double> typed = CellValue(LPGrid_, row, kValueCol);
        // With no held number, non-empty text is parsed; an empty cell gives an empty optional,
        // which is written as null.
        if (!typed && !text.trimmed().isEmpty())
            typed = zelk::Display::ReadTypedNumber(text).value;
        // A text the checks have not yet refused leaves the table's value as it was.
        if (typed || text.trimmed().isEmpty()) {
            changed = changed || typed != value;
            value = typed;
        }
    }
    if (storeSource) {
        const QString typed = LPGrid_->CellText(row, kSourceCol);
        changed = changed || typed != source;
        source = typed;
    }
    // Nothing is written, and the analysis is not marked, when value and source both match the
    // table.
    if (!changed)
        return true;
    // Whatever reaches the table after the page was read is an unsaved change.
    Analysis::MarkAnalysisChanged();
    // An empty value or source is written as a typed null rather than as 0 or an empty string.
    return Db::Exec(QStringLiteral("Update [LocationParameters] set ent_value = ?, Justification = ? "
                                   "where Parameter = ? and instr(WMU_Type, ?) > 0"),
                    {value ? QVariant(*value) : QVariant(QMetaType::fromType<double>()),
                     source.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(source), label, code},
                    error);
}

bool frmLAEWMUParams::StoreRows(bool filledOnly)
{
    // With filledOnly, a column is written only from a non-empty cell, so an empty cell never
    // clears the table's value.
    const auto store = [this, filledOnly](int row, QString* error) {
        if (!filledOnly)
            return StoreRow(row, true, true, error);
        return StoreRow(row, !LPGrid_->CellText(row, kValueCol).isEmpty(),
                        !LPGrid_->CellText(row, kSourceCol).isEmpty(), error);
    };
    QString error;
    // StoreEveryRow is given the row count and this writer; any failure shows one message, and
    // false keeps the page open.
    if (StoreEveryRow(LPGrid_->Rows(), store, &error))
        return true;
    MessageBox::ShowFailure(QStringLiteral("The WMU parameters could not be stored in the analysis database; "
                                           "none of them was changed."),
                            error);
    return false;
}

void frmLAEWMUParams::DefaultsButton_Click()
{
    bool filled = false;
    for (int r = 0; r < LPGrid_->Rows(); ++r) {
        // Only empty value cells are filled; a typed value is never replaced, and a row without a
        // shipped value stays empty.
        if (!LPGrid_->CellText(r, kValueCol).isEmpty())
            continue;
        const auto shipped = rows_.value(r).shippedValue;
        if (!shipped)
            continue;
        SetValueCell(r, shipped, Analysis::PlainDecimal(*shipped));
        // Each filled row also gets the default data source, so it passes the justification check
        // on Next.
        LPGrid_->SetCellText(r, kSourceCol, Analysis::kDefaultSource);
        filled = true;
    }
    // Defaults are shown in the grid only; the table gets them when Next, Previous or a save
    // writes the rows.
    if (filled && loaded_)
        Analysis::MarkAnalysisChanged();
}

void frmLAEWMUParams::NextButton_Click()
{
    // A tab click raising Next has already moved the strip; every refusal below puts it back on
    // this page's tab.
    const auto stayHere = [this] { SSTab1_->SetCurrentTabSilently(1); };
    // A value refused as it was typed stays in its cell to be corrected.
    if (!LPGrid_->CommitPendingEdit()) {
        stayHere();
        return;
    }

    // The checks run in order: pending edit, empty values, limits of each stored value, empty
    // sources, then the write, so each message points at the first thing to correct.
    if (MarkEmptyCells(LPGrid_, kValueCol)) {
        stayHere();
        MessageBox::Show(QStringLiteral("You must enter values for all WMU parameters."), MessageBox::Buttons::Ok,
                         QStringLiteral("Missing Data"), MessageBox::Icon::Information);
        MoveCursor([this] { FocusFirstMarkedCell(LPGrid_, kValueCol); });
        return;
    }
    // A value read from the tables that the limits refuse must not pass by a click on Next.
    for (int r = 0; r < LPGrid_->Rows(); ++r) {
        if (!StoredValuePasses(r)) {
            stayHere();
            return;
        }
    }
    if (MarkEmptyCells(LPGrid_, kSourceCol)) {
        stayHere();
        MessageBox::Show(QStringLiteral("Justification is required for all parameters."), MessageBox::Buttons::Ok,
                         QStringLiteral("Missing Justification"), MessageBox::Icon::Information);
        MoveCursor([this] { FocusFirstMarkedCell(LPGrid_, kSourceCol); });
        return;
    }

    // Every row is written here, empty sources included, since the checks above proved none is
    // empty.
    if (!StoreRows(false)) {
        stayHere();
        return;
    }

    AnalysisState& state = AnalysisState::Get();
    if (isSurfaceImpoundment_) {
        // A typed distance must be present and pass the limits before it is taken; a list choice
        // was already taken when chosen.
        if (!listEntrySelected_) {
            if (cboDISW_->currentText().trimmed().isEmpty()) {
                stayHere();
                MessageBox::Show(QStringLiteral("Please enter a value for '") + kDistanceLabel + QStringLiteral("'"));
                cboDISW_->setFocus();
                return;
            }
            if (!TakeTypedDistance(true)) {
                stayHere();
                return;
            }
        }
        // The distance in the analysis state is written to its table row for both list and typed
        // entries.
        if (!WriteDistance()) {
            stayHere();
            return;
        }
    }

    // An invalid or null result keeps the depth already held in the analysis state.
    const auto depth = [&state](int id, float current) {
        const QVariant value = Db::Scalar(QStringLiteral("Select ent_value from [LocationParameters] "
                                                         "where ID = ? and instr(WMU_Type, ?) > 0"),
                                          {id, state.wmuTypeCode});
        return value.isValid() && !value.isNull() ? static_cast<float>(value.toDouble()) : current;
    };
    // The base depth (ID 13) is read for the "LF" and "WP" types and for a surface impoundment;
    // sludge thickness (ID 11) and ponding depth (ID 10) only for a surface impoundment.
    if (state.wmuTypeCode == QLatin1String("LF") || state.wmuTypeCode == QLatin1String("WP") || isSurfaceImpoundment_)
        state.wmuBaseDepth = depth(13, state.wmuBaseDepth);
    if (isSurfaceImpoundment_) {
        state.sludgeThickness = depth(11, state.sludgeThickness);
        state.pondingDepth = depth(10, state.pondingDepth);
    }
    NavigateTo(QStringLiteral("frmLAESubParams"));
}

bool frmLAEWMUParams::StoreShown()
{
    // The commit result is not checked here; a refused edit stays in its cell and only filled
    // cells are written.
    LPGrid_->CommitPendingEdit();
    if (!StoreRows(true))
        return false;
    if (isSurfaceImpoundment_) {
        if (listEntrySelected_)
            return WriteDistance();
        if (!cboDISW_->currentText().trimmed().isEmpty()) {
            // Typed text that cannot be taken is not an error here: the stored distance stays and
            // the save goes on.
            if (!TakeTypedDistance(false))
                return true;
            return WriteDistance();
        }
    }
    return true;
}

bool frmLAEWMUParams::StoreBeforeSave()
{
    return StoreShown();
}

void frmLAEWMUParams::BackButton_Click()
{
    // Leaving by Previous writes what is shown, without the checks Next makes, and stays on the
    // page if an edit is refused or a write fails.
    if (!LPGrid_->CommitPendingEdit() || !StoreShown()) {
        SSTab1_->SetCurrentTabSilently(1);
        return;
    }
    NavigateTo(QStringLiteral("frmLAEWMUType"));
}

void frmLAEWMUParams::FitColumns()
{
    // The labels read on one line where the data sources leave them the room; where they do
    // not, they take up to two fifths of the grid and wrap.
    LPGrid_->SetColumnWidthTwips(0, 3900);
    // Room left for the labels: the grid's inner width minus the value column and the width the
    // data sources need.
    const int room = LPGrid_->contentsRect().width() - LPGrid_->columnWidth(kValueCol) -
                     LPGrid_->ColumnContentsWidth(kSourceCol);
    // Example: a 600-pixel grid gives a floor of 240 pixels; room of 300 allows 300, room of 100
    // still allows 240.
    LPGrid_->WidenColumnToContents(0, std::max(LPGrid_->width() * 2 / 5, room));
}

void frmLAEWMUParams::LayoutControls()
{
    PageKit::PlaceStripAndButtons(this, SSTab1_, BackButton_, NextButton_, DefaultsButton_);
    const int stripWidth = Twips::FromPixels(SSTab1_->width());
    const int stripHeight = Twips::FromPixels(SSTab1_->height());

    const int gridLeft = 150;
    // Widths are in twips with a 150-twip margin on each side: a 9000-twip strip gives an
    // 8700-twip grid, and never less than 1000.
    const int gridWidth = std::max(stripWidth - 300, 1000);
    // Wrapped, the text takes two lines of like length, leaving no word alone on the second.
    const int introRoom = Twips::ToPixels(stripWidth - 150 - gridLeft);
    const int oneLine = Label7_->fontMetrics().horizontalAdvance(Label7_->text());
    Label7_->setGeometry(Twips::ToPixels(gridLeft), Twips::ToPixels(120),
                         oneLine <= introRoom
                             ? introRoom
                             : std::min(introRoom, PageKit::WrapWidth(Label7_->font(), {Label7_->text()}, 2, oneLine / 2)),
                         Twips::ToPixels(480));
    // The grid starts below the intro label: 120 top margin, 480 label height and a 100 gap, 700
    // twips.
    int gridTop = 120 + 480 + 100;
    if (isSurfaceImpoundment_) {
        const int labelWidth = std::max(3600, Twips::FromPixels(lblDISW_->sizeHint().width()));
        lblDISW_->setGeometry(Twips::ToPixels(gridLeft), Twips::ToPixels(gridTop), Twips::ToPixels(labelWidth),
                              Twips::ToPixels(315));
        const int comboLeft = gridLeft + labelWidth + 100;
        cboDISW_->setGeometry(Twips::ToPixels(comboLeft), Twips::ToPixels(gridTop - 15),
                              Twips::ToPixels(std::max(gridLeft + gridWidth - comboLeft, 1000)),
                              Twips::ToPixels(345));
        // The distance row adds 315 twips of height and a 100-twip gap, so the grid starts at 1115
        // twips.
        gridTop += 315 + 100;
    }
    // The page's own height lags behind while the strip is being resized.
    const int pageHeight = stripHeight - Twips::FromPixels(SSTab1_->tabBar()->sizeHint().height()) - 60;
    // Example: a 6000-twip strip with a 360-twip tab bar gives a 5580-twip page and, without the
    // distance row, a 4760-twip grid; the grid is never shorter than 600.
    const int gridHeight = std::max(pageHeight - gridTop - 120, 600);
    LPGrid_->setGeometry(Twips::ToPixels(gridLeft), Twips::ToPixels(gridTop), Twips::ToPixels(gridWidth),
                         Twips::ToPixels(gridHeight));
    FitColumns();
}
