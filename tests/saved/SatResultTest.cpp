#include "SavedFixture.h"

#include "core/TextFile.h"
#include "core/VASKRun.h"

namespace {

using ReadSatResultTest = SavedFixture;

const QStringList kFields = {QStringLiteral("  1.2500E-03"), QStringLiteral("        0.25"),
                             QStringLiteral("       3.5E2"), QStringLiteral("  4         ")};

// Line 1 with the count field's text from column 25.
QString Count(const char* field)
{
    return QString(24, ' ') + QLatin1String(field);
}

// Line 1, `skipped` lines and a value line holding `fields` from column 53.
QStringList ValueLineAfter(const QString& first, int skipped, const QStringList& fields)
{
    QStringList lines{first};
    for (int i = 0; i < skipped; ++i)
        lines << QStringLiteral("line %1").arg(i + 2);
    lines << QString(52, ' ') + fields.join(QString());
    return lines;
}

TEST_F(ReadSatResultTest, PicksTheFieldByTheStandardsName)
{
    WriteSat("71432_LFNL1.sat", 0, kFields);
    WriteSat("71432_SICL.sat", 10, kFields);
    const struct {
        const char* standard;
        double expected;
    } cases[] = {
        {"MCL", 1.25e-3},
        {"HBN - Ingestion, NonCancer", 0.25},
        {"HBN - Inhalation, NonCancer", 0.25},
        {"HBN - Inhalation, Cancer", 350.0},
        {"Cancer", 350.0},
        {"User Defined", 4.0},
        {"mcl", -999.0},
        {"All Available", -999.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(VASKRun::ReadSatResult(RunFile("71432_LFNL1.sat"), c.standard), c.expected) << c.standard;
        EXPECT_DOUBLE_EQ(VASKRun::ReadSatResult(RunFile("71432_SICL.sat"), c.standard), c.expected)
            << c.standard << " after a block of 10";
    }
}

TEST_F(ReadSatResultTest, AnUnreadableFileOrFieldGivesMinus999)
{
    const QString blank(12, ' ');
    const struct {
        const char* what;
        QStringList lines;
        const char* standard;
    } cases[] = {
        {"value field of blanks", {}, "User"},
        {"count not a number", {QString(24, ' ') + "  ab  "}, "MCL"},
        {"count field empty", {QString(24, ' ') + "      "}, "MCL"},
        {"count beyond 16 bits", {QString(24, ' ') + " 40000"}, "MCL"},
        {"ends before the value line", {QString(24, ' ') + "     5", "one", "two"}, "MCL"},
        {"value line too short for the field", {QString(24, ' ') + "     0", "1", "2", "3", "4", "5", "6", "7",
                                                 "8", "9", "10", "11", "12", QString(60, ' ')}, "Cancer"},
        {"value not a number", {QString(24, ' ') + "     0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
                                "11", "12", QString(52, ' ') + "   1.5 ton  "}, "MCL"},
        // A negative count would make a header line the value line.
        {"negative count", ValueLineAfter(Count("    -5"), 7, QStringList(4, QStringLiteral("      999.99"))), "MCL"},
        {"count cut by the line's end", ValueLineAfter(Count("    1"), 13, kFields), "MCL"},
        {"value line cut inside 2.3240E-01", ValueLineAfter(Count("     0"), 12, {"  2.3240"}), "MCL"},
        {"value line without its last field", ValueLineAfter(Count("     0"), 12, kFields.mid(0, 3)), "MCL"},
    };
    for (const auto& c : cases) {
        if (c.lines.isEmpty())
            WriteSat("50000_LFNL1.sat", 0, {"        1.00", "        2.00", "        3.00", blank});
        else
            TextFile::WriteLines(RunFile("50000_LFNL1.sat"), c.lines);
        EXPECT_DOUBLE_EQ(VASKRun::ReadSatResult(RunFile("50000_LFNL1.sat"), c.standard), -999.0) << c.what;
    }
    EXPECT_DOUBLE_EQ(VASKRun::ReadSatResult(RunFile("missing.sat"), "MCL"), -999.0);
    EXPECT_DOUBLE_EQ(VASKRun::ReadSatResult(RunFile(""), "MCL"), -999.0) << "a folder";
}

TEST_F(ReadSatResultTest, AcceptsLineFeedEndsAndAFractionalCount)
{
    // Count " 0.4 " rounds to 0; the file uses LF line ends only.
    QByteArray bytes = QByteArray(24, ' ') + "   0.4\n";
    for (int i = 0; i < 12; ++i)
        bytes += "x\n";
    bytes += QByteArray(52, ' ') + "     7.5E-01           0           0           0\n";
    folder_->WriteFile("Run/50000_WPNL.sat", bytes);
    EXPECT_DOUBLE_EQ(VASKRun::ReadSatResult(RunFile("50000_WPNL.sat"), "MCL"), 0.75);

    // A carriage return inside a header line (a name that holds one) is no line end.
    QByteArray named = QByteArray(24, ' ') + "     0\r\n Constituent: A\rB\r\n";
    for (int i = 0; i < 11; ++i)
        named += "x\r\n";
    named += QByteArray(52, ' ') + "     2.5E-01           0           0           0\r\n";
    folder_->WriteFile("Run/50000_SINL.sat", named);
    EXPECT_DOUBLE_EQ(VASKRun::ReadSatResult(RunFile("50000_SINL.sat"), "MCL"), 0.25);
}

TEST_F(ReadSatResultTest, OneReadGivesAllFourAsTheLinesDo)
{
    const QByteArray head = QByteArray(24, ' ') + "     1\r\n";
    QByteArray block;
    for (int i = 0; i < 13; ++i)
        block += "realization " + QByteArray::number(i) + "\r\n";
    const QByteArray values = QByteArray(52, ' ') + "  1.0000E-03  2.0000E-03  3.0000E-03  4.0000E-03";
    const struct {
        const char* what;
        QByteArray bytes;
        std::array<double, 4> expected;
    } cases[] = {
        {"CR LF", head + block + values + "\r\n" + "a later line\r\n", {1e-3, 2e-3, 3e-3, 4e-3}},
        {"no line end after the values", head + block + values, {1e-3, 2e-3, 3e-3, 4e-3}},
        {"empty lines count", head + QByteArray("\r\n").repeated(13) + values, {1e-3, 2e-3, 3e-3, 4e-3}},
        {"a value line cut in its third field", head + block + values.left(76), {-999, -999, -999, -999}},
        {"a line too few", head + block.left(block.lastIndexOf("realization")) + values, {-999, -999, -999, -999}},
        {"only the count", head, {-999, -999, -999, -999}},
        {"empty", QByteArray(), {-999, -999, -999, -999}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder_->WriteFile("Run/50000_SINL.sat", c.bytes);
        const VASKRun::SatResults fromFile = VASKRun::ReadSatResults(RunFile("50000_SINL.sat"));
        const VASKRun::SatResults fromLines = VASKRun::ReadSatResults(TextFile::Decode(c.bytes));
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(fromFile.values[i], c.expected[i]) << i;
            EXPECT_DOUBLE_EQ(fromLines.values[i], c.expected[i]) << i;
        }
    }
    EXPECT_DOUBLE_EQ(VASKRun::ReadSatResults(RunFile("missing.sat")).For(QStringLiteral("MCL")), -999.0);
    const VASKRun::SatResults all{{1, 2, 3, 4}};
    EXPECT_DOUBLE_EQ(all.For(QStringLiteral("All Available")), -999.0);
}

} // namespace
