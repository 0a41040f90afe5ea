/*
 * Reads a whole CSV file into a header row and data rows, and looks up a row's field by column
 * name. readCsv walks the text one character at a time with a quoted flag, so commas and line ends
 * split fields only outside quotes; the first record becomes the header and the rest become rows.
 * get finds the column's index in the header.
 */
#include "csv_table.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kruvask {

std::string CsvTable::get(const std::vector<std::string>& row, const std::string& column) const {
  const auto it = std::find(header.begin(), header.end(), column);
  if (it == header.end()) throw std::runtime_error("no column " + column);
  const auto i = static_cast<std::size_t>(it - header.begin());
  // A row shorter than the header yields an empty string for the missing trailing columns rather
  // than throwing.
  return i < row.size() ? row[i] : std::string();
}

CsvTable readCsv(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::vector<std::string>> records(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      records.back().push_back(field);
      field.clear();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      records.back().push_back(field);
      field.clear();
      records.emplace_back();
    } else {
      field += c;
    }
  }
  // The last field is kept when the text does not end with a line end. For "a,b\n" the line end
  // has already pushed ["a","b"] and opened an empty record, which the next line drops.
  if (!field.empty() || !records.back().empty()) records.back().push_back(field);
  if (records.back().empty()) records.pop_back();
  CsvTable t;
  t.header = records.front();
  t.rows.assign(records.begin() + 1, records.end());
  return t;
}

}  // namespace kruvask
