// The model's results against its goldens (tests/kruvask/golden): input files
// that ZELK's own writers build from the shipped database for every WMU type
// and liner, run as the program runs them. Every percentile and a sample of
// the realizations must stay within 1e-6 relative of the golden values; a
// golden made from input files other than today's fails as stale, naming the
// file. With ZELK_UPDATE_GOLDEN set the goldens and their record are made anew
// instead (see tools/kruvask/README.md, "Result goldens").
#include <gtest/gtest.h>

// The model's headers before Qt's, whose keyword macros they would meet.
#include "csv_table.h"
#include "files.h"
#include "national.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/Display.h"
#include "core/ModelInputFiles.h"
#include "support/TestProgramFolder.h"
#include "tier2_constituents/Tier2Store.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kGoldenFolder = std::string(ZELK_SOURCE_DIR) + "/tests/kruvask/golden/";
const std::string kResultsFile = kGoldenFolder + "model_results.csv";
const std::string kRecordFile = kGoldenFolder + "model_results_inputs.csv";
constexpr double kTolerance = 1e-6;
// Every realization with an index divisible by this is kept beside the percentiles.
constexpr int kSampleEvery = 125;

// A Tier 2 analysis of one WMU type: its site as the pages leave it in the
// database, its constituents (their daughter products come with them) and the
// liners the run manager runs.
struct GoldenUnit {
    const char* wmu;
    std::vector<const char*> liners;
    std::vector<std::pair<const char*, const char*>> siteFiles;  // file name, liner code
    int aquiferIndex;
    const char* site;  // SQL
    std::vector<std::pair<int, double>> constituents;  // CAS, leachate mg/L
    const char* choices;  // SQL after the store: standards, the user's Kd and decay rates
};

