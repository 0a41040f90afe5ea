#pragma once

#include <QSqlDatabase>
#include <QString>

// A digest of every row of every table of a database, tables by name and rows in their
// stored order: two states of one database have the same digest exactly when they hold
// the same rows.
QString DatabaseFingerprint(const QSqlDatabase& db);
