#pragma once

#include "core/WorkDeadline.h"

#include <QSqlDatabase>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// The data files one report reads: each copied once, at its first use, into the memory of a
// connection of its own, so that every statement of the report reads the file as it was then
// and passed its checks, whatever becomes of the file. On that connection a statement may only
// read tables and call the functions reports need, with
// arguments that let each call end at once, and which turns off what reports never use
// (extensions, custom full-text tokenizers, functions of the data file's schema that are not
// known to be harmless). Every statement runs against the deadline that Start sets.
namespace Report {

class DataFiles {
public:
    // statementTime: the longest any statement may run; maxValueBytes: the longest string or
    // blob a statement may make.
    DataFiles(std::chrono::milliseconds statementTime, int maxValueBytes);
    ~DataFiles();
    DataFiles(const DataFiles&) = delete;
    DataFiles& operator=(const DataFiles&) = delete;

    // The data file at path, copied on first use within the time Start gave; false with the
    // reason when it cannot be.
    bool Get(const QString& path, QSqlDatabase* db, QString* error);

    // Gives the statement about to run its time, within what is left of the report's, from
    // its first byte: its preparation and the first read of a data file's schema stop with it
    // too, and SQLite may hold no more than a bounded amount of memory for it. Until Stop.
    void Start(const WorkDeadline& report);
    void Stop();
    bool TimedOut() const;
    // Why the connection refused the statement started last ("calls the function X, which a
    // report may not call"); empty when it refused nothing.
    QString Refusal() const;

private:
    struct Private;
    std::unique_ptr<Private> d_;
};

namespace Testing {

// Runs hook once a copy has read the first piece of its data file, before it reads the rest
// (a test's writer that rewrites the file in place); none when empty.
void SetCopyHook(std::function<void()> hook);

} // namespace Testing

} // namespace Report
