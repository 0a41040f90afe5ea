/*
 * Checks the constituent database functions against a program folder built afresh for each test.
 * The tests cover the shipped row counts, lookups by CAS number and by name, how property sources
 * resolve through [SourceBridge], adding sources and constituents, and the rules that vet a new
 * constituent's identity and values. Tests that need different data alter the shipped tables
 * through folder_.ExecuteSql, and gtest builds a new fixture, and so a new folder, for each test.
 * Reads return a value together with a failed flag, so tests can tell "not found" from "could not
 * be read".
 */
#include "constituent_db/ConstituentDatabase.h"
#include "constituent_db/NewConstituentRules.h"
#include "support/NestedStores.h"
#include "support/TestProgramFolder.h"

#include <gtest/gtest.h>

using namespace ConstituentDb;

namespace {

class ShippedConstituents : public ::testing::Test {
protected:
    // A member, so gtest constructs it anew for every test and no test sees another test's writes.
    TestProgramFolder folder_{TestProgramFolder::Database::Built};
};

// A null scalar converts to 0 through QVariant::toInt, so a query that yields no value reads as a
// count of zero.
int Count(const QString& sql, const QVariantList& params = {})
{
    return Db::Scalar(sql, params).toInt();
}

} // namespace

TEST_F(ShippedConstituents, ShipsSeventySixConstituentsElevenSourcesAndTheScratchLabels)
{
    EXPECT_EQ(Count("Select count(*) from [Chemical Data]"), 76);
    // Every shipped row carries NewChem 'FALSE'; rows added later carry 'TRUE', which is how the
    // counts further down separate shipped rows from added ones.
    EXPECT_EQ(Count("Select count(*) from [Chemical Data] where NewChem = 'FALSE'"), 76);
    // Positions start at 2 because the page's drop-down shows two fixed entries, "(No Source)" and
    // "New Source", at positions 0 and 1 ahead of the stored sources.
    const QList<Source> sources = Sources();
    ASSERT_EQ(sources.size(), 11);
    for (int i = 0; i < sources.size(); ++i)
        EXPECT_EQ(sources[i].index, i + 2) << "positions run 2, 3, ... without a gap";
    // Scratch rows are read in rowid order, which is also the order of the data page's grid rows:
    // the CAS number comes first and the name second.
    EXPECT_EQ(Db::Scalar("Select Parameter from [NewChem_PhysicalData] order by rowid").toString(), "CAS Number");
    EXPECT_EQ(Db::Scalar("Select Parameter from [NewChem_PhysicalData] where rowid = 2").toString(),
              "Constituent Name");
    // Eleven physical rows and nine chemical rows, matching the nine rows the page test expects in
    // its chemical grid.
    EXPECT_EQ(Count("Select count(*) from [NewChem_PhysicalData]"), 11);
    EXPECT_EQ(Count("Select count(*) from [NewChem_ChemicalData]"), 9);
}

TEST_F(ShippedConstituents, LooksUpConstituentsByCasAndByNameWithoutRegardToCase)
{
    const auto benzene = ConstituentByCas(71432).value;
    ASSERT_TRUE(benzene);
    EXPECT_EQ(Db::Text(*benzene, "ChemicalName"), "Benzene");
    // The name match ignores case but does not trim, so a trailing blank finds nothing.
    EXPECT_TRUE(ConstituentByName("BENZENE").value);
    EXPECT_FALSE(ConstituentByName("Benzene ").value);
    // 71433 differs from benzene only in its last digit, the check digit, and no row holds it.
    EXPECT_FALSE(ConstituentByCas(71433).value);
    const QList<int> numbers = CasNumbers();
    EXPECT_EQ(numbers.size(), 76);
    // CasNumbers returns numbers in ascending order.
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
}

