#include "core/VASKRun.h"

#include "core/ResultFields.h"
#include "core/TextFile.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace VASKRun {

namespace {

constexpr double kFailedRead = -999.0;
// The columns of the MCL, non-cancer, cancer and user-defined results.
constexpr std::array<int, 4> kValueColumns = {53, 65, 77, 89};
// The value line's four fields of twelve columns end in column 100.
constexpr int kLastValueColumn = 100;
// The header lines between the count line and the first realization's line.
constexpr int kHeaderLines = 12;
// The model's most realizations make a file of about 3 MB.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

// A number of the header or the label: blanks around it are ignored, anything else
// that is not a number fails the read.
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

// Digits alone in a field, blanks around them aside.
std::optional<qint64> WholeNumber(QByteArrayView field)
{
    const QByteArrayView digits = field.trimmed();
    if (digits.isEmpty() || digits.size() > 9)
        return std::nullopt;
    qint64 n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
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

// The lines of a result file's bytes one after the other, split as TextFile::Decode
// splits them; only the lines that are read as text are decoded.
class LineReader {
public:
    explicit LineReader(QByteArrayView bytes) : bytes_(bytes) {}
    std::optional<QByteArrayView> Next()
    {
        if (start_ >= bytes_.size())
            return std::nullopt;
        qsizetype end = bytes_.indexOf('\n', start_);
        if (end < 0)
            end = bytes_.size();
        qsizetype stop = end;
        if (stop > start_ && bytes_.at(stop - 1) == '\r')
            --stop;
        const QByteArrayView line = bytes_.sliced(start_, stop - start_);
        start_ = end + 1;
        return line;
    }

private:
    QByteArrayView bytes_;
    qsizetype start_ = 0;
};

QString Text(QByteArrayView line)
{
    return TextFile::FromCodePage(line.toByteArray());
}

// The count and the percentile that the header's realizations line names.
struct HeaderNames {
    qint64 realizations = -1;
    double percentile = 0.0;
};
std::optional<HeaderNames> NamedInHeader(const QString& line)
{
    static const QRegularExpression names(
        QStringLiteral("^\\s*Realizations:\\s*(\\d{1,9})\\s+Percentile:\\s*(\\S+)(\\s|$)"));
    const QRegularExpressionMatch match = names.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<double> percentile = FieldNumber(match.captured(2));
    if (!percentile)
        return std::nullopt;
    return HeaderNames{match.captured(1).toLongLong(), *percentile};
}

// The percentile that the label in columns 1 to 52 of a percentile line names.
std::optional<double> LabelledPercentile(const QString& line)
{
    static const QRegularExpression label(QStringLiteral("^\\s*(\\S+)th percentile\\s*$"));
    const QRegularExpressionMatch match = label.match(line.left(kValueColumns[0] - 1));
    return match.hasMatch() ? FieldNumber(match.captured(1)) : std::nullopt;
}

// The file as the model writes it, or nothing: the count n on line 1, twelve header lines
// of which one names n and the percentile, the realizations numbered 1 to n, the line of
// that percentile, and nothing after it but empty lines. A count that disagrees with the
// lines, or a header line too many or too few, would otherwise put a realization's
// result in the percentile's place.
SatResults Parse(QByteArrayView bytes)
{
    SatResults results;
    LineReader lines(bytes);
    const std::optional<QByteArrayView> first = lines.Next();
    if (!first || first->size() < 30)
        return results;
    const std::optional<qint64> count = WholeNumber(first->sliced(24, 6));
    if (!count || *count < 1)
        return results;

    std::optional<HeaderNames> named;
    for (int i = 0; i < kHeaderLines; ++i) {
        const std::optional<QByteArrayView> line = lines.Next();
        if (!line)
            return results;
        // Only a line that holds the label can name them (the code page keeps ASCII as it is),
        // so the others are neither decoded nor matched.
        if (!line->contains("Realizations:"))
            continue;
        if (const std::optional<HeaderNames> names = NamedInHeader(Text(*line))) {
            if (named)
                return results;
            named = names;
        }
    }
    if (!named || named->realizations != *count)
        return results;

    for (qint64 r = 1; r <= *count; ++r) {
        const std::optional<QByteArrayView> line = lines.Next();
        if (!line || line->size() < 6 || WholeNumber(line->first(6)) != r)
            return results;
    }

    // The value line is exactly as long as the model writes it: a character too many or
    // too few moves a field, which would read part of a number ("2.3240" of "2.3240E-01").
    const std::optional<QByteArrayView> last = lines.Next();
    if (!last || last->size() != kLastValueColumn)
        return results;
    const QString line = Text(*last);
    if (LabelledPercentile(line) != named->percentile)
        return results;
    for (std::optional<QByteArrayView> after = lines.Next(); after; after = lines.Next())
        if (!after->trimmed().isEmpty())
            return results;

    // A field out of its form means its neighbours cannot be trusted either: a character
    // put into one and another taken from a later one keep the line's length and shift a
    // well-formed but wrong value into the field between. So the line gives all or nothing.
    std::array<double, 4> values{};
    for (size_t i = 0; i < kValueColumns.size(); ++i) {
        const std::optional<double> value = ResultFields::ModelField(QStringView(line).mid(kValueColumns[i] - 1, 12));
        if (!value)
            return results;
        values[i] = *value;
    }
    results.values = values;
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
    // A missing file, an unreadable one and one past the bound give no result alike. The run
    // folder holds what the model wrote: a link there is none of its results.
    const std::optional<QByteArray> bytes =
        TextFile::ReadBytes(path, kMaxFileBytes, nullptr, TextFile::Links::NotFollowed);
    return bytes ? Parse(*bytes) : SatResults();
}

SatResults ReadSatResults(const QStringList& lines)
{
    return Parse(TextFile::Encode(lines));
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
