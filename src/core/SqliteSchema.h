#pragma once

#include <QString>

// The schema of an SQLite file from outside (a companion, a report's data file), measured
// from the file's own pages before SQLite is given it: SQLite parses a file's whole schema
// on its first statement, or in the ATTACH, where nothing can stop it, so a schema that no
// file the program reads holds is refused before it is parsed.
namespace SqliteSchema {

// The most a schema may hold: its entries (tables, indexes, views, triggers) and the text
// of their statements. The program's own database holds some sixty entries and 17 KB, a
// companion fewer; parsing a schema of these bounds takes a small fraction of a second.
constexpr int kMaxEntries = 1000;
constexpr qint64 kMaxBytes = 1024 * 1024;

struct Measure {
    enum class Outcome { Within, TooLarge, Damaged, Unreadable };
    Outcome outcome = Outcome::Within;
    QString clause;   // why it is not Within, a clause that ends with a period
};

// Reads the b-tree of the file's schema (its entries' sizes, not their text): Within when
// its entries and their text are within the bounds, TooLarge when not, Damaged when its
// pages are not those of an SQLite schema, Unreadable when the file could not be read (for
// now: another program) or is no plain file (a fifo, a device), which is never opened. An empty file is an empty database, and a file that is
// no SQLite database at all is left to SQLite, which refuses it before reading a schema.
Measure Measured(const QString& path);

} // namespace SqliteSchema
