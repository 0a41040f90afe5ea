#include "core/SqliteSchema.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Outcome = SqliteSchema::Measure::Outcome;

QByteArray Varint(quint64 value)
{
    QByteArray bytes;
    bytes.prepend(char(value & 0x7F));
    for (value >>= 7; value > 0; value >>= 7)
        bytes.prepend(char(0x80 | (value & 0x7F)));
    return bytes;
}

void Put(QByteArray* bytes, qsizetype at, quint32 value, int size)
{
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        (*bytes)[at + i] = char(value & 0xFF);
}

// A schema entry's record as SQLite writes it: type, name, table, root page, statement.
QByteArray Record(const QByteArray& name, const QByteArray& statement)
{
    const QByteArray fields[] = {"table", name, name};
    QByteArray types;
    QByteArray body;
    for (const QByteArray& field : fields) {
        types += Varint(2 * quint64(field.size()) + 13);
        body += field;
    }
    types += Varint(1) + Varint(2 * quint64(statement.size()) + 13);
    body += char(2) + statement;
    return Varint(types.size() + 1) + types + body;
}

// A file of empty pages of the size, with SQLite's header: pages are written into it.
QByteArray Pages(quint32 pageSize, quint32 count)
{
    QByteArray bytes(qsizetype(pageSize) * count, '\0');
    bytes.replace(0, 16, QByteArray("SQLite format 3", 16));
    Put(&bytes, 16, pageSize == 65536 ? 1 : pageSize, 2);
    bytes[18] = bytes[19] = 1;
    bytes[21] = 64;
    bytes[22] = bytes[23] = 32;
    Put(&bytes, 28, count, 4);
    return bytes;
}

// Writes a b-tree page of the cells, packed at the page's end: a leaf, or an interior page
// whose right child is right.
void Page(QByteArray* file, quint32 pageSize, quint32 number, const QList<QByteArray>& cells, quint32 right = 0)
{
    const qsizetype page = qsizetype(number - 1) * pageSize;
    const qsizetype header = page + (number == 1 ? 100 : 0);
    (*file)[header] = char(right ? 0x05 : 0x0D);
    Put(file, header + 3, quint32(cells.size()), 2);
    if (right)
        Put(file, header + 8, right, 4);
    qsizetype end = page + pageSize;
    for (int i = 0; i < cells.size(); ++i) {
        end -= cells.at(i).size();
        file->replace(end, cells.at(i).size(), cells.at(i));
        Put(file, header + (right ? 12 : 8) + 2 * i, quint32(end - page), 2);
    }
    Put(file, header + 5, quint32(end - page), 2);
}

QByteArray LeafCell(const QByteArray& record, quint64 rowid, quint64 payload = 0)
{
    return Varint(payload ? payload : quint64(record.size())) + Varint(rowid) + record;
}

QByteArray InteriorCell(quint32 child, quint64 key)
{
    QByteArray cell(4, '\0');
    Put(&cell, 0, child, 4);
    return cell + Varint(key);
}

class SqliteSchemaTest : public ::testing::Test {
protected:
    // A database made by SQLite of the statements, on pages of the size.
    QByteArray Made(int pageSize, const QStringList& statements)
    {
        const QString path = dir_.filePath(QStringLiteral("made%1.db").arg(++made_));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "schema-made");
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(QStringLiteral("PRAGMA page_size = %1").arg(pageSize)));
            query.exec("BEGIN");
            for (const QString& statement : statements)
                EXPECT_TRUE(query.exec(statement)) << statement.left(80).toStdString();
            query.exec("COMMIT");
        }
        QSqlDatabase::removeDatabase("schema-made");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Tables whose statements are each this long.
    static QStringList Tables(int count, int statementBytes)
    {
        QStringList statements;
        for (int i = 0; i < count; ++i) {
            const QString head = QStringLiteral("CREATE TABLE t%1 (c TEXT DEFAULT '").arg(i, 4, 10, QLatin1Char('0'));
            statements << head + QString(statementBytes - head.size() - 2, QLatin1Char('x')) + QStringLiteral("')");
        }
        return statements;
    }

    QTemporaryDir dir_;
    int made_ = 0;
};

