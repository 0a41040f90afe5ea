#pragma once

#include <QString>
#include <QStringList>

// A model result file as the model program writes it: line 1 with the count of
// realizations, twelve header lines, the realizations numbered from 1, then the 90th
// percentile line with the given fields, each right-justified in twelve columns from
// column 53.
inline QStringList ModelResultLines(const QStringList& fields, int realizations = 3)
{
    QStringList lines = {
        QStringLiteral("KRUVASK_V2 RESULT FILE").leftJustified(24) + QString::number(realizations).rightJustified(6) +
            QStringLiteral("  realizations"),
        QStringLiteral(" Constituent: Benzene"),
        QStringLiteral(" Name in the input file: Benzene"),
        QStringLiteral(" Input file: 71432_LFNL.in   Site file: LFSITE.DAT"),
        QStringLiteral(" WMU type: LF   Liner: NL"),
        QStringLiteral(" Leachate concentration (mg/L): 1"),
        QStringLiteral(" Realizations: %1   Percentile: 90   Seed: 5AE6FA14B3E7B21B").arg(realizations),
        QStringLiteral(" Averaging windows (yr): MCL 1   non-cancer 7   cancer 30   user-defined 0"),
        QStringLiteral(" Time horizon (yr): 10000   Time steps: 64"),
        QStringLiteral(" Concentrations are peaks of moving averages at the well, in mg/L."),
        QStringLiteral(" Percentiles are nearest-rank values over the realizations."),
        QStringLiteral(" Realiz.Soil Infil(m/yr) Travel(yr) Flux(m/yr)  Aquifer rec      MCL  Non-cancer      Cancer"
                       "        User"),
        QString(100, QLatin1Char('-')),
    };
    for (int r = 1; r <= realizations; ++r)
        lines << QString::asprintf("%6d%3d%11.3E%11.3E%11.3E%10d", r, 2, 0.323, 10.0 * r, 1.5, r).leftJustified(52) +
                     QString::asprintf("%12.4E", 0.01 * r).repeated(4);
    QString last = QStringLiteral(" 90th percentile").leftJustified(52);
    for (const QString& field : fields)
        last += field.rightJustified(12);
    lines << last;
    return lines;
}
