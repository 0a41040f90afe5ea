// The saved ".zlk" file: lines 1 to 12 hold the analysis record's fields, the result
// lines follow (SavedResultLines.cpp).
#include "core/SavedAnalysisInternal.h"

#include "core/AnalysisState.h"
#include "core/Display.h"
#include "core/TextFile.h"

#include <cmath>
#include <limits>

namespace Analysis::Internal {

namespace {

const QString kFileIdentifier = QStringLiteral("ZELK Project File");

const QStringList kWmuCodes = {QStringLiteral("LF"), QStringLiteral("SI"), QStringLiteral("WP"),
                               QStringLiteral("LAU")};
const QStringList kSoilTypeNames = {QString(), QStringLiteral("SANDY LOAM"), QStringLiteral("SILT LOAM"),
                                    QStringLiteral("SILTY CLAY LOAM"), QStringLiteral("UNKNOWN SOIL TYPE")};

QString NumberLine(double value)
{
    QString digits = QString::number(std::fabs(value), 'g', 15).toUpper();
    if (digits.startsWith(QLatin1String("0.")))
        digits.remove(0, 1);
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits + QLatin1Char(' ');
}

QString IntegerLine(int value)
{
    return NumberLine(value);
}

// A text line keeps its text; a line break inside it would shift every later line.
QString TextLine(const QString& text)
{
    QString line = text;
    line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return line;
}

// A whole-number line, read leniently and rounded half to even; nothing when the
// value lies outside [low, high].
std::optional<int> IntegerField(const QString& line, int low, int high)
{
    const int64_t value = zelk::Display::RoundHalfEven(zelk::Display::ReadNumber(line));
    if (value < low || value > high)
        return std::nullopt;
    return static_cast<int>(value);
}

// The bytes of lines 1 to 12 (all of them when the file has fewer): an open reads no
// result line.
QByteArray HeaderBytes(const QByteArray& bytes)
{
    qsizetype end = -1;
    for (int line = 0; line < kHeaderLines; ++line) {
        end = bytes.indexOf('\n', end + 1);
        if (end < 0)
            return bytes;
    }
    return bytes.left(end + 1);
}

std::optional<SavedFields> ParseHeader(const QStringList& lines)
{
    if (lines.size() < kHeaderLines)
        return std::nullopt;
    SavedFields fields;

    const auto wmuIndex = IntegerField(lines.at(1), -1, 3);
    if (!wmuIndex)
        return std::nullopt;
    fields.wmuTypeIndex = *wmuIndex;
    // The index is the user's choice and gives the code: a file saved between a choice and
    // the Next that also set the code holds an empty or earlier code.
    if (fields.wmuTypeIndex >= 0) {
        fields.wmuTypeCode = kWmuCodes.at(fields.wmuTypeIndex);
    } else {
        // A new analysis without a WMU type keeps whatever code the analysis before it had.
        fields.wmuTypeCode = lines.at(2);
        if (!fields.wmuTypeCode.isEmpty() && !kWmuCodes.contains(fields.wmuTypeCode))
            return std::nullopt;
    }

    fields.distanceTyped = lines.at(3) == QLatin1String("False");
    if (fields.distanceTyped) {
        fields.surfaceWaterDistance = zelk::Display::ReadNumber(lines.at(4));
    } else {
        // After "True" only a listed distance is saved; -1 would keep the previous analysis's distance.
        const auto choice = IntegerField(lines.at(4), 0, 2);
        if (!choice)
            return std::nullopt;
        fields.surfaceWaterDistanceChoice = *choice;
    }

    const auto aquifer = IntegerField(lines.at(5), -1, 12);
    const auto soil = IntegerField(lines.at(6), 1, 4);
    const auto climate = IntegerField(lines.at(8), 0, std::numeric_limits<int16_t>::max());
    const auto waste = IntegerField(lines.at(10), 0, 3);
    const auto infiltration = IntegerField(lines.at(11), 0, 1);
    if (!aquifer || !soil || !climate || !waste || !infiltration || !kSoilTypeNames.contains(lines.at(7)))
        return std::nullopt;
    fields.aquiferIndex = *aquifer;
    fields.soilType = *soil;
    fields.soilTypeName = lines.at(7);
    fields.climateCenterId = *climate;
    fields.climateCenterName = lines.at(9);
    fields.wasteConductivity = *waste;
    fields.infiltrationMode = *infiltration;
    return fields;
}

} // namespace

QStringList HeaderLines(const AnalysisState& state)
{
    QStringList lines;
    // The index is the user's choice; the code written is the one that belongs to it.
    const bool typeChosen = state.wmuTypeIndex >= 0 && state.wmuTypeIndex < kWmuCodes.size();
    lines << kFileIdentifier << IntegerLine(state.wmuTypeIndex)
          << TextLine(typeChosen ? kWmuCodes.at(state.wmuTypeIndex) : state.wmuTypeCode);
    if (state.surfaceWaterDistanceChoice == -1)
        lines << QStringLiteral("False") << NumberLine(state.surfaceWaterDistance);
    else
        lines << QStringLiteral("True") << IntegerLine(state.surfaceWaterDistanceChoice);
    lines << IntegerLine(state.aquiferIndex) << IntegerLine(state.soilType) << TextLine(state.soilTypeName)
          << IntegerLine(state.climateCenterId) << TextLine(state.climateCenterName)
          << IntegerLine(state.wasteConductivity) << IntegerLine(state.infiltrationMode);
    return lines;
}

std::optional<SavedFields> ReadHeader(const QByteArray& bytes)
{
    const QStringList lines = TextFile::Decode(HeaderBytes(bytes));
    return !lines.isEmpty() && lines.first() == kFileIdentifier ? ParseHeader(lines) : std::nullopt;
}

std::optional<QByteArray> FileBytes(const QString& path, ReadFailure* failure)
{
    QString error;
    std::optional<QByteArray> bytes = TextFile::ReadBytes(path, kMaxSavedFileBytes, &error);
    if (!bytes && failure)
        *failure = FailureReading(path, ReadFailure::Kind::DamagedText, error,
                                  QFileInfo(path).size() <= kMaxSavedFileBytes);
    return bytes;
}

} // namespace Analysis::Internal

namespace Analysis {

void ApplySavedFields(const SavedFields& fields, AnalysisState& state)
{
    state.voidedResults.clear();
    state.wmuTypeIndex = fields.wmuTypeIndex;
    state.wmuTypeCode = fields.wmuTypeCode;
    if (fields.distanceTyped) {
        state.surfaceWaterDistance = fields.surfaceWaterDistance;
        state.surfaceWaterDistanceChoice = -1;
    } else {
        state.surfaceWaterDistanceChoice = fields.surfaceWaterDistanceChoice;
    }
    state.aquiferIndex = fields.aquiferIndex;
    state.soilType = fields.soilType;
    state.soilTypeName = fields.soilTypeName;
    state.climateCenterId = fields.climateCenterId;
    state.climateCenterName = fields.climateCenterName;
    state.wasteConductivity = fields.wasteConductivity;
    state.infiltrationMode = fields.infiltrationMode;
}

} // namespace Analysis
