/*
 * Decides whether a typed constituent may be stored and turns its grid entries into the
 * NewConstituent that ConstituentDb::AddConstituent writes. CheckIdentity tests the CAS text and
 * name in a fixed order and stops at the first failure. PrepareConstituent checks the two entry
 * grids in this order: sources, reference concentrations, toxicity factors, then values. At the
 * first refusal it returns with the rows to mark. Only when all pass does it build the stored
 * values and SourceBridge rows from kProperties. Any failed read becomes an Unreadable refusal
 * instead of a verdict on the data.
 */
#include "constituent_db/NewConstituentRules.h"

#include "core/Display.h"

#include <QRegularExpression>

#include <cmath>

namespace NewConstituentRules {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The inclusive CAS range CheckIdentity accepts; kHighestValue and kLowestLogKoc bound the values
// AcceptedValue accepts.
constexpr qint64 kLowestCas = 50000;
constexpr qint64 kHighestCas = 999999999;
constexpr double kHighestValue = 1e9;
constexpr double kLowestLogKoc = -1000.0;

// A stored property: its `Chemical Data` column, its grid row, its SourceBridge text, and
// for a toxicity factor the row of the HBN it rests on.
struct Property {
    const char* column;
    // True: row indexes the physical grid; false: the chemical grid.
    bool physical;
    int row;
    const char* sourceRef;   // null: no source row
    // For a toxicity factor, the chemical row of its HBN: the factor is stored only when that HBN
    // has a value.
    int basisRow;            // -1: stored on its own value
};

// In the order the source rows are written.
const Property kProperties[] = {
    {"MWt_Value", true, 2, nullptr, -1},
    {"Solubility_Value", true, 3, "Solubility_Source", -1},
    {"Log Koc", true, 4, "Log Koc_Source", -1},
    {"Ka", true, 5, "Ka_Source", -1},
    {"Kn", true, 6, "Kn_Source", -1},
    {"Kb", true, 7, "Kb_Source", -1},
    {"DA", true, 8, "DA_Source", -1},
    {"DW", true, 9, "DW_Source", -1},
    {"HLC", true, 10, "HLC_Source", -1},
    {"MCL", false, 0, "MCL_Source", -1},
    {"NC_Ingest_HBN", false, 3, "NC_Ingest_HBN_Source", -1},
    {"RfD", false, 4, "Rfd_Source", 3},
    {"NC_Inhale_HBN", false, 7, "NC_Inhale_HBN_Source", -1},
    {"RfC", false, 8, "Rfc_Source", 7},
    {"C_Ingest_HBN", false, 1, "C_Ingest_HBN_Source", -1},
    {"CSFo", false, 2, "CSFo_Source", 1},
    {"C_Inhale_HBN", false, 5, "C_Inhale_HBN_Source", -1},
    {"CSFi", false, 6, "CSFi_Source", 5},
};

// Each HBN with the factor it rests on and the message when the factor is missing, in
// the order they are checked.
struct FactorRule {
    int hbnRow;
    int factorRow;
    const char* message;
};
// Both rows index the chemical grid. The first rule whose HBN has a value and whose factor has
// none supplies the message.
const FactorRule kFactorRules[] = {
    {3, 4, "You must enter the Reference Dose (RfD) upon which the NC -Ingestion HBN is based."},
    {7, 8, "You must enter the Reference Concentration (RfC) upon which the NC -Inhalation HBN is based."},
    {1, 2, "You must enter the Oral Slope Factor (CSFo) upon which the C -Ingestion HBN is based."},
    {5, 6, "You must enter the Inhalation Slope Factor (CSFi) upon which the C -Inhalation HBN is based."},
};

// MCL and the four HBNs.
constexpr int kReferenceConcentrationRows[] = {0, 3, 7, 1, 5};

// Any non-empty text counts, even blanks; whether it is a number is decided later by
// AcceptedValue.
bool HasValue(const Entry& entry)
{
    return !entry.value.isEmpty();
}

// The stored source an entry names, when its cell shows that source's full reference.
Db::Lookup<ConstituentDb::Source> SourceOf(const Entry& entry, const QSqlDatabase& db)
{
    // The "(No Source)" text and an empty cell both mean no source.
    if (entry.source.isEmpty() || entry.source == QLatin1String("(No Source)"))
        return {};
    const auto source = ConstituentDb::SourceAtIndex(entry.sourceIndex, db);
    // A kept position counts only while its source's full reference still matches the cell;
    // otherwise the entry is unsourced. A read failure is passed on unchanged.
    if (source.failed || (source.value && source.value->fullSource == entry.source))
        return source;
    return {};
}

// The rows with a value and no source; false (with the reason) when the sources could not be read.
template <std::size_t N>
bool UnsourcedRows(const std::array<Entry, N>& entries, const QSqlDatabase& db, QList<int>* rows, QString* error)
{
    // Stops at the first failed read, leaving rows partly filled; the unreadable path in
    // PrepareConstituent clears them.
    for (int row = 0; row < static_cast<int>(N); ++row) {
        if (!HasValue(entries[row]))
            continue;
        const auto source = SourceOf(entries[row], db);
        if (source.failed) {
            *error = source.error;
            return false;
        }
        if (!source.value)
            rows->append(row);
    }
    return true;
}

IdentityCheck Refused(IdentityRefusal refusal, const QString& message, const QString& title = QString())
{
    // A refusal carries no stored name.
    return {refusal, message, title, QString()};
}

bool HasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        // Tabs and CR/LF are Other_Control; U+2028 and U+2029 are the line and paragraph
        // separators.
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

} // namespace

