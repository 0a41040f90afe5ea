/*
 * Resets the fields a new analysis starts from. Each of the three process-wide records is a
 * function-local static, made on the first call to its Get and shared by every caller from then
 * on.
 */
#include "core/AnalysisState.h"

void AnalysisState::ResetFields()
{
    analysisFile = AnalysisFile{};
    currentTier = QStringLiteral("None");
    wmuTypeIndex = -1;
    surfaceWaterDistance = -1.0;
    surfaceWaterDistanceChoice = -1;
    aquiferIndex = -1;
    soilType = 4;
    soilTypeName.clear();
    climateCenterName.clear();
    wasteConductivity = 3;
    infiltrationMode = 0;
    constituentFilter = QStringLiteral("All");
    constituentSortOrder = QStringLiteral("Name");
    metalSelected = false;
    voidedResults.clear();
}

AnalysisState& AnalysisState::Get()
{
    static AnalysisState state;
    return state;
}

AppSettings& AppSettings::Get()
{
    static AppSettings settings;
    return settings;
}

WindowLayout& WindowLayout::Get()
{
    static WindowLayout layout;
    return layout;
}
