#pragma once

// What the Qt-based fuzz targets share: a scratch program folder for the whole run, the
// files an input is written to, and the checks whose failure is a finding.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// A property of the reader that an input broke: reported and ended like a crash.
inline void Require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

// A new empty folder that ZELK_HOME names for the rest of the run, so that the readers
// find their files there. Call once, after the application object exists.
inline QTemporaryDir& ProgramFolder()
{
    static QTemporaryDir* folder = [] {
        auto* made = new QTemporaryDir;
        Require(made->isValid(), "no scratch folder");
        qputenv("ZELK_HOME", made->path().toLocal8Bit());
        return made;
    }();
    return *folder;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

} // namespace fuzz
