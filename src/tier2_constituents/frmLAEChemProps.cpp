/*
 * Shows the Tier 2 constituent-properties tab. It has a list of the waste constituents in LocChems
 * and a list of the picked constituent's daughter products from LocDChems. Two read-only grids
 * show database defaults (Koc from Log Koc, and hydrolysis rate constants), and an editable grid
 * lets the user override Kd and, for non-metals, the overall decay rate. A pick in either list
 * first goes through MayLeaveShown, then blanks the grids and refills them for the CAS read from
 * the entry's first word. Typing marks the page unsaved; Save checks and stores the overrides
 * under shownCas_. Previous, Next and tab clicks all go through Leave.
 */
#include "tier2_constituents/frmLAEChemProps.h"

#include "core/AnalysisOps.h"
#include "core/Database.h"
#include "core/Display.h"
#include "platform/BusyPointer.h"
#include "platform/DataGrid.h"
#include "platform/FlexGrid.h"
#include "platform/GridEditing.h"
#include "platform/MessageBox.h"
#include "platform/PageKit.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"
#include "tier2_constituents/ConstituentProperties.h"

#include <QChildEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QSignalBlocker>

#include <cmath>

ZELK_REGISTER_FORM(frmLAEChemProps)

namespace {

// Column indexes shared by the default grids and UDPropsGrid: column 0 holds the caption, 1 the
// value and 2 the source.
constexpr int kValueCol = 1;
constexpr int kSourceCol = 2;
// Captions of UDPropsGrid's rows. The Kd row is always row 0; the decay row is row 1 and is added
// only for non-metals, so code tests Rows() > 1 to know whether it exists.
const QString kKdRow = QStringLiteral("Partitioning coefficient - Kd (L/kg)");
const QString kDecayRow = QStringLiteral("Overall decay rate (/yr)");

QLabel* MakeLabel(QWidget* parent, const QString& objectName, const QString& text, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

// Builds a read-only grid of rows rows and three columns. Row 0 holds the column captions, so
// value rows start at 1.
FlexGrid* MakeDefaultsGrid(QWidget* parent, const QString& objectName, int rows, const QString& firstCaption,
                           const QString& accessibleName)
{
    auto* grid = new FlexGrid(parent);
    grid->setObjectName(objectName);
    grid->setAccessibleName(accessibleName);
    grid->SetShape(rows, 3, 1, 1);
    grid->SetTextMatrix(0, 0, firstCaption);
    grid->SetTextMatrix(0, 1, QStringLiteral("Value"));
    grid->SetTextMatrix(0, 2, QStringLiteral("Source"));
    grid->setWordWrap(true);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Three lines of text: the property rows, whose captions wrap.
int TallRowHeight(const QWidget* grid)
{
    // Example: with a font height of 13 pixels a tall row is 3 * 13 + 8 = 47 pixels.
    // LayoutControls and ChemList_Click use the same height so that captions and row sizes agree.
    return 3 * grid->fontMetrics().height() + 8;
}

} // namespace

// Builds the controls on tab page 2 only. The other three tabs are steps of the wizard, reached
// through PageKit::StepOnTabClick.
frmLAEChemProps::frmLAEChemProps() : WizardPage(QStringLiteral("frmLAEChemProps"), Placement::FollowPage)
{
    SetCaption(QStringLiteral("Tier 2 Input"));
    SetHelpContextId(111);

    SSTab1 = new TabStrip(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->AddTab(QStringLiteral("Infiltration (19)"));
    SSTab1->AddTab(QStringLiteral("Constituent List (20)"));
    SSTab1->AddTab(QStringLiteral("Constituent Properties (21)"));
    SSTab1->AddTab(QStringLiteral("Reference GW Conc. (22)"));
    // Silently, so that showing the page's own tab does not trigger the tab-click navigation.
    SSTab1->SetCurrentTabSilently(2);
    QWidget* tab = SSTab1->TabPage(2);

    Label1 = MakeLabel(tab, QStringLiteral("Label1"),
                       QStringLiteral("Select a constituent from the first list below.  Properties of the selected "
                                      "constituent will be displayed in the grids.  To see the properties of a "
                                      "daughter product, select it from the second list."));
    Label1->setWordWrap(true);
    Label2 = MakeLabel(tab, QStringLiteral("Label2"), QStringLiteral("Waste Constituents:"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ChemList = new QComboBox(tab);
    ChemList->setObjectName(QStringLiteral("ChemList"));
    ChemList->setAccessibleName(QStringLiteral("Waste Constituents:"));
    Label2->setBuddy(ChemList);
    Label5 = MakeLabel(tab, QStringLiteral("Label5"), QStringLiteral("Daughter products:"));
    Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DChemList = new QComboBox(tab);
    DChemList->setObjectName(QStringLiteral("DChemList"));
    DChemList->setAccessibleName(QStringLiteral("Daughter products:"));
    Label5->setBuddy(DChemList);

    Label6 = MakeLabel(tab, QStringLiteral("Label6"), QStringLiteral("Default Properties of"), true);
    ChemLabel = MakeLabel(tab, QStringLiteral("ChemLabel"), QString(), true);
    QPalette red = ChemLabel->palette();
    red.setColor(QPalette::WindowText, QColor(0xC0, 0, 0));
    ChemLabel->setPalette(red);
    Label7 = MakeLabel(tab, QStringLiteral("Label7"), QStringLiteral("User Supplied Property Values"), true);

    StdPropsGrid = MakeDefaultsGrid(tab, QStringLiteral("StdPropsGrid"), 2, QStringLiteral("Property"),
                                    QStringLiteral("Default Properties of"));
    StdPropsGrid->SetTextMatrix(1, 0, QStringLiteral("Koc (L/kg)"));
    // The filter swallows printable keys so the default grid cannot be typed into (see
    // eventFilter).
    StdPropsGrid->installEventFilter(this);
    DecayGrid = MakeDefaultsGrid(tab, QStringLiteral("DecayGrid"), 4, QStringLiteral("Rate Constants"),
                                 QStringLiteral("Rate Constants"));
    DecayGrid->SetTextMatrix(1, 0, QStringLiteral("Acid-catalyzed hydrolysis - Ka (/mol/yr)"));
    DecayGrid->SetTextMatrix(2, 0, QStringLiteral("Neutral hydrolysis - Kn (/yr)"));
    DecayGrid->SetTextMatrix(3, 0, QStringLiteral("Base-catalyzed hydrolysis - Kb (/mol/yr)"));

    UDPropsGrid = new DataGrid(tab);
    UDPropsGrid->setObjectName(QStringLiteral("UDPropsGrid"));
    UDPropsGrid->setAccessibleName(QStringLiteral("User Supplied Property Values"));
    UDPropsGrid->SetColumns({QStringLiteral("Property"), QStringLiteral("Value"), QStringLiteral("Source")});
    UDPropsGrid->SetColumnLocked(0, true);
    UDPropsGrid->setWordWrap(true);
    UDPropsGrid->horizontalHeader()->setStretchLastSection(true);
    // Filtering the viewport lets eventFilter see each cell editor as it is created and hook its
    // textEdited signal.
    UDPropsGrid->viewport()->installEventFilter(this);
    // Each typed value is checked against ChemProps::CheckTypedValue for its row. A refusal is
    // turned into the grid's NumberRule form, with a warning icon when ChemProps asks for an
    // exclamation and an information icon otherwise. No refusal lets the value through to
    // UDPropsGrid_BeforeUpdate.
    UDPropsGrid->SetNumberColumn(kValueCol, {[](int row, const QString& text, bool) -> std::optional<NumberRule::Refusal> {
        const auto refusal = ChemProps::CheckTypedValue(row, text);
        if (!refusal)
            return std::nullopt;
        return NumberRule::Refusal{refusal->text, refusal->title,
                                   refusal->exclamation ? MessageBox::Icon::Warning : MessageBox::Icon::Information};
    }});
    connect(UDPropsGrid, &DataGrid::BeforeUpdate, this, &frmLAEChemProps::UDPropsGrid_BeforeUpdate);

    Label3 = MakeLabel(tab, QStringLiteral("Label3"),
                       QStringLiteral("Properties shown above will be used in the model UNLESS you specify values "
                                      "for the properties in the grid on the right."));
    Label3->setWordWrap(true);
    Label4 = MakeLabel(tab, QStringLiteral("Label4"),
                       QStringLiteral("If you enter values in this grid, they will be used in the model instead of "
                                      "the values shown in the grid to the left.  Data sources are required."));
    Label4->setWordWrap(true);

    BackButton = PageKit::MakeButton(this, QStringLiteral("BackButton"), QStringLiteral("<< &Previous"));
    SaveButton = PageKit::MakeButton(this, QStringLiteral("SaveButton"), QStringLiteral("&Save User Value"));
    NextButton = PageKit::MakeButton(this, QStringLiteral("NextButton"), QStringLiteral("&Next >>"));
    QWidget::setTabOrder(ChemList, DChemList);
    QWidget::setTabOrder(DChemList, StdPropsGrid);
    QWidget::setTabOrder(StdPropsGrid, DecayGrid);
    QWidget::setTabOrder(DecayGrid, UDPropsGrid);
    QWidget::setTabOrder(UDPropsGrid, BackButton);
    QWidget::setTabOrder(BackButton, SaveButton);
    QWidget::setTabOrder(SaveButton, NextButton);

    // A pick shows its constituent even when the list already names it: after a daughter
    // product was shown, picking its parent again must show the parent.
    connect(ChemList, &QComboBox::activated, this, &frmLAEChemProps::ChemList_Click);
    connect(DChemList, &QComboBox::activated, this, &frmLAEChemProps::DChemList_Click);
    connect(SaveButton, &QPushButton::clicked, this, [this] { Save(); });
    connect(BackButton, &QPushButton::clicked, this, [this] { Leave(false); });
    connect(NextButton, &QPushButton::clicked, this, [this] { Leave(true); });
    // Clicking tab 2 stays put; a click on an earlier or later tab runs Leave with the matching
    // direction, so an unsaved edit is offered for saving first.
    PageKit::StepOnTabClick(this, SSTab1, 2, [this] { Leave(false); }, [this] { Leave(true); });
    PageKit::RelayoutOnResize(SSTab1->TabPage(2), [this] { LayoutControls(); });
}

// Blocking these signals keeps teardown of the strip and lists from running ChemList_Click,
// DChemList_Click or Leave on a page that is being destroyed.
frmLAEChemProps::~frmLAEChemProps()
{
    SSTab1->blockSignals(true);
    ChemList->blockSignals(true);
    DChemList->blockSignals(true);
}

// Fills the constituent list without signals and with nothing selected, then shows the first entry
// by calling ChemList_Click directly. setCurrentIndex does not emit activated, so the call is
// needed. The daughter list stays disabled until a parent with daughters is shown.
void frmLAEChemProps::FormLoad()
{
    BusyPointer busy;
    ApplyLayout();
    {
        const QSignalBlocker quiet(ChemList);
        QSqlQuery rows = Db::Run(QStringLiteral("SELECT [CAS], [ChemicalName] FROM [LocChems]"));
        while (rows.next())
            ChemList->addItem(zelk::Display::FormatCAS(rows.value(0).toInt()) + QLatin1Char(' ') +
                              rows.value(1).toString());
        ChemList->setCurrentIndex(-1);
    }
    // Infiltration is disabled, so the strip cannot step back past the constituent list.
    SSTab1->SetTabEnabled(0, false);
    LayoutControls();
    DChemList->setEnabled(false);
    Label5->setEnabled(false);
    if (ChemList->count() > 0) {
        ChemList->setCurrentIndex(0);
        ChemList_Click(0);
    }
    // Showing the first constituent fills cells without typing, so nothing is unsaved yet and Save
    // starts off.
    SaveButton->setEnabled(false);
}

// True when the shown constituent may be replaced. It returns at once when nothing is unsaved.
// Otherwise Yes saves, No drops the edits, and Cancel or a stopped save keeps the current
// constituent.
bool frmLAEChemProps::MayLeaveShown()
{
    if (!unsaved_)
        return true;
    const MessageBox::Answer answer = MessageBox::Show(
        QStringLiteral("Do you want to save the changes to the current chemical before selecting a new one?"),
        MessageBox::Buttons::YesNoCancel, QStringLiteral("Save Changes?"), MessageBox::Icon::Question);
    if (answer == MessageBox::Answer::Cancel)
        return false;
    // A save that stops keeps the constituent shown, with what was typed.
    return answer == MessageBox::Answer::No || Save() == SaveOutcome::Stored;
}

// Clears the value and source columns of both default grids, leaving their captions. It then
// clears the user grid, so a constituent with NULL fields never shows values left over from the
// one before.
void frmLAEChemProps::BlankValues()
{
    for (int row = 1; row < StdPropsGrid->Rows(); ++row)
        for (int col = 1; col < 3; ++col)
            StdPropsGrid->SetTextMatrix(row, col, QString());
    for (int row = 1; row < DecayGrid->Rows(); ++row)
        for (int col = 1; col < 3; ++col)
            DecayGrid->SetTextMatrix(row, col, QString());
    clearUDData();
}

// UDPropsGrid has no caption row, so its rows start at 0. The full number stored behind each value
// cell is cleared along with its text, so Save cannot pick up a stale number.
void frmLAEChemProps::clearUDData()
{
    for (int row = 0; row < UDPropsGrid->Rows(); ++row) {
        UDPropsGrid->SetCellText(row, kValueCol, QString());
        SetCellValue(UDPropsGrid, row, kValueCol, std::nullopt);
        UDPropsGrid->SetCellText(row, kSourceCol, QString());
    }
}

// Koc is shown as 10 raised to Log Koc: a Log Koc of 2 shows as 100 in scientific form. Ka, Kn and
// Kb fill DecayGrid rows 1 to 3 in that order. A NULL field leaves its cell blank, as BlankValues
// set it.
void frmLAEChemProps::FillDefaults(const QSqlRecord& row, bool withDecay)
{
    if (!Db::IsNull(row, QStringLiteral("Log Koc")))
        StdPropsGrid->SetTextMatrix(
            1, 1, zelk::Display::FormatScientific(std::pow(10.0, Db::Number(row, QStringLiteral("Log Koc")))));
    if (!Db::IsNull(row, QStringLiteral("Log Koc_Source")))
        StdPropsGrid->SetTextMatrix(1, 2, Db::Text(row, QStringLiteral("Log Koc_Source")));
    if (!withDecay)
        return;
    const QStringList constants = {QStringLiteral("Ka"), QStringLiteral("Kn"), QStringLiteral("Kb")};
    for (int i = 0; i < constants.size(); ++i) {
        if (!Db::IsNull(row, constants.at(i)))
            DecayGrid->SetTextMatrix(i + 1, 1, zelk::Display::FormatScientific(Db::Number(row, constants.at(i))));
        const QString source = constants.at(i) + QStringLiteral("_Source");
        if (!Db::IsNull(row, source))
            DecayGrid->SetTextMatrix(i + 1, 2, Db::Text(row, source));
    }
}

void frmLAEChemProps::FillUserValue(int gridRow, const QVariant& value, const QVariant& source)
{
    // A user's value reads as it did when typed, as the input summary and the report show it.
    if (!value.isNull()) {
        // The text is formatted from a float while the cell keeps the whole double behind it. Save
        // prefers that double, so rounding in the display never changes the stored value.
        UDPropsGrid->SetCellText(gridRow, kValueCol, zelk::Display::FormatValue(static_cast<float>(value.toDouble())));
        SetCellValue(UDPropsGrid, gridRow, kValueCol, value.toDouble());
    }
    if (!source.isNull())
        UDPropsGrid->SetCellText(gridRow, kSourceCol, source.toString());
}

// index < 0 comes from an emptied list, not a pick. A refused change puts the list back on the
// shown parent silently, so the handler does not run again.
void frmLAEChemProps::ChemList_Click(int index)
{
    if (index < 0)
        return;
    if (!MayLeaveShown()) {
        const QSignalBlocker quiet(ChemList);
        ChemList->setCurrentIndex(shownParentIndex_);
        return;
    }
    const QString entry = ChemList->itemText(index);
    // The CAS is the entry's text before the first blank, as FormLoad built it from FormatCAS and
    // the name.
    const int cas = zelk::Display::ParseCAS(entry.section(QLatin1Char(' '), 0, 0));
    ChemLabel->setText(entry);
    BlankValues();
    const QList<QSqlRecord> rows = Db::Rows(QStringLiteral("SELECT * FROM [LocChems] WHERE [CAS] = ? LIMIT 1"), {cas});
    // anyShown_ is set only here, so Save knows whether any constituent's CAS is in shownCas_. A
    // parent pick also forgets any daughter that was shown.
    shownCas_ = cas;
    anyShown_ = true;
    shownParentIndex_ = index;
    shownDaughterIndex_ = -1;

    {
        // The daughters keep their stored order (rowid). No daughter is selected, so a later pick
        // of the first one still emits activated.
        const QSignalBlocker quiet(DChemList);
        DChemList->clear();
        QSqlQuery daughters = Db::Run(
            QStringLiteral("SELECT [CAS], [ChemicalName] FROM [LocDChems] WHERE [Parent_CAS] = ? ORDER BY rowid"), {cas});
        while (daughters.next())
            DChemList->addItem(zelk::Display::FormatCAS(daughters.value(0).toInt()) + QLatin1Char(' ') +
                               daughters.value(1).toString());
        DChemList->setCurrentIndex(-1);
    }
    DChemList->setEnabled(DChemList->count() > 0);
    Label5->setEnabled(DChemList->count() > 0);

    const QSqlRecord row = rows.isEmpty() ? QSqlRecord() : rows.first();
    // A metal gets only the Kd row. Its default grid shows the fixed "Distribution" entry instead
    // of Koc, and the decay grid is hidden. Every other type gets a Kd row and a decay row.
    const bool metal = Db::Text(row, QStringLiteral("ChemicalType")) == QLatin1String("M");
    UDPropsGrid->RemoveAll();
    UDPropsGrid->AddItem(kKdRow);
    if (metal) {
        StdPropsGrid->SetTextMatrix(1, 0, QStringLiteral("Partitioning Coefficient - Kd (L/kg)"));
        StdPropsGrid->SetTextMatrix(1, 1, QStringLiteral("Distribution"));
        StdPropsGrid->SetTextMatrix(1, 2, QStringLiteral("Quennat2"));
        DecayGrid->hide();
    } else {
        StdPropsGrid->SetTextMatrix(1, 0, QStringLiteral("Koc (L/kg)"));
        DecayGrid->show();
        UDPropsGrid->AddItem(kDecayRow);
    }
    // Rows are rebuilt on each pick, so their tall height has to be set again.
    for (int r = 0; r < UDPropsGrid->Rows(); ++r)
        UDPropsGrid->setRowHeight(r, TallRowHeight(UDPropsGrid));
    FillDefaults(row, !metal);
    FillUserValue(0, row.value(QStringLiteral("Kd")), row.value(QStringLiteral("Kd_Justification")));
    if (!metal)
        FillUserValue(1, row.value(QStringLiteral("Decay_Coeff")),
                      row.value(QStringLiteral("Decay_Coeff_Justification")));
    // Applies any edit the rebuild left open before the page is marked saved. unsaved_ is cleared
    // last because the fills above are not typing.
    UDPropsGrid->CommitPendingEdit();
    unsaved_ = false;
    LayoutControls();
}

// Works like ChemList_Click but keeps the parent's grid rows and daughter list. A daughter's decay
// value is filled only when the daughter is not a metal and the parent's layout has a decay row.
// shownParentIndex_ and anyShown_ are left as the parent set them.
void frmLAEChemProps::DChemList_Click(int index)
{
    if (index < 0)
        return;
    if (!MayLeaveShown()) {
        const QSignalBlocker quiet(DChemList);
        DChemList->setCurrentIndex(shownDaughterIndex_);
        return;
    }
    const QString entry = DChemList->itemText(index);
    const int cas = zelk::Display::ParseCAS(entry.section(QLatin1Char(' '), 0, 0));
    ChemLabel->setText(entry);
    BlankValues();
    const QList<QSqlRecord> rows =
        Db::Rows(QStringLiteral("SELECT * FROM [LocDChems] WHERE [CAS] = ? ORDER BY rowid LIMIT 1"), {cas});
    shownCas_ = cas;
    shownDaughterIndex_ = index;
    const QSqlRecord row = rows.isEmpty() ? QSqlRecord() : rows.first();
    // The layout stays the parent's.
    FillDefaults(row, true);
    FillUserValue(0, row.value(QStringLiteral("Kd")), row.value(QStringLiteral("Kd_Justification")));
    if (Db::Text(row, QStringLiteral("ChemicalType")) != QLatin1String("M") && UDPropsGrid->Rows() > 1)
        FillUserValue(1, row.value(QStringLiteral("Decay_Coeff")),
                      row.value(QStringLiteral("Decay_Coeff_Justification")));
    unsaved_ = false;
    LayoutControls();
}

// Only the value column is handled. An emptied cell drops its stored number, and the text goes in
// as typed. For a number the edit is cancelled and replaced by its formatted text plus the full
// double. For example, a typed 0.000123456789 keeps all its digits behind the float-formatted
// text.
void frmLAEChemProps::UDPropsGrid_BeforeUpdate(int row, int col, const QString&, const QString& newText,
                                               bool* cancel)
{
    if (col != kValueCol)
        return;
    if (newText.isEmpty()) {
        SetCellValue(UDPropsGrid, row, col, std::nullopt);
        return;
    }
    // Only a number the column's rule took comes here. The cell shows it formatted and keeps
    // it whole behind the text.
    const double typed = zelk::Display::ReadTypedNumber(newText).value.value_or(0.0);
    *cancel = true;
    UDPropsGrid->SetCellText(row, col, zelk::Display::FormatValue(static_cast<float>(typed)));
    SetCellValue(UDPropsGrid, row, col, typed);
}

// Returns Stored when the values were written or there was nothing to write. It returns Stopped
// when an edit was refused, CheckSave refused the values, or the database write failed; then the
// page stays as it is.
frmLAEChemProps::SaveOutcome frmLAEChemProps::Save()
{
    // A value refused as it was typed stays in its cell to be corrected.
    if (!UDPropsGrid->CommitPendingEdit())
        return SaveOutcome::Stopped;
    // The number is the double stored behind the cell, or else the one read from its text. Blank
    // text means no number at all, whatever was stored.
    const auto userValue = [this](int row) {
        const QString text = UDPropsGrid->CellText(row, kValueCol).trimmed();
        std::optional<double> number = CellValue(UDPropsGrid, row, kValueCol);
        if (!number)
            number = zelk::Display::ReadTypedNumber(text).value;
        if (text.isEmpty())
            number.reset();
        return ChemProps::UserValue{text, number, UDPropsGrid->CellText(row, kSourceCol)};
    };
    const ChemProps::UserValue kd = userValue(0);
    std::optional<ChemProps::UserValue> decay;
    if (UDPropsGrid->Rows() > 1)
        decay = userValue(1);
    if (const auto refusal = ChemProps::CheckSave(kd, decay)) {
        MessageBox::Show(refusal->text, MessageBox::Buttons::Ok, refusal->title,
                         refusal->exclamation ? MessageBox::Icon::Warning : MessageBox::Icon::Information);
        return SaveOutcome::Stopped;
    }
    // With no constituent ever shown there is no CAS to store under, so the checked values count
    // as saved.
    if (!anyShown_)
        return SaveOutcome::Stored;
    QString error;
    // On failure the error text from StoreOverride is appended to the message. unsaved_ stays set,
    // so the user can try again.
    if (!ChemProps::StoreOverride(shownCas_, kd, decay, &error)) {
        MessageBox::Show(QStringLiteral("The user values could not be stored in the analysis database; "
                                        "nothing was changed.\r\n\r\n") + error,
                         MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical);
        return SaveOutcome::Stopped;
    }
    // An override is an input of the analysis: closing must ask before it is lost.
    Analysis::MarkAnalysisChanged();
    unsaved_ = false;
    SaveButton->setEnabled(false);
    return SaveOutcome::Stored;
}

// next chooses the direction: true goes to frmLAEToxStds3, false to frmLAEChemList.
void frmLAEChemProps::Leave(bool next)
{
    // A tab click may already have moved the strip; this puts it back on page 2 in case Leave
    // stops before navigating.
    SSTab1->SetCurrentTabSilently(2);
    if (!UDPropsGrid->CommitPendingEdit())
        return;
    if (unsaved_) {
        const MessageBox::Answer answer =
            MessageBox::Show(QStringLiteral("Do you want to save the changes you have made before proceeding?"),
                             MessageBox::Buttons::YesNoCancel, QStringLiteral("Save Data?"), MessageBox::Icon::Question);
        if (answer == MessageBox::Answer::Cancel)
            return;
        if (answer == MessageBox::Answer::Yes) {
            if (Save() == SaveOutcome::Stopped)
                return;
        } else {
            // No discards the typed values from the grid and does not re-read the stored ones,
            // because the page is being left.
            clearUDData();
            unsaved_ = false;
        }
    }
    // The duplicate warning only informs; navigation goes on after it is closed.
    if (next && ChemProps::ListedMoreThanOnce())
        MessageBox::Show(ChemProps::DuplicateWarning(), MessageBox::Buttons::Ok);
    NavigateTo(next ? QStringLiteral("frmLAEToxStds3") : QStringLiteral("frmLAEChemList"));
}

bool frmLAEChemProps::eventFilter(QObject* watched, QEvent* event)
{
    // ChildPolished reaches the viewport as a cell editor is set up. UniqueConnection keeps a
    // reused editor from being connected twice, which would mark the page once per connection.
    if (watched == UDPropsGrid->viewport() && event->type() == QEvent::ChildPolished) {
        // Typing is what changes a cell's text; a key that only moves about is not.
        if (auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child()))
            connect(editor, &QLineEdit::textEdited, this, &frmLAEChemProps::MarkUnsaved, Qt::UniqueConnection);
    } else if (watched == StdPropsGrid && event->type() == QEvent::KeyPress) {
        // Nothing can be typed into the default grid; Tab, Shift+Tab and the arrows still work.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Returning true swallows the key before the grid sees it. Keys with no printable text,
        // such as Tab and the arrows, pass on.
        if (!key->text().isEmpty() && key->text().at(0).isPrint())
            return true;
    }
    return WizardPage::eventFilter(watched, event);
}

// Called only from textEdited of a cell editor, so filling cells in code never enables Save.
void frmLAEChemProps::MarkUnsaved()
{
    SaveButton->setEnabled(true);
    unsaved_ = true;
}

// Sets the tab's minimum content size so that captions wrap into at most three lines and the
// values and longest constituent name show whole. It then places every control within the tab's
// current size. It runs on every resize and after each pick, because the captions, names and row
// count change.
void frmLAEChemProps::LayoutControls()
{
    PageKit::PlaceStripAndButtons(this, SSTab1, BackButton, NextButton, SaveButton);
    QWidget* tab = SSTab1->TabPage(2);
    const auto px = [](int twips) { return Twips::ToPixels(twips); };
    const int margin = px(75);
    const int lineHeight = px(315);
    const int rowHeight = TallRowHeight(StdPropsGrid);
    // Room added to each measured text for the cell's focus frame and padding.
    const int cellMargin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 2;

    // The property captions wrap into their three lines at blanks, the values and the
    // constituent's name show whole; a tab too small for that scrolls.
    QStringList captions;
    int valueWidth = 0;
    for (const FlexGrid* grid : {StdPropsGrid, DecayGrid}) {
        for (int row = 0; row < grid->Rows(); ++row) {
            captions << grid->TextMatrix(row, 0);
            valueWidth = std::max(valueWidth, grid->fontMetrics().horizontalAdvance(grid->TextMatrix(row, 1)) +
                                                  cellMargin);
        }
    }
    for (int row = 0; row < UDPropsGrid->Rows(); ++row)
        captions << UDPropsGrid->CellText(row, 0);
    // captionWidth is the narrowest width that wraps every caption of the three grids into three
    // lines.
    const int captionWidth = PageKit::WrapWidth(StdPropsGrid->font(), captions, 3) + cellMargin;
    const QFontMetrics bold(ChemLabel->font());
    // Every entry of both lists is measured, so picking a longer name never needs a wider page.
    int nameWidth = bold.horizontalAdvance(ChemLabel->text());
    for (const QComboBox* list : {ChemList, DChemList})
        for (int i = 0; i < list->count(); ++i)
            nameWidth = std::max(nameWidth, bold.horizontalAdvance(list->itemText(i)));
    const int labelWidth6 = Label6->sizeHint().width();
    // Each half must fit the default grid's title and longest name, Label7, and the first two
    // columns. Those columns get at least 25% and 20% of the half, which is 45%. So caption 90
    // plus value 45 pixels needs a half of 135 * 100 / 45 = 300.
    const int halfMinimum = std::max({labelWidth6 + px(60) + nameWidth, (captionWidth + valueWidth) * 100 / 45,
                                      Label7->sizeHint().width()});
    const int minimumWidth = 2 * margin + 2 * halfMinimum + px(150);
    const int frames = 2 * StdPropsGrid->frameWidth();
    // The grids need room for each grid's caption row, plus one tall row for Koc and one per
    // DecayGrid rate row, plus both grids' frames.
    const int minimumGrids = StdPropsGrid->rowHeight(0) + rowHeight + frames + DecayGrid->rowHeight(0) +
                             (DecayGrid->Rows() - 1) * rowHeight + frames;
    const int minimumHeight = margin + Label1->heightForWidth(minimumWidth - 2 * margin) + margin + 2 * lineHeight +
                              3 * margin + Label6->sizeHint().height() + px(60) + minimumGrids + margin +
                              std::max(Label3->heightForWidth(halfMinimum), Label4->heightForWidth(halfMinimum)) +
                              margin;
    PageKit::SetContentMinimum(tab, QSize(minimumWidth, minimumHeight));

    // Geometry below uses the real tab size, clamped to at least 1 so a tab squeezed below its
    // minimum gives no negative sizes.
    const int width = std::max(tab->width() - 2 * margin, 1);
    Label1->setGeometry(margin, margin, width, Label1->heightForWidth(width));
    int top = Label1->y() + Label1->height() + margin;
    const int labelWidth = std::max(Label2->sizeHint().width(), Label5->sizeHint().width());
    const int listLeft = margin + labelWidth + px(60);
    const int listWidth = std::max(width - labelWidth - px(60), 1);
    Label2->setGeometry(margin, top, labelWidth, lineHeight);
    ChemList->setGeometry(listLeft, top, listWidth, lineHeight);
    top += lineHeight + margin;
    Label5->setGeometry(margin, top, labelWidth, lineHeight);
    DChemList->setGeometry(listLeft, top, listWidth, lineHeight);
    top += lineHeight + 2 * margin;

    // The two halves are separated by a 150-twip gap: the left half holds the defaults and the
    // right half the user grid.
    const int half = std::max((width - px(150)) / 2, 1);
    const int rightLeft = margin + half + px(150);
    const int titleHeight = Label6->sizeHint().height();
    Label6->setGeometry(margin, top, labelWidth6, titleHeight);
    ChemLabel->setGeometry(margin + labelWidth6 + px(60), top, std::max(half - labelWidth6 - px(60), 1), titleHeight);
    Label7->setGeometry(rightLeft, top, half, titleHeight);
    top += titleHeight + px(60);

    const int noteHeight = std::max(Label3->heightForWidth(half), Label4->heightForWidth(half));
    const int gridsHeight = std::max(tab->height() - top - noteHeight - 2 * margin, 1);
    // The default grid gets 30% of the grid height, but never less than its caption row and one
    // tall row: 400 pixels give 120. DecayGrid takes the rest, and UDPropsGrid spans the full
    // height.
    const int stdHeight = std::max(static_cast<int>(gridsHeight * 0.3), StdPropsGrid->rowHeight(0) + rowHeight + frames);
    StdPropsGrid->setGeometry(margin, top, half, stdHeight);
    DecayGrid->setGeometry(margin, top + stdHeight, half, std::max(gridsHeight - stdHeight, 1));
    UDPropsGrid->setGeometry(rightLeft, top, half, gridsHeight);
    // The caption column is at least a quarter of the half. The captions are then wrapped again
    // within that width, so a wider half can use fewer lines.
    const int firstColumn =
        PageKit::WrapWidth(StdPropsGrid->font(), captions, 3, std::max(half * 25 / 100, captionWidth) - cellMargin) +
        cellMargin;
    const int secondColumn = std::max(half * 20 / 100, valueWidth);
    for (FlexGrid* grid : {StdPropsGrid, DecayGrid}) {
        grid->setColumnWidth(0, firstColumn);
        grid->setColumnWidth(1, secondColumn);
    }
    // UDPropsGrid uses the same column widths as the default grids, so values and sources line up
    // across the two halves.
    UDPropsGrid->setColumnWidth(0, firstColumn);
    UDPropsGrid->setColumnWidth(1, secondColumn);
    StdPropsGrid->setRowHeight(1, rowHeight);
    for (int row = 1; row < DecayGrid->Rows(); ++row)
        DecayGrid->setRowHeight(row, rowHeight);
    const int noteTop = top + gridsHeight + margin;
    Label3->setGeometry(margin, noteTop, half, noteHeight);
    Label4->setGeometry(rightLeft, noteTop, half, noteHeight);
}
