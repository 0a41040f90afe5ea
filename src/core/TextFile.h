#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The program's text files: Windows code page 1252 bytes, CR LF line ends.
namespace TextFile {

QByteArray ToCodePage(const QString& text);
QString FromCodePage(const QByteArray& bytes);

// Writes the lines, each ended by CR LF; false when the file cannot be written.
bool WriteLines(const QString& path, const QStringList& lines, QString* error = nullptr);

// Reads all lines (CR LF or LF ends); ok is false when the file cannot be read.
QStringList ReadLines(const QString& path, bool* ok = nullptr);

} // namespace TextFile
