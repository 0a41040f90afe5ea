/*
 * Finds the program's own folder, from ZELK_HOME when it is set and otherwise from the
 * executable's folder, and joins paths under it.
 */
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace ProgramFolder {

QString Path()
{
    QString folder = qEnvironmentVariable("ZELK_HOME");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    folder = QDir::cleanPath(folder);
    // cleanPath keeps the slash of a root, and the size check stops a lone "/" from being chopped
    // to empty.
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    return folder;
}

QString File(const QString& relative)
{
    QString rest = relative;
    // Backslashes become slashes and leading separators are dropped, so "\Run\x" gives Path() +
    // "/Run/x".
    rest.replace('\\', '/');
    while (rest.startsWith('/'))
        rest.remove(0, 1);
    return Path() + '/' + rest;
}

QString RunFolder()
{
    return File("Run");
}

} // namespace ProgramFolder
