/*
 * Lets the user choose, for each Tier 2 constituent and daughter product, the toxicity standard it
 * is judged against, on the third tab of the wizard's tab strip. FormLoad fills the grid from
 * LocChems and places each parent's LocDChems rows beneath it. Each move of the current cell calls
 * FillPanel. FillPanel enables only the reference options that the constituent's [Chemical Data]
 * row has a value for, and checks the option already stored. Apply passes the checked option, the
 * typed entries and the reference value to ToxStds::Decide. Unless that refuses, it stores the
 * result and writes its name into every grid row with the same CAS. Next will not leave while any
 * row still reads "Not Yet Selected".
 */
#include "tier2_constituents/frmLAEToxStds3.h"

#include "core/AnalysisOps.h"
#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/Display.h"
#include "platform/BusyPointer.h"
#include "platform/DataGrid.h"
#include "platform/GridFit.h"
#include "platform/MessageBox.h"
#include "platform/PageKit.h"
#include "platform/TabStrip.h"
#include "platform/Twips.h"
#include "tier2_constituents/ToxicityStandards.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

ZELK_REGISTER_FORM(frmLAEToxStds3)

namespace {

[[maybe_unused]] constexpr int kRelatedCol = 0;   // the grid's first column, which nothing here reads
constexpr int kConstituentCol = 1;
// Next compares this column's text with kNotSelected, and Apply rewrites it after a standard is
// stored.
constexpr int kStandardCol = 2;
// Hidden; daughter rows hold their parent's CAS here and parent rows leave it empty, which is how
// FillPanel tells the two apart.
constexpr int kParentCol = 3;
// The first five standards carry a reference value read from a [Chemical Data] column and own a
// pair of read-only boxes; the options after them have no such boxes.
constexpr int kReferenceCount = 5;
// Shown for a null Standard_Name; Next finds unfinished rows by an exact match with this text.
const QString kNotSelected = QStringLiteral("Not Yet Selected");

QLabel* MakeLabel(QWidget* parent, const QString& text, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        font.setPointSizeF(9.75);
        label->setFont(font);
    }
    return label;
}

// A framed label rather than an entry, so the reference value and duration it shows cannot be
// edited.
QLabel* MakeBox(QWidget* parent, const QString& objectName, const QString& text, const QString& accessibleName)
{
    auto* box = new QLabel(text, parent);
    box->setObjectName(objectName);
    box->setFrameShape(QFrame::Box);
    box->setAutoFillBackground(true);
    box->setBackgroundRole(QPalette::Window);
    box->setAccessibleName(accessibleName);
    return box;
}

QLineEdit* MakeEntry(QWidget* parent, const QString& objectName, const QString& accessibleName)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(objectName);
    box->setAccessibleName(accessibleName);
    return box;
}

} // namespace

