/*
 * Lets the user enter a new data source, or double-click a row to take its source, for the row of
 * the constituent page that chose New Source. That page loads this one and hides itself; every
 * close runs FormUnload, which shows it again and clears a source cell still reading New Source.
 * Adding checks both fields and whether the source is stored, stores it, appends it to the
 * constituent page's drop-down and puts its full reference and index in the waiting row. Both
 * pages act on the constituent page's CurrentGrid and its current row.
 */
#include "constituent_db/frmSelSource.h"

#include "constituent_db/ConstituentDatabase.h"
#include "constituent_db/NewConstituentRules.h"
#include "constituent_db/frmNewChem2.h"
#include "platform/DataGrid.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"

#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>

ZELK_REGISTER_FORM(frmSelSource)

namespace {

const QString kMissing = QStringLiteral("Missing");

frmNewChem2* DataPage()
{
    return Forms::Find<frmNewChem2>(QStringLiteral("frmNewChem2"));
}

} // namespace

frmSelSource::frmSelSource() : WizardPage(QStringLiteral("frmSelSource"), Placement::FollowPage)
{
    SetCaption(QStringLiteral("Add New Data Source (20d)"));

    sourceGrid = new DataGrid(this);
    sourceGrid->setObjectName(QStringLiteral("sourceGrid"));
    sourceGrid->setAccessibleName(QStringLiteral("New data source"));
    sourceGrid->SetColumns({QStringLiteral("Data Source"), QStringLiteral("Data Source (Full Entry)")});
    sourceGrid->horizontalHeader()->setStretchLastSection(true);
    // The Missing style marks fields that are empty or already stored.
    sourceGrid->AddStyleSet(kMissing, sourceGrid->palette().color(QPalette::Text), QColor(255, 0, 0));
    connect(sourceGrid, &QTableWidget::cellDoubleClicked, this, &frmSelSource::sourceGrid_DblClick);

    lblHelp = new QLabel(QStringLiteral("Double-click on either the 'Data Source' or 'Data Source (Full Entry)' of the "
                                        "appropriate data source to make your selection and return to the previous "
                                        "screen"),
                         this);
    lblHelp->setObjectName(QStringLiteral("lblHelp"));
    lblHelp->setWordWrap(true);
    QFont bold = lblHelp->font();
    bold.setBold(true);
    lblHelp->setFont(bold);

    cmdUpdate = new QPushButton(QStringLiteral("Add New Source"), this);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdUpdate, &QPushButton::clicked, this, &frmSelSource::cmdUpdate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Unload(); });
    SetEscapeButton(cmdCancel);
    setTabOrder(sourceGrid, cmdUpdate);
    setTabOrder(cmdUpdate, cmdCancel);
}

void frmSelSource::FormLoad()
{
    // A fixed dialog border with a close box only.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(FrameWindow())) {
        frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        frame->setOption(QMdiSubWindow::RubberBandResize, false);
    }
    ApplyLayout();
    // The frame is fixed at its laid-out size, so the geometry LayoutControls sets is the one
    // kept.
    FrameWindow()->setFixedSize(FrameWindow()->size());
    sourceGrid->RemoveAll();
    // Each load starts from one blank row to type into.
    sourceGrid->AddItem(QStringLiteral("\t"));
    sourceGrid->setCurrentCell(0, 0);
}

