#include "tier2_runs/frmLAERunManager.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/ProgramFolder.h"
#include "platform/DataGrid.h"
#include "platform/GridFit.h"
#include "platform/PageKit.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "shell/frmMain.h"
#include "core/ModelInputFiles.h"
#include "tier2_runs/ModelProcess.h"
#include "core/RunInputs.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlRecord>

ZELK_REGISTER_FORM(frmLAERunManager)

namespace {

// Design widths of the run list's columns; they share out the room the texts leave.
const QList<int> kColumnWidths = {979, 3200, 6376, 2540, 3200, 2170, 2170, 2090, 2170};

// The busy pointer of the runs: the user can go on working while it shows.
class RunPointer {
public:
    RunPointer() { Set(); }
    ~RunPointer() { Release(); }
    RunPointer(const RunPointer&) = delete;
    RunPointer& operator=(const RunPointer&) = delete;
    void Set()
    {
        if (!set_)
            QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        set_ = true;
    }
    void Release()
    {
        if (set_)
            QApplication::restoreOverrideCursor();
        set_ = false;
    }

private:
    bool set_ = false;
};

RunPointer* currentPointer = nullptr;

void SetMainCommandsEnabled(bool enabled)
{
    if (frmMain* main = frmMain::Instance())
        main->SetRunCommandsEnabled(enabled);
}

} // namespace

frmLAERunManager::frmLAERunManager()
    : WizardPage(QStringLiteral("frmLAERunManager"), Placement::FollowPage)
{
    SetCaption(QStringLiteral("Tier 2 Evaluation - Run Manager (24)"));
    SetHelpContextId(114);

    VaskRunGrid = new DataGrid(this);
    VaskRunGrid->setObjectName(QStringLiteral("VaskRunGrid"));
    VaskRunGrid->SetColumns({QStringLiteral("Index"), QStringLiteral("CAS"), QStringLiteral("Constituent Name"),
                             QStringLiteral("Related Constituents"), QStringLiteral("Parent CAS"),
                             QStringLiteral("Run Status"), QStringLiteral("No Liner"), QStringLiteral("Single Liner"),
                             QStringLiteral("Composite Liner")});
    // The page finds its columns by these names.
    const QStringList names = {QStringLiteral("Index"),      QStringLiteral("CAS"),
                               QStringLiteral("Chemical Name"), QStringLiteral("Type"),
                               QStringLiteral("Parent CAS"), QStringLiteral("Run Status"),
                               QStringLiteral("No Liner"),   QStringLiteral("Clay Liner"),
                               QStringLiteral("Composite Liner")};
    for (int col = 0; col < VaskRunGrid->Cols(); ++col)
        VaskRunGrid->horizontalHeaderItem(col)->setData(Qt::UserRole, names.at(col));
    PageKit::MakeReadOnly(VaskRunGrid);
    VaskRunGrid->SetColumnVisible(Cas, false);
    VaskRunGrid->SetColumnVisible(ParentCas, false);
    VaskRunGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    VaskRunGrid->horizontalHeader()->setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
    GridFit::Attach(VaskRunGrid, kColumnWidths);
    const QColor base = VaskRunGrid->palette().color(QPalette::Base);
    VaskRunGrid->AddStyleSet(RunList::kProtective, QColor(0, 128, 0), base);
    VaskRunGrid->AddStyleSet(RunList::kNotProtective, QColor(255, 0, 0), base);
    connect(VaskRunGrid, &DataGrid::RowLoaded, this, &frmLAERunManager::StyleLinerCells);

    gridCaption_ = PageKit::MakeGridCaption(this, VaskRunGrid, QString());
    gridCaption_->setObjectName(QStringLiteral("VaskRunGridCaption"));

    Previous_Button = PageKit::MakeButton(this, QStringLiteral("Previous_Button"), QStringLiteral("<<&Previous"));
    cmd_StartVASK = PageKit::MakeButton(this, QStringLiteral("cmd_StartVASK"), QStringLiteral("&Start KRUVASK"));
    Next_Button = PageKit::MakeButton(this, QStringLiteral("Next_Button"), QStringLiteral("&Next>>"));
    connect(Previous_Button, &QPushButton::clicked, this, [this] { NavigateTo(QStringLiteral("frmLAEInSum")); });
    connect(cmd_StartVASK, &QPushButton::clicked, this, &frmLAERunManager::cmd_StartVASK_Click);
    connect(Next_Button, &QPushButton::clicked, this, &frmLAERunManager::Next);
}

