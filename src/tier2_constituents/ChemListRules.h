#pragma once

#include "core/Display.h"

#include <QString>
#include <QStringList>

// Rules of the Tier 2 constituent list that need no window.
namespace ChemList {

// Whether text matches a pattern in which "?" stands for any one character, "*" for any
// run of characters, "#" for any digit and "[...]" ("[!...]") for one character in (not in)
// the list, ranges such as "a-f" included; letter case counts. A pattern that is not
// valid (an unclosed "[" or a reversed range) matches nothing. Time grows with the
// product of the two lengths at most.
bool LikeMatch(const QString& text, const QString& pattern);

// The index of the first entry whose text (the name after the first blank when byName)
// matches what was typed as a prefix pattern, letter case ignored; -1 when none does.
int FindEntry(const QStringList& entries, const QString& typed, bool byName);

// A concentration as the grid takes it: an optional sign, digits with at most one period,
// an optional exponent of e or E, an optional sign and digits; no blanks.
zelk::Display::TypedNumber ReadConcentration(const QString& text);
// A concentration the model can take: above 0 and at most 1000 mg/L; one that no double
// holds is none.
bool ConcentrationInRange(std::optional<double> value);

// "FormatCAS name" of the [Chemical Data] rows of a filter ("All", "Metals", "Organics")
// in an order ("Name" or "CAS"); constituents the user added included.
QStringList MasterEntries(const QString& filter, const QString& sortOrder);

} // namespace ChemList
