/*
 * Tests of VASKRun's reading of a model result (.sat) file, which gives four field values, or -999
 * wherever the file or a field cannot be read. Each case writes a file into the run folder, either
 * through the fixture's WriteSat or as ModelResultLines with lines replaced or cut, and then reads
 * it back. ReadSatResult picks one field by a standard's name, and ReadSatResults gives all four
 * at once. Whole files are the baseline, so each case differs from a readable file by one damage
 * only.
 */
#include "SavedFixture.h"

#include "core/TextFile.h"
#include "core/VASKRun.h"
#include "support/ModelResultFile.h"

namespace {

using ReadSatResultTest = SavedFixture;

// Four distinct values in field order, so each standard's expected value shows which field it
// picked: first for MCL, second for the non-cancer HBNs, third for cancer, fourth for User
// Defined.
const QStringList kFields = {QStringLiteral("1.2500E-03"), QStringLiteral("2.5000E-01"),
                             QStringLiteral("3.5000E+02"), QStringLiteral("4.0000E+00")};
// The percentile line's values; a whole file of these reads 0.1112 for MCL, which no realization
// line holds.
const QStringList kPercentile = {QStringLiteral("1.1120E-01"), QStringLiteral("1.1000E-01"),
                                 QStringLiteral("1.0000E-01"), QStringLiteral("1.1500E-01")};

// A result file of eight realizations with line i (0-based) replaced.
QStringList Replaced(int i, const QString& line)
{
    // In this file, index 0 is the count line, 5 and 6 are header lines, and 21 is the
    // percentile's value line, the last one.
    QStringList lines = ModelResultLines(kPercentile, 8);
    lines[i] = line;
    return lines;
}

// Line 1 with the count field's text from column 25.
QString Count(const char* field)
{
    // Padding the identifier to 24 characters puts the field at column 25. For example, "     9"
    // fills the six-character count field, while "    8" stops one short at the line's end.
    return QStringLiteral("KRUVASK_V2 RESULT FILE").leftJustified(24) + QLatin1String(field);
}

TEST_F(ReadSatResultTest, PicksTheFieldByTheStandardsName)
{
    // Files of 1 and 10 realizations must give the same values, so the count never changes which
    // field a standard picks.
    WriteSat("71432_LFNL1.sat", 1, kFields);
    WriteSat("71432_SICL.sat", 10, kFields);
    // Names match exactly: "mcl" in lower case and "All Available" pick no field.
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
            << c.standard << " after 10 realizations";
    }
}

TEST_F(ReadSatResultTest, AnUnreadableFileOrFieldGivesMinus999)
{
    // One value field's width, since the value line's last field spans columns 88 to 99.
    const QString blank(12, ' ');
    const QStringList whole = ModelResultLines(kPercentile, 8);
    const struct {
        const char* what;
        QStringList lines;
        const char* standard;
    } cases[] = {
        {"value field of blanks", ModelResultLines({"1.0000E+00", "2.0000E+00", "3.0000E+00", blank}), "User"},
        {"value not a number", ModelResultLines({"   1.5 ton  ", "2.0000E+00", "3.0000E+00", "4.0000E+00"}), "MCL"},
        {"count not a number", Replaced(0, Count("    ab")), "MCL"},
        {"count field empty", Replaced(0, Count("      ")), "MCL"},
        {"count not whole", Replaced(0, Count("   8.4")), "MCL"},
        {"count cut by the line's end", Replaced(0, Count("    8")), "MCL"},
        {"negative count", Replaced(0, Count("    -8")), "MCL"},
        {"ends before the percentile line", whole.mid(0, whole.size() - 1), "MCL"},
        {"ends inside the header", whole.mid(0, 5), "MCL"},
        {"value line cut inside 1.1500E-01", Replaced(21, whole.at(21).left(96)), "MCL"},
        {"value line without its last field", Replaced(21, whole.at(21).left(88)), "MCL"},
    };
    for (const auto& c : cases) {
        TextFile::WriteLines(RunFile("50000_LFNL1.sat"), c.lines);
        EXPECT_DOUBLE_EQ(VASKRun::ReadSatResult(RunFile("50000_LFNL1.sat"), c.standard), -999.0) << c.what;
    }
    EXPECT_DOUBLE_EQ(VASKRun::ReadSatResult(RunFile("missing.sat"), "MCL"), -999.0);
    // RunFile("") names the run folder itself, which is not a file.
    EXPECT_DOUBLE_EQ(VASKRun::ReadSatResult(RunFile(""), "MCL"), -999.0) << "a folder";
    // An unreadable value leaves none of the others.
    TextFile::WriteLines(RunFile("50000_LFNL1.sat"), ModelResultLines({"1.0000E+00", "2.0000E+00", "3.0000E+00", blank}));
    // A blank fourth field also spoils the MCL field, which is readable on its own.
    EXPECT_DOUBLE_EQ(VASKRun::ReadSatResult(RunFile("50000_LFNL1.sat"), "MCL"), -999.0);
}

