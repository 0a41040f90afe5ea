#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// Rules of the toxicity standard page that need no window.
namespace ToxStds {

// The seven options of the page in their order, the first five with a reference value.
enum class Option { MCL, HBN1, HBN2, HBN3, HBN4, UserDefined, AllAvailable };

struct Standard {
    QString optionName;   // objectName of the option
    QString caption;      // with its Alt key
    QString storedName;   // Standard_Name
    QString column;       // [Chemical Data] column of the RGC; empty for the last two
    QString duration;     // exposure duration shown; empty for the last two
};

// The seven standards, indexed by Option.
const QList<Standard>& Standards();

// What the user chose and typed on the panel.
struct Entries {
    std::optional<Option> option;
    QString rgc;
    QString duration;
    QString justification;
};

struct Message {
    QString text;
    QString title;
    bool information = true;   // else no icon
};

// The four standard columns Apply writes.
struct StoredStandard {
    QString name;
    QVariant value;
    QVariant justification;
    QVariant duration;
};

// The parts of the panel a refusal can be about.
enum class Entry { Option, Rgc, Duration, Justification };

// The outcome of Apply's checks: a refusal, or the columns to write with an optional note
// shown before they are written.
struct Decision {
    std::optional<Message> refusal;
    Entry refused = Entry::Option;   // where the refusal is corrected
    std::optional<Message> note;
    StoredStandard standard;
};

// Apply's checks for one constituent; referenceValue is its [Chemical Data] value of the
// chosen reference standard.
Decision Decide(const Entries& entries, const QVariant& referenceValue);

// Writes the standard on every [LocChems] and [LocDChems] row of cas; all or nothing.
bool StoreStandard(int cas, const StoredStandard& standard, QString* error = nullptr);

} // namespace ToxStds
