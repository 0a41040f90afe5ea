/*
 * Builds, on the first call to Get, a large landfill analysis. It starts from a fresh database
 * made with the analysis fixture script, then adds 50 parents with two daughters each, result rows
 * for every liner and standard, and one model result file per liner. All rows go in one
 * transaction, which is committed before the analysis state is set to type LF and its run inputs
 * are snapshotted.
 */
#include "LargeAnalysis.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/ProgramFolder.h"
#include "core/RunInputs.h"
#include "core/TextFile.h"
#include "support/ModelResultFile.h"

namespace Bench {

namespace {

constexpr int kParents = 50;
constexpr int kDaughtersPerParent = 2;
const QStringList kLiners = {QStringLiteral("NL"), QStringLiteral("CL"), QStringLiteral("GM")};
const QStringList kStandards = {"MCL", "HBN - Inhalation, Cancer", "HBN - Inhalation, NonCancer",
                                "HBN - Ingestion, Cancer", "HBN - Ingestion, NonCancer", "User Defined"};

// Writes base times 1 to 4 with five decimals in E notation, so base 0.002 gives 2.00000E-03 up to
// 8.00000E-03.
void WriteResultFile(const QString& name, double base)
{
    QStringList values;
    for (int k = 0; k < 4; ++k)
        values << QString::number(base * (k + 1), 'E', 5);
    TextFile::WriteLines(::ProgramFolder::RunFolder() + QLatin1Char('/') + name, ModelResultLines(values));
}

} // namespace

LargeAnalysis::LargeAnalysis()
{
    folder_.CreateDatabase({QStringLiteral("tests/saved/AnalysisFixture.sql")});

    Db::Transaction transaction;
    for (int p = 0; p < kParents; ++p) {
        // Parent CAS numbers step by 1013 from 50000 up to 99637, staying below the daughters'
        // range that starts at 900000.
        const int cas = 50000 + p * 1013;
        Db::Exec("INSERT INTO [SelChems] VALUES (?, ?, ?, ?)", {cas, QString::number(cas), "Parent", 1.5});
        // Odd-numbered parents get an exposure duration of 30, and even ones get NULL.
        Db::Exec("INSERT INTO [LocChems] ([CAS], [ChemicalName], [ChemicalType], [Leachateconc], [Kd], "
                 "[Standard_Name], [Exposure_Duration]) VALUES (?, ?, 'O', ?, ?, 'All Available', ?)",
                 {cas, QStringLiteral("Parent constituent %1").arg(p), 1.5 + p, 0.25,
                  p % 2 ? QVariant(30) : QVariant()});
        for (int l = 0; l < kLiners.size(); ++l) {
            for (const QString& standard : kStandards)
                Db::Exec("INSERT INTO [Parent Results] VALUES (?, ?, ?, 0.001, 'Yes', 10, 0.5, 'FALSE', 'FALSE', "
                         "'FALSE', 'FALSE', 0.005)",
                         {cas, l, standard});
            // Parent 0 on liner NL gives the file 50000_LFNL1.sat with base 0.001.
            WriteResultFile(QStringLiteral("%1_LF%2%3").arg(cas).arg(kLiners.at(l), "1.sat"), 1e-3 * (p + 1));
        }
        for (int d = 0; d < kDaughtersPerParent; ++d) {
            // Parent 3's second daughter gets 900031, and its NL file is 900031_53039_LFNL1.sat.
            const int daughter = 900000 + p * 10 + d;
            Db::Exec("INSERT INTO [LocDChems] ([CAS], [ChemicalName], [Leachateconc], [Parent_CAS], "
                     "[Parent_Name], [Standard_Name]) VALUES (?, ?, ?, ?, ?, 'MCL')",
                     {daughter, "Daughter", 0.1, cas, "Parent"});
            for (int l = 0; l < kLiners.size(); ++l) {
                for (const QString& standard : kStandards)
                    Db::Exec("INSERT INTO [Daughter Results] VALUES (?, ?, ?, ?, 0.002, 'No', 3, 0.1, 'FALSE', "
                             "'FALSE', 'TRUE', 0.002)",
                             {daughter, cas, l, standard});
                WriteResultFile(QStringLiteral("%1_%2_LF%3%4").arg(daughter).arg(cas).arg(kLiners.at(l), "1.sat"),
                                2e-3);
            }
        }
    }
    transaction.Commit();

    AnalysisState& state = AnalysisState::Get();
    state.wmuTypeIndex = 0;
    state.wmuTypeCode = QStringLiteral("LF");
    Analysis::SnapshotRunInputs();
    // Keeps the result files through every open, so each save reads them again.
    AppSettings::Get().verboseMode = true;
}

LargeAnalysis& LargeAnalysis::Get()
{
    // The function-local static keeps the analysis, with its memory folder, until the program
    // exits.
    static LargeAnalysis analysis;
    return analysis;
}

} // namespace Bench
