#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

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

// The first 100 bytes of every SQLite database, as far as the program reads them.
struct FileHeader {
    static constexpr qint64 kSize = 100;
    quint32 pageSize = 0;   // as the file gives it, 1 read as 65536
    quint32 reservedBytes = 0;   // at the end of every page
    bool logMode = false;   // written or read through a write-ahead log
    quint32 changeCounter = 0;
    quint32 pageCount = 0;
    quint32 pageCountValidFor = 0;   // the change counter at which pageCount was written
    quint32 textEncoding = 0;   // 1 UTF-8, 2 UTF-16le, 3 UTF-16be; 0 before anything was written

    // A power of two from 512 to 65536, as SQLite's pages are.
    bool PageSizeValid() const { return pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0; }
    // SQLite keeps the page count only while the change counter is the one it was written at.
    bool PageCountValid() const { return pageCount > 0 && changeCounter == pageCountValidFor; }
};

// The header at the start of bytes; none when they do not start with a whole SQLite header.
std::optional<FileHeader> ReadHeader(const QByteArray& bytes);
// Whether SQLite reads the file that starts with these bytes through a write-ahead log, as its
// header asks, in a file shorter than a header too: SQLite reads what is missing as zeros.
bool AsksForLog(QByteArray first);

struct Measure {
    enum class Outcome { Within, TooLarge, Damaged, Unreadable };
    Outcome outcome = Outcome::Within;
    QString clause;   // why it is not Within, a clause that ends with a period
};

// Reads the b-tree of the file's schema (its entries' sizes, not their text): Within when
// its entries and their statements are within the bounds, TooLarge when not, Damaged when
// its pages are not those of an SQLite schema, Unreadable when the file could not be read
// (for now: another program) or is no plain file (a fifo, a device), which is never opened.
// An empty file is an empty database, and a file that is no SQLite database at all is left to
// SQLite, which refuses it before reading a schema. It reads about twice as many b-tree pages
// as the bound's entries and 4 MiB of overflow pages at the most.
Measure Measured(const QString& path);
// The same of a database's bytes in memory.
Measure MeasuredBytes(const QByteArray& bytes);

} // namespace SqliteSchema
