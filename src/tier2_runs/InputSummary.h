#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

struct AnalysisState;

// What the input summary shows: the constituent rows and the two site texts.
namespace InputSummary {

// The site texts under "Source and Unsaturated Zone" and "Saturated Zone": one
// item a line, "label:", tabs, the value, every line ended by CR LF.
struct SiteTexts {
    QString unsaturated;
    QString saturated;
};
SiteTexts BuildSiteTexts(const AnalysisState& state);

// The grid rows, tab-delimited: every `LocChems` row in stored order, each followed
// by its `LocDChems` rows.
QStringList ConstituentRows();

// Columns of a row that hold the values a user value replaces.
constexpr int kLogKocColumn = 7;
constexpr int kKdColumn = 11;
constexpr int kDecayColumn = 12;

} // namespace InputSummary