const std::vector<GoldenUnit>& Units()
{
    static const std::vector<GoldenUnit> units{
        {"LF",
         {"NL", "CL", "GM"},
         {{"LFSITE.DAT", "NL"}, {"LFSITE_CL.DAT", "CL"}},
         12,
         // Soil unknown: the climate centre's rates by soil; the "Unknown" aquifers.
         "UPDATE [LocationParameters] SET [ent_value] = 12000 WHERE [ID] = 8 AND [WMU_Type] = 'LF';\n"
         "UPDATE [LocationParameters] SET [ent_value] = 6 WHERE [ID] = 9 AND [WMU_Type] = 'LF';\n"
         "UPDATE [LocationParameters] SET [ent_value] = 0.5 WHERE [ID] = 13 AND [WMU_Type] = 'LF';\n"
         "UPDATE [Infiltration Controls] SET [Soil_Type] = 4, [Climate_Center] = 20, [Aquifer_Selection] = 13;\n",
         {{71432, 1.0}, {71556, 2.0}, {7439921, 0.5}},
         // Benzene against a user-defined standard with its own exposure duration.
         "UPDATE [LocChems] SET [Standard_Name] = 'MCL';\n"
         "UPDATE [LocChems] SET [Standard_Name] = 'User Defined', [Exposure_Duration] = 70 WHERE [CAS] = 71432;\n"},
        {"SI",
         {"NL", "CL", "GM"},
         {{"SISITE.DAT", "NL"}},
         3,
         // Sandy loam, its rates from the climate centre's rows as the infiltration page takes them.
         "UPDATE [LocationParameters] SET [ent_value] = 5000 WHERE [ID] = 8 AND [WMU_Type] = 'SI';\n"
         "UPDATE [LocationParameters] SET [ent_value] = 1.5 WHERE [ID] = 10 AND [WMU_Type] = 'SI';\n"
         "UPDATE [LocationParameters] SET [ent_value] = 0.2 WHERE [ID] = 11 AND [WMU_Type] = 'SI';\n"
         "UPDATE [LocationParameters] SET [ent_value] = 400 WHERE [ID] = 12 AND [WMU_Type] = 'SI';\n"
         "UPDATE [Infiltration Controls] SET [Soil_Type] = 2, [Climate_Center] = 50, [Aquifer_Selection] = 4;\n"
         "UPDATE [CalInfRate] SET [NoLiner] = (SELECT [InfilRate] FROM [Infil] WHERE [WMUType] = 'SI' AND "
         "[LinerType] = 'NL' AND [ClimateCenter] = 50 AND [SoilType] = 'SANDY LOAM');\n"
         "UPDATE [CalRchgRate] SET [All_Scenarios] = (SELECT [InfilRate] FROM [Infil] WHERE [WMUType] = 'LF' AND "
         "[LinerType] = 'NL' AND [ClimateCenter] = 50 AND [SoilType] = 'SANDY LOAM');\n",
         {{7440439, 0.05}, {106934, 1.0}, {87865, 1.0}},
         "UPDATE [LocChems] SET [Standard_Name] = 'MCL';\n"},
        {"WP",
         {"NL", "CL", "GM"},
         {{"WPSITE.DAT", "NL"}, {"WPSITE_CL.DAT", "CL"}},
         11,
         // Waste permeability and soil unknown; solution limestone.
         "UPDATE [LocationParameters] SET [ent_value] = 3000 WHERE [ID] = 8 AND [WMU_Type] = 'WP';\n"
         "UPDATE [Infiltration Controls] SET [Soil_Type] = 4, [Waste_Conductivity] = 3, [Climate_Center] = 80, "
         "[Aquifer_Selection] = 12;\n",
         {{7440382, 0.2}, {75003, 1.0}, {91203, 1.0}},
         // The user's Kd for arsenic (written as an organic) and decay rate for chloroethane.
         "UPDATE [LocChems] SET [Standard_Name] = 'MCL';\n"
         "UPDATE [LocChems] SET [Kd] = 25 WHERE [CAS] = 7440382;\n"
         "UPDATE [LocChems] SET [Decay_Coeff] = 0.5 WHERE [CAS] = 75003;\n"},
        {"LAU",
         {"NL"},
         {{"LTSITE.DAT", "NL"}},
         0,
         // Silt loam; the depth to the water table entered, the other aquifer values drawn.
         "UPDATE [LocationParameters] SET [ent_value] = 20000 WHERE [ID] = 8 AND [WMU_Type] = 'LAU';\n"
         "UPDATE [Infiltration Controls] SET [Soil_Type] = 1, [Climate_Center] = 1, [Aquifer_Selection] = 1;\n"
         "UPDATE [Subsurface Parameters] SET [ent_value] = 8 WHERE [ID] = 15;\n"
         "UPDATE [CalInfRate] SET [NoLiner] = (SELECT [InfilRate] FROM [Infil] WHERE [WMUType] = 'LAU' AND "
         "[LinerType] = 'NL' AND [ClimateCenter] = 1 AND [SoilType] = 'SILT LOAM');\n"
         "UPDATE [CalRchgRate] SET [All_Scenarios] = (SELECT [InfilRate] FROM [Infil] WHERE [WMUType] = 'LF' AND "
         "[LinerType] = 'NL' AND [ClimateCenter] = 1 AND [SoilType] = 'SILT LOAM');\n",
         {{7440622, 0.1}, {50328, 1.0}, {56235, 1.0}},
         "UPDATE [LocChems] SET [Standard_Name] = 'MCL';\n"
         "UPDATE [LocChems] SET [Standard_Name] = 'User Defined', [Exposure_Duration] = 9 WHERE [CAS] = 56235;\n"},
    };
    return units;
}

// One run: its constituent file (whose stem names the case) and the site file it reads.
struct GoldenCase {
    std::string name;
    std::string input;
};

