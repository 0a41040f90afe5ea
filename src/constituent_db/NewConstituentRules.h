#pragma once

#include "constituent_db/ConstituentDatabase.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

// The checks a new constituent passes before it is stored, and how its entries become
// the stored rows. Kept apart from the windows so that tests reach them directly.
namespace NewConstituentRules {

// ---- Identity check --------------------------------------------------------------------

enum class IdentityRefusal {
    None,
    CasEmpty,
    CasRange,
    CasCheckDigit,
    NameEmpty,
    NameControlCharacter,
    NameTooLong,
    CasTaken,
    NameTaken,
    Unreadable,
};

struct IdentityCheck {
    IdentityRefusal refusal = IdentityRefusal::None;
    QString message;
    QString title;   // empty: the program's title
    QString name;    // the name as it is stored: without blanks at either end
};

// The longest name the grids and reports show whole.
constexpr int kMaxNameLength = 255;

// The CAS number of a typed digit text, read whole (leading zeros dropped); none when
// the text holds something else or the number has more than ten digits.
std::optional<qint64> CasOfDigits(const QString& casText);

// The checks of a typed CAS number and name, in order; the first that fails is returned.
// The name is taken without blanks at either end; it may hold no control character
// (a tab or a line break would split the rows of the grids that show it), is at most
// kMaxNameLength characters long, and is taken when a stored name is the same
// (ConstituentDb::SameName).
IdentityCheck CheckIdentity(const QString& casText, const QString& name, const QSqlDatabase& db = Db::Connection());

QString CasTakenMessage(const QString& casText);
QString NameTakenMessage(const QString& name);
// What a check says when the constituent database could not be read.
QString UnreadableMessage(const QString& error);

// ---- The entries of the data page ------------------------------------------------------

constexpr int kPhysicalRows = 11;
constexpr int kChemicalRows = 9;
constexpr int kSourceSlots = 14;
constexpr int kLogKocRow = 4;

// One row of an entry grid: the value as typed, the source cell's text and the kept
// source position (-1 none).
struct Entry {
    QString value;
    QString source;
    int sourceIndex = -1;
};

// A value text is one decimal number and within its row's bounds: at most 1E+9, and not
// negative, except Log Koc, which may go down to -1000. A value too small for a normal
// double (one that reads as denormal, or as 0 while its digits are not all 0) and a
// signed zero ("-0") are no values either.
std::optional<double> AcceptedValue(const QString& text, bool logKoc);

// What the data page says of a value that is no accepted value: not one number, below 0
// (outside Log Koc), or too small for a normal double.
QString InvalidValueMessage();

enum class Refusal { None, MissingSource, NoReferenceConcentration, MissingFactor, InvalidValue, Unreadable };

struct Prepared {
    Refusal refusal = Refusal::None;
    QString message;
    // Rows whose cells get the style "Missing": the source cells (MissingSource, only of
    // the first grid that failed) or the value cells (InvalidValue).
    QList<int> physicalRows;
    QList<int> chemicalRows;
    bool physicalGridFailed = false;
    ConstituentDb::NewConstituent constituent;
};

// Checks the entries as Add does, in its order, and on success builds the rows to store.
// A value counts as sourced only when its kept position names a stored source whose full
// reference the source cell shows.
Prepared PrepareConstituent(const std::array<Entry, kPhysicalRows>& physical,
                            const std::array<Entry, kChemicalRows>& chemical,
                            const QSqlDatabase& db = Db::Connection());

QString ReferenceConcentrationMessage();

} // namespace NewConstituentRules

// The source chosen for each row of the two entry grids: the source's `Index`, -1 none.
// They outlive the data page; its next opening resets them.
struct SourceChoices {
    std::array<int, NewConstituentRules::kSourceSlots> physicalSourceIndex{};
    std::array<int, NewConstituentRules::kSourceSlots> chemicalSourceIndex{};

    void Reset()
    {
        physicalSourceIndex.fill(-1);
        chemicalSourceIndex.fill(-1);
    }
    static SourceChoices& Get();
};
