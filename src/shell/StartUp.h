#pragma once

// Takes the program folder for this program and opens its database. False, once the user
// has been told why, when another program runs from the folder, the folder cannot be
// taken, or the database cannot be opened; the folder is then left as it was. The folder
// stays taken until the program ends (a killed program's claim is taken over).
bool OpenProgramFolder();

// The start of the program after the splash window: a new untitled analysis, the
// main window, and the introduction or the analysis options dialog. On a first run
// the file and tier commands stay disabled until the introduction's last page.
void StartApplication();
