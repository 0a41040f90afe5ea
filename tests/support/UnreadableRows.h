#pragma once

#include "core/Database.h"

#include <QStringList>
#include <gtest/gtest.h>

// While it lives, one column of a table cannot be read in the rows where a condition
// holds: the table is kept as "<table> Stored" and a view of the table's name, with its
// columns and rowid, fails ("integer overflow") as it computes the column in those rows.
// A read breaks off when it reaches such a row, and a read that never asks for the
// column goes through. Rows are added, changed and deleted through the view as through
// the table. Without a column, no read of the table gets past such a row, a count neither,
// and they cannot be changed or deleted; rows are still added.
class UnreadableRows {
public:
    UnreadableRows(const QString& table, const QString& column, const QString& condition) : table_(table)
    {
        const QStringList columns = Db::Columns(Db::Connection(), table);
        QStringList stored;
        QStringList shown;
        QStringList values;
        QStringList sets;
        for (const QString& name : columns) {
            const QString quoted = Db::Quoted(name);
            stored.append(quoted);
            shown.append(name == column ? QStringLiteral("CASE WHEN %1 THEN abs(-9223372036854775807 - 1) ELSE %2 END "
                                                         "AS %2")
                                              .arg(condition, quoted)
                                        : quoted);
            values.append(QStringLiteral("new.") + quoted);
            sets.append(quoted + QStringLiteral(" = new.") + quoted);
        }
        const QString view = Db::Quoted(table);
        const QString kept = Db::Quoted(table + QStringLiteral(" Stored"));
        const QString comma = QStringLiteral(", ");
        Run(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(view, kept));
        const QString unreadable =
            column.isEmpty() ? QStringLiteral(" WHERE CASE WHEN %1 THEN abs(-9223372036854775807 - 1) ELSE 1 END")
                                   .arg(condition)
                             : QString();
        Run(QStringLiteral("CREATE VIEW %1 AS SELECT rowid AS rowid, %2 FROM %3%4")
                .arg(view, shown.join(comma), kept, unreadable));
        Run(QStringLiteral("CREATE TRIGGER [%1 insert] INSTEAD OF INSERT ON %2 BEGIN INSERT INTO %3 (%4) VALUES (%5); END")
                .arg(table, view, kept, stored.join(comma), values.join(comma)));
        Run(QStringLiteral("CREATE TRIGGER [%1 update] INSTEAD OF UPDATE ON %2 BEGIN UPDATE %3 SET %4 "
                           "WHERE rowid = old.rowid; END")
                .arg(table, view, kept, sets.join(comma)));
        Run(QStringLiteral("CREATE TRIGGER [%1 delete] INSTEAD OF DELETE ON %2 BEGIN DELETE FROM %3 "
                           "WHERE rowid = old.rowid; END")
                .arg(table, view, kept));
    }
    ~UnreadableRows()
    {
        Run(QStringLiteral("DROP VIEW %1").arg(Db::Quoted(table_)));
        Run(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(Db::Quoted(table_ + QStringLiteral(" Stored")),
                                                              Db::Quoted(table_)));
    }
    UnreadableRows(const UnreadableRows&) = delete;
    UnreadableRows& operator=(const UnreadableRows&) = delete;

private:
    static void Run(const QString& sql)
    {
        QString error;
        EXPECT_TRUE(Db::Exec(sql, {}, &error)) << sql.toStdString() << ": " << error.toStdString();
    }

    QString table_;
};
