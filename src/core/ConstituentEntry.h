#pragma once

#include <QString>

#include <cstdint>

// A constituent as a list line shows it: the hyphenated CAS number, one blank and the name.
namespace ConstituentEntry {

QString Text(int32_t cas, const QString& name);
// The text before the first blank, and the text after it.
QString CasText(const QString& entry);
QString Name(const QString& entry);

} // namespace ConstituentEntry
