// The files of a KRUVASK_V2 run: reading the constituent and site input files
// (fixed-column records, each tagged in columns 1-5) and writing the result.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "model.h"

namespace kruvask {

struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The range of one value that the model reads (both bounds included). Every
// physical input goes through this one table; README.md prints it.
struct FieldLimit {
  const char* file;  // "constituent" or "site"
  const char* tag;
  int first, last;   // columns
  const char* what;
  double least, greatest;
};
const std::vector<FieldLimit>& fieldLimits();

// The number a text begins with after blanks (a sign, digits with at most one
// point, an optional exponent), read without the C library's locale, which
// strtod follows (under a decimal comma "1.5" read as 1): infinite when too
// large for a double, 0 when too small; none when the text begins with no
// number.
std::optional<double> decimalValue(const std::string& text);

// A header text with control characters (CR, LF, tab, ...) replaced by blanks,
// so that it stays on its one line of the result file.
std::string oneLine(const std::string& text);

// Lines of a text file, CR LF or LF; throws InputError when it cannot be read.
std::vector<std::string> readLines(const std::string& path);

// The records of the constituent file into `in`; throws InputError naming the line.
void parseConstituentFile(const std::vector<std::string>& lines, ModelInput& in,
                          const std::string& fileName = "constituent file");
// The records of the site file into `in` (needs the WMU type already set).
void parseSiteFile(const std::vector<std::string>& lines, ModelInput& in,
                   const std::string& fileName = "site file");

// The site file a run reads, by WMU type and liner.
std::string siteFileName(Wmu wmu, Liner liner);
// The result file beside the input file: ".in" becomes ".sat" ("1.sat" for landfills).
std::string resultFilePath(const std::string& inputPath, Wmu wmu);

// A folder or file path as given on the command line: trailing separators
// dropped, and backslashes read as separators when the path does not exist as given.
std::string normalisePath(const std::string& path);

// The whole result file text (CP1252, CR LF).
std::string formatResultFile(const ModelInput& in, const RunResult& result, const std::string& label,
                             const std::string& inputName, const std::string& siteName);
// The well concentration series of one realization (CR LF).
std::string formatSeries(const Series& s);
// The diagnostic listing: inputs and, from level 10, every realization (CR LF).
std::string formatListing(const ModelInput& in, const RunResult& result, int level);

// UTF-8 text to CP1252; text that is not valid UTF-8 is taken as CP1252 already.
std::string toCp1252(const std::string& text);

// Deletes the result files that a run of this input may have left (both the
// landfill's "1.sat" and the other units' ".sat" name); nothing for an empty path.
void removeEarlierResults(const std::string& inputPath);

// A run's inputs as runFiles reads them: both files parsed and checked, and
// the seed from the site file. Throws InputError naming what is wrong.
struct RunInputs {
  ModelInput in;
  std::uint64_t seed = 0;
  std::string inputName, siteName, sitePath;
};
RunInputs readRunInputs(const std::string& inputPath, const std::string& runFolder);

// Reads both input files, runs the model and writes the result file (and the
// listing and series files the switches ask for). Throws InputError or
// std::runtime_error with a message for standard error.
void runFiles(const std::string& inputPath, const std::string& runFolder, const std::string& label);

}  // namespace kruvask