void frmLAERunManager::FormLoad()
{
    // The window has no control box: neither a close button nor a close shortcut.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(FrameWindow())) {
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        sub->setSystemMenu(nullptr);
    }
    ApplyLayout();
    // Qt also reports the active child again when the main window regains the focus or a
    // message box closes: only a change of the active child window counts.
    if (QMdiArea* area = Forms::MdiArea()) {
        lastActive_ = area->activeSubWindow();
        connect(area, &QMdiArea::subWindowActivated, this, &frmLAERunManager::SubWindowActivated);
    }
}

void frmLAERunManager::SubWindowActivated(QMdiSubWindow* window)
{
    if (!window)
        return;
    const bool arrived = window == FrameWindow() && lastActive_ != window;
    lastActive_ = window;
    if (arrived)
        Activate();
}

void frmLAERunManager::Activate()
{
    // A Start under way owns the list, the tables and the run folder.
    if (running_ || abandoned_)
        return;
    AnalysisState& state = AnalysisState::Get();
    state.runAborted = false;
    setup_ = RunList::RunSetup::For(state);
    nLiner = setup_.linerCount;

    const QString wmu = state.wmuTypeCode;
    const bool userDefined = setup_.userDefinedInfiltration;
    // The page shows no message on arrival: Start writes the files again and stops there
    // when they still cannot be written.
    WriteSiteInputFiles(nullptr);
    QString words;
    if (wmu == QLatin1String("LF") || wmu == QLatin1String("WP"))
        words = wmu == QLatin1String("LF") ? QStringLiteral("Landfills") : QStringLiteral("Waste Piles");
    else if (wmu == QLatin1String("SI") || wmu == QLatin1String("LAU"))
        words = wmu == QLatin1String("SI") ? QStringLiteral("Surface Impoundments")
                                           : QStringLiteral("Land Treatment Units");

    // Every activation starts from the design captions and columns.
    VaskRunGrid->SetColumnCaption(FirstLiner, QStringLiteral("No Liner"));
    for (int col = FirstLiner; col < FirstLiner + RunList::kMaxLiners; ++col)
        VaskRunGrid->SetColumnVisible(col, col < FirstLiner + nLiner);
    if (userDefined) {
        words += QStringLiteral(" with user defined infiltration");
        if (wmu != QLatin1String("LAU"))
            VaskRunGrid->SetColumnCaption(FirstLiner, QStringLiteral("User Defined Infiltration"));
    }
    gridCaption_->setText(QStringLiteral("KRUVASK Run Status for ") + words);
    VaskRunGrid->setAccessibleName(gridCaption_->text());

    const int changeStatus = Analysis::GetRunChangeStatus();
    const RunList::RunListing listing = RunList::Rebuild(setup_, changeStatus, state);
    // Results the tables could not take must not be processed as if they were there.
    if (listing.failed)
        state.runAborted = true;

    VaskRunGrid->RemoveAll();
    rows_.clear();
    int counter = 0;
    for (const RunList::ListedRow& row : listing.rows) {
        const RunList::Constituent& c = row.constituent;
        const QString type = c.daughter ? QStringLiteral(" Daughter")
                             : c.listsDaughters ? QStringLiteral("Parent")
                                                : QString();
        QStringList cells = {QString::number(++counter), QString::number(c.cas), c.name, type,
                             c.daughter ? QString::number(c.parentCas) : QString(), row.status};
        for (int i = 0; i < nLiner; ++i)
            cells.append(row.cells[i]);
        VaskRunGrid->AddItem(cells.join(QLatin1Char('\t')));
        rows_.append(c);
    }
    if (VaskRunGrid->Rows() > 0)
        VaskRunGrid->setCurrentCell(VaskRunGrid->Rows() - 1, ChemicalName);

    cmd_StartVASK->setEnabled(listing.runNeeded);
    Next_Button->setEnabled(!listing.runNeeded);
    cmd_StartVASK->setText(listing.runNeeded && changeStatus != 0 ? QStringLiteral("&Rerun KRUVASK")
                                                                  : QStringLiteral("&Start KRUVASK"));
    LayoutControls();
    GridFit::Fit(VaskRunGrid);
    if (listing.failed)
        ReportUnstoredResults(QStringLiteral("The results tables could not be rebuilt in the analysis database"),
                              listing.error);
}

