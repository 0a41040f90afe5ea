// Test helpers: builds KRUVASK_V2 input files from the shipped template rows
// (data/tables/*.csv) the way the model input writers fill them, runs the
// built model program and reads its result file at the fixed columns.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "csv_table.h"
#include "model.h"

namespace kvtest {

using kruvask::CsvTable;
using kruvask::readCsv;
CsvTable templateTable(const std::string& name);  // data/tables/<name>.csv

// Right-aligned text into columns first..last of a line (the writers' rule).
std::string put(const std::string& line, const std::string& text, int first, int last);
// The writers' short number text: 0.00E+00 outside 0.001..1000, else plain.
std::string shortNumber(double v);

struct ChemSpec {
  std::string wmu = "LF", liner = "NL", type = "O";
  std::string name = "Test constituent";
  double leachate = 1.0;
  std::optional<double> koc = 100.0, kd, decay, userDuration;
  double ka = 0, kn = 0, kb = 0, dw = 0.02, mw = 78.1, ph = 7.0;
  int metalId = 0;
  int soilType = 1;  // 1 silt loam, 2 sandy loam, 3 silty clay loam, 4 unknown
  int aquifer = 4;   // 1..13
  double wellDistance = 150;
  double activeLife = 20;  // waste piles and land application units
  bool verbose = false, wSwitch = false;
};
std::vector<std::string> chemLines(const ChemSpec& c);

struct SiteSpec {
  std::string wmu = "LF", liner = "NL";
  double area = 10000, wasteDepth = 5, baseDepth = 1, temperature = 15;
  double ponding = 1, sludge = 0.5, surfaceWater = 360, siLife = 50;
  int soilType = 1;  // as ChemSpec; a surface impoundment writes its own code from it
  std::array<double, 3> infiltration{0.1, 0.1, 0.1}, recharge{0.05, 0.05, 0.05};
  int aquifer = 4;
  std::optional<std::array<std::optional<double>, 4>> userAquifer;  // IDs 16, 15, 18, 17: K, depth, gradient, thickness
};
std::vector<std::string> siteLines(const SiteSpec& s);

// Both files parsed into the model's input, as the program would read them.
kruvask::ModelInput modelInput(const ChemSpec& c, const SiteSpec& s);

void writeCrlf(const std::filesystem::path& path, const std::vector<std::string>& lines);

struct ProgramRun {
  int exitCode = -1;
  std::string stderrText;
};
// Runs the built KRUVASK_V2.EXE with the given arguments (no shell).
ProgramRun runProgram(const std::vector<std::string>& args);
std::string programPath();

// A result file read at the fixed columns; nullopt when it cannot be read.
std::optional<std::array<double, 4>> readResult(const std::filesystem::path& path);

// A fresh empty folder below the system's temporary folder.
std::filesystem::path freshFolder(const std::string& hint);

}  // namespace kvtest