// All four tab captions are created so the strip looks like the rest of the wizard, but only tab 2
// gets controls; StepOnTabClick turns a click on another tab into Previous or Next.
frmLAEToxStds3::frmLAEToxStds3() : WizardPage(QStringLiteral("frmLAEToxStds3"), Placement::FollowPage)
{
    SetCaption(QStringLiteral("Tier 2 Input"));
    SetHelpContextId(112);

    SSTab1 = new TabStrip(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->AddTab(QStringLiteral("Constituent List (20)"));
    SSTab1->AddTab(QStringLiteral("Constituent Properties (21)"));
    SSTab1->AddTab(QStringLiteral("Reference GW Conc. (22)"));
    SSTab1->AddTab(QStringLiteral("Input Summary (23)"));
    SSTab1->SetCurrentTabSilently(2);
    QWidget* tab = SSTab1->TabPage(2);

    instructions_ = MakeLabel(tab, QStringLiteral("Select a constituent from the grid, then the desired standard "
                                                  "from the list.  Click the \"Apply Standards\" button to save each "
                                                  "selection."));
    instructions_->setWordWrap(true);
    StdGrid = new DataGrid(tab);
    StdGrid->setObjectName(QStringLiteral("StdGrid"));
    StdGrid->setAccessibleName(QStringLiteral("Standards"));
    StdGrid->SetColumns({QStringLiteral("Related Constituents"), QStringLiteral("Constituent"),
                         QStringLiteral("Standard"), QStringLiteral("Parent")});
    StdGrid->SetColumnVisible(kParentCol, false);
    PageKit::MakeReadOnly(StdGrid);
    StdGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridFit::Attach(StdGrid, {2143, 7594, 5556, 3200});
    StdGrid->installEventFilter(this);
    // A move to another cell, even in the same row, drops what was chosen and not applied.
    connect(StdGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The signal also fires with row -1 when no cell is current, and FillPanel has nothing to
        // read then.
        if (row >= 0)
            FillPanel();
    });

    title_ = MakeLabel(tab, QStringLiteral("Standards for"), true);
    ChemLabel = MakeLabel(tab, QString(), true);
    ChemLabel->setObjectName(QStringLiteral("ChemLabel"));
    QPalette red = ChemLabel->palette();
    red.setColor(QPalette::WindowText, QColor(192, 0, 0));
    ChemLabel->setPalette(red);
    selectHeading_ = MakeLabel(tab, QStringLiteral("Select Standard"));
    rgcHeading_ = MakeLabel(tab, QStringLiteral("Reference Ground-water Concentration (mg/L)"));
    rgcHeading_->setWordWrap(true);
    durationHeading_ = MakeLabel(tab, QStringLiteral("Exposure Duration (yr)"));
    durationHeading_->setWordWrap(true);
    justificationHeading_ = MakeLabel(tab, QStringLiteral("Justification"));

    options_ = new QButtonGroup(this);
    const QList<ToxStds::Standard>& standards = ToxStds::Standards();
    for (int i = 0; i < standards.size(); ++i) {
        auto* option = new QRadioButton(standards.at(i).caption, tab);
        option->setObjectName(standards.at(i).optionName);
        options_->addButton(option, i);
        optionButtons_.append(option);
        if (i < kReferenceCount) {
            // Each reference option's name, less its last six characters, is the prefix of the
            // object names of its two boxes.
            const QString prefix = standards.at(i).optionName.chopped(6);
            rgcBoxes_.append(MakeBox(tab, prefix + QStringLiteral("RGCBox"), QString(),
                                     QStringLiteral("Reference Ground-water Concentration (mg/L)")));
            // The duration comes fixed with the standard; only the reference value depends on the
            // constituent.
            durationBoxes_.append(MakeBox(tab, prefix + QStringLiteral("DurationBox"), standards.at(i).duration,
                                          QStringLiteral("Exposure Duration (yr)")));
            durationBoxes_.last()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    UDRGCBox = MakeEntry(tab, QStringLiteral("UDRGCBox"), QStringLiteral("Reference Ground-water Concentration (mg/L)"));
    UDDurationBox = MakeEntry(tab, QStringLiteral("UDDurationBox"), QStringLiteral("Exposure Duration (yr)"));
    UDDurationBox->setAlignment(Qt::AlignRight);
    UDJustificationBox = MakeEntry(tab, QStringLiteral("UDJustificationBox"), QStringLiteral("Justification"));
    hint_ = MakeLabel(tab, QStringLiteral("Select the desired standard by clicking its radio button.  Click the "
                                          "\"Apply Standards\" button to save your selection."));
    hint_->setWordWrap(true);

    BackButton = PageKit::MakeButton(this, QStringLiteral("BackButton"), QStringLiteral("<< &Previous"));
    SaveButton = PageKit::MakeButton(this, QStringLiteral("SaveButton"), QStringLiteral("&Apply Standard(s)"));
    NextButton = PageKit::MakeButton(this, QStringLiteral("NextButton"), QStringLiteral("&Next >>"));
    // Tab order runs down the grid, through every option in list order, then the three user
    // entries and the buttons; the framed boxes are labels and take no focus.
    QWidget* last = StdGrid;
    for (int i = 0; i < optionButtons_.size(); ++i) {
        QWidget::setTabOrder(last, optionButtons_.at(i));
        last = optionButtons_.at(i);
    }
    for (QWidget* next : {static_cast<QWidget*>(UDRGCBox), static_cast<QWidget*>(UDDurationBox),
                          static_cast<QWidget*>(UDJustificationBox), static_cast<QWidget*>(BackButton),
                          static_cast<QWidget*>(SaveButton), static_cast<QWidget*>(NextButton)}) {
        QWidget::setTabOrder(last, next);
        last = next;
    }

    connect(SaveButton, &QPushButton::clicked, this, &frmLAEToxStds3::Apply);
    connect(BackButton, &QPushButton::clicked, this, &frmLAEToxStds3::Previous);
    connect(NextButton, &QPushButton::clicked, this, &frmLAEToxStds3::Next);
    PageKit::StepOnTabClick(this, SSTab1, 2, [this] { Previous(); }, [this] { Next(); });
    PageKit::RelayoutOnResize(SSTab1->TabPage(2), [this] { LayoutControls(); });
}

// Keeps the grid's cell moves and the strip's tab clicks from reaching this page's handlers while
// its members are torn down.
frmLAEToxStds3::~frmLAEToxStds3()
{
    SSTab1->blockSignals(true);
    StdGrid->blockSignals(true);
}

void frmLAEToxStds3::FormLoad()
{
    BusyPointer busy;
    ApplyLayout();
    // A constituent with no standard stored shows "Not Yet Selected".
    const auto standardText = [](const QVariant& name) { return name.isNull() ? kNotSelected : name.toString(); };
    QSqlQuery parents =
        Db::Run(QStringLiteral("SELECT [CAS], [ChemicalName], [Standard_Name] FROM [LocChems] ORDER BY rowid"));
    // The blocker lasts to the end of the function, so neither adding rows nor selecting the first
    // one calls FillPanel; it is called once explicitly below.
    const QSignalBlocker quiet(StdGrid);
    while (parents.next()) {
        const int cas = parents.value(0).toInt();
        // The "Parent" mark depends on DChemicals listing any daughter for this CAS, not on
        // whether LocDChems rows follow it in the grid.
        const bool forms = Db::Scalar(QStringLiteral("SELECT 1 FROM [DChemicals] WHERE [ParentCAS] = ? LIMIT 1"),
                                      {cas}).isValid();
        // Cells are separated by tabs: the related mark, "CAS name", then the standard; parent
        // rows leave the hidden Parent column empty.
        StdGrid->AddItem((forms ? QStringLiteral("Parent") : QString()) + QLatin1Char('\t') +
                         zelk::Display::FormatCAS(cas) + QLatin1Char(' ') + parents.value(1).toString() +
                         QLatin1Char('\t') + standardText(parents.value(2)));
        // The daughters are added right after their parent, indented in the first column, and
        // carry the parent's CAS in the hidden column.
        QSqlQuery daughters = Db::Run(QStringLiteral("SELECT [CAS], [ChemicalName], [Standard_Name], [Parent_CAS] "
                                                     "FROM [LocDChems] WHERE [Parent_CAS] = ? ORDER BY rowid"),
                                      {cas});
        while (daughters.next())
            StdGrid->AddItem(QStringLiteral("   Daughter\t") + zelk::Display::FormatCAS(daughters.value(0).toInt()) +
                             QLatin1Char(' ') + daughters.value(1).toString() + QLatin1Char('\t') +
                             standardText(daughters.value(2)) + QLatin1Char('\t') +
                             zelk::Display::FormatCAS(daughters.value(3).toInt()));
    }
    // The constituent list tab cannot be reached from this page.
    SSTab1->SetTabEnabled(0, false);
    if (StdGrid->Rows() > 0) {
        StdGrid->setCurrentCell(0, kConstituentCol);
        FillPanel();
    }
}

// An exclusive group will not let its checked button be unchecked, so exclusivity is lifted while
// every option is cleared.
void frmLAEToxStds3::ClearOptions()
{
    options_->setExclusive(false);
    for (QRadioButton* option : optionButtons_)
        option->setChecked(false);
    options_->setExclusive(true);
}

void frmLAEToxStds3::FillPanel()
{
    const int row = StdGrid->currentRow();
    if (row < 0)
        return;
    const QString constituent = StdGrid->CellText(row, kConstituentCol);
    // The CAS is the text before the first space of the "CAS name" cell that FormLoad built.
    const int cas = zelk::Display::ParseCAS(constituent.section(QLatin1Char(' '), 0, 0));
    ChemLabel->setText(constituent);
    const bool daughter = !StdGrid->CellText(row, kParentCol).isEmpty();

    // Everything from the row shown before is cleared first, so a constituent with nothing stored
    // shows an empty panel.
    ClearOptions();
    UDRGCBox->clear();
    UDDurationBox->clear();
    UDJustificationBox->clear();

    const QList<QSqlRecord> found =
        Db::Rows(QStringLiteral("SELECT * FROM [Chemical Data] WHERE [CAS] = ? LIMIT 1"), {cas});
    // With no [Chemical Data] row, an empty record stands in and each reference column is tested
    // on it.
    const QSqlRecord chemical = found.isEmpty() ? QSqlRecord() : found.first();
    const QList<ToxStds::Standard>& standards = ToxStds::Standards();
    // A reference option, and its two boxes, are enabled only when this constituent has a value in
    // that standard's column. The value is narrowed to float before it is formatted.
    for (int i = 0; i < kReferenceCount; ++i) {
        const bool known = !Db::IsNull(chemical, standards.at(i).column);
        optionButtons_.at(i)->setEnabled(known);
        rgcBoxes_.at(i)->setEnabled(known);
        durationBoxes_.at(i)->setEnabled(known);
        rgcBoxes_.at(i)->setText(known ? zelk::Display::FormatValue(static_cast<float>(
                                             Db::Number(chemical, standards.at(i).column)))
                                       : QString());
        durationBoxes_.at(i)->setText(known ? standards.at(i).duration : QString());
    }

    // A daughter's stored choice is in LocDChems and a parent's is in LocChems; only the first row
    // for the CAS is read.
    const QList<QSqlRecord> stored = Db::Rows(
        daughter ? QStringLiteral("SELECT * FROM [LocDChems] WHERE [CAS] = ? ORDER BY rowid LIMIT 1")
                 : QStringLiteral("SELECT * FROM [LocChems] WHERE [CAS] = ? ORDER BY rowid LIMIT 1"),
        {cas});
    if (stored.isEmpty())
        return;
    const QSqlRecord& standard = stored.first();
    const QVariant name = standard.value(QStringLiteral("Standard_Name"));
    if (name.isNull())
        return;
    // The stored Standard_Name is matched against each standard's storedName, and the first match
    // is checked. An unknown name leaves every option unchecked.
    for (int i = 0; i < standards.size(); ++i) {
        if (standards.at(i).storedName != name.toString())
            continue;
        optionButtons_.at(i)->setChecked(true);
        // The typed boxes are refilled for the user-defined option, and for "all available" only
        // when a Standard_Value was stored with it.
        const bool userValues = static_cast<ToxStds::Option>(i) == ToxStds::Option::UserDefined ||
                                (static_cast<ToxStds::Option>(i) == ToxStds::Option::AllAvailable &&
                                 !Db::IsNull(standard, QStringLiteral("Standard_Value")));
        if (userValues) {
            const auto text = [&standard](const char* column) {
                return zelk::Display::StoredText(standard.value(QString::fromLatin1(column)));
            };
            UDRGCBox->setText(text("Standard_Value"));
            UDJustificationBox->setText(text("Standard_Justification"));
            UDDurationBox->setText(text("Exposure_Duration"));
        }
        break;
    }
}

void frmLAEToxStds3::Apply()
{
    const int row = StdGrid->currentRow();
    if (row < 0)
        return;
    // The option stays empty when no button is checked, because checkedId is -1 then.
    ToxStds::Entries entries{std::nullopt, UDRGCBox->text(), UDDurationBox->text(), UDJustificationBox->text()};
    if (options_->checkedId() >= 0)
        entries.option = static_cast<ToxStds::Option>(options_->checkedId());
    const QString casText = StdGrid->CellText(row, kConstituentCol).section(QLatin1Char(' '), 0, 0);
    const int cas = zelk::Display::ParseCAS(casText);
    QVariant reference;
    // Only the five reference options need a value from [Chemical Data]; user-defined and later
    // options pass a null reference to Decide.
    if (entries.option && static_cast<int>(*entries.option) < kReferenceCount) {
        const QString column = ToxStds::Standards().at(static_cast<int>(*entries.option)).column;
        const Db::RowSet found =
            Db::Rows(QStringLiteral("SELECT * FROM [Chemical Data] WHERE [CAS] = ? LIMIT 1"), {cas});
        // A standard stored without its value would be judged against nothing.
        if (found.Failed()) {
            MessageBox::Show(QStringLiteral("The standard could not be read from the constituent database; "
                                            "nothing was changed.\r\n\r\n") + found.Error(),
                             MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical);
            return;
        }
        // A CAS with no [Chemical Data] row leaves the reference null, and Decide judges that
        // case.
        if (!found.isEmpty())
            reference = found.first().value(column);
    }
    // Decide returns either a refusal naming the entry to correct, or a standard to store with an
    // optional note.
    const ToxStds::Decision decision = ToxStds::Decide(entries, reference);
    const auto show = [](const ToxStds::Message& message) {
        MessageBox::Show(message.text, MessageBox::Buttons::Ok, message.title,
                         message.information ? MessageBox::Icon::Information : MessageBox::Icon::None);
    };
    // On a refusal nothing is stored and the grid keeps its old text.
    if (decision.refusal) {
        show(*decision.refusal);
        ReturnToRefused(decision.refused);
        return;
    }
    // A note is only informative; the standard is still stored after it is dismissed.
    if (decision.note)
        show(*decision.note);
    QString error;
    if (!ToxStds::StoreStandard(cas, decision.standard, &error)) {
        MessageBox::Show(QStringLiteral("The standard could not be stored in the analysis database; "
                                        "nothing was changed.\r\n\r\n") + error,
                         MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical);
        return;
    }
    // A standard is an input of the analysis: closing must ask before it is lost.
    Analysis::MarkAnalysisChanged();
    // Every row whose CAS text matches gets the new name, not only the current row, so each row
    // that lists this constituent shows the same standard.
    for (int r = 0; r < StdGrid->Rows(); ++r)
        if (StdGrid->CellText(r, kConstituentCol).section(QLatin1Char(' '), 0, 0) == casText)
            StdGrid->SetCellText(r, kStandardCol, decision.standard.name);
}

void frmLAEToxStds3::ReturnToRefused(ToxStds::Entry entry)
{
    // The keyboard goes where the refusal is corrected, with a refused text selected to be
    // typed over; a missing choice goes to the options.
    if (entry == ToxStds::Entry::Option) {
        // Focus goes to the first enabled option. If none is enabled, the focus stays where it
        // was.
        for (QRadioButton* option : std::as_const(optionButtons_)) {
            if (option->isEnabled()) {
                option->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        return;
    }
    // Rgc and Duration map to their entries; any other entry goes to the justification box.
    QLineEdit* box = entry == ToxStds::Entry::Rgc        ? UDRGCBox
                     : entry == ToxStds::Entry::Duration ? UDDurationBox
                                                         : UDJustificationBox;
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

void frmLAEToxStds3::Next()
{
    // The strip stays on this page's tab whatever tab click led here, and that change sends no
    // signal.
    SSTab1->SetCurrentTabSilently(2);
    // A pending edit is committed before the rows are read.
    StdGrid->CommitPendingEdit();
    int firstMissing = -1;
    for (int row = 0; row < StdGrid->Rows(); ++row) {
        if (StdGrid->CellText(row, kStandardCol) != kNotSelected)
            continue;
        // Every unfinished row is marked, but only the first becomes current.
        StdGrid->SetCellStyle(row, kStandardCol, QStringLiteral("Missing"));
        if (firstMissing < 0)
            firstMissing = row;
    }
    if (firstMissing >= 0) {
        {
            // Signals are blocked and FillPanel is called directly, so the panel is refilled once,
            // even when that row was already current and the grid would emit nothing.
            const QSignalBlocker quiet(StdGrid);
            StdGrid->setCurrentCell(firstMissing, kConstituentCol);
        }
        FillPanel();
        MessageBox::Show(QStringLiteral("You must select a toxicity standard for each constituent of concern (all "
                                        "parents and daughters)\r\nand click on the 'Apply Standard(s)' button."),
                         MessageBox::Buttons::Ok, QStringLiteral("Missing Information"),
                         MessageBox::Icon::Information);
        return;
    }
    // The input summary comes with the model runs; until it is there, Next ends after its checks.
    if (Forms::IsRegistered(QStringLiteral("frmLAEInSum")))
        NavigateTo(QStringLiteral("frmLAEInSum"));
}

void frmLAEToxStds3::Previous()
{
    StdGrid->CommitPendingEdit();
    NavigateTo(QStringLiteral("frmLAEChemProps"));
}

bool frmLAEToxStds3::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StdGrid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Nothing can be typed into the grid; moving about in it and Ctrl+C still work.
        if (!key->text().isEmpty() && key->text().at(0).isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return true;
    }
    return WizardPage::eventFilter(watched, event);
}

void frmLAEToxStds3::FormResize()
{
    WizardPage::FormResize();
    // Last, the page takes back the window state its resize recorded, 2 for a maximised
    // window and 0 for any other: a maximised page stays so, a minimised one becomes
    // normal again. Once the minimising has finished, not in the middle of it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (WindowStateCode() == 1 && WindowLayout::Get().wizardWindowState != 2)
                FrameWindow()->showNormal();
        },
        Qt::QueuedConnection);
}

void frmLAEToxStds3::LayoutControls()
{
    PageKit::PlaceStripAndButtons(this, SSTab1, BackButton, NextButton, SaveButton);
    QWidget* tab = SSTab1->TabPage(2);
    const auto px = [](int twips) { return Twips::ToPixels(twips); };
    const int margin = px(120);
    const int optionIndent = px(450);
    // One row height fits both a radio caption and an entry, so each option row lines up with its
    // boxes.
    const int rowHeight = std::max(optionButtons_.first()->sizeHint().height(), UDRGCBox->sizeHint().height());
    int optionWidth = 0;
    for (const QRadioButton* option : std::as_const(optionButtons_))
        optionWidth = std::max(optionWidth, option->sizeHint().width());
    // A box column is never narrower than its heading's shortest wrapped form.
    const int rgcMinimum = std::max(px(870), rgcHeading_->minimumSizeHint().width());
    const int durationMinimum = std::max(px(600), durationHeading_->minimumSizeHint().width());
    // Height of the header, GridFit::kRowsInView rows and the grid's top and bottom frame.
    const int gridMinimum = StdGrid->horizontalHeader()->height() +
                            GridFit::kRowsInView * StdGrid->verticalHeader()->defaultSectionSize() +
                            2 * StdGrid->frameWidth();
    // The option captions, the boxes and their headings whole, the grid with a few rows.
    const int minimumWidth = 2 * margin + optionIndent + optionWidth + px(120) + rgcMinimum + px(240) +
                             durationMinimum + px(240) + px(1500);
    // Kept at one or more, so heightForWidth is never asked about a zero or negative width.
    const int minimumText = std::max(minimumWidth - 2 * margin, 1);
    // Sums the page from top to bottom: instructions, grid, title, a two-line heading, every
    // option row, and the hint, with their gaps.
    const int minimumHeight = px(60) + instructions_->heightForWidth(minimumText) + px(60) + gridMinimum + px(60) +
                              title_->sizeHint().height() + px(60) + 2 * rgcHeading_->sizeHint().height() + px(30) +
                              static_cast<int>(optionButtons_.size()) * rowHeight + px(60) +
                              hint_->heightForWidth(minimumText) + px(45);
    PageKit::SetContentMinimum(tab, QSize(minimumWidth, minimumHeight));

    const int width = std::max(tab->width() - 2 * margin, 1);
    instructions_->setGeometry(margin, px(60), width, instructions_->heightForWidth(width));

    // From the bottom up, as the option rows stack above the hint.
    const int hintHeight = hint_->heightForWidth(width);
    const int hintTop = tab->height() - hintHeight - px(45);
    hint_->setGeometry(margin, hintTop, width, hintHeight);
    // The value column starts at 35% of the width, but never over the widest option caption. For
    // example, a width of 1000 px puts it at margin + 350 unless the captions need more room.
    const int rgcLeft = std::max(margin + width * 35 / 100, margin + optionIndent + optionWidth + px(120));
    const int rgcWidth = std::max(width * 12 / 100, rgcMinimum);
    const int durationLeft = rgcLeft + rgcWidth + std::max(width * 8 / 100, px(240));
    const int durationWidth = std::max(width * 8 / 100, durationMinimum);
    const int justificationLeft = durationLeft + durationWidth + std::max(width * 4 / 100, px(240));
    // The justification entry takes whatever width is left, and never less than 1.
    const int justificationWidth = std::max(margin + width - justificationLeft, 1);
    // Layout starts one row above the hint and moves up one row per option, from the last option
    // to the first.
    int top = hintTop - px(60) - rowHeight;
    for (int i = static_cast<int>(optionButtons_.size()) - 1; i >= 0; --i) {
        optionButtons_.at(i)->setGeometry(margin + optionIndent, top, rgcLeft - margin - optionIndent, rowHeight);
        if (i < kReferenceCount) {
            // The framed boxes are inset one pixel at the top and bottom so they look no taller
            // than the entries.
            rgcBoxes_.at(i)->setGeometry(rgcLeft, top + 1, rgcWidth, rowHeight - 2);
            durationBoxes_.at(i)->setGeometry(durationLeft, top + 1, durationWidth, rowHeight - 2);
        } else if (static_cast<ToxStds::Option>(i) == ToxStds::Option::UserDefined) {
            UDRGCBox->setGeometry(rgcLeft, top, rgcWidth, rowHeight);
            UDDurationBox->setGeometry(durationLeft, top, durationWidth, rowHeight);
            UDJustificationBox->setGeometry(justificationLeft, top, justificationWidth, rowHeight);
        }
        // After the first option, top is not moved again, so optionsTop is the top of the first
        // option row.
        if (i > 0)
            top -= rowHeight;
    }
    const int optionsTop = top;
    // The headings are a little wider than their boxes, into the gaps beside them.
    const int rgcHeadingWidth = rgcWidth + std::min(width * 6 / 100, durationLeft - rgcLeft - rgcWidth);
    const int durationHeadingWidth = durationWidth + std::min(width * 4 / 100, justificationLeft - durationLeft -
                                                                                   durationWidth);
    const int headingHeight = std::max(rgcHeading_->heightForWidth(rgcHeadingWidth),
                                       durationHeading_->heightForWidth(durationHeadingWidth));
    const int headingTop = optionsTop - headingHeight - px(30);
    rgcHeading_->setGeometry(rgcLeft - (rgcHeadingWidth - rgcWidth) / 2, headingTop, rgcHeadingWidth, headingHeight);
    durationHeading_->setGeometry(durationLeft - (durationHeadingWidth - durationWidth) / 2, headingTop,
                                  durationHeadingWidth, headingHeight);
    const int lineHeight = justificationHeading_->sizeHint().height();
    justificationHeading_->setGeometry(justificationLeft, optionsTop - lineHeight - px(30), justificationWidth,
                                       lineHeight);
    // The "Select Standard" heading shares its bottom edge with the two-line headings beside it.
    selectHeading_->setGeometry(margin + px(510), headingTop + headingHeight - lineHeight,
                                selectHeading_->sizeHint().width(), lineHeight);
    const int titleHeight = title_->sizeHint().height();
    const int titleTop = headingTop - titleHeight - px(60);
    title_->setGeometry(margin + px(400), titleTop, title_->sizeHint().width(), titleHeight);
    // A long constituent name takes a second line rather than losing its end.
    const int chemLeft = title_->x() + title_->width() + px(120);
    const int chemWidth = std::max(margin + width - chemLeft, 1);
    // Wrapping is turned on only when the text is wider than the room left of the title; ChemLabel
    // then grows upward from the title's bottom edge.
    ChemLabel->setWordWrap(ChemLabel->sizeHint().width() > chemWidth);
    const int chemHeight = std::max(titleHeight, ChemLabel->wordWrap() ? ChemLabel->heightForWidth(chemWidth) : 0);
    ChemLabel->setGeometry(chemLeft, titleTop + titleHeight - chemHeight, chemWidth, chemHeight);

    const int gridTop = instructions_->y() + instructions_->height() + px(60);
    // The grid fills the space between the instructions and the constituent name, and is never
    // less than 1 px tall.
    StdGrid->setGeometry(margin, gridTop, width, std::max(ChemLabel->y() - gridTop - px(60), 1));
}