bool frmLAERunManager::WriteSiteInputFiles(QString* error) const
{
    const QString& wmu = setup_.wmuCode;
    const QString run = ProgramFolder::RunFolder() + QLatin1Char('/');
    const bool userDefined = setup_.userDefinedInfiltration;
    if (wmu == QLatin1String("LF") || wmu == QLatin1String("WP")) {
        const QString stem = run + (wmu == QLatin1String("LF") ? QStringLiteral("LFSITE") : QStringLiteral("WPSITE"));
        if (userDefined)
            return Analysis::WriteSiteInputFile(stem + QStringLiteral(".DAT"), wmu, QStringLiteral("UD"), error);
        // Both files, even when the first fails.
        const bool noLiner = Analysis::WriteSiteInputFile(stem + QStringLiteral(".DAT"), wmu, QStringLiteral("NL"), error);
        QString clayError;
        const bool clay = Analysis::WriteSiteInputFile(stem + QStringLiteral("_CL.DAT"), wmu, QStringLiteral("CL"),
                                                       noLiner ? error : &clayError);
        return noLiner && clay;
    }
    if (wmu == QLatin1String("SI") || wmu == QLatin1String("LAU")) {
        const QString file = wmu == QLatin1String("SI") ? QStringLiteral("SISITE.DAT") : QStringLiteral("LTSITE.DAT");
        return Analysis::WriteSiteInputFile(run + file, wmu, userDefined ? QStringLiteral("UD") : QStringLiteral("NL"),
                                            error);
    }
    return true;
}

void frmLAERunManager::ReportUnstoredResults(const QString& what, const QString& error)
{
    MessageBox::Show(what + QStringLiteral("; the runs are marked Not Completed.\r\n\r\n") + error,
                     MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical);
}

void frmLAERunManager::StyleLinerCells(int row)
{
    for (int col = FirstLiner; col < FirstLiner + RunList::kMaxLiners; ++col) {
        const QString text = VaskRunGrid->CellText(row, col);
        if (!text.isEmpty())
            VaskRunGrid->SetCellStyle(row, col, text == RunList::kProtective ? RunList::kProtective
                                                                              : RunList::kNotProtective);
    }
}

void frmLAERunManager::SetLinerCell(int row, int liner, const QString& text)
{
    const int col = FirstLiner + liner;
    VaskRunGrid->SetCellText(row, col, text);
    if (text == RunList::kCurrent)
        VaskRunGrid->SetCellStyle(row, col, QString());
    else
        VaskRunGrid->SetCellStyle(row, col, text == RunList::kProtective ? RunList::kProtective
                                                                          : RunList::kNotProtective);
}

void frmLAERunManager::cmd_StartVASK_Click()
{
    if (running_ || abandoned_ || !cmd_StartVASK->isEnabled())
        return;
    AnalysisState& state = AnalysisState::Get();
    QString error;
    // The model must not run on a site file left from other inputs, or on none.
    if (!WriteSiteInputFiles(&error)) {
        MessageBox::Show(QStringLiteral("The model's site input files could not be written; no run was started."
                                        "\r\n\r\n") + error,
                         MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical);
        return;
    }
    // Without a snapshot of these inputs a later change could not be told from them.
    if (!Analysis::SnapshotRunInputs(&error)) {
        MessageBox::Show(QStringLiteral("The run inputs could not be recorded in the analysis database; no run was "
                                        "started.\r\n\r\n") + error,
                         MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Critical);
        return;
    }
    // The rows the input files are written from; none when they could not be read, and
    // then no run can start.
    inputRows_ = RunList::InputRows::Load().value;
    inputReads_ = {};
    ahead_.reset();
    running_ = true;
    RunPointer pointer;
    currentPointer = &pointer;
    ranRows_.clear();

    // What this Start is about to run no longer counts, saved or in the run folder, until
    // a run of it succeeds.
    for (int row = 0; row < rows_.size(); ++row) {
        const QString status = VaskRunGrid->CellText(row, RunStatus);
        if (!status.isEmpty() && status != RunList::kRerunRequired)
            continue;
        for (int i = 0; i < nLiner; ++i)
            if (VaskRunGrid->CellText(row, FirstLiner + i).isEmpty())
                state.voidedResults.insert(RunList::ResultFileName(rows_.at(row), setup_, i).toUpper(), false);
    }
    resultRows_ = std::make_unique<Db::Transaction>();

    cmd_StartVASK->setEnabled(false);
    Previous_Button->setEnabled(false);
    SetMainCommandsEnabled(false);

    bool abortRow = false;
    for (int row = 0; row < rows_.size() && !abandoned_; ++row) {
        VaskRunGrid->setCurrentCell(row, ChemicalName);
        const QString status = VaskRunGrid->CellText(row, RunStatus);
        if (status.isEmpty() || status == RunList::kRerunRequired) {
            ranRows_.append(row);
            VaskRunGrid->SetCellText(row, RunStatus, RunList::kRunning);
            for (int i = 0; i < nLiner; ++i) {
                if (!VaskRunGrid->CellText(row, FirstLiner + i).isEmpty())
                    continue;
                bool protective = false;
                if (RunLiner(row, i, &protective, &abortRow) == RunEnd::Abandoned)
                    break;
                if (protective) {
                    for (int j = i + 1; j < nLiner; ++j)
                        SetLinerCell(row, j, RunList::kProtective);
                    break;
                }
            }
            if (abandoned_)
                break;
        }
        VaskRunGrid->SetCellText(row, RunStatus, abortRow ? RunList::kNotCompleted : RunList::kCompleted);
    }
    currentPointer = nullptr;
    pointer.Release();
    EndRuns();
    running_ = false;
    // A page closed while its runs were under way goes only now that they have unwound.
    if (abandoned_)
        FrameWindow()->deleteLater();
}

