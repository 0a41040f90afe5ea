#pragma once

// The start of the program after the splash window: a new untitled analysis, the
// main window, and the introduction or the analysis options dialog. On a first run
// the file and tier commands stay disabled until the introduction's last page.
void StartApplication();