// The input files of one unit's runs, written into a fresh program folder's run
// folder by the writers the run manager uses. `edit` is SQL run before the
// files are written (the tests' way to change an input).
class UnitInputs {
public:
    explicit UnitInputs(const GoldenUnit& unit, const QString& edit = {})
    {
        // The defaults that the parameter pages fill in, then the unit's own values.
        folder_.ExecuteSql(QStringLiteral("UPDATE [LocationParameters] SET [ent_value] = [Value] "
                                          "WHERE [Value] IS NOT NULL;\n") +
                           QString::fromLatin1(unit.site));
        AnalysisState::Get().aquiferIndex = unit.aquiferIndex;
        QList<ChemListRow> rows;
        for (const auto& [cas, conc] : unit.constituents)
            rows.append({zelk::Display::FormatCAS(cas), QString(), QString::number(conc)});
        QString error;
        if (!StoreTier2Constituents(rows, false, &error))
            throw std::runtime_error("the constituents were not stored: " + error.toStdString());
        folder_.ExecuteSql(QString::fromLatin1(unit.choices) + edit);
        const QString wmu = QString::fromLatin1(unit.wmu);
        for (const auto& [file, liner] : unit.siteFiles)
            if (!Analysis::WriteSiteInputFile(Run(file), wmu, QString::fromLatin1(liner), &error))
                throw std::runtime_error(error.toStdString());
        const Db::RowSet parents = Db::Rows(QStringLiteral("SELECT * FROM [LocChems] ORDER BY rowid"));
        const Db::RowSet daughters = Db::Rows(QStringLiteral("SELECT * FROM [LocDChems] ORDER BY rowid"));
        if (parents.Failed() || daughters.Failed() || parents.size() != static_cast<qsizetype>(unit.constituents.size()))
            throw std::runtime_error("the stored constituents cannot be read");
        for (const char* liner : unit.liners) {
            for (const Db::RowSet* set : {&parents, &daughters})
                for (const QSqlRecord& row : *set) {
                    QString stem = QString::number(Db::Integer(row, QStringLiteral("CAS"))) + '_';
                    if (set == &daughters)
                        stem += QString::number(Db::Integer(row, QStringLiteral("Parent_CAS"))) + '_';
                    stem += wmu + QString::fromLatin1(liner);
                    if (!Analysis::WriteChemInputFile(Run(stem + ".in"), wmu, QString::fromLatin1(liner), row, &error))
                        throw std::runtime_error(error.toStdString());
                    cases_.push_back({stem.toStdString(), Run(stem + ".in").toStdString()});
                }
        }
    }

    const std::vector<GoldenCase>& Cases() const { return cases_; }
    std::string RunFolder() const { return Run(QString()).toStdString(); }

private:
    QString Run(const QString& name) const { return folder_.File(QStringLiteral("Run/") + name); }

    TestProgramFolder folder_{TestProgramFolder::Database::Built};
    std::vector<GoldenCase> cases_;
};

std::string Hex(std::uint64_t h)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(h));
    return text;
}

// FNV-1a of a file's lines, so that line ends do not count.
std::string FileHash(const std::string& path)
{
    std::string text;
    for (const std::string& line : kruvask::readLines(path))
        text += line + '\n';
    return Hex(kruvask::seedFromText(text));
}

// The record: per case, what its goldens were made from.
struct Made {
    std::string modelSource, inputName, inputHash, siteName, siteHash;
};
using Record = std::map<std::string, Made>;

Record ReadRecord()
{
    Record record;
    if (!std::ifstream(kRecordFile).good())
        return record;
    const kruvask::CsvTable table = kruvask::readCsv(kRecordFile);
    for (const auto& row : table.rows) {
        Made& m = record[table.get(row, "Case")];
        const std::string input = table.get(row, "Input"), hash = table.get(row, "Hash");
        if (input == "model source")
            m.modelSource = hash;
        else if (input.size() > 3 && input.substr(input.size() - 3) == ".in")
            m.inputName = input, m.inputHash = hash;
        else
            m.siteName = input, m.siteHash = hash;
    }
    return record;
}

Made MadeNow(const GoldenCase& c, const kruvask::RunInputs& r)
{
    return {kruvask::national::builtModelSource(), r.inputName, FileHash(c.input), r.siteName,
            FileHash(r.sitePath)};
}