frmLAERunManager::Launch frmLAERunManager::LaunchRun(int row, int liner)
{
    const RunList::Constituent& c = rows_.at(row);
    const QString folder = ProgramFolder::RunFolder() + QLatin1Char('/');
    const QString inputPath = folder + RunList::InputFileName(c, setup_, liner);
    // A result file left from an earlier run must not pass for this run's.
    QFile::remove(folder + RunList::ResultFileName(c, setup_, liner));
    // Written over in place, the earlier input file would make the file system put it on the
    // disk at once, while the model waits; a new file goes there in its own time.
    QFile::remove(inputPath);
    // With user-defined infiltration the file's "UD" code keeps the user's rate in it. An
    // input file that could not be written is a run that cannot start: the model must not
    // read an earlier file of the same name.
    const bool written = inputRows_ && Analysis::WriteChemInputFile(inputPath, setup_.wmuCode,
                                                                    setup_.linerCodes.value(liner),
                                                                    inputRows_->Of(c), nullptr, &inputReads_);
    chemTemp = c.name;
    return {row, liner, written && VASKRun::LaunchVask(inputPath, chemTemp) != 0};
}

std::optional<frmLAERunManager::Launch> frmLAERunManager::NextRun(int row, int liner, bool protective) const
{
    if (!protective)
        for (int i = liner + 1; i < nLiner; ++i)
            if (VaskRunGrid->CellText(row, FirstLiner + i).isEmpty())
                return Launch{row, i};
    for (int next = row + 1; next < rows_.size(); ++next) {
        const QString status = VaskRunGrid->CellText(next, RunStatus);
        if (!status.isEmpty() && status != RunList::kRerunRequired)
            continue;
        for (int i = 0; i < nLiner; ++i)
            if (VaskRunGrid->CellText(next, FirstLiner + i).isEmpty())
                return Launch{next, i};
    }
    return std::nullopt;
}

