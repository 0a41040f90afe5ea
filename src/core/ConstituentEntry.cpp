/*
 * Builds a constituent's list text (the formatted CAS, one blank, the name) and splits such text
 * again at its first blank, so a name with blanks stays whole.
 */
#include "core/ConstituentEntry.h"

#include "core/Display.h"

namespace ConstituentEntry {

QString Text(int32_t cas, const QString& name)
{
    return zelk::Display::FormatCAS(cas) + QLatin1Char(' ') + name;
}

QString CasText(const QString& entry)
{
    const qsizetype blank = entry.indexOf(QLatin1Char(' '));
    return blank < 0 ? entry : entry.left(blank);
}

QString Name(const QString& entry)
{
    const qsizetype blank = entry.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : entry.mid(blank + 1);
}

} // namespace ConstituentEntry
