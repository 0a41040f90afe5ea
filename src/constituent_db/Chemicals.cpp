/*
 * A constituent browser page: a CAS-number list and a name list each pick one constituent from the
 * constituent database, and two three-column grids (parameter, value, data source) show its
 * physical properties and its reference ground-water values. FormLoad fills both lists and the
 * grids' row labels, and sets listsReady_ true only once they are in place. Choosing in either
 * list clears the grids, looks the constituent up, sets the other list to match with listsReady_
 * false so the other handler returns at once, then fills both grids. Moving onto a Data Source
 * cell that has text keeps that text and enables Full Source, which shows the full source found
 * for it. LayoutControls places every control in twips from the window's size and asks for a
 * height at which both grids show their rows.
 */
#include "constituent_db/Chemicals.h"

#include "constituent_db/ConstituentDatabase.h"
#include "core/Database.h"
#include "core/Display.h"
#include "platform/BusyPointer.h"
#include "platform/FlexGrid.h"
#include "platform/GridFit.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

ZELK_REGISTER_FORM(Chemicals)

namespace {

// Numbers show as in the reports: the hydrolysis rate constants in the properties page's
// "Scientific" form, the others with up to six significant digits.
enum class Shown { Number, NumberOrEmpty, Scientific, ConstituentType, Carcinogen };

// One grid row: the label for column 0, the record column its value comes from, how that value is
// shown, and the name passed to PropertySourceText for column 2.
struct GridRow {
    const char* label;
    const char* column;
    const char* sourceRef;   // null: the Data Source cell stays empty
    Shown shown;
};

// Grid rows 1 to 11 of the physical grid, in this order: FormLoad and FillGrids both walk the
// table from grid row 1, so a row's place here is its grid row. The grid is made with 12 rows, the
// header plus these 11.
const GridRow kPhysicalRows[] = {
    {"Constituent type", "ChemicalType", nullptr, Shown::ConstituentType},
    {"Carcinogen?", "Carcinogen", nullptr, Shown::Carcinogen},
    {"Molecular weight (g/mol)", "MWt_Value", "Molwt_Source", Shown::NumberOrEmpty},
    {"Log KOC (distribution coefficient for organic carbon)", "Log Koc", "Log Koc_Source", Shown::Number},
    {"Ka: acid-catalyzed hydrolysis rate constant (/mol/yr)", "Ka", "Ka_Source", Shown::Scientific},
    {"Kn: neutral hydrolysis rate constant (/yr)", "Kn", "Kn_Source", Shown::Scientific},
    {"Kb: base-catalyzed hydrolysis rate constant (/mol/yr)", "Kb", "Kb_Source", Shown::Scientific},
    {"Solubility (mg/L)", "Solubility_Value", "Solubility_Source", Shown::Number},
    {"Diffusivity in air (cm^2/s)", "DA", "DA_Source", Shown::Number},
    {"Diffusivity in water (m^2/yr)", "DW", "DW_Source", Shown::Number},
    {"Henrys law constant (atm-m^3/mol)", "HLC", "HLC_Source", Shown::Number},
};

// Grid rows 1 to 9 of the value grid, made with 10 rows (the header plus these 9); order here is
// order on screen.
const GridRow kValueRows[] = {
    {"Maximum Contaminant Level (mg/L)", "MCL", "MCL_Source", Shown::Number},
    {"HBN - Ingestion, Cancer (mg/L)", "C_Ingest_HBN", "C_Ingest_HBN_Source", Shown::Number},
    {"Carcinogenic Slope Factor - Oral (1/mg/kg-day)", "CSFo", "CSFo_Source", Shown::Number},
    {"HBN - Ingestion, Non-Cancer (mg/L)", "NC_Ingest_HBN", "NC_Ingest_HBN_Source", Shown::Number},
    {"Reference Dose (mg/kg-day)", "RfD", "RfD_Source", Shown::Number},
    {"HBN - Inhalation, Cancer (mg/L)", "C_Inhale_HBN", "C_Inhale_HBN_Source", Shown::Number},
    {"Carcinogenic Slope Factor - Inhalation (1/mg/kg-day)", "CSFi", "CSFi_Source", Shown::Number},
    {"HBN - Inhalation, Non-Cancer (mg/L)", "NC_Inhale_HBN", "NC_Inhale_HBN_Source", Shown::Number},
    {"Reference Concentration (mg/m^3)", "RfC", "RfC_Source", Shown::Number},
};

// Gives the Value cell text for one entry of the record; a missing value shows N/A, except for
// NumberOrEmpty, which leaves the cell empty.
QString ValueText(const QSqlRecord& row, const GridRow& gridRow)
{
    const QString column = QString::fromLatin1(gridRow.column);
    const bool missing = Db::IsNull(row, column);
    switch (gridRow.shown) {
    case Shown::ConstituentType: {
        const QString code = Db::Text(row, column);
        if (code == QLatin1String("O"))
            return QStringLiteral("Organic");
        if (code == QLatin1String("M"))
            return QStringLiteral("Metal");
        // Any code other than exactly O or M shows N/A.
        return QStringLiteral("N/A");
    }
    case Shown::Carcinogen:
        if (missing)
            return QStringLiteral("N/A");
        // The comparison is case-sensitive: any present value other than C shows No.
        return Db::Text(row, column) == QLatin1String("C") ? QStringLiteral("Yes") : QStringLiteral("No");
    case Shown::NumberOrEmpty:
        return missing ? QString() : zelk::Display::FormatConstituentValue(Db::Number(row, column));
    case Shown::Scientific:
        return missing ? QStringLiteral("N/A") : zelk::Display::FormatScientific(Db::Number(row, column));
    case Shown::Number:
        // Plain numbers leave the switch and are formatted after it, with N/A when missing.
        break;
    }
    return missing ? QStringLiteral("N/A") : zelk::Display::FormatConstituentValue(Db::Number(row, column));
}

FlexGrid* NewPropertyGrid(QWidget* parent, const QString& name, const QString& caption, int rows)
{
    auto* grid = new FlexGrid(parent);
    grid->setObjectName(name);
    grid->setAccessibleName(caption);
    grid->SetShape(rows, 3, 1, 0);
    grid->KeepTitlesInView();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setWordWrap(false);
    // Row height is the font height plus 8 pixels; LayoutControls reads this default back to work
    // out how tall each grid must be.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    return grid;
}

} // namespace

