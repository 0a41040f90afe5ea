/*
 * Reduces an SQLite database to a SHA-1 hex digest of every table's name and rows, so two
 * databases with the same contents give the same string. Tables are taken by name and rows by
 * rowid. Separator bytes end each table name, field and row, so values cannot run across those
 * boundaries.
 */
#include "support/DatabaseFingerprint.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

QString DatabaseFingerprint(const QSqlDatabase& db)
{
    QStringList tables;
    QSqlQuery names(db);
    // Sorting by name makes the digest independent of the order in which the tables were created.
    names.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (names.next())
        tables << names.value(0).toString();

    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString& table : std::as_const(tables)) {
        hash.addData(table.toUtf8());
        hash.addData(QByteArrayView("\x1e", 1));
        QSqlQuery rows(db);
        rows.setForwardOnly(true);
        rows.exec(QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(table));
        while (rows.next()) {
            const QSqlRecord record = rows.record();
            for (int i = 0; i < record.count(); ++i) {
                const QVariant value = record.value(i);
                // Null, a number and a text that reads the same must differ.
                const QString text = value.isNull()                            ? QStringLiteral("\x01")
                                     : value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 17)
                                                                           : value.toString();
                // The type id comes before the text, with -1 for null, so the integer 1 and the
                // text "1" hash differently.
                hash.addData(QByteArray::number(value.isNull() ? -1 : value.typeId()));
                hash.addData(text.toUtf8());
                hash.addData(QByteArrayView("\x1f", 1));
            }
            hash.addData(QByteArrayView("\x1d", 1));
        }
    }
    // The 20-byte digest becomes 40 hex characters.
    return QString::fromLatin1(hash.result().toHex());
}