TEST_F(ShippedConstituents, PropertySourceFollowsTheBridgeWhateverTheCaseOfItsText)
{
    const int cas = 71432;
    // The script sets up four bridge states for benzene. The RfD row is rewritten with its
    // SourceRef in different capitals and reference 9. The HLC row is removed. The DA row keeps no
    // reference number. The DW row points at reference 77, which no source holds.
    folder_.ExecuteSql("Delete from [SourceBridge] where CAS = 71432 and SourceRef = 'RfD_Source';\n"
                       "Insert into [SourceBridge] values (71432, 'Rfd_Source', 9);\n"
                       "Delete from [SourceBridge] where CAS = 71432 and SourceRef = 'HLC_Source';\n"
                       "Update [SourceBridge] set RefNumber = null where CAS = 71432 and SourceRef = 'DA_Source';\n"
                       "Update [SourceBridge] set RefNumber = 77 where CAS = 71432 and SourceRef = 'DW_Source';\n");
    // The lookup finds 'Rfd_Source' for 'RfD_Source', and reference 9 resolves to the source shown
    // at position 10, because a source's position is its reference number plus one.
    EXPECT_EQ(PropertySourceText(cas, "RfD_Source"), "Toxicity assessments");
    EXPECT_EQ(PropertySourceText(cas, "HLC_Source"), "N/A") << "no bridge row";
    // A bridge row whose RefNumber is null yields an empty text. This differs from "N/A", which
    // means there is no row or no matching source.
    EXPECT_EQ(PropertySourceText(cas, "DA_Source"), "") << "a bridge row without a source";
    EXPECT_EQ(PropertySourceText(cas, "DW_Source"), "N/A") << "a source number no row holds";
}

TEST_F(ShippedConstituents, FindsNamesAndCitationsHoldingApostrophesAsTheyAre)
{
    // The SQL doubles each quote, so the stored name is O'Brien's 'x'' with single quotes inside
    // it.
    folder_.ExecuteSql("Insert into [Chemical Data] (CAS, CAS_Str, ChemicalName, ChemicalType, NewChem) "
                       "values (50011, '50-01-1', 'O''Brien''s ''x''''', 'O', 'TRUE');\n");
    // The name is passed with its quotes as they are, in lower case; finding the row shows that
    // the quotes reach the query intact and that case is ignored.
    const auto row = ConstituentByName("o'brien's 'x''").value;
    ASSERT_TRUE(row);
    EXPECT_EQ(Db::Integer(*row, "CAS"), 50011);
    ASSERT_TRUE(FullSourceOf("Sander 2015").value);
    EXPECT_TRUE(FullSourceOf("Sander 2015").value->contains("Henry's law"));
    EXPECT_FALSE(FullSourceOf("sander 2015").value) << "the short citation is compared exactly";
    EXPECT_FALSE(FullSourceOf("N/A").value);
    // value_or(false) here and value_or(true) on the next check make a failed read fail either
    // expectation, instead of passing as "stored" or "not stored".
    EXPECT_TRUE(SourceStored("Sander 2015").value.value_or(false));
    EXPECT_FALSE(SourceStored("Sander 2015 ").value.value_or(true));
}

TEST_F(ShippedConstituents, NewSourceIsNumberedOneAboveTheHighest)
{
    // The shipped sources hold reference numbers up to 11, so the new one gets 12 and sits at
    // position 13, one above its number.
    const auto added = AddSource("Smith 2020", "Smith, J., A study, 2020.");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->referenceNumber, 12);
    EXPECT_EQ(added->index, 13);
    const auto found = SourceAtIndex(13).value;
    ASSERT_TRUE(found);
    EXPECT_EQ(found->source, "Smith 2020");
    EXPECT_EQ(Sources().last().source, "Smith 2020");
}

TEST(ConstituentSources, FirstSourceOfAnEmptyTableTakesNumberOneAndPositionTwo)
{
    // This folder is left without the built database; CreateShippedTables supplies the tables with
    // no rows, so there is no highest number to go above.
    TestProgramFolder folder;
    folder.CreateShippedTables();
    const auto added = AddSource("First", "The first source.");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->referenceNumber, 1);
    EXPECT_EQ(added->index, 2);
}

