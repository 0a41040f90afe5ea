#pragma once

// What the benchmarks share. Every bench program gets its main() from BenchMain.cpp: an
// offscreen QApplication (the SQL driver plugin and the windows need one) around the
// benchmarks it registers.

#include "support/ScopedHome.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace Bench {

// The zelk.mdb of this build's program folder.
QString BuiltDatabase();

// A temporary program folder: ZELK_HOME points at it while it lives, with Run/ laid out.
// Its zelk.mdb, once made, is the program's open database until the folder goes.
class ProgramFolder {
public:
    ProgramFolder();
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    QString File(const QString& relative) const;

    // A copy of the built zelk.mdb, opened.
    bool CopyBuiltDatabase();
    // A new zelk.mdb with the shipped tables (data/schema.sql), then the given scripts of
    // the source tree (paths relative to it) run against it, opened.
    bool CreateDatabase(const QStringList& sourceScripts = {});

private:
    QTemporaryDir dir_;
    ScopedHome home_{dir_.path()};
};

} // namespace Bench