// A schema is measured by its entries and the bytes of their statements as SQLite reads them,
// whatever pages they take, and a schema whose pages SQLite would not read as they are is
// damaged, whatever its pages claim to hold: each file gets the reason that is true of it.
TEST_F(SqliteSchemaTest, EachFileGetsTheReasonTrueOfIt)
{
    const QString entries = "its schema holds more than 1,000 entries, more than any file of the program.";
    const QString bytes = "its schema holds more than 1,048,576 bytes of statements, more than any file of the program.";
    const QString damaged = "database disk image is malformed.";

    // One entry on a page of 64 KiB, its one cell listed 1,500 times.
    QByteArray oneCellListed = Pages(65536, 2);
    Page(&oneCellListed, 65536, 1, {LeafCell(Record("t", "CREATE TABLE t (a)"), 1)});
    const qsizetype cell = qsizetype(quint8(oneCellListed[108]) << 8 | quint8(oneCellListed[109]));
    Put(&oneCellListed, 103, 1500, 2);
    for (int i = 0; i < 1500; ++i)
        Put(&oneCellListed, 108 + 2 * i, quint32(cell), 2);

    // An entry whose cell claims a record of 2 MiB, all of it on its page.
    QByteArray claimed = Pages(512, 2);
    Page(&claimed, 512, 1, {LeafCell(Record("t", "CREATE TABLE t (a)"), 1, 2 * 1024 * 1024)});

    // 1,002 interior pages below the root, each pointing at one leaf over and over and at the
    // next page last.
    const quint32 leaf = 1004;
    QByteArray chain = Pages(512, leaf);
    Page(&chain, 512, 1, {InteriorCell(2, 1)}, leaf);
    for (quint32 number = 2; number < leaf; ++number) {
        QList<QByteArray> cells(40, InteriorCell(leaf, 1));
        cells << InteriorCell(number + 1 < leaf ? number + 1 : leaf, 2);
        Page(&chain, 512, number, cells, leaf);
    }
    Page(&chain, 512, leaf, {LeafCell(Record("t", "CREATE TABLE t (a)"), 1)});

    const struct {
        const char* name;
        std::function<QByteArray()> file;
        Outcome outcome;
        QString clause;
    } cases[] = {
        {"1,000 entries, one a page of 512 bytes", [&] { return Made(512, Tables(1000, 300)); }, Outcome::Within, {}},
        {"1,001 entries", [&] { return Made(512, Tables(1001, 300)); }, Outcome::TooLarge, entries},
        {"1,043,000 bytes of statements", [&] { return Made(4096, Tables(1000, 1043)); }, Outcome::Within, {}},
        {"1,049,000 bytes of statements", [&] { return Made(4096, Tables(1000, 1049)); }, Outcome::TooLarge, bytes},
        {"a statement of over a MiB on overflow pages", [&] { return Made(512, Tables(1, 1100000)); }, Outcome::TooLarge, bytes},
        {"one cell listed 1,500 times", [&] { return oneCellListed; }, Outcome::Damaged, damaged},
        {"a cell that claims 2 MiB", [&] { return claimed; }, Outcome::Damaged, damaged},
        {"interior pages that all point at one leaf", [&] { return chain; }, Outcome::Damaged, damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = c.file();
        const QString path = dir_.filePath("measured.db");
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(written.write(file), file.size());
        written.close();
        for (const SqliteSchema::Measure& measure : {SqliteSchema::Measured(path), SqliteSchema::MeasuredBytes(file)}) {
            EXPECT_EQ(measure.outcome, c.outcome);
            EXPECT_EQ(measure.clause.toStdString(), c.clause.toStdString());
        }
    }
}

} // namespace