std::optional<qint64> CasOfDigits(const QString& casText)
{
    // Signs, blanks and hyphens are refused, so "7732-18-5" is not accepted while "7732185" is.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(casText).hasMatch())
        return std::nullopt;
    QString significant = casText;
    // At least one character is kept, so "0" stays "0". Worked example: "0000050000" becomes
    // "50000".
    while (significant.size() > 1 && significant.startsWith(QLatin1Char('0')))
        significant.remove(0, 1);
    // At most ten digits, so toLongLong cannot overflow a qint64.
    if (significant.size() > 10)
        return std::nullopt;
    return significant.toLongLong();
}

QString CasTakenMessage(const QString& casText)
{
    return QStringLiteral("A Constituent with CASID of ") + casText +
           QStringLiteral(" is already present in the database.") + kCrLf + QStringLiteral("Please enter a new CASID.");
}

QString NameTakenMessage(const QString& name)
{
    return QStringLiteral("The constituent name you entered: ") + name +
           QStringLiteral(" is already present in the database.") + kCrLf +
           QStringLiteral("Please enter a name so that it is unique.");
}

QString UnreadableMessage(const QString& error)
{
    return QStringLiteral("The constituent database could not be read; nothing was changed.") + kCrLf + kCrLf + error;
}

IdentityCheck CheckIdentity(const QString& casText, const QString& typedName, const QSqlDatabase& db)
{
    if (casText.isEmpty())
        return Refused(IdentityRefusal::CasEmpty, QStringLiteral("Please enter a valid CASID"),
                       QStringLiteral("Missing Data"));
    const std::optional<qint64> cas = CasOfDigits(casText);
    // The range check also refuses the ten-digit numbers CasOfDigits lets through. Because
    // 999999999 fits in 32 bits, the narrowing for FormatCAS below keeps the number whole.
    if (!cas || *cas < kLowestCas || *cas > kHighestCas)
        return Refused(IdentityRefusal::CasRange, QStringLiteral(" The CASID should be between 50000 and 999999999"),
                       QStringLiteral("Allowable CASID"));
    if (!ConstituentDb::HasValidCheckDigit(*cas))
        return Refused(IdentityRefusal::CasCheckDigit,
                       QStringLiteral("The CASID ") + zelk::Display::FormatCAS(static_cast<int32_t>(*cas)) +
                           QStringLiteral(" is not a valid CAS registry number."),
                       QStringLiteral("Allowable CASID"));
    // "Benzene " is Benzene.
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return Refused(IdentityRefusal::NameEmpty, QStringLiteral("Please enter a valid name for the constituent"),
                       QStringLiteral("Missing Data"));
    if (HasControlCharacter(name))
        return Refused(IdentityRefusal::NameControlCharacter,
                       QStringLiteral("The constituent name cannot contain tabs, line breaks or other control "
                                      "characters."),
                       QStringLiteral("Invalid Name"));
    if (name.size() > kMaxNameLength)
        return Refused(IdentityRefusal::NameTooLong,
                       QStringLiteral("The constituent name cannot be longer than %1 characters.").arg(kMaxNameLength),
                       QStringLiteral("Invalid Name"));
    // The taken message repeats the CAS text as typed, leading zeros included. The name lookup
    // uses the trimmed name.
    const auto byCas = ConstituentDb::ConstituentByCas(*cas, db);
    if (byCas.failed)
        return Refused(IdentityRefusal::Unreadable, UnreadableMessage(byCas.error));
    if (byCas.value)
        return Refused(IdentityRefusal::CasTaken, CasTakenMessage(casText));
    const auto byName = ConstituentDb::ConstituentByName(name, db);
    if (byName.failed)
        return Refused(IdentityRefusal::Unreadable, UnreadableMessage(byName.error));
    if (byName.value)
        return Refused(IdentityRefusal::NameTaken, NameTakenMessage(name));
    return {IdentityRefusal::None, QString(), QString(), name};
}