TEST(ConstituentCas, CheckDigit)
{
    // Under the CAS registry rule the last digit is the sum of the other digits, each multiplied
    // by its place counted from the right, taken mod 10. For 71432 that is 3·1+4·2+1·3+7·4 = 42,
    // and 42 mod 10 = 2, so the number is valid. For 50000 the sum is 5·4 = 20, giving 0, so that
    // is valid too. 71433 and 50001 end in the wrong digit.
    const struct {
        qint64 cas;
        bool valid;
    } cases[] = {{71432, true}, {50000, true}, {7440439, true}, {18540299, true},
                 {71433, false}, {999999999, false}, {50001, false}};
    for (const auto& c : cases)
        EXPECT_EQ(HasValidCheckDigit(c.cas), c.valid) << c.cas;
}

namespace {

// Builds a constituent with two values and one source entry for each of the seventeen property
// references. Only MCL_Source is given reference 8 (position 9, "Drinking-water MCL"); every other
// entry carries no number.
ConstituentDb::NewConstituent Constituent(int cas, const QString& name)
{
    NewConstituent constituent;
    constituent.cas = cas;
    constituent.name = name;
    constituent.values = {{"MCL", 0.005}, {"MWt_Value", 100.5}};
    const char* refs[] = {"Solubility_Source", "Log Koc_Source", "Ka_Source", "Kn_Source", "Kb_Source",
                          "DA_Source", "DW_Source", "HLC_Source", "MCL_Source", "NC_Ingest_HBN_Source",
                          "Rfd_Source", "NC_Inhale_HBN_Source", "Rfc_Source", "C_Ingest_HBN_Source",
                          "CSFo_Source", "C_Inhale_HBN_Source", "CSFi_Source"};
    for (const char* ref : refs)
        constituent.sources.append({ref, QString(ref) == "MCL_Source" ? std::optional<int>(8) : std::nullopt});
    return constituent;
}

} // namespace

TEST_F(ShippedConstituents, AddedConstituentHasItsSeventeenSourceRows)
{
    ASSERT_EQ(AddConstituent(Constituent(50011, "Testium")), AddResult::Added);
    const auto row = ConstituentByCas(50011).value;
    ASSERT_TRUE(row);
    EXPECT_EQ(Db::Text(*row, "CAS_Str"), "50-01-1");
    // Stored constituents are marked 'TRUE' and take type 'O' here; the page test shows a metal
    // taking 'M' instead.
    EXPECT_EQ(Db::Text(*row, "NewChem"), "TRUE");
    EXPECT_EQ(Db::Text(*row, "ChemicalType"), "O");
    EXPECT_DOUBLE_EQ(Db::Number(*row, "MCL"), 0.005);
    // Properties the constituent does not supply are stored as null, not as zero.
    EXPECT_TRUE(Db::IsNull(*row, "Carcinogen"));
    EXPECT_TRUE(Db::IsNull(*row, "HLC"));
    EXPECT_EQ(Count("Select count(*) from [SourceBridge] where CAS = 50011"), 17);
    // A bridge row is written for each of the seventeen references, but only the MCL row holds a
    // number.
    EXPECT_EQ(Count("Select count(*) from [SourceBridge] where CAS = 50011 and RefNumber is not null"), 1);
    EXPECT_EQ(PropertySourceText(50011, "MCL_Source"), "Drinking-water MCL");
    // The row was written as 'Rfd_Source' with no number, so the lookup ignores case and yields an
    // empty text. Molwt_Source, on the next line, is not among the seventeen and yields "N/A".
    EXPECT_EQ(PropertySourceText(50011, "RfD_Source"), "");
    EXPECT_EQ(PropertySourceText(50011, "Molwt_Source"), "N/A");
    EXPECT_EQ(Count("Select count(*) from [Chemical Data] where NewChem <> 'TRUE'"), 76)
        << "what Tier 1 offers is unchanged";
}

