#pragma once

#include <QString>

// Saved analyses: the ".zlk" file with its companion database.
namespace Analysis {

bool OpenAnalysis(const QString& path);
bool SaveAnalysis(const QString& path);
bool SaveAnalysisAs();

} // namespace Analysis