frmLAERunManager::RunEnd frmLAERunManager::RunLiner(int row, int liner, bool* protective, bool* abortRow)
{
    AnalysisState& state = AnalysisState::Get();
    const RunList::Constituent& c = rows_.at(row);
    const QString resultName = RunList::ResultFileName(c, setup_, liner);
    const QString resultPath = ProgramFolder::RunFolder() + QLatin1Char('/') + resultName;
    const int linerValue = setup_.LinerValue(liner);

    if (ahead_ && (ahead_->row != row || ahead_->liner != liner)) {
        // Not the run that was started ahead: it must end before another can start.
        VASKRun::WaitForRunEnd();
        ahead_.reset();
        if (abandoned_)
            return RunEnd::Abandoned;
    }
    const Launch launch = ahead_ ? *ahead_ : LaunchRun(row, liner);
    ahead_.reset();
    const int exitCode = launch.started ? VASKRun::WaitForRunEnd() : -1;
    if (abandoned_)
        return RunEnd::Abandoned;

    RunList::LinerVerdict verdict;
    bool found = false;
    if (launch.started && exitCode == 0 && !QFile::exists(resultPath)) {
        if (currentPointer)
            currentPointer->Release();
        MessageBox::Show(QStringLiteral(" Error : The file ") + resultPath + QStringLiteral(" is missing."),
                         MessageBox::Buttons::Ok, QStringLiteral("ZELK"));
        if (currentPointer && !abandoned_)
            currentPointer->Set();
        if (abandoned_)
            return RunEnd::Abandoned;
        verdict = RunList::FailedRun(c, linerValue);
    } else if (!launch.started || exitCode != 0) {
        verdict = RunList::FailedRun(c, linerValue);
    } else {
        found = true;
        verdict = RunList::Judge(c, RunList::ThresholdsOf(c), VASKRun::ReadSatResults(resultPath), linerValue);
    }
    // The next run starts before this one is shown and stored, so that the model runs
    // while the page does its part; nothing here lets an event in before the row is done.
    if (const std::optional<Launch> next = NextRun(row, liner, verdict.protective))
        ahead_ = LaunchRun(next->row, next->liner);

    if (found) {
        state.voidedResults.insert(resultName.toUpper(), true);
        SetLinerCell(row, liner, RunList::kCurrent);
    }
    SetLinerCell(row, liner, verdict.cellText);
    // A row the database refuses keeps the Start's rows from being committed (EndRuns).
    RunList::AppendResultRows(c, verdict.rows);
    if (verdict.abortRow)
        *abortRow = true;
    if (verdict.runAborted)
        state.runAborted = true;
    *protective = verdict.protective;
    return RunEnd::Judged;
}

void frmLAERunManager::EndRuns()
{
    bool stored = true;
    QString error;
    if (resultRows_) {
        stored = resultRows_->Commit();
        error = resultRows_->Error();
        resultRows_.reset();
    }
    Next_Button->setEnabled(true);
    Previous_Button->setEnabled(true);
    SetMainCommandsEnabled(true);
    if (stored)
        return;
    // None of this Start's results reached the tables.
    AnalysisState::Get().runAborted = true;
    for (const int row : std::as_const(ranRows_))
        if (row < VaskRunGrid->Rows())
            VaskRunGrid->SetCellText(row, RunStatus, RunList::kNotCompleted);
    if (!abandoned_)
        ReportUnstoredResults(QStringLiteral("The model results could not be stored in the analysis database"), error);
}

bool frmLAERunManager::FormQueryUnload()
{
    if (!running_)
        return true;
    // Closing the main window during runs ends the model and abandons the remaining
    // runs; the page itself goes once its Start has unwound.
    abandoned_ = true;
    VASKRun::EndRun();
    if (currentPointer)
        currentPointer->Release();
    EndRuns();
    setAttribute(Qt::WA_DeleteOnClose, false);
    FrameWindow()->setAttribute(Qt::WA_DeleteOnClose, false);
    return true;
}

void frmLAERunManager::Next()
{
    if (Forms::IsRegistered(QStringLiteral("frmLAEOutSum"))) {
        NavigateTo(QStringLiteral("frmLAEOutSum"));
        return;
    }
    StoreLayout();
    Unload();
}

void frmLAERunManager::LayoutControls()
{
    auto px = [](int twips) { return Twips::ToPixels(twips); };
    const int margin = px(120);
    const int buttonWidth = std::max(px(2535), cmd_StartVASK->sizeHint().width());
    const int buttonHeight = px(415);
    const int gridWidth = std::max(width() - 2 * margin, 1);
    const int captionHeight = px(285);
    const int gridHeight = std::max(height() - margin - captionHeight - px(150) - buttonHeight - margin, 1);
    gridCaption_->setGeometry(margin, margin, gridWidth, captionHeight);
    VaskRunGrid->setGeometry(margin, margin + captionHeight, gridWidth, gridHeight);
    const int buttonTop = margin + captionHeight + gridHeight + px(150);
    Previous_Button->setGeometry(margin, buttonTop, buttonWidth, buttonHeight);
    const int nextLeft = margin + gridWidth - buttonWidth;
    Next_Button->setGeometry(nextLeft, buttonTop, buttonWidth, buttonHeight);
    // Half the distance from Previous's left edge to Next's, not the midpoint between them.
    cmd_StartVASK->setGeometry((nextLeft - margin) / 2, buttonTop, buttonWidth, buttonHeight);
}