TEST_F(ShippedConstituents, AddRefusesATakenNumberOrNameAndAFailurePartWayLeavesNothing)
{
    // Both refusals happen before anything is written: the CAS number is benzene's, and the name
    // matches benzene when case is ignored.
    EXPECT_EQ(AddConstituent(Constituent(71432, "Testium")), AddResult::CasTaken);
    EXPECT_EQ(AddConstituent(Constituent(50011, "BENZENE")), AddResult::NameTaken);
    // CSFo_Source is the fifteenth of the seventeen references. The constituent row and fourteen
    // bridge rows are therefore written before the trigger aborts, and the zero counts below show
    // that all of them were rolled back.
    folder_.ExecuteSql("Create trigger [refuse] before insert on [SourceBridge] when new.SourceRef = 'CSFo_Source' "
                       "begin select raise(abort, 'refused'); end;\n");
    QString error;
    EXPECT_EQ(AddConstituent(Constituent(50011, "Testium"), Db::Connection(), &error), AddResult::Failed);
    EXPECT_TRUE(error.contains("refused")) << error.toStdString();
    EXPECT_EQ(Count("Select count(*) from [Chemical Data] where CAS = 50011"), 0);
    EXPECT_EQ(Count("Select count(*) from [SourceBridge] where CAS = 50011"), 0);
}

TEST_F(ShippedConstituents, AddingNestsInTheCallersTransaction)
{
    // Each entry gives a label, a trigger clause on a table the store writes, the store call, and
    // a query counting the rows it leaves.
    ExpectStoresNest({
        {"a constituent", "BEFORE INSERT ON [SourceBridge] WHEN NEW.SourceRef = 'CSFo_Source'",
         [] { return AddConstituent(Constituent(50011, "Testium")) == AddResult::Added; },
         "Select count(*) from [Chemical Data] where CAS = 50011"},
        {"a source", "BEFORE INSERT ON [Source_Ref]",
         [] { return AddSource("Smith 2020", "Smith, J., A study, 2020.").has_value(); },
         "Select count(*) from [Source_Ref] where Source = 'Smith 2020'"},
    });
}

TEST_F(ShippedConstituents, AReadThatFailsIsNotAFreeNumberOrName)
{
    // Renaming the table makes every read of it fail while the Metals table stays readable.
    ASSERT_TRUE(Db::Exec("Alter table [Chemical Data] rename to [Gone]"));
    EXPECT_TRUE(ConstituentByCas(71432).failed);
    EXPECT_TRUE(ConstituentByName("Benzene").failed);
    // value_or(true) lets the check pass only if the Metals read succeeds and reports a metal.
    EXPECT_TRUE(IsMetal(7440382).value.value_or(true)) << "Metals is still there";
    // A failed read must refuse with Unreadable and not report the CAS number and name as free.
    const auto check = NewConstituentRules::CheckIdentity("50000", "Testium");
    EXPECT_EQ(check.refusal, NewConstituentRules::IdentityRefusal::Unreadable);
    EXPECT_TRUE(check.message.startsWith("The constituent database could not be read")) << check.message.toStdString();
    QString error;
    EXPECT_EQ(AddConstituent(Constituent(50011, "Testium"), Db::Connection(), &error), AddResult::Failed);
    // The SQLite error text is passed back through the error out-parameter.
    EXPECT_TRUE(error.contains("no such table")) << error.toStdString();
}