// What a case's goldens are older than: its input files as written today.
std::vector<std::string> StaleInputs(const std::string& name, const Made& now, const Record& record)
{
    const auto at = record.find(name);
    if (at == record.end())
        return {name + ": no goldens"};
    std::vector<std::string> stale;
    if (at->second.inputName != now.inputName || at->second.inputHash != now.inputHash)
        stale.push_back(name + ": " + now.inputName);
    if (at->second.siteName != now.siteName || at->second.siteHash != now.siteHash)
        stale.push_back(name + ": " + now.siteName);
    return stale;
}

using Values = std::array<double, kruvask::kMeasures>;
// Per case the four measures of the kept realizations, by number from 1, and
// the percentiles as number 0 ("percentile" in the file).
using Kept = std::map<int, Values>;
using Results = std::map<std::string, Kept>;

Kept KeptOf(const kruvask::RunResult& result)
{
    Kept kept{{0, result.percentile}};
    for (std::size_t r = 0; r < result.realizations.size(); r += kSampleEvery)
        kept[static_cast<int>(r) + 1] = result.realizations[r].measures;
    return kept;
}

std::string RealizationText(int realization)
{
    return realization == 0 ? std::string("percentile") : std::to_string(realization);
}

Results ReadResults()
{
    Results results;
    if (!std::ifstream(kResultsFile).good())
        return results;
    const kruvask::CsvTable table = kruvask::readCsv(kResultsFile);
    static const char* const columns[] = {"MCL", "NonCancer", "Cancer", "User"};
    for (const auto& row : table.rows) {
        Values v{};
        for (int m = 0; m < kruvask::kMeasures; ++m)
            // strtod, not stod, which refuses the subnormal values that a
            // concentration far below its leachate can take.
            v[m] = std::strtod(table.get(row, columns[m]).c_str(), nullptr);
        const std::string realization = table.get(row, "Realization");
        results[table.get(row, "Case")][realization == "percentile" ? 0 : std::stoi(realization)] = v;
    }
    return results;
}

