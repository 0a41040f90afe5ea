// The result fields of a model result file and of a saved result line, through the two
// readers that the run list and the save call.
#include "core/SavedAnalysis.h"
#include "core/TextFile.h"
#include "core/VASKRun.h"
#include "support/ModelResultFile.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace {

constexpr double kNone = -999.0;
// A percentile line's fields as the model writes them (%12.4E), and what they hold.
const QStringList kModelFields = {QStringLiteral("  2.4922E-01"), QStringLiteral("  0.0000E+00"),
                                  QStringLiteral("  1.5000E-05"), QStringLiteral("  3.1000E+02")};
const std::array<double, 4> kModelValues = {0.24922, 0.0, 1.5e-5, 310.0};
// Characters a damaged file or a hand edit may put anywhere.
const QString kInserted = QStringLiteral(" 0159.-+EexX\t\n");

std::array<double, 4> Read(const QByteArray& bytes)
{
    return VASKRun::ReadSatResults(TextFile::Decode(bytes)).values;
}

std::string Shown(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes).replace('\n', "\\n").replace('\t', "\\t").replace('\r', "\\r").toStdString();
}

TEST(ResultFields, AModelFieldIsReadOnlyInTheModelsForm)
{
    const struct {
        const char* field;   // the MCL field, columns 53-64
        double expected;
    } cases[] = {
        {"  2.4922E-01", 0.24922},
        {"  0.0000E+00", 0.0},
        {"  1.0000E-99", 1e-99},
        {"  9.9999E+99", 9.9999e99},
        {"  1.0000E+00", 1.0},
        {"   2.4922E-0", kNone},   // a blank before the value, the line cut to its length
        {" 2.4922E-011", kNone},
        {"        0.25", kNone},
        {"       3.5E2", kNone},
        {"  4         ", kNone},
        {"            ", kNone},
        {" -2.4922E-01", kNone},
        {" 1.0000E+100", kNone},   // beyond any result of the model
        {" 2.3880E-701", kNone},
        {"  0.0000E-00", kNone},
        {"  1.0000E-00", kNone},
        {"  0.2492E+00", kNone},
        {"  2.4922e-01", kNone},
        {"  2.4922E 01", kNone},
        {"  2.4922E+1 ", kNone},
        {"  2,4922E-01", kNone},
        {"         INF", kNone},
        {"         NAN", kNone},
    };
    for (const auto& c : cases) {
        QStringList fields = kModelFields;
        fields[0] = QString::fromLatin1(c.field);
        const std::array<double, 4> read = Read(TextFile::Encode(ModelResultLines(fields)));
        EXPECT_EQ(read[0], c.expected) << c.field;
        // A field out of its form leaves its neighbours untrusted: the line gives no value.
        EXPECT_EQ(read[1], c.expected == kNone ? kNone : kModelValues[1]) << c.field;
    }
}

// A character too many or too few anywhere in a result file either leaves every value as
// the model wrote it or gives no result at all: never a value read from a moved field.
TEST(ResultFields, EveryCharacterAddedToOrTakenFromAResultFileGivesItsValuesOrNone)
{
    const QByteArray whole = TextFile::Encode(ModelResultLines(kModelFields));
    ASSERT_EQ(Read(whole), kModelValues);
    const qsizetype percentileLine = whole.lastIndexOf("\r\n", whole.size() - 3) + 2;
    const std::array<double, 4> none = {kNone, kNone, kNone, kNone};
    int damaged = 0;
    auto check = [&](const QByteArray& bytes, bool inPercentileLine) {
        const std::array<double, 4> read = Read(bytes);
        if (inPercentileLine)
            EXPECT_EQ(read, none) << Shown(bytes.mid(percentileLine - 2));
        else
            EXPECT_TRUE(read == kModelValues || read == none) << Shown(bytes);
        damaged += read == none;
    };
    for (qsizetype at = 0; at <= whole.size(); ++at) {
        // The percentile line runs from its first column up to its CR LF; a line feed put
        // before that CR only ends the line there.
        const bool inLine = at >= percentileLine && at <= whole.size() - 2;
        for (const QChar c : kInserted)
            check(QByteArray(whole).insert(at, c.toLatin1()), inLine && !(at == whole.size() - 2 && c == '\n'));
        if (at < whole.size())
            check(QByteArray(whole).remove(at, 1), inLine && at < whole.size() - 2);
    }
    EXPECT_GT(damaged, 0);
}

QString Name(const char* name)
{
    return QString::fromLatin1(name).leftJustified(40);
}

