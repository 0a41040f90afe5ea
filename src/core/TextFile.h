#pragma once

#include "core/OutsideFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QFile;

// The program's text files: Windows code page 1252 bytes, CR LF line ends.
namespace TextFile {

QByteArray ToCodePage(const QString& text);
QString FromCodePage(const QByteArray& bytes);
// Whether the code page holds every character of text (else ToCodePage writes "?").
bool CanEncode(const QString& text);

// The bytes of the lines as the file holds them: each line ended by CR LF.
QByteArray Encode(const QStringList& lines);
// The lines of a file's bytes (CR LF or LF ends).
QStringList Decode(const QByteArray& bytes);

// Writes the lines, each ended by CR LF; false (with the reason in error) when any
// step of writing fails, a full device included. With sync it returns only once the
// device holds them.
bool WriteLines(const QString& path, const QStringList& lines, QString* error = nullptr, bool sync = false);

// Whether a file from outside is read through a symbolic link at its path: a link where the
// program keeps files of its own is nobody's file to read.
using Links = OutsideFile::Links;

// A file from outside, opened for reading as OutsideFile::Open opens one: a plain file, or
// nothing, with the reason (a clause ending in a period) in error.
std::unique_ptr<QFile> OpenToRead(const QString& path, Links links = Links::Followed, QString* error = nullptr);

// The whole of a file read from outside (opened as OpenToRead opens it): nothing when it is
// not a plain file, cannot be read or is larger than maxBytes, with the reason (a clause
// ending in a period) in error. A file is never read in part.
std::optional<QByteArray> ReadBytes(const QString& path, qint64 maxBytes, QString* error = nullptr,
                                    Links links = Links::Followed);

// Reads all lines (CR LF or LF ends) of a file of at most maxBytes; ok is false (with the
// reason in error) when ReadBytes reads nothing.
QStringList ReadLines(const QString& path, qint64 maxBytes, bool* ok = nullptr, QString* error = nullptr,
                      Links links = Links::Followed);

} // namespace TextFile
