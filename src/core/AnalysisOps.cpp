#include "core/AnalysisOps.h"

#include "core/AnalysisState.h"

namespace Analysis {

void MarkAnalysisChanged()
{
    AnalysisState::Get().analysisFile.modified = true;
}

} // namespace Analysis
