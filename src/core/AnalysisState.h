#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// One save of a ".zlk" with its companion, as this program read or wrote it: fingerprints of
// the ".zlk"'s bytes and of the companion's (empty for a file not there) and when the ".zlk"
// was written, so that a save by another program is known even when it wrote the same ".zlk"
// bytes within one step of the file system's clock, or saved only the companion through
// another name that shares it.
struct SavedVersion {
    QString text;
    QDateTime written;
    QString companion;
    // Other files sharing the companion ("site.ZLK" for "site.zlk") that it goes with too, which
    // a save may break unasked: those the user chose to save over; none as opened or saved.
    QStringList sharedWith;
    bool operator==(const SavedVersion&) const = default;
};

// The file of the open analysis.
struct AnalysisFile {
    QString path = QStringLiteral("Untitled.zlk");
    bool modified = false;
    bool untitled = true;
    // The result lines of the analysis opened or last saved, held from then on: another
    // program may save over the file, and its results are not this analysis's.
    QStringList savedResults;
    // The save of path that this program opened or wrote last; none for an untitled analysis.
    std::optional<SavedVersion> version;
};

// The one process-wide record of the open analysis.
struct AnalysisState {
    AnalysisFile analysisFile;
    QString currentTier = QStringLiteral("None");

    int wmuTypeIndex = -1;            // -1 none, 0 LF, 1 SI, 2 WP, 3 LAU
    QString wmuTypeCode;              // "LF", "SI", "WP", "LAU"
    double surfaceWaterDistance = -1.0;
    int surfaceWaterDistanceChoice = -1;
    int aquiferIndex = -1;            // 0..12, 12 "Unknown"
    int soilType = 4;                 // 1 silt loam, 2 sandy loam, 3 silty clay loam, 4 unknown
    QString soilTypeName;
    int climateCenterId = 0;
    QString climateCenterName;
    int wasteConductivity = 3;        // 0 low, 1 medium, 2 high, 3 unknown
    int infiltrationMode = 0;         // 1 user-defined infiltration

    QString constituentFilter = QStringLiteral("All");
    QString constituentSortOrder = QStringLiteral("Name");
    bool metalSelected = false;

    QString tier1MclRecommendation;
    QString tier1HbnRecommendation;
    QString tier2Recommendation;
    QString returnFormName;

    // Working copies for the depth checks; -1.0 means not given.
    float wmuBaseDepth = 0.0f;
    float pondingDepth = 0.0f;
    float sludgeThickness = 0.0f;
    float waterTableDepth = 0.0f;

    // Inputs of the transmissivity check; -1.0 means not given.
    double aquiferThickness = -1.0;
    double aquiferConductivity = -1.0;
    double rechargeRate = -1.0;

    QList<int> changedConstituents;
    QList<QPair<int, int>> changedDaughters;   // (CAS, parent CAS)
    QList<int> removedConstituents;
    QList<int> addedConstituents;
    bool runAborted = false;
    // Model result files (names in upper case) whose earlier result a started run
    // voided: true once a later run of it succeeded. A voided file's saved result
    // line no longer counts; until its run succeeds the file gives no result.
    QHash<QString, bool> voidedResults;

    // The fields a new analysis starts from; the others keep their values.
    void ResetFields();

    static AnalysisState& Get();
};

// What outlives an analysis: the settings file and the command-line switches.
struct AppSettings {
    static constexpr int RecentFileCount = 5;

    bool introCompleted = false;
    bool showIntroAtStart = false;
    QStringList recentFiles = QStringList(RecentFileCount, QString());
    bool showIntroChecked = false;
    bool introFromHelp = false;
    bool verboseMode = false;
    bool wSwitchMode = false;

    static AppSettings& Get();
};

// Window geometry handed from page to page, in twips. Element 1 serves the
// evaluation pages, element 2 the introduction pages; index 0 is unused.
struct WindowLayout {
    std::array<int, 3> formLeft{};
    std::array<int, 3> formTop{};
    std::array<int, 3> formHeight{};
    std::array<int, 3> formWidth{};
    std::array<int, 2> minFormWidth{};
    std::array<int, 2> minFormHeight{};
    int wizardWindowState = 0;        // 0 normal, 1 minimised, 2 maximised

    static WindowLayout& Get();
};
