#include "core/TextFile.h"

#include "core/DurableFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TextFile {

namespace {

// Code points of bytes 0x80..0x9F in code page 1252 (0 where the byte is unassigned).
constexpr char16_t kHighControls[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,
    0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
    0x0153, 0, 0x017E, 0x0178};

// A bound as a reader reads it: "1 MiB", "64 KiB".
QString SizeText(qint64 bytes)
{
    constexpr qint64 kKiB = 1024;
    if (bytes >= kKiB * kKiB && bytes % (kKiB * kKiB) == 0)
        return QStringLiteral("%1 MiB").arg(bytes / (kKiB * kKiB));
    if (bytes >= kKiB && bytes % kKiB == 0)
        return QStringLiteral("%1 KiB").arg(bytes / kKiB);
    return QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

namespace {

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
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        qsizetype stop = end;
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
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return nullptr;
    };
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (links == Links::NotFollowed ? O_NOFOLLOW : 0);
    int descriptor;
    do
        descriptor = ::open(QFile::encodeName(path).constData(), flags);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        const int number = errno;
        if (number == ENOENT)
            return fail(QStringLiteral("it does not exist."));
        // O_NOFOLLOW's answer to a link.
        if (number == ELOOP && links == Links::NotFollowed)
            return fail(QStringLiteral("it is not a file."));
        return fail(QString::fromLocal8Bit(std::strerror(number)) + QLatin1Char('.'));
    }
    auto file = std::make_unique<QFile>(path);
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int number = errno;
        const bool plain = S_ISREG(info.st_mode);
        ::close(descriptor);
        return fail(plain ? QString::fromLocal8Bit(std::strerror(number)) + QLatin1Char('.')
                          : QStringLiteral("it is not a file."));
    }
    // Reads of a plain file wait for nothing, unless a lock that the file system enforces
    // holds them: they should then wait as any read does, not fail at once.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    if (!file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return fail(file->errorString() + QLatin1Char('.'));
    }
    return file;
}

std::optional<QByteArray> ReadBytes(const QString& path, qint64 maxBytes, QString* error, Links links)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why.endsWith(QLatin1Char('.')) ? why : why + QLatin1Char('.');
        return std::nullopt;
    };
    const std::unique_ptr<QFile> file = OpenToRead(path, links, error);
    if (!file)
        return std::nullopt;
    const auto tooLarge = [&] { return fail(QStringLiteral("it is larger than %1").arg(SizeText(maxBytes))); };
    // Judged by what the file says it holds before a byte is read; one that grows while it
    // is read still ends at the bound.
    if (file->size() > maxBytes)
        return tooLarge();
    QByteArray bytes = file->read(file->size() + 1);
    while (bytes.size() <= maxBytes) {
        const QByteArray more = file->read(std::min<qint64>(64 * 1024, maxBytes + 1 - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (bytes.size() > maxBytes)
        return tooLarge();
    if (file->error() != QFileDevice::NoError)
        return fail(file->errorString());
    return bytes;
}

QStringList ReadLines(const QString& path, qint64 maxBytes, bool* ok, QString* error, Links links)
{
    const std::optional<QByteArray> bytes = ReadBytes(path, maxBytes, error, links);
    if (ok)
        *ok = bytes.has_value();
    return bytes ? Decode(*bytes) : QStringList();
}

} // namespace TextFile
