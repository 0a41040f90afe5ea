#pragma once

#include <QString>

#include <optional>

// Rules of the constituent properties page that need no window.
namespace ChemProps {

// A message the page shows: its text, title and whether it carries the exclamation icon
// (else the information icon).
struct Refusal {
    QString text;
    QString title;
    bool exclamation = false;
};

// The check of a typed "Value" in row 0 (Kd) or row 1 (decay rate); nothing when accepted.
// Empty text passes.
std::optional<Refusal> CheckTypedValue(int row, const QString& text);

// One row of the user grid at save time: the cell's text, the number behind it (full
// precision; none when the cell is empty or not a number) and the source text.
struct UserValue {
    QString text;
    std::optional<double> number;
    QString source;
};

// The save checks of the user grid in their order; nothing when the values may be stored.
std::optional<Refusal> CheckSave(const UserValue& kd, const std::optional<UserValue>& decay);

// Stores the override on every [LocChems] and [LocDChems] row of cas, the decay columns
// only when decay is given; all or nothing, false with the reason.
bool StoreOverride(int cas, const UserValue& kd, const std::optional<UserValue>& decay, QString* error = nullptr);

// Whether a CAS number occurs twice among the parents, twice among the daughter rows, or
// both as a parent and as a daughter product.
bool ListedMoreThanOnce();

// The warning Next shows then.
QString DuplicateWarning();

} // namespace ChemProps