Chemicals::Chemicals() : WizardPage(QStringLiteral("Chemicals"), Placement::FirstPage)
{
    SetCaption(QStringLiteral("Constituent Properties Browser"));
    SetHelpContextId(125);

    Label10 = new QLabel(QStringLiteral("Select a constituent by CAS number or name."), this);
    Label10->setObjectName(QStringLiteral("Label10"));

    Label1 = new QLabel(QStringLiteral("CAS Number:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    CASList = new QComboBox(this);
    CASList->setObjectName(QStringLiteral("CASList"));
    CASList->setAccessibleName(QStringLiteral("CAS Number:"));
    Label1->setBuddy(CASList);

    Label2 = new QLabel(QStringLiteral("Constituent Name:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ChemNameList = new QComboBox(this);
    ChemNameList->setObjectName(QStringLiteral("ChemNameList"));
    ChemNameList->setAccessibleName(QStringLiteral("Constituent Name:"));
    Label2->setBuddy(ChemNameList);

    Frame1 = new QGroupBox(QStringLiteral("Physical Properties"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    PhysicalPropsGrid = NewPropertyGrid(Frame1, QStringLiteral("PhysicalPropsGrid"),
                                        QStringLiteral("Physical Properties"), 12);
    Frame2 = new QGroupBox(QStringLiteral("Reference Ground-water Concentration Values"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    ValueGrid = NewPropertyGrid(Frame2, QStringLiteral("ValueGrid"),
                                QStringLiteral("Reference Ground-water Concentration Values"), 10);

    Label3 = new QLabel(
        QStringLiteral("To view a full source, click in the Data Source cell, then click the \"Full Source\" button."),
        this);
    Label3->setObjectName(QStringLiteral("Label3"));

    // Alt+F and Alt+O open the main window's menus.
    RefButton = new QPushButton(QStringLiteral("Full &Source"), this);
    RefButton->setObjectName(QStringLiteral("RefButton"));
    // Full Source stays disabled until a Data Source cell with text becomes current.
    RefButton->setEnabled(false);
    OKButton = new QPushButton(QStringLiteral("O&K"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));

    // A selection made in code runs the handler too; listsReady keeps it from filling twice.
    connect(CASList, &QComboBox::currentIndexChanged, this, &Chemicals::CASList_Click);
    connect(ChemNameList, &QComboBox::currentIndexChanged, this, &Chemicals::ChemNameList_Click);
    // Both grids share one handler, which is told which grid moved.
    for (FlexGrid* grid : {PhysicalPropsGrid, ValueGrid})
        connect(grid, &QTableWidget::currentCellChanged, this,
                [this, grid](int row, int col) { Grid_RowColChange(grid, row, col); });
    connect(RefButton, &QPushButton::clicked, this, &Chemicals::RefButton_Click);
    connect(OKButton, &QPushButton::clicked, this, [this] { Unload(); });

    setTabOrder(CASList, ChemNameList);
    setTabOrder(ChemNameList, PhysicalPropsGrid);
    setTabOrder(PhysicalPropsGrid, ValueGrid);
    // OK stands in the middle, Full Source at the right.
    setTabOrder(ValueGrid, OKButton);
    setTabOrder(OKButton, RefButton);
    SetEscapeButton(OKButton);
}

void Chemicals::FormLoad()
{
    // The column widths below are taken from each grid's width as it stands after ApplyLayout.
    BusyPointer busy;
    ApplyLayout();

    for (int cas : ConstituentDb::CasNumbers())
        CASList->addItem(zelk::Display::FormatCAS(cas));
    ChemNameList->addItems(ConstituentDb::Names());
    CASList->setCurrentIndex(-1);
    ChemNameList->setCurrentIndex(-1);

    for (FlexGrid* grid : {PhysicalPropsGrid, ValueGrid}) {
        // Example: a grid 6000 twips wide gets a Parameter column of 3000 and a Value column of
        // 1020; the stretched last column takes what remains.
        const int width = Twips::FromPixels(grid->width());
        const double shares[] = {0.5, 0.17};
        // The data source takes the rest of the width.
        for (int col = 0; col < 2; ++col)
            grid->SetColumnWidthTwips(col, static_cast<int>(std::lround(width * shares[col])));
        grid->SetTextMatrix(0, 0, QStringLiteral("Parameter"));
        grid->SetTextMatrix(0, 1, QStringLiteral("Value"));
        grid->SetTextMatrix(0, 2, QStringLiteral("Data Source"));
        // The header row is fixed: it is never chosen.
        for (int col = 0; col < 3; ++col)
            grid->item(0, col)->setFlags(Qt::ItemIsEnabled);
    }
    // Labels go in column 0 from row 1, since row 0 is the header.
    int row = 1;
    for (const GridRow& gridRow : kPhysicalRows)
        PhysicalPropsGrid->SetTextMatrix(row++, 0, QString::fromLatin1(gridRow.label));
    row = 1;
    for (const GridRow& gridRow : kValueRows)
        ValueGrid->SetTextMatrix(row++, 0, QString::fromLatin1(gridRow.label));
    ClearChemGrid();

    listsReady_ = true;
    RefButton->setEnabled(false);
}

// Empties the Value and Data Source cells of every row below the header; the labels in column 0
// stay.
void Chemicals::ClearChemGrid()
{
    for (FlexGrid* grid : {PhysicalPropsGrid, ValueGrid}) {
        for (int row = 1; row < grid->Rows(); ++row) {
            grid->SetTextMatrix(row, 1, QString());
            grid->SetTextMatrix(row, 2, QString());
        }
    }
}

// Index -1 means nothing is chosen. The CAS text is parsed back to a number for the lookup; when
// no constituent matches, the grids are left cleared.
void Chemicals::CASList_Click()
{
    if (!listsReady_ || CASList->currentIndex() < 0)
        return;
    ClearChemGrid();
    const auto row = ConstituentDb::ConstituentByCas(zelk::Display::ParseCAS(CASList->currentText())).value;
    if (!row)
        return;
    // With listsReady_ false while the name list is set, ChemNameList_Click returns at once
    // instead of looking the constituent up a second time.
    listsReady_ = false;
    const int name = ChemNameList->findText(Db::Text(*row, QStringLiteral("ChemicalName")),
                                            Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A null name, or one not in the list, leaves the name list's selection as it was.
    if (!Db::IsNull(*row, QStringLiteral("ChemicalName")) && name >= 0)
        ChemNameList->setCurrentIndex(name);
    listsReady_ = true;
    FillGrids(*row);
}

void Chemicals::ChemNameList_Click()
{
    if (!listsReady_ || ChemNameList->currentIndex() < 0)
        return;
    ClearChemGrid();
    const auto row = ConstituentDb::ConstituentByName(ChemNameList->currentText()).value;
    if (!row)
        return;
    listsReady_ = false;
    // The CAS is formatted as the list items were in FormLoad, so the exact, case-sensitive match
    // can find it.
    const int cas = CASList->findText(zelk::Display::FormatCAS(Db::Integer(*row, QStringLiteral("CAS"))),
                                      Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (cas >= 0)
        CASList->setCurrentIndex(cas);
    listsReady_ = true;
    FillGrids(*row);
}

// Writes values and sources in table order from grid row 1; rows without a sourceRef keep the
// empty source that ClearChemGrid left.
void Chemicals::FillGrids(const QSqlRecord& row)
{
    BusyPointer busy;
    const int cas = Db::Integer(row, QStringLiteral("CAS"));
    auto fill = [&](FlexGrid* grid, const auto& rows) {
        int gridRow = 1;
        for (const GridRow& entry : rows) {
            grid->SetTextMatrix(gridRow, 1, ValueText(row, entry));
            if (entry.sourceRef)
                grid->SetTextMatrix(gridRow, 2,
                                    ConstituentDb::PropertySourceText(cas, QString::fromLatin1(entry.sourceRef)));
            ++gridRow;
        }
    };
    fill(PhysicalPropsGrid, kPhysicalRows);
    fill(ValueGrid, kValueRows);
    // A value wider than its column widens it (the grid scrolls sideways if need be).
    for (FlexGrid* grid : {PhysicalPropsGrid, ValueGrid})
        GridFit::WidenToContents(grid, 1);
    // Full Source is disabled after each fill, so a source chosen for an earlier constituent
    // cannot be opened until a cell is chosen again.
    RefButton->setEnabled(false);
}

// Only a Data Source cell (column 2) below the header that holds text enables Full Source; row 0
// or -1 counts as empty. chosenSource_ keeps the last such text after the button is disabled, so
// the button's state is what guards its use.
void Chemicals::Grid_RowColChange(FlexGrid* grid, int row, int col)
{
    const QString text = row >= 1 ? grid->TextMatrix(row, col) : QString();
    if (col == 2 && !text.isEmpty()) {
        chosenSource_ = text;
        RefButton->setEnabled(true);
    } else {
        RefButton->setEnabled(false);
    }
}

void Chemicals::RefButton_Click()
{
    const std::optional<QString> full = ConstituentDb::FullSourceOf(chosenSource_).value;
    // No result, or an empty one, shows N/A.
    MessageBox::Show(full && !full->isEmpty() ? *full : QStringLiteral("N/A"), MessageBox::Buttons::Ok,
                     QStringLiteral("Full Source"), MessageBox::Icon::Information, this);
}

void Chemicals::LayoutControls()
{
    // The rules count in twips from the window's outer size; controls sit in its inside.
    const int width = WidthTwips();
    const int height = HeightTwips();
    // Nothing is placed for a non-positive size or while WindowStateCode is 1.
    if (width <= 0 || height <= 0 || WindowStateCode() == 1)
        return;
    // Every measure below is in twips; px and tw convert at the edges, to pixels for geometry and
    // from pixels for size hints.
    auto px = [](double twips) { return Twips::ToPixels(twips); };
    auto tw = [](int pixels) { return Twips::FromPixels(pixels); };

    Label10->setGeometry(px(120), px(120), px(std::max(width - 400, 1000)), Label10->sizeHint().height());
    const int listTop = 480;
    const int frameLeft = 120;
    const int frameTop = 960;

    // Example: width 9000 gives frame1Width 8730, gridWidth 8490, chemNameWidth 4365 at left 4485,
    // and casWidth 1455 at left 1211 (120 + 1091.25, truncated).
    const int frame1Width = width - 270;
    const int gridWidth = frame1Width - 240;
    const int chemNameWidth = frame1Width / 2;
    const int chemNameLeft = frameLeft + frame1Width - chemNameWidth;
    ChemNameList->setGeometry(px(chemNameLeft), px(listTop), px(chemNameWidth), ChemNameList->sizeHint().height());
    const int label2Width = tw(Label2->sizeHint().width());
    Label2->setGeometry(px(chemNameLeft - label2Width - 45), px(listTop), px(label2Width),
                        ChemNameList->sizeHint().height());
    const int casWidth = chemNameWidth / 3;
    const int casLeft = static_cast<int>(frameLeft + 0.75 * casWidth);
    CASList->setGeometry(px(casLeft), px(listTop), px(casWidth), CASList->sizeHint().height());
    const int label1Width = tw(Label1->sizeHint().width());
    Label1->setGeometry(px(casLeft - label1Width - 45), px(listTop), px(label1Width), CASList->sizeHint().height());

    const int buttonWidth = 1215;
    const int buttonHeight = 375;
    // The buttons sit 900 twips above the bottom: a height of 7000 puts them at 6100.
    const int okTop = height - 900;
    OKButton->setGeometry(px(width / 2 - buttonWidth / 2), px(okTop), px(buttonWidth), px(buttonHeight));

    // Frame1 gets 60% of the height less 1635: a height of 7000 gives 3219. Its grid sits 120 and
    // 255 inside it and is 375 shorter.
    const int frame1Height = static_cast<int>((height - 1635) * 0.6);
    Frame1->setGeometry(px(frameLeft), px(frameTop), px(frame1Width), px(frame1Height));
    PhysicalPropsGrid->setGeometry(px(120), px(255), px(gridWidth), px(std::max(frame1Height - 375, 0)));
    const int frame2Top = frameTop + frame1Height + 45;
    // Label3 goes under Frame2; Frame2 ends its height higher, so that the label keeps clear of the buttons.
    const int label3Height = tw(Label3->sizeHint().height());
    // Frame2 fills the space from its top down to 165 above the buttons, less the label's height;
    // it works out to 0.4 × height − 1089 − label3Height.
    const int frame2Height = okTop - 165 - label3Height - frame2Top;
    Frame2->setGeometry(px(frameLeft), px(frame2Top), px(frame1Width), px(std::max(frame2Height, 0)));
    ValueGrid->setGeometry(px(120), px(255), px(gridWidth), px(std::max(frame2Height - 375, 0)));

    // Both grids show their titles and a few rows whole when the workspace has the room.
    const auto gridNeed = [&](const FlexGrid* grid) {
        return tw(grid->verticalHeader()->defaultSectionSize() * (GridFit::kRowsInView + 1) + 2 * grid->frameWidth());
    };
    // Each height inverts its frame's rule: physicalHeight solves (h − 1635) × 0.6 = need + 375,
    // and valueHeight solves 0.4h − 1089 − label3Height = need + 375, so each grid gets exactly
    // gridNeed at the larger of the two.
    const int physicalHeight = static_cast<int>((gridNeed(PhysicalPropsGrid) + 375) / 0.6) + 1635;
    const int valueHeight = static_cast<int>((gridNeed(ValueGrid) + 375 + 1089 + label3Height) / 0.4);
    // The rules count from the outer window, so the frame's decoration is taken off to give this
    // page's own height.
    const int decoration = FrameWindow()->frameGeometry().height() - this->height();
    SetPreferredSize(QSize(0, px(std::max(physicalHeight, valueHeight)) - decoration));

    const int refWidth = 1455;
    // Full Source has its right edge on the frames' right edge and its top level with OK.
    RefButton->setGeometry(px(frameLeft + frame1Width - refWidth), px(okTop), px(refWidth), px(buttonHeight));
    // Label3 starts where Frame2 ends, in the 165-twip gap above the buttons that Frame2's height
    // leaves for it.
    Label3->setGeometry(px(frameLeft), px(frame2Top + frame2Height), px(frame1Width), Label3->sizeHint().height());
}
