/*
 * Checks and stores the user's Kd and decay-rate overrides for one constituent, and detects
 * constituents listed more than once. CheckTypedValue judges a single cell as it is typed.
 * CheckSave repeats the checks over the whole user grid when it is saved. StoreOverride then
 * writes the values into both [LocChems] and [LocDChems] within one transaction.
 * ListedMoreThanOnce reads the CAS numbers of both tables, and DuplicateWarning supplies the text
 * shown when it returns true.
 */
#include "tier2_constituents/ConstituentProperties.h"

#include "core/Database.h"
#include "core/Display.h"

#include <QSet>
#include <QSqlError>

namespace ChemProps {

namespace {

// Upper bound of Kd for both the typed check and the save check; 0 is the lower bound, and both
// ends are accepted.
constexpr double kMaxKd = 1.0e6;
// Upper bound of the overall decay rate, used in the same two places as kMaxKd.
constexpr double kMaxDecay = 10.0;

} // namespace

std::optional<Refusal> CheckTypedValue(int row, const QString& text)
{
    // An empty cell is accepted here; CheckSave decides what an empty row means.
    if (text.isEmpty())
        return std::nullopt;
    const zelk::Display::TypedNumber typed = zelk::Display::ReadTypedNumber(text);
    // Text that is not a number at all gets the exclamation icon; a number out of range gets the
    // information icon.
    if (!typed.isNumber)
        return Refusal{QStringLiteral("Only numeric values may be entered for user-defined properties."),
                       QStringLiteral("Invalid Entry"), true};
    // A number no double holds ("1E-400") lies outside the range, never at 0.
    const std::optional<double> value = typed.value;
    // Kd must lie in [0, 1.0E+06]: 1.0E+06 passes, while 1.0000001E+06 and -0.5 are refused. Rows
    // other than 0 and 1 accept any number.
    if (row == 0 && (!value || *value < 0.0 || *value > kMaxKd))
        return Refusal{QStringLiteral("Values of Kd must be in the range of 0 to 1.0E+06."),
                       QStringLiteral("Outside Allowable Bounds")};
    if (row == 1 && (!value || *value < 0.0 || *value > kMaxDecay))
        return Refusal{QStringLiteral("Values for the overall decay rate must be in the range of 0 to 10."),
                       QStringLiteral("Outside Allowable Bounds")};
    return std::nullopt;
}

std::optional<Refusal> CheckSave(const UserValue& kd, const std::optional<UserValue>& decay)
{
    // The decay row may be absent, so each loop walks a two-slot list whose second slot is then
    // null. Every row is checked for a missing source before any row is checked for a non-number.
    // So a Kd with no source is reported even when the decay text is not numeric.
    for (const UserValue* row : {&kd, decay ? &*decay : nullptr}) {
        if (row && !row->text.isEmpty() && row->source.isEmpty())
            return Refusal{QStringLiteral("You must supply a Data Source for any values entered in the grid."),
                           QStringLiteral("Cannot Save")};
    }
    for (const UserValue* row : {&kd, decay ? &*decay : nullptr}) {
        // A row with text but no number behind it reaches this check only when its source was
        // given.
        if (row && !row->text.isEmpty() && !row->number)
            return Refusal{QStringLiteral("Only numeric values may be entered for user-defined properties."),
                           QStringLiteral("Invalid Entry"), true};
    }
    const QString title = QStringLiteral("Invalid Entry");
    // A row with no number (an empty cell) counts as 0, which passes both bounds. So an empty Kd
    // is accepted here and then stored as Null by StoreOverride.
    const double kdValue = kd.number.value_or(0.0);
    if (kdValue < 0.0)
        return Refusal{QStringLiteral("Negative Kd values are not allowed."), title};
    if (kdValue > kMaxKd)
        return Refusal{QStringLiteral("Kd values greater than 1.0E+06 are not allowed."), title};
    // The decay bounds are checked only when a decay row exists, and only after both Kd bounds.
    if (decay) {
        const double decayValue = decay->number.value_or(0.0);
        if (decayValue < 0.0)
            return Refusal{QStringLiteral("Negative values for the overall decay coefficient (lambda) are not allowed."),
                           title};
        if (decayValue > kMaxDecay)
            return Refusal{
                QStringLiteral("Values greater than 10 are not allowed for the overall decay coefficient (lambda)."),
                title};
    }
    return std::nullopt;
}

bool StoreOverride(int cas, const UserValue& kd, const std::optional<UserValue>& decay, QString* error)
{
    // A row with no number is written as Null, leaving the column empty rather than 0.
    const auto number = [](const UserValue& row) { return row.number ? QVariant(*row.number) : QVariant(); };
    // An empty source is stored as empty text, not Null.
    const auto source = [](const QString& text) { return text.isNull() ? QStringLiteral("") : text; };
    // Both tables are updated inside one transaction. If either UPDATE fails, the function returns
    // before Commit, so neither table's change is committed.
    Db::Transaction transaction;
    if (!transaction.IsActive()) {
        if (error)
            *error = transaction.Error();
        return false;
    }
    // The same CAS can appear as a parent in [LocChems] and as a daughter in [LocDChems]; every
    // matching row in each table gets the override.
    for (const QString& table : {QStringLiteral("LocChems"), QStringLiteral("LocDChems")}) {
        // The decay columns are appended only when decay is given, so saving without a decay row
        // leaves the stored decay coefficients untouched. Parameters follow the placeholders: Kd,
        // its source, then decay and its source, then CAS.
        QString sql = QStringLiteral("UPDATE [%1] SET [Kd] = ?, [Kd_Justification] = ?").arg(table);
        QVariantList params{number(kd), source(kd.source)};
        if (decay) {
            sql += QStringLiteral(", [Decay_Coeff] = ?, [Decay_Coeff_Justification] = ?");
            params << number(*decay) << source(decay->source);
        }
        sql += QStringLiteral(" WHERE [CAS] = ?");
        params << cas;
        if (!Db::Exec(sql, params, error))
            return false;
    }
    if (!transaction.Commit()) {
        if (error)
            *error = transaction.Error();
        return false;
    }
    return true;
}

bool ListedMoreThanOnce()
{
    // Reads the CAS of every row of one table as an integer.
    const auto all = [](const QString& table) {
        QList<int> cas;
        QSqlQuery query = Db::Run(QStringLiteral("SELECT [CAS] FROM [%1] ORDER BY [CAS]").arg(table));
        while (query.next())
            cas.append(query.value(0).toInt());
        return cas;
    };
    const QList<int> parents = all(QStringLiteral("LocChems"));
    const QList<int> daughters = all(QStringLiteral("LocDChems"));
    const QSet<int> parentSet(parents.cbegin(), parents.cend());
    const QSet<int> daughterSet(daughters.cbegin(), daughters.cend());
    // A set smaller than its list means a duplicate within that table: parents {50, 50, 71} give a
    // set of 2 against a list of 3. A CAS present in both sets means a constituent is both a
    // parent and a daughter.
    return parentSet.size() < parents.size() || daughterSet.size() < daughters.size() ||
           parentSet.intersects(daughterSet);
}

QString DuplicateWarning()
{
    return QStringLiteral("At least one constituent is listed more than once on the screen.\r\n"
                          "This may be due to either:\r\n"
                          "1)Two Constituents in your waste have the same daughter product; or\r\n"
                          "2)One of the constituents in your waste also appears as a daughter product of another "
                          "constituent.\r\n\r\n\r\n"
                          "The repeated listing of a constituent will also appear in the Run Manager screen\r\n"
                          "and all results screens.");
}

} // namespace ChemProps
