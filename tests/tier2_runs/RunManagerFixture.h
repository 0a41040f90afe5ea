#pragma once

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/ProgramFolder.h"
#include "core/TextFile.h"
#include "platform/DataGrid.h"
#include "platform/Forms.h"
#include "support/MainWindowFixture.h"
#include "support/TestProgramFolder.h"
#include "tier2_runs/RunsFixture.h"
#include "tier2_runs/frmLAERunManager.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>

#include <functional>

// The run manager in a main window over the shipped tables, with a stand-in model
// program. The stand-in looks its input file's name up in Run/fake.txt, lines of
// "name exit mcl noncancer cancer user [seconds]": it logs the name to Run/runs.log,
// waits the seconds, writes the result file unless the mcl field reads "nofile"
// ("garbage" writes a file that cannot be read), and ends with the exit code. A name
// it does not find ends with 9 and no file.
class RunManagerFixture : public MainWindowFixture {
protected:
    void SetUp() override
    {
        folder_.ExecuteSql(RunsFixture::kSiteRows);
        folder_.ExecuteSql(QStringLiteral(
            "DELETE FROM [Snapshot of LocChems];\nDELETE FROM [Snapshot of LocDChems];\n"));
        InstallFakeModel();
        MainWindowFixture::SetUp();
        RunsFixture::ResetState(QStringLiteral("SI"));
    }

    void InstallFakeModel()
    {
        folder_.WriteFile(QStringLiteral("Run/KRUVASK_V2.EXE"), R"(#!/bin/sh
in="$2"; run="$3"; base=$(basename "$in" .in)
case "$base" in *_LF*) out="${in%.in}1.sat";; *) out="${in%.in}.sat";; esac
echo "$base" >> "$run/runs.log"
line=$(grep "^$base " "$run/fake.txt" 2>/dev/null | tr -d '\r' | head -1)
[ -n "$line" ] || exit 9
set -- $line
[ -n "$7" ] && sleep "$7"
if [ "$3" = nofile ]; then exit "$2"; fi
if [ "$3" = garbage ]; then printf 'garbage\r\n' > "$out"; exit "$2"; fi
printf '%-24s%6s  realizations\r\n' 'KRUVASK_V2 RESULT FILE' 1 > "$out"
printf ' Realizations: 1   Percentile: 90   Seed: 0\r\n' >> "$out"
i=0; while [ $i -lt 11 ]; do printf ' header\r\n' >> "$out"; i=$((i+1)); done
printf '%6s\r\n' 1 >> "$out"
printf '%-52s%12.4E%12.4E%12.4E%12.4E\r\n' ' 90th percentile' "$3" "$4" "$5" "$6" >> "$out"
exit "$2"
)");
        QFile(RunFile(QStringLiteral("KRUVASK_V2.EXE")))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    static QString RunFile(const QString& name) { return ProgramFolder::RunFolder() + '/' + name; }

    // What the stand-in model does per input file name.
    void Fake(const QStringList& lines)
    {
        ASSERT_TRUE(TextFile::WriteLines(RunFile(QStringLiteral("fake.txt")), lines));
    }

    QStringList RunsMade() const
    {
        bool ok = false;
        const QStringList lines = TextFile::ReadLines(RunFile(QStringLiteral("runs.log")), kTestFileBytes, &ok);
        return ok ? lines : QStringList();
    }

    // Runs the action once the stand-in model has begun its first run; a fixed delay misses the
    // start on a busy machine.
    void WhenTheModelHasStarted(std::function<void()> action)
    {
        auto* poll = new QTimer(main_.get());
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, action] {
            if (RunsMade().isEmpty())
                return;
            poll->stop();
            poll->deleteLater();
            action();
        });
        poll->start(20);
    }

    // A user-defined standard comes with its exposure duration, as the toxicity page stores it.
    static QVariant DurationOf(const QString& standard)
    {
        return standard == QLatin1String("User Defined") ? QVariant(30.0) : QVariant();
    }

    void AddConstituent(int cas, const QString& name, const QString& standard, const QVariant& value)
    {
        ASSERT_TRUE(Db::Exec(QStringLiteral("INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], "
                                            "[Leachateconc], [Standard_Name], [Standard_Value], [Exposure_Duration]) "
                                            "VALUES (?, ?, 'O', 1, ?, ?, ?)"),
                             {cas, name, standard, value, DurationOf(standard)}));
    }

    void AddDaughter(int cas, int parent, const QString& name, const QString& standard, const QVariant& value)
    {
        ASSERT_TRUE(Db::Exec(QStringLiteral("INSERT INTO [LocDChems] ([CAS], [Parent_CAS], [ChemicalName], "
                                            "[ChemicalType], [Leachateconc], [Standard_Name], [Standard_Value], "
                                            "[Exposure_Duration]) VALUES (?, ?, ?, 'O', 1, ?, ?, ?)"),
                             {cas, parent, name, standard, value, DurationOf(standard)}));
    }

    // A constituent of the shipped database with its properties, as the constituent pages store it.
    void AddShippedConstituent(int cas, double leachate, const QString& standard, const QVariant& value)
    {
        ASSERT_TRUE(Db::Exec(
            QStringLiteral("INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [Carcinogen], [MWt_Value], "
                           "[Solubility_Value], [Log Koc], [Ka], [Kn], [Kb], [DA], [DW], [HLC], [Leachateconc], "
                           "[Standard_Name], [Standard_Value], [Exposure_Duration]) "
                           "SELECT [CAS], [ChemicalName], [ChemicalType], [Carcinogen], [MWt_Value], "
                           "[Solubility_Value], [Log Koc], [Ka], [Kn], [Kb], [DA], [DW], [HLC], ?, ?, ?, 30 "
                           "FROM [Chemical Data] WHERE [CAS] = ?"),
            {leachate, standard, value, cas}));
    }

    frmLAERunManager* Open()
    {
        auto* page = qobject_cast<frmLAERunManager*>(Forms::Show(QStringLiteral("frmLAERunManager")));
        QApplication::processEvents();
        return page;
    }

    static DataGrid* Grid(QWidget* page) { return page->findChild<DataGrid*>(QStringLiteral("VaskRunGrid")); }
    static QPushButton* Button(QWidget* page, const char* name)
    {
        return page->findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // The run list's visible texts from the status column on, one row a line.
    static QStringList Rows(QWidget* page)
    {
        QStringList rows;
        DataGrid* grid = Grid(page);
        for (int row = 0; row < grid->Rows(); ++row) {
            QStringList cells;
            for (int col = frmLAERunManager::RunStatus; col < grid->Cols(); ++col)
                if (grid->ColumnVisible(col))
                    cells << grid->CellText(row, col);
            rows << cells.join(QStringLiteral(" | "));
        }
        return rows;
    }

    // Rows of a results table: "CAS[/parent] liner standard result protective".
    static QStringList Results(bool daughters = false)
    {
        QStringList rows;
        const QString sql = daughters
            ? QStringLiteral("SELECT [CAS] || '/' || [Parent_CAS], [Liner], [Standard], [result], "
                             "IFNULL([Protective], 'Null') FROM [Daughter Results] ORDER BY rowid")
            : QStringLiteral("SELECT [CAS], [Liner], [Standard], [result], IFNULL([Protective], 'Null') "
                             "FROM [Parent Results] ORDER BY rowid");
        for (const QSqlRecord& r : Db::Rows(sql))
            rows << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString())
                        .arg(r.value(3).toDouble())
                        .arg(r.value(4).toString());
        return rows;
    }

    TestProgramFolder folder_{TestProgramFolder::Database::Built};
};
