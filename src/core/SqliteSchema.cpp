#include "core/SqliteSchema.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <vector>

namespace SqliteSchema {

namespace {

constexpr int kHeaderBytes = 100;
constexpr char kMagic[] = "SQLite format 3";
// Interior and leaf pages of a table's b-tree.
constexpr quint8 kInteriorTable = 0x05;
constexpr quint8 kLeafTable = 0x0D;

quint32 BigEndian(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// SQLite's variable-length integer at bytes[at]; false when it runs past the end.
bool Varint(const QByteArray& bytes, qsizetype at, quint64* value)
{
    *value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at + i >= bytes.size())
            return false;
        const quint8 byte = quint8(bytes.at(at + i));
        if (i == 8) {
            *value = (*value << 8) | byte;
            return true;
        }
        *value = (*value << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            return true;
    }
    return true;
}

Measure Damaged()
{
    // SQLite's own words for it.
    return {Measure::Outcome::Damaged, QStringLiteral("database disk image is malformed.")};
}

Measure TooLarge(const QString& what)
{
    return {Measure::Outcome::TooLarge, QStringLiteral("its schema holds more than %1, more than any file of the program.")
                                            .arg(what)};
}

} // namespace

Measure Measured(const QString& path)
{
    // A fifo or a device is never opened: reading it would wait for a writer, or never end.
    if (!QFileInfo(path).isFile())
        return {Measure::Outcome::Unreadable, QStringLiteral("it is not a file.")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {Measure::Outcome::Unreadable, file.errorString() + QLatin1Char('.')};
    const QByteArray header = file.read(kHeaderBytes);
    if (header.isEmpty() && file.error() == QFileDevice::NoError)
        return {};
    // What is no SQLite file at all SQLite refuses before it reads any schema.
    if (header.size() < kHeaderBytes || !header.startsWith(QByteArray(kMagic, sizeof kMagic)))
        return {};
    quint32 pageSize = BigEndian(header, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return Damaged();
    const qint64 pages = file.size() / pageSize;
    const QLocale english(QLocale::English);

    qint64 entries = 0, bytes = 0;
    QSet<quint32> seen;
    std::vector<quint32> toRead{1};
    while (!toRead.empty()) {
        const quint32 number = toRead.back();
        toRead.pop_back();
        // A page twice is a loop, which no b-tree has; the pages are bounded by the entries.
        if (number < 1 || number > pages || seen.contains(number) || seen.size() > kMaxEntries)
            return seen.size() > kMaxEntries ? TooLarge(english.toString(kMaxEntries) + QStringLiteral(" entries"))
                                             : Damaged();
        seen.insert(number);
        if (!file.seek(qint64(number - 1) * pageSize))
            return {Measure::Outcome::Unreadable, file.errorString() + QLatin1Char('.')};
        const QByteArray page = file.read(pageSize);
        if (page.size() != qsizetype(pageSize)) {
            if (file.error() != QFileDevice::NoError)
                return {Measure::Outcome::Unreadable, file.errorString() + QLatin1Char('.')};
            return Damaged();
        }
        const qsizetype start = number == 1 ? kHeaderBytes : 0;
        const quint8 type = quint8(page.at(start));
        if (type != kInteriorTable && type != kLeafTable)
            return Damaged();
        const bool leaf = type == kLeafTable;
        const qsizetype pointers = start + (leaf ? 8 : 12);
        const quint32 cells = BigEndian(page, start + 3, 2);
        if (pointers + 2 * qsizetype(cells) > page.size())
            return Damaged();
        if (!leaf)
            toRead.push_back(BigEndian(page, start + 8, 4));
        for (quint32 i = 0; i < cells; ++i) {
            const qsizetype cell = BigEndian(page, pointers + 2 * i, 2);
            if (cell >= page.size())
                return Damaged();
            if (!leaf) {
                if (cell + 4 > page.size())
                    return Damaged();
                toRead.push_back(BigEndian(page, cell, 4));
                continue;
            }
            quint64 payload = 0;
            if (!Varint(page, cell, &payload))
                return Damaged();
            ++entries;
            // The payload holds the entry's type, names and root page beside its statement.
            bytes += qint64(std::min<quint64>(payload, quint64(kMaxBytes) + 1));
            if (entries > kMaxEntries)
                return TooLarge(english.toString(kMaxEntries) + QStringLiteral(" entries"));
            if (bytes > kMaxBytes)
                return TooLarge(english.toString(kMaxBytes) + QStringLiteral(" bytes of statements"));
        }
    }
    return {};
}

} // namespace SqliteSchema
