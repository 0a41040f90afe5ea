/*
 * Turns the selected constituents and their liner thresholds into Tier 1 liner recommendations and
 * detail table rows. ReadConstituentRows reads SelChems joined with LCTV for one WMU type, giving
 * one entry per constituent with its threshold rows in liner order. Evaluate ranks each
 * constituent for MCL and for HBN by the first liner whose threshold is at least the leachate
 * concentration, and keeps the largest rank as the overall one. ReadDetails reads the same rows,
 * adds each constituent's standards from Chemical Data, and formats tab-separated cells for each
 * liner tab. A failed read is returned as a failed result, never as a partial list.
 */
#include "tier1/Tier1Evaluation.h"

#include "core/Database.h"
#include "core/Display.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace Tier1 {

namespace {

// Null, and any value that does not convert, give nullopt rather than 0, so a missing threshold or
// concentration stays missing.
std::optional<double> OptionalNumber(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

std::optional<QString> OptionalText(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

// A threshold protects when it is at least the concentration; a missing
// threshold or concentration never does.
bool Protects(std::optional<double> threshold, std::optional<double> leachateConc)
{
    // For example, a threshold of 0.5 protects a concentration of 0.5, while 0.4 does not.
    return threshold && leachateConc && *threshold >= *leachateConc;
}

std::optional<double> Threshold(const LctvRow& row, Standard standard)
{
    return standard == Standard::Mcl ? row.mclLctv : row.hbnLctv;
}

// The value is narrowed to float for FormatValue, and nullopt formats as an empty cell.
QString Formatted(std::optional<double> value)
{
    return value ? zelk::Display::FormatValue(static_cast<float>(*value)) : QString();
}

// The HBN that controls the threshold; nullopt in `known` when the pair names none.
std::optional<double> ControllingHbn(const LctvRow& row, const ConstituentStandards& standards, bool* known)
{
    *known = true;
    // Only the four exact path and effect pairs are recognised; a missing path or effect falls
    // through to unknown.
    const QString path = row.hbnPath.value_or(QString());
    const QString effect = row.hbnEffect.value_or(QString());
    if (path == QLatin1String("Ingestion") && effect == QLatin1String("Cancer"))
        return standards.cIngestHbn;
    if (path == QLatin1String("Ingestion") && effect == QLatin1String("Non-cancer"))
        return standards.ncIngestHbn;
    if (path == QLatin1String("Inhalation") && effect == QLatin1String("Cancer"))
        return standards.cInhaleHbn;
    if (path == QLatin1String("Inhalation") && effect == QLatin1String("Non-cancer"))
        return standards.ncInhaleHbn;
    *known = false;
    return std::nullopt;
}

QString DafCell(std::optional<double> daf, bool marked, const ConstituentStandards& standards)
{
    // Without a DAF, the cell reads N/A for a constituent of type M and stays empty otherwise. A
    // marked row shows * in place of its DAF.
    if (!daf)
        return standards.chemicalType == QLatin1String("M") ? QStringLiteral("N/A") : QString();
    return marked ? QStringLiteral("*") : Formatted(daf);
}

QString ProtectiveCell(std::optional<double> threshold, std::optional<double> leachateConc)
{
    // NA means the row has no threshold. Otherwise the cell reads Yes or No by Protects, where a
    // missing concentration gives No.
    if (!threshold)
        return QStringLiteral("NA");
    return Protects(threshold, leachateConc) ? QStringLiteral("Yes") : QStringLiteral("No");
}

} // namespace

QString RankText(int rank)
{
    switch (rank) {
    case NoLiner: return QStringLiteral("No Liner");
    case SingleLiner: return QStringLiteral("Single Liner");
    case CompositeLiner: return QStringLiteral("Composite Liner");
    case CompositeNotProtective: return QStringLiteral("Composite Liner Not Protective*");
    case NoLinerNotProtective: return QStringLiteral("No-Liner Not Protective*");
    // Any other rank gives an empty text here and black in RankColour.
    default: return QString();
    }
}

QColor RankColour(int rank)
{
    switch (rank) {
    case NoLiner: return QColor(0, 128, 0);
    case SingleLiner: return QColor(0, 0, 255);
    case CompositeLiner:
    case CompositeNotProtective:
    case NoLinerNotProtective: return QColor(255, 0, 0);
    default: return QColor(0, 0, 0);
    }
}

QString NotAvailableText(Standard standard)
{
    return standard == Standard::Mcl ? QStringLiteral("MCL Not Available") : QStringLiteral("HBN Not Available");
}

QList<LctvRow> RowsConsidered(const QList<LctvRow>& rows, bool landApplication)
{
    // A land application unit considers only the first liner row, other units up to three; mid
    // also copes with fewer rows.
    return rows.mid(0, landApplication ? 1 : 3);
}

int LinerRank(const QList<LctvRow>& rows, Standard standard, std::optional<double> leachateConc,
              bool landApplication)
{
    const QList<LctvRow> considered = RowsConsidered(rows, landApplication);
    // There is no rank when no rows exist or the first liner has no threshold for the standard. A
    // later row without a threshold simply fails to protect.
    if (considered.isEmpty() || !Threshold(considered.first(), standard))
        return NoRank;
    // The rank advances one step for each liner that fails, starting at NoLiner. With thresholds
    // 0.1, 0.3 and 2 and a concentration of 1, the third row protects after two steps.
    int rank = NoLiner;
    for (const LctvRow& row : considered) {
        if (Protects(Threshold(row, standard), leachateConc))
            return rank;
        ++rank;
    }
    // Every considered liner failed. A unit with fewer than three rows also ends here, with
    // CompositeNotProtective unless it is a land application.
    return landApplication ? NoLinerNotProtective : CompositeNotProtective;
}

QString ConstituentResult::SummaryRow(Standard standard) const
{
    const int rank = RankFor(standard);
    return RowPrefix(constituent.cas, constituent.name) +
           (rank == NoRank ? NotAvailableText(standard) : RankText(rank));
}

QString Evaluation::Recommendation(Standard standard) const
{
    const int rank = OverallRank(standard);
    return rank == NoRank ? kNotApplicable : RankText(rank);
}

QString RowPrefix(int32_t cas, const QString& name)
{
    return zelk::Display::FormatCAS(cas) + QLatin1Char('\t') + name.trimmed() + QLatin1Char('\t');
}

Evaluation Evaluate(const QList<ConstituentRows>& rows, bool landApplication)
{
    Evaluation evaluation;
    evaluation.constituents.reserve(rows.size());
    for (const ConstituentRows& entry : rows) {
        ConstituentResult result;
        result.constituent = entry.constituent;
        // The result keeps only the rows that were ranked.
        result.lctv = RowsConsidered(entry.lctv, landApplication);
        const auto conc = entry.constituent.leachateConc;
        result.mclRank = LinerRank(result.lctv, Standard::Mcl, conc, landApplication);
        result.hbnRank = LinerRank(result.lctv, Standard::Hbn, conc, landApplication);
        // The overall rank is the largest rank of any constituent, by the ranks' numeric order.
        evaluation.overallMclRank = std::max(evaluation.overallMclRank, result.mclRank);
        evaluation.overallHbnRank = std::max(evaluation.overallHbnRank, result.hbnRank);
        evaluation.constituents.append(result);
    }
    return evaluation;
}

Db::ReadList<ConstituentRows> ReadConstituentRows(int wmuTypeIndex)
{
    // One statement for the whole selection: each constituent in the table's own
    // order, followed by its thresholds for the WMU type in ascending liner order.
    Db::ReadList<ConstituentRows> rows;
    QSqlQuery query = Db::Run(
        QStringLiteral("Select s.rowid, s.CASNumber, s.ChemicalName, s.Leachateconc, l.rowid, l.Liner, l.MCLLCTV, "
                       "l.HBNLCTV, l.MCL_DAF, l.HBN_DAF, l.HBNPath, l.HBNEffect, l.HBN_CAP_TDP "
                       "from [SelChems] s left join [LCTV] l on l.CAS = s.CASNumber and l.WMUType = ? "
                       "order by s.rowid, l.Liner"),
        {wmuTypeIndex});
    qint64 selectedRow = -1;
    while (Db::Next(query)) {
        // A new SelChems rowid starts a new entry. A constituent with no LCTV rows for the type
        // still gets one through its left-join row, whose LCTV columns are null.
        if (rows.isEmpty() || query.value(0).toLongLong() != selectedRow) {
            selectedRow = query.value(0).toLongLong();
            ConstituentRows entry;
            entry.constituent.cas = query.value(1).toInt();
            entry.constituent.name = query.value(2).toString();
            entry.constituent.leachateConc = OptionalNumber(query.value(3));
            rows.append(entry);
        }
        if (query.value(4).isNull())
            continue;   // no thresholds for this WMU type
        LctvRow row;
        row.liner = query.value(5).toInt();
        row.mclLctv = OptionalNumber(query.value(6));
        row.hbnLctv = OptionalNumber(query.value(7));
        row.mclDaf = OptionalNumber(query.value(8));
        row.hbnDaf = OptionalNumber(query.value(9));
        row.hbnPath = OptionalText(query.value(10));
        row.hbnEffect = OptionalText(query.value(11));
        // HBN_CAP_TDP is set only when its text is exactly TRUE.
        row.hbnCapTdp = query.value(12).toString() == QLatin1String("TRUE");
        rows.last().lctv.append(row);
    }
    // A read that broke off would leave constituents out of the recommendation unseen.
    if (!query.isActive() || query.lastError().isValid())
        rows.SetFailed(query.lastError().text());
    return rows;
}

Evaluation EvaluateAnalysis(int wmuTypeIndex, const QString& wmuTypeCode)
{
    const Db::ReadList<ConstituentRows> rows = ReadConstituentRows(wmuTypeIndex);
    if (rows.Failed()) {
        Evaluation failed;
        failed.SetFailed(rows.Error());
        return failed;
    }
    // The code LAU selects the one-row land application ranking.
    return Evaluate(rows, wmuTypeCode == QLatin1String("LAU"));
}

QString UnreadMessage(const QString& error)
{
    return QStringLiteral("The Tier 1 evaluation could not be made: the analysis database could not be read.\r\n\r\n") +
           error;
}

Db::Lookup<ConstituentStandards> ReadStandards(int32_t cas)
{
    const Db::RowSet rows = Db::Rows(QStringLiteral("Select MCL, C_Ingest_HBN, NC_Ingest_HBN, C_Inhale_HBN, "
                                                    "NC_Inhale_HBN, ChemicalType from [Chemical Data] where CAS=?"),
                                     {cas});
    if (rows.Failed())
        return Db::Lookup<ConstituentStandards>::Failure(rows.Error());
    // A CAS missing from Chemical Data gives an empty lookup, not a failure; when there are
    // several rows, only the first is used.
    if (rows.isEmpty())
        return {};
    const QSqlRecord& row = rows.first();
    ConstituentStandards standards;
    standards.mcl = OptionalNumber(row.value(0));
    standards.cIngestHbn = OptionalNumber(row.value(1));
    standards.ncIngestHbn = OptionalNumber(row.value(2));
    standards.cInhaleHbn = OptionalNumber(row.value(3));
    standards.ncInhaleHbn = OptionalNumber(row.value(4));
    standards.chemicalType = row.value(5).toString();
    return standards;
}

QStringList MclDetailCells(const SelectedConstituent& constituent, const LctvRow& row,
                           const ConstituentStandards& standards)
{
    bool marked = false;
    QString standardCell;
    if (row.mclLctv) {
        if (!standards.mcl) {
            // A threshold without an MCL puts * in the standard, DAF and LCTV cells.
            standardCell = QStringLiteral("*");
            marked = true;
        } else {
            standardCell = Formatted(standards.mcl);
        }
    }
    const QString lctvCell = !row.mclLctv ? QString() : marked ? QStringLiteral("*") : Formatted(row.mclLctv);
    return {standardCell, Formatted(constituent.leachateConc), DafCell(row.mclDaf, marked, standards), lctvCell,
            ProtectiveCell(row.mclLctv, constituent.leachateConc)};
}

QStringList HbnDetailCells(const SelectedConstituent& constituent, const LctvRow& row,
                           const ConstituentStandards& standards)
{
    bool marked = false;
    QString standardCell;
    if (row.hbnLctv) {
        bool known = false;
        const std::optional<double> hbn = ControllingHbn(row, standards, &known);
        // An unrecognised pathway leaves the standard cell empty and the row unmarked. A
        // recognised pathway without an HBN stars the row, and one with an HBN stars it only when
        // HBN_CAP_TDP is set.
        if (known) {
            if (!hbn) {
                standardCell = QStringLiteral("*");
                marked = true;
            } else {
                standardCell = Formatted(hbn);
                marked = row.hbnCapTdp;
            }
        }
    }
    const QString lctvCell = !row.hbnLctv ? QString() : marked ? QStringLiteral("*") : Formatted(row.hbnLctv);
    // The pathway cell is filled only when both the path and the effect are recorded.
    const QString pathway = row.hbnPath && row.hbnEffect ? *row.hbnPath + QLatin1Char(' ') + *row.hbnEffect
                                                          : QString();
    return {standardCell,
            Formatted(constituent.leachateConc),
            DafCell(row.hbnDaf, marked, standards),
            lctvCell,
            ProtectiveCell(row.hbnLctv, constituent.leachateConc),
            pathway};
}

DetailRows ReadDetails(int wmuTypeIndex)
{
    DetailRows details;
    const Db::ReadList<ConstituentRows> constituents = ReadConstituentRows(wmuTypeIndex);
    if (constituents.Failed()) {
        details.SetFailed(constituents.Error());
        return details;
    }
    // WMU type indexes from 3 upward get one tab, lower ones three.
    const int tabs = wmuTypeIndex >= 3 ? 1 : 3;
    for (const ConstituentRows& entry : constituents) {
        // A constituent without threshold rows is left out of every tab.
        if (entry.lctv.isEmpty())
            continue;
        const Db::Lookup<ConstituentStandards> standards = ReadStandards(entry.constituent.cas);
        // Standards that could not be read would show as missing, and mark the rows.
        if (standards.failed) {
            DetailRows failed;
            failed.SetFailed(standards.error);
            return failed;
        }
        // A CAS with no standards row is formatted against empty standards, so its MCL rows with a
        // threshold, and its HBN rows with a threshold and a recognised pathway, show as starred.
        const ConstituentStandards known = standards.value.value_or(ConstituentStandards{});
        const QString prefix = RowPrefix(entry.constituent.cas, entry.constituent.name);
        // Row i, in liner order, goes to tab i, for the first min(rows, tabs) rows. A constituent
        // with two rows in a three-tab layout is therefore absent from the third tab.
        for (int i = 0; i < std::min<int>(static_cast<int>(entry.lctv.size()), tabs); ++i) {
            const LctvRow& row = entry.lctv.at(i);
            details.mcl[i].append(prefix + MclDetailCells(entry.constituent, row, known).join(QLatin1Char('\t')));
            details.hbn[i].append(prefix + HbnDetailCells(entry.constituent, row, known).join(QLatin1Char('\t')));
        }
    }
    return details;
}

} // namespace Tier1