TEST(ResultFields, ASavedLineIsReadOnlyInTheProgramsLayout)
{
    using Values = std::optional<QList<double>>;
    const QString name = Name("71432_LFNL1.sat");
    const struct {
        const char* what;
        QString line;
        Values expected;
    } cases[] = {
        {"three values", name + "2.4922E-01   -9.9900E+02   0.0000E+00   ", QList<double>{0.24922, -999, 0}},
        {"three values, the blanks after them gone", name + "2.4922E-01   -9.9900E+02   0.0000E+00",
         QList<double>{0.24922, -999, 0}},
        {"four values", name + "-9.9900E+02   1.0000E-99   9.9999E+99   3.1000E+02", QList<double>{-999, 1e-99, 9.9999e99, 310}},
        {"a name of 40 characters", Name("1234567890_1234567890_123456789_LFNL.SAT") + "1.0000E+00   2.0000E+00   3.0000E+00   ",
         QList<double>{1, 2, 3}},
        {"a name column one short", Name("71432_LFNL1.sat").left(39) + "-9.9900E+02   1.0000E+00   2.0000E+00   ",
         std::nullopt},
        {"a name column one long", Name("71432_LFNL1.sat") + " 1.0000E+00   1.0000E+00   2.0000E+00   ", std::nullopt},
        {"no result file's name", Name("71432_LFNL1") + "1.0000E+00   1.0000E+00   2.0000E+00   ", std::nullopt},
        {"an exponent beyond a double", name + "2.3880E-701   1.0000E+00   2.0000E+00   ", std::nullopt},
        {"an exponent of three digits", name + "1.0000E+00   1.0000E+100   2.0000E+00   ", std::nullopt},
        {"a short exponent", name + "1.0000E+00   1.0000E+0   2.0000E+00   ", std::nullopt},
        {"a negative value other than -999", name + "1.0000E+00   -1.0000E-03   2.0000E+00   ", std::nullopt},
        {"minus zero", name + "-0.0000E+00   1.0000E+00   2.0000E+00   ", std::nullopt},
        {"a first digit of 0", name + "0.1000E+01   1.0000E+00   2.0000E+00   ", std::nullopt},
        {"a lower-case e", name + "1.0000e+00   1.0000E+00   2.0000E+00   ", std::nullopt},
        {"four blanks between values", name + "1.0000E+00    1.0000E+00   2.0000E+00   ", std::nullopt},
        {"four blanks before the fourth", name + "1.0000E+00   1.0000E+00   2.0000E+00    3.0000E+00", std::nullopt},
        {"two values", name + "1.0000E+00   2.0000E+00   ", std::nullopt},
        {"five values", name + "1.0000E+00   2.0000E+00   3.0000E+00   4.0000E+00   5.0000E+00", std::nullopt},
        {"a name alone", name, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Analysis::SavedResultValues(c.line), c.expected) << c.what;
    // What the save writes, it reads back.
    EXPECT_EQ(Analysis::SavedResultValues(Analysis::FormatSavedResultLine("71432_LFNL1.sat", {-999, 1e-99, 0})),
              Values(QList<double>{-999, 1e-99, 0}));
}

// A character too many anywhere in a saved result line, the name column included, either
// leaves the line's values as written or gives none. (One too few cannot always be told:
// without its minus sign, -9.9900E+02 is a whole line's 999.)
TEST(ResultFields, EveryCharacterAddedToASavedLineGivesItsValuesOrNone)
{
    const struct {
        QString name;
        QList<double> values;
    } lines[] = {
        {QStringLiteral("71432_LFNL1.sat"), {-999, 2.4922e-1, 1.5e-5}},
        {QStringLiteral("75014_71432_SICL.sat"), {1.5e-5, -999, 0, 3.1e2}},
        {QStringLiteral("1234567890_1234567890_123456789_LFNL.sat"), {0, 1e-99, 9.9999e99, -999}},
    };
    const QString inserted = kInserted + QStringLiteral("st");
    for (const auto& l : lines) {
        const QString whole = Analysis::FormatSavedResultLine(l.name, l.values);
        ASSERT_EQ(Analysis::SavedResultValues(whole), l.values) << whole.toStdString();
        auto check = [&](const QString& line) {
            const std::optional<QList<double>> read = Analysis::SavedResultValues(line);
            EXPECT_TRUE(!read || *read == l.values) << line.toStdString();
        };
        for (qsizetype at = 0; at <= whole.size(); ++at)
            for (const QChar c : inserted)
                check(QString(whole).insert(at, c));
    }
}

} // namespace