// The percentile line is found by the count, the header and its label together: a file
// whose lines disagree would otherwise hand on a realization's result (0.02 or 0.08 here)
// in place of the percentile's (0.1112).
TEST_F(ReadSatResultTest, AResultFileWhoseLinesDisagreeGivesNoResult)
{
    QStringList extraHeaderLine = ModelResultLines(kPercentile, 8);
    // An extra line shifts the percentile line away from where the count and header put it.
    extraHeaderLine.insert(2, QStringLiteral(" Note: a line the model does not write"));
    QStringList countAndHeaderTooSmall = Replaced(0, Count("     1"));
    // Count and header agree on 1 here, but eight realization lines still follow.
    countAndHeaderTooSmall[6] = QStringLiteral(" Realizations: 1   Percentile: 90   Seed: 5AE6FA14B3E7B21B");
    QStringList moreAfter = ModelResultLines(kPercentile, 8);
    moreAfter << moreAfter.at(13);
    QStringList noNamedPercentile = Replaced(6, QStringLiteral(" Realizations: 8   Seed: 5AE6FA14B3E7B21B"));
    QStringList twoNamedPercentiles = Replaced(5, QStringLiteral(" Realizations: 8   Percentile: 90"));
    // A 7 put into the MCL field's exponent and a blank taken from the cancer field keep
    // the line 100 columns long, and the MCL field reads 1.1120E-07 for 1.1120E-01.
    QString twiceDamaged = ModelResultLines(kPercentile, 8).at(21);
    // Inserting at 63 pushes "7" into the first field's exponent, and removing at 77 (the old 76)
    // drops the cancer field's leading blank, so every field stays in its columns.
    twiceDamaged.insert(63, QLatin1Char('7')).remove(77, 1);

    const struct {
        const char* what;
        QStringList lines;
    } cases[] = {
        {"a count of 1 of 8 realizations", Replaced(0, Count("     1"))},
        {"a count and header of 1 of 8 realizations", countAndHeaderTooSmall},
        {"a count of 9 of 8 realizations", Replaced(0, Count("     9"))},
        {"a header line too many", extraHeaderLine},
        {"a header line too few", ModelResultLines(kPercentile, 8).mid(0, 5) + ModelResultLines(kPercentile, 8).mid(6)},
        {"a label of another percentile", Replaced(21, QString(ModelResultLines(kPercentile, 8).at(21)).replace(" 90th", " 50th"))},
        {"a header of another percentile", Replaced(6, QStringLiteral(" Realizations: 8   Percentile: 95   Seed: 0"))},
        {"no label", Replaced(21, QString(52, ' ') + ModelResultLines(kPercentile, 8).at(21).mid(52))},
        {"no percentile named", noNamedPercentile},
        {"two percentiles named", twoNamedPercentiles},
        {"a realization out of its place", Replaced(15, ModelResultLines(kPercentile, 8).at(16))},
        {"a realization after the percentile", moreAfter},
        {"no realization", ModelResultLines(kPercentile, 0)},
        {"two fields damaged, the line's length kept", Replaced(21, twiceDamaged)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextFile::WriteLines(RunFile("50000_LFNL1.sat"), c.lines);
        const VASKRun::SatResults read = VASKRun::ReadSatResults(RunFile("50000_LFNL1.sat"));
        // All four must be -999: a file whose lines disagree gives no field at all.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(read.values[i], -999.0) << i;
    }
    // The same file whole reads the percentile.
    TextFile::WriteLines(RunFile("50000_LFNL1.sat"), ModelResultLines(kPercentile, 8));
    EXPECT_DOUBLE_EQ(VASKRun::ReadSatResult(RunFile("50000_LFNL1.sat"), "MCL"), 0.1112);
}

TEST_F(ReadSatResultTest, AcceptsLineFeedEndsAndEmptyLinesAtTheEnd)
{
    // LF ends, followed by an empty line and a line of blanks, must still read 0.75.
    QByteArray bytes = ModelResultLines({"7.5000E-01", "0.0000E+00", "0.0000E+00", "0.0000E+00"}).join('\n').toLatin1() + "\n\n  \n";
    folder_->WriteFile("Run/50000_WPNL.sat", bytes);
    EXPECT_DOUBLE_EQ(VASKRun::ReadSatResult(RunFile("50000_WPNL.sat"), "MCL"), 0.75);

    // A carriage return inside a header line (a name that holds one) is no line end.
    QStringList named = ModelResultLines({"2.5000E-01", "0.0000E+00", "0.0000E+00", "0.0000E+00"});
    // Splitting at this CR would add a header line, which the previous test shows gives -999.
    named[1] = QStringLiteral(" Constituent: A\rB");
    folder_->WriteFile("Run/50000_SINL.sat", named.join(QStringLiteral("\r\n")).toLatin1());
    EXPECT_DOUBLE_EQ(VASKRun::ReadSatResult(RunFile("50000_SINL.sat"), "MCL"), 0.25);
}

TEST_F(ReadSatResultTest, OneReadGivesAllFourAsTheLinesDo)
{
    // The encoded bytes end each line with CR LF, so chopped(2) drops the last line end. head runs
    // up to the " 90th" label and values is the rest.
    const QByteArray whole = TextFile::Encode(ModelResultLines({"1.0000E-03", "2.0000E-03", "3.0000E-03", "4.0000E-03"}));
    const QByteArray head = whole.left(whole.indexOf(" 90th"));
    const QByteArray values = whole.mid(head.size()).chopped(2);
    const struct {
        const char* what;
        QByteArray bytes;
        std::array<double, 4> expected;
    } cases[] = {
        {"CR LF", whole, {1e-3, 2e-3, 3e-3, 4e-3}},
        {"no line end after the values", head + values, {1e-3, 2e-3, 3e-3, 4e-3}},
        {"a value line cut in its third field", head + values.left(80), {-999, -999, -999, -999}},
        {"a line after the values", whole + "a later line\r\n", {-999, -999, -999, -999}},
        {"only the count", whole.left(whole.indexOf('\n') + 1), {-999, -999, -999, -999}},
        {"empty", QByteArray(), {-999, -999, -999, -999}},
    };
    // The file path and the decoded lines must give the same four values in every case.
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
    // Even with all four values present, "All Available" names no field and gives -999.
    const VASKRun::SatResults all{{1, 2, 3, 4}};
    EXPECT_DOUBLE_EQ(all.For(QStringLiteral("All Available")), -999.0);

    // A file beyond 16 MiB is not read at all.
    folder_->WriteFile("Run/50000_SINL.sat", whole + QByteArray(16 * 1024 * 1024, '\n'));
    EXPECT_DOUBLE_EQ(VASKRun::ReadSatResult(RunFile("50000_SINL.sat"), "MCL"), -999.0);
}

} // namespace
