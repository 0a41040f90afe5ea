#pragma once

#include "shell/WizardPage.h"
#include "tier2_runs/RunList.h"

#include "core/Database.h"
#include "core/ModelInputFiles.h"

#include <QPointer>

#include <memory>
#include <optional>

class DataGrid;
class QLabel;
class QMdiSubWindow;
class QPushButton;

// "Tier 2 Evaluation - Run Manager (24)": lists every constituent and daughter product
// with what earlier runs still justify, each time the page becomes the active child
// window, and runs the groundwater model for what is left open.
class frmLAERunManager : public WizardPage {
    Q_OBJECT

public:
    frmLAERunManager();

    void FormLoad() override;
    bool FormQueryUnload() override;

    // The liner cells in use: 3, or 1 for a land application unit or user-defined infiltration.
    int nLiner = 3;
    // The name of the constituent whose model run was started last.
    QString chemTemp;

    // The run-list columns.
    enum Column { Index, Cas, ChemicalName, Type, ParentCas, RunStatus, FirstLiner };

    // Rebuilds the site files, the run list and the results tables (nothing while runs are under way).
    void Activate();
    // Runs the model for every row and liner left open.
    void cmd_StartVASK_Click();
    bool IsRunning() const { return running_; }

protected:
    void LayoutControls() override;

private:
    enum class RunEnd { Judged, Abandoned };
    // A model run: its row and liner, and whether its process started.
    struct Launch {
        int row = -1;
        int liner = -1;
        bool started = false;
    };

    void SubWindowActivated(QMdiSubWindow* window);
    void StyleLinerCells(int row);
    void SetLinerCell(int row, int liner, const QString& text);
    RunEnd RunLiner(int row, int liner, bool* protective, bool* abortRow);
    // Writes the run's input file and starts the model on it.
    Launch LaunchRun(int row, int liner);
    // The run that follows the row's liner, by the order of the Start; none after the last.
    std::optional<Launch> NextRun(int row, int liner, bool protective) const;
    void EndRuns();
    // The model's site input files for the page's WMU type; false, with the reason, when
    // one could not be written.
    bool WriteSiteInputFiles(QString* error) const;
    void ReportUnstoredResults(const QString& what, const QString& error);
    void Next();

    QLabel* gridCaption_;
    DataGrid* VaskRunGrid;
    QPushButton* Previous_Button;
    QPushButton* cmd_StartVASK;
    QPushButton* Next_Button;

    RunList::RunSetup setup_;
    QList<RunList::Constituent> rows_;
    std::optional<RunList::InputRows> inputRows_;
    Analysis::ChemInputReads inputReads_;
    // The run started while the page still showed and stored the one before it.
    std::optional<Launch> ahead_;
    QPointer<QMdiSubWindow> lastActive_;
    // The result rows of a Start reach the database together when its runs end.
    std::unique_ptr<Db::Transaction> resultRows_;
    // The rows this Start ran.
    QList<int> ranRows_;
    bool running_ = false;
    bool abandoned_ = false;
};