std::optional<double> AcceptedValue(const QString& text, bool logKoc)
{
    // None too for a number no double holds ("1E400", and "1E-400", which would read as 0).
    const std::optional<double> typed = zelk::Display::ReadTypedNumber(text).value;
    // Exactly 1E+9 is accepted; only larger values are refused.
    if (!typed || *typed > kHighestValue)
        return std::nullopt;
    const double value = *typed;
    // Worked example: "-5" is refused unless logKoc is set, in which case anything down to -1000
    // is kept.
    if (value < (logKoc ? kLowestLogKoc : 0.0))
        return std::nullopt;
    // What is stored must be what was typed: no value below the normal range and no
    // negative zero.
    if (std::fpclassify(value) == FP_SUBNORMAL || (value == 0.0 && std::signbit(value)))
        return std::nullopt;
    return value;
}

QString InvalidValueMessage()
{
    return QStringLiteral("One of the entries in the Value Column is not a valid entry.") + kCrLf +
           QStringLiteral("Please enter a valid number.");
}

QString ReferenceConcentrationMessage()
{
    return QStringList{
        QStringLiteral("You must enter at least one of the following Reference Ground-water Concentration (RGC) "
                       "values:"),
        QString(),
        QStringLiteral("MCL,"),
        QStringLiteral("HBN [C-Ingest],"),
        QStringLiteral("HBN [NC-Ingest],"),
        QStringLiteral("HBN [C-Inhal], or"),
        QStringLiteral("HBN [NC-Inhal]."),
        QString(),
        QStringLiteral("If you enter a HBN RGC, you must also enter its corresponding toxicity factor (listed below "
                       "the HBN)."),
    }
        .join(kCrLf);
}

