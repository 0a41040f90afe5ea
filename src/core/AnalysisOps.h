#pragma once

// Operations on the open analysis (the Analysis module).
namespace Analysis {

// The user changed an input: the analysis has unsaved changes.
void MarkAnalysisChanged();

} // namespace Analysis
