// The data tables' CSV files (data/tables/*.csv), read by the developer tools and
// the tests that build model input files from the shipped template rows.
#pragma once

#include <string>
#include <vector>

namespace kruvask {

struct CsvTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  // The row's field under column; throws when the table has no such column.
  std::string get(const std::vector<std::string>& row, const std::string& column) const;
};

// Quoted fields with doubled quotes, CR LF or LF line ends; throws when unreadable.
CsvTable readCsv(const std::string& path);

}  // namespace kruvask
