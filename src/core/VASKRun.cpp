#include "core/VASKRun.h"

#include "core/Display.h"
#include "core/TextFile.h"

#include <QFile>

#include <cmath>
#include <limits>
#include <optional>

namespace VASKRun {

namespace {

constexpr double kFailedRead = -999.0;
// The columns of the MCL, non-cancer, cancer and user-defined results.
constexpr std::array<int, 4> kValueColumns = {53, 65, 77, 89};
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

// The position of the standard's result among the four; -1 for none.
int ValueIndex(const QString& standardName)
{
    // "NonCancer" before "Cancer": the one name contains the other.
    if (standardName.contains(QLatin1String("MCL")))
        return 0;
    if (standardName.contains(QLatin1String("NonCancer")))
        return 1;
    if (standardName.contains(QLatin1String("Cancer")))
        return 2;
    if (standardName.contains(QLatin1String("User")))
        return 3;
    return -1;
}

// The lines of a result file read before.
class ListLines {
public:
    explicit ListLines(const QStringList& lines) : lines_(lines) {}
    std::optional<QString> Line(qsizetype i) const
    {
        return i < lines_.size() ? std::optional<QString>(lines_.at(i)) : std::nullopt;
    }

private:
    const QStringList& lines_;
};

// The lines of a result file's bytes, split as TextFile::Decode splits them, but only
// the lines asked for are decoded.
class ByteLines {
public:
    explicit ByteLines(QByteArrayView bytes) : bytes_(bytes) {}
    std::optional<QString> Line(qsizetype i) const
    {
        qsizetype start = 0;
        for (; i > 0 && start < bytes_.size(); --i) {
            const qsizetype end = bytes_.indexOf('\n', start);
            start = end < 0 ? bytes_.size() : end + 1;
        }
        if (start >= bytes_.size())
            return std::nullopt;
        qsizetype end = bytes_.indexOf('\n', start);
        if (end < 0)
            end = bytes_.size();
        if (end > start && bytes_.at(end - 1) == '\r')
            --end;
        return TextFile::FromCodePage(bytes_.sliced(start, end - start).toByteArray());
    }

private:
    QByteArrayView bytes_;
};

template <typename Lines>
SatResults Parse(const Lines& lines)
{
    SatResults results;
    // The count field too must be whole: a line cut inside it would give a
    // shorter count and put a realization's line in the value line's place.
    const std::optional<QString> first = lines.Line(0);
    if (!first || first->size() < 30)
        return results;
    const std::optional<double> count = FieldNumber(first->mid(24, 6));
    if (!count)
        return results;
    // A negative count would move the value line into the header.
    const int64_t n = zelk::Display::RoundHalfEven(*count);
    constexpr int64_t kMax = std::numeric_limits<int16_t>::max();
    if (n < 0 || n + 12 > kMax)
        return results;

    // A value line that ends before its last field is cut: it would read the
    // front of a number ("2.3240" of "2.3240E-01") as the number.
    const std::optional<QString> line = lines.Line(static_cast<qsizetype>(1 + n + 12));
    if (!line || line->size() < kLastValueColumn)
        return results;
    for (size_t i = 0; i < kValueColumns.size(); ++i) {
        const int column = kValueColumns[i];
        // A concentration below 0 is no result the model can have meant.
        const std::optional<double> value = FieldNumber(line->mid(column - 1, 12));
        if (value && *value >= 0.0)
            results.values[i] = *value;
    }
    return results;
}

} // namespace

double SatResults::For(const QString& standardName) const
{
    const int index = ValueIndex(standardName);
    return index < 0 ? kFailedRead : values[static_cast<size_t>(index)];
}

SatResults ReadSatResults(const QString& path)
{
    // A missing file fails to open like an unreadable one.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return Parse(ByteLines(bytes));
}

SatResults ReadSatResults(const QStringList& lines)
{
    return Parse(ListLines(lines));
}

double ReadSatResult(const QString& path, const QString& standardName)
{
    return ReadSatResults(path).For(standardName);
}

double ReadSatResult(const QStringList& lines, const QString& standardName)
{
    return ReadSatResults(lines).For(standardName);
}

} // namespace VASKRun
