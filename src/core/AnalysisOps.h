#pragma once

#include <QString>

// Operations on the open analysis that need no window (the Analysis module).
namespace Analysis {

// The user changed an input: the analysis has unsaved changes.
void MarkAnalysisChanged();

// The data of a new, untitled analysis: resets the analysis record, clears the
// user's columns of the analysis tables and cleans the run folder.
void ResetAnalysisData();

// Deletes the model's work files (*.dat, *.in, *.out, *.sat) from the run folder,
// unless verbose mode keeps them. Files that cannot be deleted are passed over.
void CleanRunFolder();

// The infiltration page of the site: the one after the subsurface page and before the
// Tier 2 constituent list.
QString InfiltrationPageName(int infiltrationMode, const QString& wmuTypeCode);

} // namespace Analysis
