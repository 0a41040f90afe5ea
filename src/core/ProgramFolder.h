#pragma once

#include <QString>

namespace ProgramFolder {

// The folder the program finds all its own files in: ZELK_HOME when set,
// else the folder of the executable. No trailing separator.
QString Path();

// Program folder + "/" + relative (relative may start with a separator).
QString File(const QString& relative);

// The model's work folder, program folder + "/Run".
QString RunFolder();

} // namespace ProgramFolder