TEST_F(ShippedConstituents, NewNamesAreTrimmedKeptToOneLineAndComparedWithFullCaseFolding)
{
    using NewConstituentRules::IdentityRefusal;
    // The stored names exercise folding beyond simple case: an umlauted capital Ä and a sharp s ß.
    folder_.ExecuteSql(QString::fromUtf8(
        "Insert into [Chemical Data] (CAS, CAS_Str, ChemicalName, ChemicalType, NewChem) "
        "values (50011, '50-01-1', 'Äthylbenzol', 'O', 'TRUE'), (50022, '50-02-2', 'Straße', 'O', 'TRUE');\n"));
    // Each case gives the typed name, the refusal expected, and the trimmed name to be stored when
    // the name is accepted.
    const struct {
        QString name;
        IdentityRefusal refusal;
        QString stored;
    } cases[] = {
        {" Testium\t", IdentityRefusal::None, "Testium"},
        {"Benzene ", IdentityRefusal::NameTaken, {}},
        {"   ", IdentityRefusal::NameEmpty, {}},
        {"Ben\tzene", IdentityRefusal::NameControlCharacter, {}},
        {"Two\nlines", IdentityRefusal::NameControlCharacter, {}},
        {QString::fromUtf8("Two\u2029paragraphs"), IdentityRefusal::NameControlCharacter, {}},
        {QString::fromUtf8("äthylbenzol"), IdentityRefusal::NameTaken, {}},
        {QString::fromUtf8("A\u0308THYLBENZOL"), IdentityRefusal::NameTaken, {}},
        {"Athylbenzol", IdentityRefusal::None, "Athylbenzol"},
        {"STRASSE", IdentityRefusal::NameTaken, {}},
        {QString::fromUtf8("STRA\u1E9EE"), IdentityRefusal::NameTaken, {}},
        {QString(255, QLatin1Char('x')), IdentityRefusal::None, QString(255, QLatin1Char('x'))},
        {QString(256, QLatin1Char('x')), IdentityRefusal::NameTooLong, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const auto check = NewConstituentRules::CheckIdentity("50000", c.name);
        EXPECT_EQ(check.refusal, c.refusal) << check.message.toStdString();
        EXPECT_EQ(check.name, c.stored);
    }
    EXPECT_EQ(NewConstituentRules::CheckIdentity("50000", "x\ty").message,
              "The constituent name cannot contain tabs, line breaks or other control characters.");
    EXPECT_EQ(NewConstituentRules::CheckIdentity("50000", QString(256, QLatin1Char('x'))).message,
              "The constituent name cannot be longer than 255 characters.");
    EXPECT_EQ(AddConstituent(Constituent(50033, QString::fromUtf8("ÄTHYLBENZOL"))), AddResult::NameTaken)
        << "storing compares the same way";
}

// ---- Entry rules -------------------------------------------------------------------------

TEST(NewConstituentValues, WholeTextMustBeOneNumberWithinItsBounds)
{
    // logKoc selects the one row that allows negative values, down to -1000. Every other row
    // requires at least 0, and every row allows at most 1e9.
    const struct {
        const char* text;
        bool logKoc;
        std::optional<double> value;
    } cases[] = {
        {"1.5", false, 1.5},          {"1e3", false, 1000.0},   {"1000000000", false, 1e9},
        {"1000000001", false, {}},    {"1.2.3", false, {}},     {"-", true, {}},
        {"1e", false, {}},            {"abc", false, {}},       {"12abc", false, {}},
        {"", false, {}},              {".", false, {}},         {"-5", false, {}},
        {"-5", true, -5.0},           {"-1000", true, -1000.0}, {"-1000.1", true, {}},
        {" 2 ", false, 2.0},          {"1e999", false, {}},     {"0", false, 0.0},
        // What would be stored is not what was typed.
        {"4.9e-324", false, {}},      {"2e-310", false, {}},    {"1e-400", false, {}},
        {"-0", true, {}},             {"-0.0", true, {}},       {"0.000", false, 0.0},
        {"2.5e-300", false, 2.5e-300},
    };
    for (const auto& c : cases) {
        const auto value = NewConstituentRules::AcceptedValue(c.text, c.logKoc);
        EXPECT_EQ(value.has_value(), c.value.has_value()) << c.text;
        // Values are compared only when both sides hold one, so a presence mismatch is reported
        // once by the line above.
        if (value && c.value) {
            EXPECT_DOUBLE_EQ(*value, *c.value) << c.text;
        }
    }
}
