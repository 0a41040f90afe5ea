#include "core/SqliteSchema.h"

#include "core/TextFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <vector>

namespace SqliteSchema {

namespace {

constexpr char kMagic[] = "SQLite format 3";
// Interior and leaf pages of a table's b-tree.
constexpr quint8 kInteriorTable = 0x05;
constexpr quint8 kLeafTable = 0x0D;
// SQLite follows a b-tree no deeper than this; it takes a deeper one as damaged.
constexpr std::size_t kMaxDepth = 20;
// An entry's columns: type, name, tbl_name, rootpage and its statement.
constexpr int kColumns = 5;
constexpr qint64 kLongestType = 7;   // "trigger"
// SQLite takes no file whose pages leave fewer bytes than this to its b-trees.
constexpr quint32 kLeastUsable = 480;
// The overflow pages followed in all. An entry's names stand in its statement (those of an
// index SQLite makes for a key in the table's), so a schema within the bounds has records of
// less than three times its statements' bytes, a few bytes each besides.
constexpr qint64 kMostOverflowBytes = 4 * kMaxBytes;

quint32 BigEndian(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// SQLite's variable-length integer at bytes[at], before end; false when it runs past end.
bool Varint(const QByteArray& bytes, qsizetype at, qsizetype end, quint64* value, qsizetype* length)
{
    *value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at + i >= end)
            return false;
        const quint8 byte = quint8(bytes.at(at + i));
        *length = i + 1;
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

// The bytes of a record's field of this serial type; -1 for the two types SQLite reserves.
qint64 FieldBytes(quint64 type)
{
    static constexpr qint64 kSmall[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, -1, -1};
    if (type < 12)
        return kSmall[type];
    return qint64((type - 12) / 2);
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

// One cell of a leaf page: an entry of the schema.
struct Entry {
    qsizetype start = 0;
    qsizetype end = 0;   // past its bytes on the page
    qint64 statementBytes = 0;
    quint64 overflowBytes = 0;   // of its record, on overflow pages
    quint32 firstOverflow = 0;
};

// The walk of a schema b-tree as SQLite reads it: each page once, every page but the root
// holding cells, its cells apart on it, each entry's record whole. Each leaf holds an entry at
// least and each interior page two children, so the walk reads about twice the entries'
// number of pages before it stops at the bound.
class SchemaTree {
public:
    SchemaTree(QIODevice& file, const FileHeader& header)
        : file_(file), pageSize_(header.pageSize), usable_(header.pageSize - header.reservedBytes),
          pages_(file.size() / header.pageSize)
    {
    }

    Measure Walk()
    {
        struct Level {
            std::vector<quint32> children;
            std::size_t next = 0;
        };
        std::vector<Level> path;
        std::optional<Measure> stop = Page(1, &path);
        while (!stop && !path.empty()) {
            Level& level = path.back();
            if (level.next == level.children.size()) {
                path.pop_back();
                continue;
            }
            const quint32 child = level.children[level.next++];
            if (path.size() >= kMaxDepth)
                return Damaged();
            stop = Page(child, &path);
        }
        return stop.value_or(Measure{});
    }

private:
    // Reads the page and measures it: a leaf's entries, or an interior page's children put on
    // the path as a new level.
    template <typename Path>
    std::optional<Measure> Page(quint32 number, Path* path)
    {
        QByteArray page;
        if (std::optional<Measure> failed = Read(number, pageSize_, &page))
            return failed;
        const bool root = number == 1;
        const qsizetype start = root ? FileHeader::kSize : 0;
        const quint8 type = quint8(page.at(start));
        if (type != kInteriorTable && type != kLeafTable)
            return Damaged();
        const bool leaf = type == kLeafTable;
        const quint32 cells = BigEndian(page, start + 3, 2);
        const qsizetype pointers = start + (leaf ? 8 : 12);
        const qsizetype content = pointers + 2 * qsizetype(cells);
        // SQLite reaches no page below the root that holds nothing.
        if ((cells == 0 && !root) || content > qsizetype(usable_))
            return Damaged();
        std::vector<Entry> entries;
        std::vector<quint32> children;
        for (quint32 i = 0; i < cells; ++i) {
            Entry cell;
            cell.start = BigEndian(page, pointers + 2 * i, 2);
            if (cell.start < content || cell.start >= qsizetype(usable_))
                return Damaged();
            if (leaf) {
                if (!Cell(page, &cell))
                    return Damaged();
            } else {
                quint64 key = 0;
                qsizetype length = 0;
                if (cell.start + 4 > qsizetype(usable_) || !Varint(page, cell.start + 4, usable_, &key, &length))
                    return Damaged();
                cell.end = cell.start + 4 + length;
                children.push_back(BigEndian(page, cell.start, 4));
            }
            entries.push_back(cell);
        }
        // Cells that share bytes are no cells SQLite wrote.
        std::vector<Entry> byStart = entries;
        std::sort(byStart.begin(), byStart.end(), [](const Entry& a, const Entry& b) { return a.start < b.start; });
        for (std::size_t i = 1; i < byStart.size(); ++i)
            if (byStart[i].start < byStart[i - 1].end)
                return Damaged();
        if (!leaf) {
            children.push_back(BigEndian(page, start + 8, 4));
            path->push_back({std::move(children), 0});
            return std::nullopt;
        }
        const QLocale english(QLocale::English);
        for (const Entry& entry : entries) {
            if (++entries_ > kMaxEntries)
                return TooLarge(english.toString(kMaxEntries) + QStringLiteral(" entries"));
            statementBytes_ += entry.statementBytes;
            if (std::optional<Measure> failed = Overflow(entry))
                return failed;
            if (statementBytes_ > kMaxBytes)
                return TooLarge(english.toString(kMaxBytes) + QStringLiteral(" bytes of statements"));
        }
        return std::nullopt;
    }

    // The leaf cell at cell->start: where it ends, its record's statement and overflow. False
    // when it is no entry as SQLite writes one.
    bool Cell(const QByteArray& page, Entry* cell) const
    {
        const qsizetype usable = usable_;
        quint64 payload = 0;
        quint64 key = 0;
        qsizetype length = 0;
        if (!Varint(page, cell->start, usable, &payload, &length))
            return false;
        qsizetype at = cell->start + length;
        if (!Varint(page, at, usable, &key, &length))
            return false;
        at += length;
        // How much of the record SQLite keeps on the page, the rest on overflow pages.
        const quint64 maxLocal = usable - 35;
        const quint64 minLocal = (usable - 12) * 32 / 255 - 23;
        quint64 local = payload;
        if (payload > maxLocal) {
            const quint64 kept = minLocal + (payload - minLocal) % (usable - 4);
            local = kept <= maxLocal ? kept : minLocal;
        }
        const qsizetype localEnd = at + qsizetype(local);
        cell->end = localEnd + (payload > local ? 4 : 0);
        if (cell->end > usable)
            return false;
        if (payload > local) {
            cell->overflowBytes = payload - local;
            cell->firstOverflow = BigEndian(page, localEnd, 4);
        }
        // The record's header, on the page, gives each column's bytes.
        quint64 headerBytes = 0;
        if (!Varint(page, at, localEnd, &headerBytes, &length) || headerBytes > local || headerBytes < quint64(length))
            return false;
        const qsizetype headerEnd = at + qsizetype(headerBytes);
        qint64 columns[kColumns] = {};
        int count = 0;
        quint64 total = headerBytes;
        for (qsizetype field = at + length; field < headerEnd; field += length) {
            quint64 type = 0;
            if (count == kColumns || !Varint(page, field, headerEnd, &type, &length) || type > 0xFFFFFFFFu)
                return false;
            const qint64 bytes = FieldBytes(type);
            if (bytes < 0)
                return false;
            columns[count++] = type == 0 ? -1 : bytes;   // -1: Null
            total += quint64(bytes);
        }
        if (count != kColumns || total != payload || columns[0] > kLongestType)
            return false;
        const qint64 name = std::max<qint64>(columns[1], 0);
        const qint64 table = std::max<qint64>(columns[2], 0);
        const qint64 statement = columns[4];
        if (statement >= 0) {
            // An entry's statement names it and its table.
            if (name > statement || table > statement)
                return false;
            cell->statementBytes = statement;
        } else {
            // An index SQLite makes for a key: no statement, a name made from its table's.
            if (table > name)
                return false;
            cell->statementBytes = name;
        }
        return true;
    }

    // Follows the entry's overflow pages, each a page no b-tree holds, as far as the pages
    // followed in all allow.
    std::optional<Measure> Overflow(const Entry& entry)
    {
        const quint64 perPage = usable_ - 4;
        quint64 count = (entry.overflowBytes + perPage - 1) / perPage;
        if (count > quint64(pages_))
            return Damaged();
        quint32 number = entry.firstOverflow;
        for (; count > 0 && overflowPagesLeft_ > 0; --count, --overflowPagesLeft_) {
            QByteArray next;
            if (std::optional<Measure> failed = Read(number, 4, &next))
                return failed;
            number = BigEndian(next, 0, 4);
        }
        return std::nullopt;
    }

    // The first bytes of a page that nothing read before.
    std::optional<Measure> Read(quint32 number, qint64 bytes, QByteArray* page)
    {
        if (number < 1 || number > pages_ || seen_.contains(number))
            return Damaged();
        seen_.insert(number);
        if (!file_.seek(qint64(number - 1) * pageSize_))
            return Measure{Measure::Outcome::Unreadable, file_.errorString() + QLatin1Char('.')};
        *page = file_.read(bytes);
        if (page->size() == bytes)
            return std::nullopt;
        if (auto* device = qobject_cast<QFileDevice*>(&file_); device && device->error() != QFileDevice::NoError)
            return Measure{Measure::Outcome::Unreadable, file_.errorString() + QLatin1Char('.')};
        return Damaged();
    }

    QIODevice& file_;
    const quint32 pageSize_;
    const quint32 usable_;
    const qint64 pages_;
    QSet<quint32> seen_;
    qint64 entries_ = 0;
    qint64 statementBytes_ = 0;
    qint64 overflowPagesLeft_ = kMostOverflowBytes / (usable_ - 4) + 1;
};

Measure MeasuredDevice(QIODevice& file)
{
    const QByteArray first = file.read(FileHeader::kSize);
    if (auto* device = qobject_cast<QFileDevice*>(&file); device && device->error() != QFileDevice::NoError)
        return {Measure::Outcome::Unreadable, file.errorString() + QLatin1Char('.')};
    const std::optional<FileHeader> header = ReadHeader(first);
    // An empty file is an empty database; what is no SQLite file at all SQLite refuses before
    // it reads any schema, as it does a file of pages too small for it.
    if (!header)
        return {};
    if (!header->PageSizeValid())
        return Damaged();
    if (header->pageSize - header->reservedBytes < kLeastUsable)
        return {};
    return SchemaTree(file, *header).Walk();
}

} // namespace

std::optional<FileHeader> ReadHeader(const QByteArray& bytes)
{
    if (bytes.size() < FileHeader::kSize || !bytes.startsWith(QByteArray(kMagic, sizeof kMagic)))
        return std::nullopt;
    FileHeader header;
    header.pageSize = BigEndian(bytes, 16, 2);
    if (header.pageSize == 1)
        header.pageSize = 65536;
    // The versions that write and read it: 2 for a write-ahead log.
    header.logMode = bytes.at(18) == 2 || bytes.at(19) == 2;
    header.reservedBytes = quint8(bytes.at(20));
    header.changeCounter = BigEndian(bytes, 24, 4);
    header.pageCount = BigEndian(bytes, 28, 4);
    header.pageCountValidFor = BigEndian(bytes, 92, 4);
    header.textEncoding = BigEndian(bytes, 56, 4);
    return header;
}

bool AsksForLog(QByteArray first)
{
    if (first.size() < FileHeader::kSize)
        first.append(QByteArray(FileHeader::kSize - first.size(), '\0'));
    const std::optional<FileHeader> header = ReadHeader(first);
    return header && header->logMode;
}

Measure Measured(const QString& path)
{
    // A fifo or a device is never read: that would wait for a writer, or never end.
    QString reason;
    const std::unique_ptr<QFile> file = TextFile::OpenToRead(path, TextFile::Links::Followed, &reason);
    if (!file)
        return {Measure::Outcome::Unreadable, reason};
    return MeasuredDevice(*file);
}

Measure MeasuredBytes(const QByteArray& bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return MeasuredDevice(buffer);
}

} // namespace SqliteSchema