void frmSelSource::cmdUpdate_Click()
{
    sourceGrid->CommitPendingEdit();
    // With no current row (-1) the first row is read.
    const int row = std::max(sourceGrid->currentRow(), 0);
    const QString source = sourceGrid->CellText(row, 0);
    const QString fullSource = sourceGrid->CellText(row, 1);
    // Earlier marks are cleared before the checks mark again.
    sourceGrid->SetCellStyle(row, 0, QString());
    sourceGrid->SetCellStyle(row, 1, QString());
    if (source.isEmpty()) {
        MessageBox::Show(QStringLiteral("The 'Data Source' is Missing"));
        sourceGrid->SetCellStyle(row, 0, kMissing);
        return;
    }
    if (fullSource.isEmpty()) {
        MessageBox::Show(QStringLiteral("The 'Data Source (Full entry)' is missing"));
        sourceGrid->SetCellStyle(row, 1, kMissing);
        return;
    }
    const Db::Lookup<bool> stored = ConstituentDb::SourceStored(source);
    // A source that could not be looked for might be stored already.
    if (stored.failed) {
        MessageBox::Show(NewConstituentRules::UnreadableMessage(stored.error), MessageBox::Buttons::Ok, QString(),
                         MessageBox::Icon::Critical);
        return;
    }
    // A lookup with no value counts as not stored.
    if (stored.value.value_or(false)) {
        MessageBox::Show(QStringLiteral("Reference already present in database.\r\nMake a new entry."));
        sourceGrid->SetCellStyle(row, 0, kMissing);
        sourceGrid->SetCellStyle(row, 1, kMissing);
        return;
    }
    QString error;
    const auto added = ConstituentDb::AddSource(source, fullSource, Db::Connection(), &error);
    if (!added) {
        MessageBox::Show(QStringLiteral("The new source could not be stored.\r\n") + error, MessageBox::Buttons::Ok,
                         QString(), MessageBox::Icon::Critical);
        return;
    }
    if (frmNewChem2* page = DataPage()) {
        page->AppendSource(added->source, added->fullSource);
        if (DataGrid* grid = page->CurrentGrid())
            page->SetRowSource(grid, grid->currentRow(), added->fullSource, added->index);
    }
    Unload();
}

void frmSelSource::sourceGrid_DblClick()
{
    // Reads column 0 of the current row whichever column was double-clicked; no index is passed,
    // so the row's recorded index stays.
    const QString text = sourceGrid->CellText(std::max(sourceGrid->currentRow(), 0), 0);
    if (frmNewChem2* page = DataPage()) {
        if (DataGrid* grid = page->CurrentGrid())
            page->SetRowSource(grid, grid->currentRow(), text, std::nullopt);
    }
    ShowDataPage();
    Unload();
}

void frmSelSource::FormUnload()
{
    frmNewChem2* page = DataPage();
    if (!page)
        return;
    // A row left asking for a new source gets none.
    if (DataGrid* grid = page->CurrentGrid(); grid && grid->CellText(grid->currentRow(), 2) == "New Source")
        page->SetRowSource(grid, grid->currentRow(), QString(), std::nullopt);
    ShowDataPage();
}

void frmSelSource::ShowDataPage()
{
    if (frmNewChem2* page = DataPage()) {
        page->FrameWindow()->show();
        page->FrameWindow()->raise();
    }
}

void frmSelSource::LayoutControls()
{
    const int width = WidthTwips();
    const int height = HeightTwips();
    if (width <= 0 || height <= 0 || WindowStateCode() == 1)
        return;
    auto px = [](double twips) { return Twips::ToPixels(twips); };
    const int buttonHeight = 375;
    const int buttonWidth = 1800;
    const int left = 120;
    const int gridWidth = std::max(width - 500, 0);
    // The help text's designed place falls on the buttons: the grid leaves it room above them.
    const int labelHeight = Twips::FromPixels(lblHelp->heightForWidth(px(gridWidth)));
    // The buttons sit at the bottom edge of the page's inside, which has no caption bar.
    const int gridHeight = std::max(Twips::FromPixels(this->height()) - buttonHeight - 420, 0);
    // For an inside 4000 twips high with a 400-twip label: gridHeight 3205, grid 2685 high from
    // 120, label from 2865, buttons at 3505 ending 120 above the bottom.
    const int gridShown = std::max(gridHeight - labelHeight - 120, 0);
    sourceGrid->setGeometry(px(left), px(120), px(gridWidth), px(gridShown));
    sourceGrid->setColumnWidth(0, px(gridWidth) / 3);
    cmdUpdate->setGeometry(px(left), px(gridHeight + 300), px(buttonWidth), px(buttonHeight));
    cmdCancel->setGeometry(px(left + gridWidth - buttonWidth), px(gridHeight + 300), px(buttonWidth),
                           px(buttonHeight));
    lblHelp->setGeometry(px(left), px(120 + gridShown + 60), px(gridWidth), px(labelHeight));
}
