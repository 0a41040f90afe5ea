// Temporary stand-in until the saved-analysis code lands: nothing is opened or saved.
#include "core/SavedAnalysis.h"

namespace Analysis {

bool OpenAnalysis(const QString&) { return false; }
bool SaveAnalysis(const QString&) { return false; }
bool SaveAnalysisAs() { return false; }

} // namespace Analysis
