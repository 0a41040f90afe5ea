/*
 * Converts text to and from Windows code page 1252 and joins or splits CR LF lines. Encoding keeps
 * code points below 0x80 and from 0xA0 to 0xFF as single bytes, and maps the code page's own
 * 0x80..0x9F characters through kHighControls; decoding does the reverse. Files are read through
 * OutsideFile's open of a plain file, and ReadLines decodes whatever ReadBytes returns. Writes go
 * through DurableFile::WriteAll.
 */
#include "core/TextFile.h"

#include "core/DurableFile.h"
#include "core/OutsideFile.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace TextFile {

namespace {

// Code points of bytes 0x80..0x9F in code page 1252 (0 where the byte is unassigned).
constexpr char16_t kHighControls[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,
    0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
    0x0153, 0, 0x017E, 0x0178};

// Returns 0 for a character the code page lacks, and also for U+0000 itself, so a caller may read
// 0 as unencodable only for a non-NUL character, as CanEncode does. For example, U+20AC matches
// index 0 and gives byte 0x80.
char Encoded(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == u && u != 0)
            return static_cast<char>(0x80 + i);
    return 0;
}

} // namespace

bool CanEncode(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() != 0 && Encoded(c.unicode()) == 0)
            return false;
    return true;
}

QByteArray ToCodePage(const QString& text)
{
    // Latin-1 but for the code page's own 0x80..0x9F and what it cannot hold.
    QByteArray bytes = text.toLatin1();
    // toLatin1 gives one byte per UTF-16 unit, so bytes[i] lines up with u[i]. Each half of a
    // surrogate pair is above 0xFF, so it becomes its own '?'.
    const char16_t* const u = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (u[i] < 0x80 || (u[i] >= 0xA0 && u[i] <= 0xFF))
            continue;
        const char mapped = Encoded(u[i]);
        bytes[i] = mapped != 0 ? mapped : '?';
    }
    return bytes;
}

namespace {

QString DecodeCodePage(QByteArrayView bytes)
{
    // Latin-1 but for 0x80..0x9F, which the code page gives letters and signs.
    QString text = QString::fromLatin1(bytes);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    for (char16_t* c = begin; c != begin + text.size(); ++c)
        if (*c >= 0x80 && *c <= 0x9F && kHighControls[*c - 0x80] != 0)
            *c = kHighControls[*c - 0x80];
    return text;
}

} // namespace

QString FromCodePage(const QByteArray& bytes)
{
    return DecodeCodePage(bytes);
}

QByteArray Encode(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += ToCodePage(line);
        bytes += "\r\n";
    }
    return bytes;
}

QStringList Decode(const QByteArray& bytes)
{
    QStringList lines;
    qsizetype start = 0;
    // A last line without a newline is still taken. A trailing "\r\n" adds no empty line, because
    // start then equals the size: "a\r\nb" gives ["a","b"], "\n" gives [""], and empty bytes give
    // no lines.
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        qsizetype stop = end;
        // Only a CR just before the LF is removed; a CR anywhere else stays in the line.
        if (stop > start && bytes.at(stop - 1) == '\r')
            --stop;
        lines.append(DecodeCodePage(QByteArrayView(bytes).sliced(start, stop - start)));
        start = end + 1;
    }
    return lines;
}

bool WriteLines(const QString& path, const QStringList& lines, QString* error, bool sync)
{
    return DurableFile::WriteAll(path, Encode(lines), error, sync);
}

std::unique_ptr<QFile> OpenToRead(const QString& path, Links links, QString* error)
{
    OutsideFile::File opened = OutsideFile::Open(path, O_RDONLY, OutsideFile::Accepts::PlainFile, links);
    if (!opened.IsOpen()) {
        if (error)
            *error = opened.Refusal();
        return nullptr;
    }
    auto file = std::make_unique<QFile>(path);
    const int descriptor = opened.Release();
    // The descriptor has been released from opened, so it is closed here when QFile does not take
    // it.
    if (!file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        if (error)
            *error = file->errorString() + QLatin1Char('.');
        return nullptr;
    }
    return file;
}

std::optional<QByteArray> ReadBytes(const QString& path, qint64 maxBytes, QString* error, Links links)
{
    return OutsideFile::ReadAll(OutsideFile::Open(path, O_RDONLY, OutsideFile::Accepts::PlainFile, links), maxBytes,
                                error);
}

QStringList ReadLines(const QString& path, qint64 maxBytes, bool* ok, QString* error, Links links)
{
    const std::optional<QByteArray> bytes = ReadBytes(path, maxBytes, error, links);
    if (ok)
        *ok = bytes.has_value();
    // A failed read returns an empty list, the same as an empty file, so only ok tells the two
    // apart.
    return bytes ? Decode(*bytes) : QStringList();
}

} // namespace TextFile