// CAS and name are taken from physical rows 0 and 1 without being checked again here.
Prepared PrepareConstituent(const std::array<Entry, kPhysicalRows>& physical,
                            const std::array<Entry, kChemicalRows>& chemical, const QSqlDatabase& db)
{
    Prepared prepared;
    // Clears both row lists, because an earlier UnsourcedRows call may have filled them before the
    // failure.
    const auto unreadable = [&prepared](const QString& error) {
        prepared.refusal = Refusal::Unreadable;
        prepared.message = UnreadableMessage(error);
        prepared.physicalRows.clear();
        prepared.chemicalRows.clear();
        return prepared;
    };
    const QString missingSource = QStringLiteral("You must supply a justification for all values you entered.");
    QString error;
    if (!UnsourcedRows(physical, db, &prepared.physicalRows, &error))
        return unreadable(error);
    // Physical sources are checked first; when any is missing, the chemical grid is not examined,
    // so its rows stay unmarked.
    if (!prepared.physicalRows.isEmpty()) {
        prepared.refusal = Refusal::MissingSource;
        prepared.message = missingSource;
        prepared.physicalGridFailed = true;
        return prepared;
    }
    if (!UnsourcedRows(chemical, db, &prepared.chemicalRows, &error))
        return unreadable(error);
    if (!prepared.chemicalRows.isEmpty()) {
        prepared.refusal = Refusal::MissingSource;
        prepared.message = missingSource;
        return prepared;
    }

    bool anyReference = false;
    // Any one of the five rows with text is enough; the factor rules below then require each such
    // HBN's factor.
    for (int row : kReferenceConcentrationRows)
        anyReference = anyReference || HasValue(chemical[row]);
    if (!anyReference) {
        prepared.refusal = Refusal::NoReferenceConcentration;
        prepared.message = ReferenceConcentrationMessage();
        return prepared;
    }
    for (const FactorRule& rule : kFactorRules) {
        if (HasValue(chemical[rule.hbnRow]) && !HasValue(chemical[rule.factorRow])) {
            prepared.refusal = Refusal::MissingFactor;
            prepared.message = QString::fromLatin1(rule.message);
            return prepared;
        }
    }

    // Every entered value is one number within its bounds before anything is written.
    for (int row = 2; row < kPhysicalRows; ++row)
        if (HasValue(physical[row]) && !AcceptedValue(physical[row].value, row == kLogKocRow))
            prepared.physicalRows.append(row);
    for (int row = 0; row < kChemicalRows; ++row)
        if (HasValue(chemical[row]) && !AcceptedValue(chemical[row].value, false))
            prepared.chemicalRows.append(row);
    // Invalid rows from both grids are collected before refusing, so every bad cell is marked at
    // once.
    if (!prepared.physicalRows.isEmpty() || !prepared.chemicalRows.isEmpty()) {
        prepared.refusal = Refusal::InvalidValue;
        prepared.message = InvalidValueMessage();
        return prepared;
    }

    ConstituentDb::NewConstituent& constituent = prepared.constituent;
    constituent.cas = static_cast<int>(CasOfDigits(physical[0].value).value_or(0));
    constituent.name = physical[1].value.trimmed();
    const auto metal = ConstituentDb::IsMetal(constituent.cas, db);
    if (metal.failed)
        return unreadable(metal.error);
    // The metals list decides the stored type: "M" when listed, otherwise "O".
    constituent.chemicalType = *metal.value ? QStringLiteral("M") : QStringLiteral("O");
    for (const Property& property : kProperties) {
        const Entry& entry = property.physical ? physical[property.row] : chemical[property.row];
        // A factor is stored only when its HBN has a value, even when the factor itself was typed.
        // Worked example: RfD typed with NC_Ingest_HBN empty leaves RfD unstored, and its
        // Rfd_Source row has a null reference.
        const bool stored = property.basisRow < 0 ? HasValue(entry) : HasValue(chemical[property.basisRow]);
        if (stored)
            constituent.values.append(
                {QString::fromLatin1(property.column), *AcceptedValue(entry.value, property.physical && property.row == kLogKocRow)});
        if (!property.sourceRef)
            continue;
        std::optional<int> refNumber;
        if (stored) {
            const auto source = SourceOf(entry, db);
            if (source.failed)
                return unreadable(source.error);
            if (source.value)
                refNumber = source.value->referenceNumber;
        }
        // A source row is added even when nothing is stored or no source is chosen, carrying a
        // null reference.
        constituent.sources.append({QString::fromLatin1(property.sourceRef), refNumber});
    }
    return prepared;
}

} // namespace NewConstituentRules

SourceChoices& SourceChoices::Get()
{
    // Built once by a lambda that calls Reset, so every slot starts at -1 rather than at the 0 the
    // brace initialization leaves.
    static SourceChoices choices = [] {
        SourceChoices initial;
        initial.Reset();
        return initial;
    }();
    return choices;
}
