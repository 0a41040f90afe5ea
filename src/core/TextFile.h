#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// Reads all lines (CR LF or LF ends); ok is false when the file cannot be read.
QStringList ReadLines(const QString& path, bool* ok = nullptr);

} // namespace TextFile
