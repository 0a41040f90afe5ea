/*
 * Decides and stores the toxicity standard chosen for one constituent. Standards lists the seven
 * options in Option order. Decide turns what the panel holds into either a refusal naming the
 * entry to correct, or the four standard columns to write plus an optional note. StoreStandard
 * writes those columns on every parent and daughter row of the CAS in one transaction.
 * User-defined numbers are read by BoxNumber, which accepts the wide forms and the box's own unit.
 */
#include "tier2_constituents/ToxicityStandards.h"

#include "core/Database.h"
#include "core/Display.h"
#include "tier2_constituents/Tier2Store.h"

#include <QSqlError>

namespace ToxStds {

const QList<Standard>& Standards()
{
    // Each entry holds the option's objectName, its caption with the Alt-key ampersand, the text
    // stored in Standard_Name, the [Chemical Data] column of its value, and the shown exposure
    // duration. The order must match Option, since Decide indexes this list by the enum's integer
    // value.
    static const QList<Standard> standards = {
        {QStringLiteral("MCLOption"), QStringLiteral("&MCL"), QStringLiteral("MCL"), QStringLiteral("MCL"),
         QStringLiteral("1")},
        {QStringLiteral("HBN1Option"), QStringLiteral("HBN - &Inhalation, Cancer"),
         QStringLiteral("HBN - Inhalation, Cancer"), QStringLiteral("C_Inhale_HBN"), QStringLiteral("30")},
        {QStringLiteral("HBN2Option"), QStringLiteral("HBN - Inha&lation, Non-Cancer"),
         QStringLiteral("HBN - Inhalation, NonCancer"), QStringLiteral("NC_Inhale_HBN"), QStringLiteral("7")},
        {QStringLiteral("HBN3Option"), QStringLiteral("HBN - In&gestion, Cancer"),
         QStringLiteral("HBN - Ingestion, Cancer"), QStringLiteral("C_Ingest_HBN"), QStringLiteral("30")},
        {QStringLiteral("HBN4Option"), QStringLiteral("HBN - Inge&stion, Non-Cancer"),
         QStringLiteral("HBN - Ingestion, NonCancer"), QStringLiteral("NC_Ingest_HBN"), QStringLiteral("7")},
        {QStringLiteral("UDOption"), QStringLiteral("&User-Defined"), QStringLiteral("User Defined"), QString(),
         QString()},
        {QStringLiteral("AllOption"), QStringLiteral("&Compare to all available standards"),
         QStringLiteral("All Available"), QString(), QString()},
    };
    return standards;
}

namespace {

// Messages from the user-defined checks carry no icon.
Message Incorrect(const QString& text)
{
    return {text, QStringLiteral("Incorrect Input"), false};
}

// The number of a user-defined box, in any of the wide forms (blanks anywhere, "1D3",
// "&H1F"), when it is all the box holds besides the box's own unit ("5 mg/L"); "1,000",
// "2,5" or "12abc" are not read as 1, 2 or 12.
zelk::Display::TypedNumber BoxNumber(const QString& text, const QString& unit)
{
    zelk::Display::NumberSyntax syntax;
    syntax.wideForms = true;
    syntax.unit = unit;
    return zelk::Display::ReadTypedNumber(text, syntax);
}

const QString kRgcUnit = QStringLiteral("mg/L");
const QString kDurationUnit = QStringLiteral("yr");

// A box that holds no number alone: a comma is named, since the program never takes one
// for a decimal point or a thousands separator.
Message Unreadable(const QString& text, const QString& what, const QString& example)
{
    // For an RGC box holding "1,000" this gives "The user-defined standard must be typed without a
    // comma (for example 1000 or 2.5)"; for "abc" it says it cannot be read as a number.
    return Incorrect(QStringLiteral("The user-defined ") + what +
                     (text.contains(QLatin1Char(',')) ? QStringLiteral(" must be typed without a comma")
                                                       : QStringLiteral(" cannot be read as a number")) +
                     QStringLiteral(" (for example ") + example + QStringLiteral(")"));
}

// The range checks of a user-defined standard, and the entry that fails them; nothing when
// both numbers pass.
std::optional<Message> CheckUserDefined(const Entries& entries, Entry* refused)
{
    // A number no double holds ("1E-400") lies outside either range.
    *refused = Entry::Rgc;
    // refused is set before each box is read, so on return it names the box whose check failed;
    // after a pass it is left at Duration.
    const zelk::Display::TypedNumber rgc = BoxNumber(entries.rgc, kRgcUnit);
    if (!rgc.isNumber)
        return Unreadable(entries.rgc, QStringLiteral("standard"), QStringLiteral("1000 or 2.5"));
    // The standard must lie in (0, 10000]: 10000 passes, while 0 and 10000.5 are refused, as is a
    // number no double holds.
    if (!(rgc.value && *rgc.value > 0.0 && *rgc.value <= 10000.0))
        return Incorrect(QStringLiteral("The user-defined standard must be between 0 and 10,000"));
    *refused = Entry::Duration;
    const zelk::Display::TypedNumber duration = BoxNumber(entries.duration, kDurationUnit);
    if (!duration.isNumber)
        return Unreadable(entries.duration, QStringLiteral("exposure duration"), QStringLiteral("30 or 2.5"));
    // The duration must lie in (0, 100] years by the same rule.
    if (!(duration.value && *duration.value > 0.0 && *duration.value <= 100.0))
        return Incorrect(QStringLiteral("The user-defined exposure duration must be between 0 and 100"));
    return std::nullopt;
}

// Reads both boxes again with the same rules, and a box that is not a number becomes 0. The
// justification is stored as typed.
StoredStandard UserDefinedColumns(const QString& name, const Entries& entries)
{
    return {name, BoxNumber(entries.rgc, kRgcUnit).value.value_or(0.0), entries.justification,
            BoxNumber(entries.duration, kDurationUnit).value.value_or(0.0)};
}

} // namespace

Decision Decide(const Entries& entries, const QVariant& referenceValue)
{
    Decision decision;
    // With no option chosen, refused keeps its default, Entry::Option.
    if (!entries.option) {
        decision.refusal = Message{QStringLiteral("Please select a standard before attempting to save the selection."),
                                   QStringLiteral("No Selection")};
        return decision;
    }
    const Option option = *entries.option;
    // Indexing Standards by the enum's integer value relies on both having the same order.
    const QString name = Standards().at(static_cast<int>(option)).storedName;
    // Counts the user-defined boxes holding any text, from 0 to 3.
    const int filled = int(!entries.rgc.isEmpty()) + int(!entries.duration.isEmpty()) +
                       int(!entries.justification.isEmpty());
    if (option == Option::UserDefined) {
        if (filled < 3) {
            decision.refusal = Message{
                QStringLiteral("When supplying a user-defined standard, you must specify the RGC, the exposure "
                               "duration, and a justification."),
                QStringLiteral("Insufficient Input")};
            // The first empty box in panel order is the one to correct: with only the
            // justification typed, the RGC is named.
            decision.refused = entries.rgc.isEmpty()        ? Entry::Rgc
                               : entries.duration.isEmpty() ? Entry::Duration
                                                            : Entry::Justification;
            return decision;
        }
        // The columns are filled even when the checks refuse, so a refused decision still carries
        // them and only refusal says whether they may be written.
        decision.refusal = CheckUserDefined(entries, &decision.refused);
        decision.standard = UserDefinedColumns(name, entries);
        return decision;
    }
    if (option == Option::AllAvailable) {
        // Comparing to all standards also saves a complete user-defined standard, checked exactly
        // as when it is chosen alone.
        if (filled == 3) {
            decision.refusal = CheckUserDefined(entries, &decision.refused);
            decision.standard = UserDefinedColumns(name, entries);
            return decision;
        }
        // Partial input is not refused: it only brings a note and is dropped, and the standard is
        // saved without a value.
        if (filled > 0)
            decision.note = Message{
                QStringLiteral("You have indicated that you want to compare to all available standards, "
                               "and you have entered partial information for a user-defined standard.  "
                               "In order to compare to a user-defined standard, you MUST supply information "
                               "in all three of the entries on the user-defined standard row.\r\n\r\n"
                               "Your user-defined standard WILL NOT be saved at this time."),
                QStringLiteral("Note")};
        decision.standard = {name, QVariant(), QVariant(), QVariant()};
        return decision;
    }
    // Each reference standard stores the constituent's value as passed in, Null or not, with no
    // justification or duration.
    decision.standard = {name, referenceValue, QVariant(), QVariant()};
    return decision;
}

bool StoreStandard(int cas, const StoredStandard& standard, QString* error)
{
    Db::Transaction transaction;
    if (!transaction.IsActive()) {
        if (error)
            *error = transaction.Error();
        return false;
    }
    // Every row of cas in either table gets the same four columns, whether the constituent is
    // listed as a parent or as a daughter.
    for (const QString& table : {QStringLiteral("LocChems"), QStringLiteral("LocDChems")}) {
        if (!Db::Exec(QStringLiteral("UPDATE [%1] SET [Standard_Name] = ?, [Standard_Value] = ?, "
                                     "[Standard_Justification] = ?, [Exposure_Duration] = ? WHERE [CAS] = ?")
                          .arg(table),
                      {standard.name, standard.value, standard.justification, standard.duration, cas}, error))
            return false;
    }
    // Any failure returns before Commit, so the two tables change together or not at all.
    if (!transaction.Commit()) {
        if (error)
            *error = transaction.Error();
        return false;
    }
    return true;
}

} // namespace ToxStds
