#include "core/VASKRun.h"

#include "core/Display.h"
#include "core/TextFile.h"

#include <cmath>
#include <limits>
#include <optional>

namespace VASKRun {

namespace {

constexpr double kFailedRead = -999.0;
// The value line's four fields of twelve columns end in column 100.
constexpr int kLastValueColumn = 100;

// A fixed-column field read as a number: blanks around it are ignored, anything
// else that is not a number fails the read.
std::optional<double> FieldNumber(const QString& field)
{
    const QString text = field.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int ValueColumn(const QString& standardName)
{
    // "NonCancer" before "Cancer": the one name contains the other.
    if (standardName.contains(QLatin1String("MCL")))
        return 53;
    if (standardName.contains(QLatin1String("NonCancer")))
        return 65;
    if (standardName.contains(QLatin1String("Cancer")))
        return 77;
    if (standardName.contains(QLatin1String("User")))
        return 89;
    return 0;
}

} // namespace

double ReadSatResult(const QString& path, const QString& standardName)
{
    // A missing file fails to open like an unreadable one.
    bool ok = false;
    const QStringList lines = TextFile::ReadLines(path, &ok);
    return ok ? ReadSatResult(lines, standardName) : kFailedRead;
}

double ReadSatResult(const QStringList& lines, const QString& standardName)
{
    // The count field too must be whole: a line cut inside it would give a
    // shorter count and put a realization's line in the value line's place.
    if (lines.isEmpty() || lines.at(0).size() < 30)
        return kFailedRead;
    const std::optional<double> count = FieldNumber(lines.at(0).mid(24, 6));
    if (!count)
        return kFailedRead;
    // A negative count would move the value line into the header.
    const int64_t n = zelk::Display::RoundHalfEven(*count);
    constexpr int64_t kMax = std::numeric_limits<int16_t>::max();
    if (n < 0 || n + 12 > kMax)
        return kFailedRead;

    const int column = ValueColumn(standardName);
    if (column == 0)
        return kFailedRead;

    const int64_t valueLine = 1 + n + 12;
    if (valueLine >= lines.size())
        return kFailedRead;
    // A value line that ends before its last field is cut: it would read the
    // front of a number ("2.3240" of "2.3240E-01") as the number.
    const QString& line = lines.at(static_cast<qsizetype>(valueLine));
    if (line.size() < kLastValueColumn)
        return kFailedRead;
    // A concentration below 0 is no result the model can have meant.
    const std::optional<double> value = FieldNumber(line.mid(column - 1, 12));
    return value && *value >= 0.0 ? *value : kFailedRead;
}

} // namespace VASKRun
