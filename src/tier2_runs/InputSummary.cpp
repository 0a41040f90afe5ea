/*
 * Builds what the input summary shows from the database tables: two site texts and the constituent
 * grid rows. BuildSiteTexts first keeps the LocationParameters rows whose WMU_Type contains the
 * analysis's WMU type code. It then appends lines in a fixed order, some only for certain WMU
 * codes, along with subsurface parameters, infiltration rates and the recharge rate.
 * ConstituentRows walks LocChems in stored order and writes each parent's row followed by its
 * LocDChems rows. GridRow turns each record into 13 tab-separated cells. A missing record drops
 * its whole line when it goes through ParameterLine; elsewhere it leaves the value blank.
 */
#include "tier2_runs/InputSummary.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/Display.h"
#include "tier2_runs/RunList.h"

#include <QLocale>
#include <QSqlRecord>

#include <cmath>
#include <optional>

namespace InputSummary {

namespace {

// Every line of the site texts ends with CR LF.
const QString kEnd = QStringLiteral("\r\n");

// A stored value as the summary shows it: as the program shows stored values, without
// blanks at either end.
QString StoredText(const QVariant& value)
{
    return zelk::Display::StoredText(value).trimmed();
}

// A rate from the tables is stored as number text without the zero before its point (".197");
// it shows as the summary's other numbers do. "Monte Carlo" and "N/A" show as stored.
QString RateText(const QString& stored)
{
    bool ok = false;
    // Parsing in the C locale makes "." the decimal point whatever the user's locale, so ".197"
    // reads as 0.197. Text that does not parse, or parses to an infinite or NaN value, is shown as
    // stored.
    const double value = QLocale::c().toDouble(stored.trimmed(), &ok);
    return ok && std::isfinite(value) ? zelk::Display::GeneralNumber(value) : stored;
}

QString Line(const QString& label, int tabs, const QString& value)
{
    // Example: Line("Soil type:", 2, "Sand") gives "Soil type:", two tabs, "Sand" and CR LF.
    return label + QString(tabs, QLatin1Char('\t')) + value + kEnd;
}

QString Label(const QSqlRecord& row)
{
    return Db::Text(row, QStringLiteral("Parameter")).trimmed() + QLatin1Char(':');
}

// A row's line: its `Parameter` as label and its `ent_value`; nothing for a missing row.
QString ParameterLine(const std::optional<QSqlRecord>& row, int tabs, bool notSpecifiedWhenNull = false)
{
    if (!row)
        return {};
    const QVariant value = row->value(QStringLiteral("ent_value"));
    // A null value reads "(not specified)" only when the caller asks for it; otherwise it goes
    // through StoredText like any other value.
    const QString text = value.isNull() && notSpecifiedWhenNull ? QStringLiteral("(not specified)") : StoredText(value);
    return Line(Label(*row), tabs, text);
}

std::optional<QSqlRecord> FirstRow(const QString& sql, const QVariantList& params = {})
{
    const QList<QSqlRecord> rows = Db::Rows(sql, params);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

std::optional<QSqlRecord> Subsurface(int id)
{
    // If several rows share the ID, the first in stored order is used.
    return FirstRow(QStringLiteral("SELECT * FROM [Subsurface Parameters] WHERE [ID] = ? ORDER BY rowid"), {id});
}

std::optional<QSqlRecord> LocationById(int id)
{
    return FirstRow(QStringLiteral("SELECT * FROM [LocationParameters] WHERE [ID] = ? ORDER BY rowid"), {id});
}

// The first of the WMU type's rows (in table order) that the test accepts; the texts
// compare without regard to case, as the database's own tests do.
template <typename Test>
std::optional<QSqlRecord> FirstOf(const QList<QSqlRecord>& rows, Test test)
{
    for (const QSqlRecord& row : rows)
        if (test(row))
            return row;
    return std::nullopt;
}

QString FormatColumn(const QSqlRecord& row, const QString& column)
{
    // A null column gives an empty cell. Other values are narrowed to float before formatting.
    if (Db::IsNull(row, column))
        return {};
    return zelk::Display::FormatValue(static_cast<float>(Db::Number(row, column)));
}

// The reference ground-water concentration of the row's chosen standard.
QString ReferenceConcentration(const QSqlRecord& row, qlonglong cas)
{
    const QString standard = Db::Text(row, QStringLiteral("Standard_Name"));
    // A name that StandardIndex maps into ChemicalStandardColumns takes its value from that column
    // of the constituent's first Chemical Data row. If there is no such row, the cell is empty.
    // "User Defined" uses the row's own Standard_Value, "All Available" shows "*", and any other
    // name gives an empty cell.
    const int named = RunList::StandardIndex(standard);
    if (named >= 0 && named < RunList::ChemicalStandardColumns().size()) {
        const QList<QSqlRecord> chemical = Db::Rows(
            QStringLiteral("SELECT * FROM [Chemical Data] WHERE [CAS] = ? ORDER BY rowid LIMIT 1"), {cas});
        return chemical.isEmpty() ? QString() : FormatColumn(chemical.first(), RunList::ChemicalStandardColumns().at(named));
    }
    if (standard == QLatin1String("User Defined"))
        return FormatColumn(row, QStringLiteral("Standard_Value"));
    if (standard == QLatin1String("All Available"))
        return QStringLiteral("*");
    return {};
}

QString GridRow(const QSqlRecord& row, const QString& kind)
{
    // The cells are, in order: kind, the raw CAS number, the formatted CAS, name, leachate
    // concentration, standard and reference concentration. The six property columns follow as
    // cells 7 to 12, the indexes that InputSummary.h names.
    const qlonglong cas = row.value(QStringLiteral("CAS")).toLongLong();
    QStringList cells = {kind,
                         QString::number(cas),
                         zelk::Display::FormatCAS(static_cast<int32_t>(cas)),
                         Db::Text(row, QStringLiteral("ChemicalName")),
                         FormatColumn(row, QStringLiteral("Leachateconc")),
                         Db::Text(row, QStringLiteral("Standard_Name")),
                         ReferenceConcentration(row, cas)};
    for (const char* column : {"Log Koc", "Ka", "Kn", "Kb", "Kd", "Decay_Coeff"})
        cells.append(FormatColumn(row, QString::fromLatin1(column)));
    return cells.join(QLatin1Char('\t'));
}

} // namespace

SiteTexts BuildSiteTexts(const AnalysisState& state)
{
    const QString wmu = state.wmuTypeCode;
    QList<QSqlRecord> wmuRows;
    // The type match is a case-insensitive substring test, so a row whose WMU_Type names several
    // types matches each of them. With an empty code, no rows are kept, so every line that depends
    // on them is left out.
    for (const QSqlRecord& row : Db::Rows(QStringLiteral("SELECT * FROM [LocationParameters] ORDER BY rowid")))
        if (!wmu.isEmpty() && Db::Text(row, QStringLiteral("WMU_Type")).contains(wmu, Qt::CaseInsensitive))
            wmuRows.append(row);
    auto parameterContains = [&](const QString& text) {
        return FirstOf(wmuRows, [&](const QSqlRecord& row) {
            return Db::Text(row, QStringLiteral("Parameter")).contains(text, Qt::CaseInsensitive);
        });
    };
    // With ownTypeOnly set, the row's WMU_Type must equal the code (ignoring case) instead of
    // merely containing it.
    auto withId = [&](int id, bool ownTypeOnly = false) {
        return FirstOf(wmuRows, [&](const QSqlRecord& row) {
            return Db::Integer(row, QStringLiteral("ID"), -1) == id &&
                   (!ownTypeOnly ||
                    Db::Text(row, QStringLiteral("WMU_Type")).compare(wmu, Qt::CaseInsensitive) == 0);
        });
    };

    SiteTexts texts;
    QString& un = texts.unsaturated;
    // The area line uses its own fixed label rather than the row's Parameter text.
    if (const auto area = parameterContains(QStringLiteral("Area")))
        un += Line(QStringLiteral("Area (m^2):"), 5, StoredText(area->value(QStringLiteral("ent_value"))));
    if (wmu != QLatin1String("LAU"))
        un += ParameterLine(parameterContains(QStringLiteral("Depth of base")), 2);
    if (wmu == QLatin1String("LF"))
        un += ParameterLine(withId(9), 2);
    if (wmu == QLatin1String("SI")) {
        un += ParameterLine(withId(11), 4);
        un += ParameterLine(withId(10), 2);
    }
    if (wmu == QLatin1String("WP") || wmu == QLatin1String("LAU"))
        un += ParameterLine(withId(2, true), 1);
    // The subsurface lines are added for every WMU type.
    un += ParameterLine(Subsurface(15), 4, true);
    un += Line(QStringLiteral("Soil type:"), 2, state.soilTypeName);
    un += QStringLiteral("Infiltration:") + kEnd;
    // A nonzero infiltration mode shows the user-defined rate from the first SiteSpecific row.
    // Otherwise the page shows the three calculated liner rates from the first CalInfRate row. An
    // empty table leaves the value blank.
    if (state.infiltrationMode != 0) {
        const auto site = FirstRow(QStringLiteral("SELECT * FROM [SiteSpecific] ORDER BY rowid"));
        un += Line(QStringLiteral("\tUser-defined rate:"), 1,
                   site ? StoredText(site->value(QStringLiteral("Value"))) : QString());
    } else {
        const auto rates = FirstRow(QStringLiteral("SELECT * FROM [CalInfRate] ORDER BY rowid"));
        auto rate = [&](const char* column) {
            return rates ? RateText(Db::Text(*rates, QString::fromLatin1(column))) : QString();
        };
        un += Line(QStringLiteral("\tNo Liner:"), 2, rate("NoLiner"));
        un += Line(QStringLiteral("\tSingle Liner:"), 1, rate("SingleLiner"));
        un += Line(QStringLiteral("\tComposite Liner:"), 1, rate("Composite Liner"));
    }
    const auto recharge = FirstRow(QStringLiteral("SELECT * FROM [CalRchgRate] ORDER BY rowid"));
    un += Line(QStringLiteral("Recharge Rate:"), 2,
               recharge ? RateText(Db::Text(*recharge, QStringLiteral("All_Scenarios"))) : QString());
    if (wmu == QLatin1String("WP")) {
        static const QStringList kConductivity = {QStringLiteral("Low"), QStringLiteral("Medium"),
                                                  QStringLiteral("High"), QStringLiteral("Unknown")};
        // QStringList::value returns an empty string for an index outside 0 to 3, so such a
        // conductivity shows as blank.
        un += Line(QStringLiteral("Waste conductivity:"), 1, kConductivity.value(state.wasteConductivity));
    }

    QString& sat = texts.saturated;
    sat += ParameterLine(Subsurface(18), 4, true);
    sat += ParameterLine(Subsurface(17), 4, true);
    sat += ParameterLine(Subsurface(16), 3, true);
    // The Subsurface ID 4 line appears only when a metal is selected.
    if (state.metalSelected)
        sat += ParameterLine(Subsurface(4), 3, true);
    sat += ParameterLine(LocationById(7), 5);
    if (wmu == QLatin1String("SI"))
        sat += ParameterLine(LocationById(12), 2);
    return texts;
}

QStringList ConstituentRows()
{
    QStringList rows;
    for (const QSqlRecord& parent : Db::Rows(QStringLiteral("SELECT * FROM [LocChems] ORDER BY rowid"))) {
        const qlonglong cas = parent.value(QStringLiteral("CAS")).toLongLong();
        // The "Parent" label depends on DChemicals listing a daughter for this CAS, but the
        // daughter rows that follow come from LocDChems, so the two are checked separately.
        const bool listsDaughters =
            Db::Scalar(QStringLiteral("SELECT 1 FROM [DChemicals] WHERE [ParentCAS] = ? LIMIT 1"), {cas}).isValid();
        rows.append(GridRow(parent, listsDaughters ? QStringLiteral("Parent") : QString()));
        // Daughter rows carry a kind indented by three spaces, so they read as nested under their
        // parent.
        for (const QSqlRecord& daughter :
             Db::Rows(QStringLiteral("SELECT * FROM [LocDChems] WHERE [Parent_CAS] = ? ORDER BY rowid"), {cas}))
            rows.append(GridRow(daughter, QStringLiteral("   Daughter")));
    }
    return rows;
}

} // namespace InputSummary
