#pragma once

#include "core/Database.h"

#include <QHash>
#include <QSqlRecord>
#include <QString>

// The groundwater model's input files, built from the template tables
// `Model File Lines` (constituent file) and `Site File Lines` with
// `Aquiferal Model Inputs` (site file).
namespace Analysis {

// What the constituent input files read besides each constituent's own row: the
// template lines and the site's values. Passed to the files of many runs, it reads each
// once and keeps it for the next file; a read that failed is not kept.
class ChemInputReads {
public:
    Db::RowSet Rows(const QString& sql, const QVariantList& params = {});

private:
    QHash<QString, Db::RowSet> kept_;
};

// Writes the constituent input file of one run at path, replacing any file there.
// constituent is the run's `LocChems` or `LocDChems` row; linerCode "NL", "CL",
// "GM" (or "UD", which takes the "NL" lines). When a value that must be present
// is missing or the file cannot be written, no file is left at path and the
// reason goes to error; the model then refuses the run. With reads, the rows read
// for earlier files serve this one.
bool WriteChemInputFile(const QString& path, const QString& wmuCode, const QString& linerCode,
                        const QSqlRecord& constituent, QString* error = nullptr, ChemInputReads* reads = nullptr);

// Writes a site input file at path for the WMU type and liner code ("NL", "CL" or "UD").
// Failure as WriteChemInputFile.
bool WriteSiteInputFile(const QString& path, const QString& wmuCode, const QString& linerCode,
                        QString* error = nullptr);

} // namespace Analysis
