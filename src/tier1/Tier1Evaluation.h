#pragma once

#include "core/Database.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// The Tier 1 evaluation: every selected constituent's leachate concentration
// against the national thresholds of its WMU type, for MCL- and HBN-based
// standards. The evaluation itself works on rows already read, so the summary
// page, the details page, the tests and the benchmark share one piece of code.
namespace Tier1 {

enum class Standard { Mcl, Hbn };

// One row of [LCTV] for a constituent and WMU type.
struct LctvRow {
    int liner = 0;                         // 0 no liner, 1 single, 2 composite
    std::optional<double> mclLctv;
    std::optional<double> hbnLctv;
    std::optional<double> mclDaf;
    std::optional<double> hbnDaf;
    std::optional<QString> hbnPath;        // "Ingestion" or "Inhalation"
    std::optional<QString> hbnEffect;      // "Cancer" or "Non-cancer"
    bool hbnCapTdp = false;                // capped by the daughter products' standards
};

// One row of [SelChems].
struct SelectedConstituent {
    int32_t cas = 0;
    QString name;                          // as stored
    std::optional<double> leachateConc;    // mg/L
};

// The rank of a constituent: 0 when it has no threshold of that kind, else 1..5.
enum Rank : int {
    NoRank = 0,
    NoLiner = 1,
    SingleLiner = 2,
    CompositeLiner = 3,
    CompositeNotProtective = 4,
    NoLinerNotProtective = 5,
};

inline const QString kNotApplicable = QStringLiteral("Not Applicable");

QString RankText(int rank);
// Colour of an overall result of that rank; black for no rank.
QColor RankColour(int rank);
inline bool IsNotProtective(int rank) { return rank >= CompositeNotProtective; }
// "MCL Not Available" / "HBN Not Available".
QString NotAvailableText(Standard standard);

// The rows the evaluation looks at: the no-liner row only for a land application
// unit, at most the three liner rows otherwise.
QList<LctvRow> RowsConsidered(const QList<LctvRow>& rows, bool landApplication);

// The least demanding liner whose threshold is at least the concentration.
// rows are the constituent's [LCTV] rows in ascending liner order.
int LinerRank(const QList<LctvRow>& rows, Standard standard, std::optional<double> leachateConc,
              bool landApplication);

struct ConstituentResult {
    SelectedConstituent constituent;
    QList<LctvRow> lctv;                   // the rows considered, ascending liner
    int mclRank = NoRank;
    int hbnRank = NoRank;

    int RankFor(Standard standard) const { return standard == Standard::Mcl ? mclRank : hbnRank; }
    // The summary grid's row: CAS, name and the rank's text, tab-separated.
    QString SummaryRow(Standard standard) const;
};

// A failed evaluation (Failed(): the analysis could not be read) holds no constituent
// and no rank.
struct Evaluation : Db::ReadStatus {
    QList<ConstituentResult> constituents;
    int overallMclRank = NoRank;
    int overallHbnRank = NoRank;

    int OverallRank(Standard standard) const
    {
        return standard == Standard::Mcl ? overallMclRank : overallHbnRank;
    }
    // The overall result as the summary page shows and stores it.
    QString Recommendation(Standard standard) const;
};

// "50-00-0\tFormaldehyde\t": the CAS number and the trimmed name, each followed by a tab.
QString RowPrefix(int32_t cas, const QString& name);

// The constituents with their [LCTV] rows (ascending liner), in [SelChems] order.
struct ConstituentRows {
    SelectedConstituent constituent;
    QList<LctvRow> lctv;
};
Evaluation Evaluate(const QList<ConstituentRows>& rows, bool landApplication);

// Reading the analysis database.
[[nodiscard]] Db::ReadList<ConstituentRows> ReadConstituentRows(int wmuTypeIndex);
// Reads the open analysis and evaluates it for its WMU type.
[[nodiscard]] Evaluation EvaluateAnalysis(int wmuTypeIndex, const QString& wmuTypeCode);
// What the results pages say when the analysis could not be read.
QString UnreadMessage(const QString& error);

// What the details page needs of a constituent's [Chemical Data] row.
struct ConstituentStandards {
    std::optional<double> mcl;
    std::optional<double> cIngestHbn;
    std::optional<double> ncIngestHbn;
    std::optional<double> cInhaleHbn;
    std::optional<double> ncInhaleHbn;
    QString chemicalType;                  // "M" metal, "O" organic
};
// None when the constituent has no row, which the details show as every value Null.
[[nodiscard]] Db::Lookup<ConstituentStandards> ReadStandards(int32_t cas);

// The details rows after the row prefix, one cell per column:
// MCL: "MCL (mg/L)", leachate concentration, "DAF", "LCTV (mg/L)", "Protective?".
QStringList MclDetailCells(const SelectedConstituent& constituent, const LctvRow& row,
                           const ConstituentStandards& standards);
// HBN: the same with "HBN (mg/L)", then "Controlling Pathway & Effect".
QStringList HbnDetailCells(const SelectedConstituent& constituent, const LctvRow& row,
                           const ConstituentStandards& standards);

// The details page's grid rows: mcl[i] and hbn[i] for liner i, each row the prefix and
// the cells joined by tabs. A failed read (Failed()) gives no row at all.
struct DetailRows : Db::ReadStatus {
    std::array<QStringList, 3> mcl;
    std::array<QStringList, 3> hbn;
};
[[nodiscard]] DetailRows ReadDetails(int wmuTypeIndex);

} // namespace Tier1