std::string Text(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

void WriteGoldens(const Results& results, const Record& record)
{
    QDir().mkpath(QString::fromStdString(kGoldenFolder));
    std::ofstream values(kResultsFile, std::ios::binary);
    values << "Case,Realization,MCL,NonCancer,Cancer,User\n";
    for (const auto& [name, kept] : results)
        for (const auto& [realization, v] : kept)
            values << name << ',' << RealizationText(realization) << ',' << Text(v[0]) << ',' << Text(v[1]) << ',' << Text(v[2])
                   << ',' << Text(v[3]) << '\n';
    std::ofstream made(kRecordFile, std::ios::binary);
    made << "Case,Input,Hash\n";
    for (const auto& [name, m] : record)
        made << name << ",model source," << m.modelSource << '\n'
             << name << ',' << m.inputName << ',' << m.inputHash << '\n'
             << name << ',' << m.siteName << ',' << m.siteHash << '\n';
}

// Values below the smallest normal number (far below any concentration that
// matters) carry fewer digits than the tolerance asks and pass alike.
bool Close(double golden, double now)
{
    const double larger = std::max(std::fabs(golden), std::fabs(now));
    return golden == now || larger < std::numeric_limits<double>::min() || std::fabs(now - golden) <= kTolerance * larger;
}

// The WMU code of a case: its name ends in it and the liner code.
std::string UnitOf(const std::string& name)
{
    const auto at = name.rfind('_');
    return at == std::string::npos || name.size() < at + 3 ? std::string() : name.substr(at + 1, name.size() - at - 3);
}

class ModelGoldens : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(ModelGoldens, ResultsAreTheGoldenOnes)
{
    const GoldenUnit& unit = Units().at(static_cast<std::size_t>(GetParam()));
    const UnitInputs inputs(unit);
    Record record = ReadRecord();
    Results golden = ReadResults();
    const bool update = qEnvironmentVariableIsSet("ZELK_UPDATE_GOLDEN");

    std::set<std::string> made;
    for (const GoldenCase& c : inputs.Cases()) {
        SCOPED_TRACE(c.name);
        made.insert(c.name);
        const kruvask::RunInputs run = kruvask::readRunInputs(c.input, inputs.RunFolder());
        const Made now = MadeNow(c, run);
        const Kept kept = KeptOf(kruvask::run(run.in, run.seed));
        if (update) {
            record[c.name] = now;
            golden[c.name] = kept;
            continue;
        }
        const std::vector<std::string> stale = StaleInputs(c.name, now, record);
        if (!stale.empty()) {
            for (const std::string& s : stale)
                ADD_FAILURE() << "The goldens are older than this input: " << s
                              << ". Make them anew as tools/kruvask/README.md says (\"Result goldens\").";
            continue;
        }
        int differences = 0;
        for (const auto& [realization, v] : kept) {
            const auto at = golden[c.name].find(realization);
            ASSERT_NE(at, golden[c.name].end()) << "no golden for realization " << RealizationText(realization);
            static const char* const measures[] = {"MCL", "non-cancer", "cancer", "user-defined"};
            for (int m = 0; m < kruvask::kMeasures; ++m)
                if (!Close(at->second[m], v[m]) && ++differences <= 8)
                    ADD_FAILURE() << "realization " << RealizationText(realization) << ", " << measures[m] << " measure: golden "
                                  << Text(at->second[m]) << ", now " << Text(v[m])
                                  << (record[c.name].modelSource == now.modelSource
                                          ? " (the model's source is the one that made the goldens)"
                                          : " (the model's source has changed since the goldens were made)");
        }
    }
    // Cases of this unit that the goldens hold but that are no longer made.
    for (const auto& [name, m] : record)
        if (UnitOf(name) == unit.wmu && !made.count(name)) {
            if (update) {
                golden.erase(name);
                continue;
            }
            ADD_FAILURE() << name << " has goldens but is no longer a case";
        }
    if (update) {
        for (auto it = record.begin(); it != record.end();)
            it = golden.count(it->first) ? std::next(it) : record.erase(it);
        WriteGoldens(golden, record);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryUnit, ModelGoldens, ::testing::Range(0, static_cast<int>(Units().size())),
                         [](const ::testing::TestParamInfo<int>& unit) {
                             return std::string(Units().at(static_cast<std::size_t>(unit.param)).wmu);
                         });

TEST(ModelGoldensRecord, NamesTheInputFilesThatChanged)
{
    const GoldenUnit& landfill = Units().front();
    const Record record = ReadRecord();
    auto staleAfter = [&](const QString& edit) {
        const UnitInputs inputs(landfill, edit);
        std::vector<std::string> stale;
        for (const GoldenCase& c : inputs.Cases())
            for (const std::string& s :
                 StaleInputs(c.name, MadeNow(c, kruvask::readRunInputs(c.input, inputs.RunFolder())), record))
                stale.push_back(s);
        return stale;
    };
    EXPECT_EQ(staleAfter({}), std::vector<std::string>{});
    // One constituent's Koc: its three constituent files, nothing else.
    EXPECT_EQ(staleAfter(QStringLiteral("UPDATE [LocChems] SET [Log Koc] = 2.5 WHERE [CAS] = 71432;\n")),
              (std::vector<std::string>{"71432_LFNL: 71432_LFNL.in", "71432_LFCL: 71432_LFCL.in",
                                        "71432_LFGM: 71432_LFGM.in"}));
    // The unit's area: the site file of every run, and no constituent file.
    const std::vector<std::string> area = staleAfter(
        QStringLiteral("UPDATE [LocationParameters] SET [ent_value] = 13000 WHERE [ID] = 8 AND [WMU_Type] = 'LF';\n"));
    EXPECT_EQ(area.size(), 15u);
    for (const std::string& s : area)
        EXPECT_TRUE(s.ends_with("_LFNL: LFSITE.DAT") || s.ends_with("_LFGM: LFSITE.DAT") ||
                    s.ends_with("_LFCL: LFSITE_CL.DAT"))
            << s;
    EXPECT_EQ(StaleInputs("1_LFNL", Made{}, record), std::vector<std::string>{"1_LFNL: no goldens"});
}
