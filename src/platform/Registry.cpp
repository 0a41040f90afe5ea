/*
 * Answers value queries from the registry.ini text file, written like a registry export, by
 * reading and scanning the whole file again on each GetKeyValue call. RootName turns a root handle
 * into the name used in section headers, and NormalisedKey makes header keys and query keys
 * compare alike. FindValue walks the sections, reading names and string data with ReadQuoted, and
 * GetKeyValue turns what it finds into text under the 1024-byte limit.
 */
#include "platform/Registry.h"

#include "core/ProgramFolder.h"
#include "core/TextFile.h"

namespace Registry {

namespace {

// Counted in code-page bytes including the terminating zero.
constexpr int kValueBufferBytes = 1024;

// An unknown root gives an empty name, which GetKeyValue reports as not found.
QString RootName(uint32_t root)
{
    switch (root) {
    case HKeyClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKeyCurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case HKeyLocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKeyUsers: return QStringLiteral("HKEY_USERS");
    default: return QString();
    }
}

QString NormalisedKey(QString key)
{
    // "HKEY_USERS/A/B\\" becomes "HKEY_USERS\\A\\B".
    key.replace('/', '\\');
    while (key.endsWith('\\'))
        key.chop(1);
    return key;
}

// A quoted text with backslash escapes from its opening quote at pos; pos moves past it.
bool ReadQuoted(const QString& line, qsizetype& pos, QString* text)
{
    if (pos >= line.size() || line.at(pos) != '"')
        return false;
    text->clear();
    for (++pos; pos < line.size(); ++pos) {
        const QChar c = line.at(pos);
        if (c == '\\' && pos + 1 < line.size()) {
            text->append(line.at(++pos));
        } else if (c == '"') {
            ++pos;
            return true;
        } else {
            text->append(c);
        }
    }
    return false;
}

struct Value {
    int type = 0;
    QString text;
    uint32_t number = 0;
    bool found = false;
};

Value FindValue(const QString& fullKey, const QString& valueName)
{
    // The whole file is scanned, so a later line for the same value, in this or another matching
    // section, overrides an earlier one.
    Value value;
    // A few keys: a larger file is not read, as a missing one is not.
    constexpr qint64 kMaxRegistryBytes = 1024 * 1024;
    bool ok = false;
    const QStringList lines = TextFile::ReadLines(RegistryFile(), kMaxRegistryBytes, &ok);
    // A missing, unreadable or oversized file reads as a value not found.
    if (!ok)
        return value;
    bool inKey = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            // A header that matches opens the section; any other header closes it.
            inKey = NormalisedKey(line.mid(1, line.size() - 2)).compare(fullKey, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inKey)
            continue;
        qsizetype pos = 0;
        QString name;
        if (!ReadQuoted(line, pos, &name) || name.compare(valueName, Qt::CaseInsensitive) != 0)
            continue;
        // The '=' must follow the closing quote directly: "Name" = "x" is skipped.
        if (pos >= line.size() || line.at(pos) != '=')
            continue;
        ++pos;
        const QString data = line.mid(pos);
        value.found = true;
        if (data.startsWith('"')) {
            qsizetype start = pos;
            // Parses from its place in line; an unterminated string still counts as found, with
            // type 0.
            value.type = ReadQuoted(line, start, &value.text) ? TypeString : 0;
        } else if (data.startsWith(QStringLiteral("dword:"), Qt::CaseInsensitive)) {
            bool isNumber = false;
            // Hexadecimal after "dword:": dword:0000001f gives 31; text that is not hex, or too
            // large, leaves type 0.
            value.number = data.mid(6).toUInt(&isNumber, 16);
            value.type = isNumber ? TypeNumber : 0;
        } else {
            value.type = 0;
        }
    }
    return value;
}

} // namespace

QString RegistryFile()
{
    return ProgramFolder::File(QStringLiteral("registry.ini"));
}

bool GetKeyValue(uint32_t keyRoot, const QString& keyName, const QString& subKeyRef, QString& keyVal)
{
    const QString root = RootName(keyRoot);
    if (root.isEmpty()) {
        keyVal.clear();
        return false;
    }
    const Value value = FindValue(NormalisedKey(root + '\\' + keyName), subKeyRef);
    if (!value.found) {
        keyVal.clear();
        return false;
    }
    // A found value of type 0 returns true and leaves keyVal as passed.
    if (value.type == TypeString) {
        // Stored with its terminating zero, as the buffer receives it.
        if (TextFile::ToCodePage(value.text).size() + 1 > kValueBufferBytes) {
            keyVal.clear();
            return false;
        }
        keyVal = value.text;
    } else if (value.type == TypeNumber) {
        keyVal = QString::number(value.number);
    }
    return true;
}

} // namespace Registry
