#include "core/WorkDeadline.h"
#include "platform/ShippedFonts.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportTemplate.h"
#include "support/HangGuard.h"
#include "support/LayoutPrint.h"
#include "support/ReportLines.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <random>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kTemplate = R"(# A main report and a subreport from an included file.
include parts.inc

report
formula Title
formula Choice
heading {Title}
when Choice = yes
text Chosen {{literally}}
else
text Not chosen
end
insert Rows
end
)";

const char* const kParts = R"(subreport Rows
formula Filter
text Filter: {Filter}
table
  query SELECT [name], [amount]
  query FROM [items] WHERE [kind] = ? ORDER BY rowid
  bind Filter
  column 60 Name
  column 40 Amount
  empty No items.
end
end
)";

// An SQL value of the text repeated to the length, made by doubling it: a report may call no
// function that makes a long value of a short one.
QByteArray Repeated(const QByteArray& text, int length)
{
    const QByteArray n = QByteArray::number(length);
    return "(WITH RECURSIVE d(s) AS (SELECT '" + text + "' UNION ALL SELECT s || s FROM d WHERE 2 * length(s) <= " + n
           + ") SELECT s || substr(s, 1, " + n + " - length(s)) FROM d ORDER BY length(s) DESC LIMIT 1)";
}

class ReportEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Write("test.rpt", kTemplate);
        Write("parts.inc", kParts);
        Execute(DataFile(), {"CREATE TABLE [items] ([name] TEXT, [kind] TEXT, [amount] REAL)",
                             "INSERT INTO [items] VALUES ('Harbour''s Edge & <North> Works', 'a', 1.5)",
                             "INSERT INTO [items] VALUES ('Second', 'b', 2)"});
    }
    void TearDown() override
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "ReportPreview")
                delete widget;
    }

    void Write(const QString& name, const QByteArray& text)
    {
        QFile file(dir_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString DataFile() const { return dir_.filePath("data.db"); }
    // Runs the statements on the database file at path, made when missing.
    static void Execute(const QString& path, const QStringList& statements)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "report-engine-execute");
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            for (const QString& statement : statements)
                ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
        }
        QSqlDatabase::removeDatabase("report-engine-execute");
    }
    // A table of the name in the data file that holds the one value.
    void Store(const QString& table, const QString& value)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "report-engine-store");
            db.setDatabaseName(DataFile());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(QString("CREATE TABLE [%1] ([value] TEXT)").arg(table)));
            query.prepare(QString("INSERT INTO [%1] VALUES (?)").arg(table));
            query.addBindValue(value);
            ASSERT_TRUE(query.exec());
        }
        QSqlDatabase::removeDatabase("report-engine-store");
    }

    // Builds the template text over the data file with the main report's formulas: the build
    // must be refused within so much work of this thread, which the bounds count (a busy
    // machine stretches the time that passes, not the work). Gives the reason.
    QString Refusal(const char* name, const QByteArray& text, qint64 withinMs, const QStringList& formulas = {},
                    const QString& dataFile = {})
    {
        Write("bound.rpt", text);
        ReportEngine engine;
        engine.SetDataFile(0, dataFile.isEmpty() ? DataFile() : dataFile);
        engine.SetReportFile(dir_.filePath("bound.rpt"));
        for (int slot = 0; slot < formulas.size(); ++slot)
            engine.SetFormula(slot, formulas.at(slot));
        const auto before = ThreadWorkTime();
        EXPECT_FALSE(engine.Build()) << name;
        EXPECT_LT(ThreadWorkTime() - before, std::chrono::milliseconds(withinMs)) << name;
        return engine.LastError();
    }

    // Rows of two lines each in the test template's table.
    void AddLongRows(int count)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "report-engine-rows");
            db.setDatabaseName(DataFile());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            query.exec("BEGIN");
            for (int i = 0; i < count; ++i)
                query.exec(QString("INSERT INTO [items] VALUES ('Row %1 with a name long enough to wrap in its column "
                                   "of the table, so the row takes two lines', 'a', %1)")
                               .arg(i));
            query.exec("COMMIT");
        }
        QSqlDatabase::removeDatabase("report-engine-rows");
    }

    // A complete set-up of the test template.
    void SetUpEngine(ReportEngine& engine, const QString& filter = "a")
    {
        engine.Reset();
        engine.SetWindowState(Qt::WindowMaximized);
        engine.SetWindowTitle("Test Results");
        engine.SetDataFile(0, DataFile());
        engine.SetFormula(0, "Title = 'A & <b>Title</b>'");
        engine.SetFormula(1, "Choice = 'yes'");
        engine.SetReportFile(dir_.filePath("test.rpt"));
        engine.SetSubreportToChange("Rows");
        engine.SetDataFile(0, DataFile());
        QString quoted = filter;
        engine.SetFormula(0, "Filter = '" + quoted.replace("'", "''") + "'");
    }

    QTemporaryDir dir_;
};

TEST(ReportFormula, TextsAreReadBackIntoNameAndValue)
{
    struct Case {
        const char* text;
        bool valid;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"Title = 'National Evaluation Report'", true, "Title", "National Evaluation Report"},
        {"Description = 'Harbour''s Edge'", true, "Description", "Harbour's Edge"},
        {"Description = ''", true, "Description", ""},
        {"Count = ''''''", true, "Count", "''"},
        {"Description = 'Harbour's Edge'", false, "", ""},   // a lone apostrophe
        {"Description='x'", false, "", ""},
        {"Description = 'x", false, "", ""},
        {" = 'x'", false, "", ""},
        {"Two words = 'x'", false, "", ""},
        {"Description = 'x''", false, "", ""},
    };
    for (const Case& c : cases) {
        QString name, value;
        EXPECT_EQ(ReportEngine::ParseFormula(c.text, &name, &value), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(name, c.name) << c.text;
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST_F(ReportEngineTest, KeepsEverySettingUntilReset)
{
    ReportEngine engine;
    SetUpEngine(engine);
    engine.SetSubreportToChange("SumMCL");
    engine.SetFormula(2, "A = '1'");
    engine.SetSubreportToChange("SUMMCL");
    engine.SetSubreportToChange("SumMCL");
    engine.SetFormula(3, "B = '2'");

    EXPECT_EQ(engine.WindowTitle(), "Test Results");
    EXPECT_EQ(engine.WindowState(), Qt::WindowMaximized);
    EXPECT_EQ(engine.ReportFile(), dir_.filePath("test.rpt"));
    EXPECT_EQ(engine.MainReport().formulas, (QMap<int, QString>{{0, "Title = 'A & <b>Title</b>'"}, {1, "Choice = 'yes'"}}));
    EXPECT_EQ(engine.MainReport().dataFiles, (QMap<int, QString>{{0, DataFile()}}));
    ASSERT_EQ(engine.Subreports().size(), 3) << "names compare with case";
    EXPECT_EQ(engine.Subreports().at(1).name, "SumMCL");
    EXPECT_EQ(engine.Subreports().at(1).formulas, (QMap<int, QString>{{2, "A = '1'"}, {3, "B = '2'"}}));
    EXPECT_EQ(engine.Subreports().at(2).name, "SUMMCL");

    engine.Reset();
    EXPECT_TRUE(engine.WindowTitle().isEmpty());
    EXPECT_EQ(engine.WindowState(), Qt::WindowNoState);
    EXPECT_TRUE(engine.ReportFile().isEmpty());
    EXPECT_TRUE(engine.MainReport().formulas.isEmpty());
    EXPECT_TRUE(engine.MainReport().dataFiles.isEmpty());
    EXPECT_TRUE(engine.Subreports().isEmpty());
    engine.SetFormula(0, "C = '3'");
    EXPECT_EQ(engine.MainReport().formulas.size(), 1) << "after a reset the main report is the one changed";
}

TEST_F(ReportEngineTest, PrintsFormulasLiterallyAndFiltersOnlyByBoundValues)
{
    ReportEngine engine;
    SetUpEngine(engine);
    ASSERT_TRUE(engine.Build()) << engine.LastError().toStdString();
    EXPECT_EQ(engine.PlainText().toStdString(), "A & <b>Title</b>\n"
                                  "Chosen {literally}\n"
                                  "Filter: a\n"
                                  "Name\tAmount\n"
                                  "Harbour's Edge & <North> Works\t1.5");
    EXPECT_EQ(engine.PageCount(), 1);

    // A formula that would change the statement if it were joined in finds nothing.
    SetUpEngine(engine, "x' OR 'x' = 'x");
    ASSERT_TRUE(engine.Build()) << engine.LastError().toStdString();
    EXPECT_TRUE(engine.PlainText().endsWith("Filter: x' OR 'x' = 'x\nNo items.")) << engine.PlainText().toStdString();
}

TEST_F(ReportEngineTest, WhenShowsTheOtherBranchForAnyOtherValue)
{
    ReportEngine engine;
    SetUpEngine(engine, "b");
    ASSERT_TRUE(engine.Build());
    EXPECT_TRUE(engine.PlainText().contains("Chosen"));
    EXPECT_TRUE(engine.PlainText().contains("Second\t2"));

    engine.Reset();
    engine.SetWindowTitle("Test Results");
    engine.SetDataFile(0, DataFile());
    engine.SetFormula(1, "Choice = 'Yes'");
    engine.SetReportFile(dir_.filePath("test.rpt"));
    ASSERT_TRUE(engine.Build()) << engine.LastError().toStdString();
    EXPECT_TRUE(engine.PlainText().contains("Not chosen")) << "values compare with case";
    EXPECT_TRUE(engine.PlainText().contains("No items.")) << "an unset formula is empty; the subreport reads the main report's data file";
}

TEST_F(ReportEngineTest, AReportThatCannotBeBuiltIsNotShown)
{
    struct Case {
        const char* name;
        std::function<void(ReportEngine&)> change;
        const char* reason;
    };
    const QString folder = dir_.path();
    const Case cases[] = {
        {"missing template", [&](ReportEngine& e) { e.SetReportFile(folder + "/none.rpt"); }, "cannot be read"},
        {"no template", [&](ReportEngine& e) { e.SetReportFile(QString()); }, "No report template"},
        {"malformed formula", [](ReportEngine& e) { e.SetFormula(0, "Filter = 'a'b'"); }, "is not valid"},
        {"formula the section lacks", [](ReportEngine& e) { e.SetFormula(1, "Title = 'x'"); }, "has no formula \"Title\""},
        {"subreport the template lacks", [](ReportEngine& e) { e.SetSubreportToChange("rows"); }, "has no subreport \"rows\""},
        {"data file missing", [&](ReportEngine& e) { e.SetDataFile(0, folder + "/none.db"); }, "cannot be opened"},
        {"template not valid",
         [&](ReportEngine& e) {
             QFile file(folder + "/bad.rpt");
             file.open(QIODevice::WriteOnly);
             file.write("report\nformula Title\ntext {Other}\nend\n");
             file.close();
             e.SetReportFile(folder + "/bad.rpt");
             e.SetSubreportToChange("Rows");
         },
         "line 3: formula \"Other\" is not declared"},
        {"include outside the folder",
         [&](ReportEngine& e) {
             QFile file(folder + "/escape.rpt");
             file.open(QIODevice::WriteOnly);
             file.write("include ../parts.inc\nreport\nend\n");
             file.close();
             e.SetReportFile(folder + "/escape.rpt");
         },
         "an include names a file of the template's folder"},
    };
    for (const Case& c : cases) {
        ReportEngine engine;
        SetUpEngine(engine);
        c.change(engine);
        EXPECT_FALSE(engine.PrintToWindow()) << c.name;
        EXPECT_TRUE(engine.LastError().contains(c.reason)) << c.name << ": " << engine.LastError().toStdString();
        EXPECT_EQ(engine.PreviewWindow(), nullptr) << c.name;
    }

    // A statement that fails is an error too: the data file lacks the table.
    ReportEngine engine;
    SetUpEngine(engine);
    Write("parts.inc", QByteArray(kParts).replace("[items]", "[nothing]"));
    EXPECT_FALSE(engine.Build());
    EXPECT_TRUE(engine.LastError().contains("cannot be read: ")) << engine.LastError().toStdString();
}

// Whatever a template asks for or a value holds, the report ends, with its reason, in
// little time: nothing loops without end, recurses without bound or reads a device.
TEST_F(ReportEngineTest, AnyTemplateEndsSoonWithItsReason)
{
    ASSERT_TRUE(QFile::link("/dev/zero", dir_.filePath("zero.inc")));
    QString nested;
    for (int i = 0; i < 20000; ++i)
        nested += "when Choice = yes\n";
    nested += "text deep\n";
    for (int i = 0; i < 20000; ++i)
        nested += "end\n";
    const auto table = [](const QByteArray& body) {
        return "report\nformula Choice\ntable\n" + body + "end\nend\n";
    };
    struct Case {
        const char* name;
        QByteArray text;
        const char* reason;
        qint64 withinMs = 2000;
    };
    // 101 tables of 500 rows of two cells: each statement ends well within its time however
    // busy the machine, and together they print more cells than a report may. Reading 50,000
    // rows is real work that a busy machine slows down, so its bound only tells an end from a
    // freeze.
    QByteArray rowsOverTheLimit = "report\nformula Choice\n";
    for (int i = 0; i < 101; ++i)
        rowsOverTheLimit += "table\nquery WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r LIMIT 500) "
                            "SELECT n, n FROM r\ncolumn 50 N\ncolumn 50 M\nend\n";
    rowsOverTheLimit += "end\n";
    const Case cases[] = {
        {"half a percent column", table("query SELECT 1\ncolumn 0.5 Narrow\n"), "line 5: a column's width is a number of at least 2"},
        {"column nan", table("query SELECT 1\ncolumn nan A\n"), "line 5: a column's width is a number"},
        {"column inf", table("query SELECT 1\ncolumn inf A\n"), "line 5: a column's width is a number"},
        {"columns beyond the page", table("query SELECT 1, 2\ncolumn 60 A\ncolumn 41 B\n"), "at most 100 percent"},
        {"20,000 nested when blocks", "report\nformula Choice\n" + nested.toUtf8() + "end\n",
         "line 35: \"when\" blocks nest more than 32 deep"},
        {"include of a device link", "include zero.inc\nreport\nend\n", "zero.inc is not a file that can be read"},
        {"include of a link out of the folder", "include outside.inc\nreport\nend\n", "outside.inc lies outside the template's folder"},
        {"endless recursive query",
         table("query WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r\ncolumn 50 N\n"),
         "takes longer than 1 s to read"},
        {"more table cells than a report may print", rowsOverTheLimit,
         "prints more than 100000 paragraphs and table cells", 20000},
    };
    QTemporaryDir outside;
    QFile outsideFile(outside.filePath("outside.inc"));
    ASSERT_TRUE(outsideFile.open(QIODevice::WriteOnly));
    outsideFile.write("# a file of another folder\n");
    outsideFile.close();
    ASSERT_TRUE(QFile::link(outside.filePath("outside.inc"), dir_.filePath("outside.inc")));
    for (const Case& c : cases) {
        const QString reason = Refusal(c.name, c.text, c.withinMs);
        EXPECT_TRUE(reason.contains(c.reason)) << c.name << ": " << reason.toStdString();
    }
}

// Each bound of a whole report ends it within a few seconds, with its reason: its time, the
// bytes its template reads, what it prints (paragraphs and cells, characters, one value) and
// its pages.
// Without these bounds each of these reports runs for long or is produced.
TEST_F(ReportEngineTest, AReportBeyondItsBoundsEndsSoonWithItsReason)
{
    Write("half.inc", QByteArray("# a comment line of a large included file\n").repeated(600 * 1024 / 43));
    // A statement of a few hundredths of a second that gives no row, far within its own time
    // however busy the machine: a thousand of them.
    QByteArray slowTables = "subreport Slow\n";
    for (int i = 0; i < 10; ++i)
        slowTables += "table\nquery WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 300000) "
                      "SELECT n FROM r WHERE n < 0\ncolumn 50 N\nend\n";
    slowTables += "end\n";
    QByteArray lines = "subreport Lines\n";
    for (int i = 0; i < 1000; ++i)
        lines += "text line\n";
    lines += "end\n";
    const auto inserts = [](const char* name, int count) {
        return "report\n" + QByteArray("insert ").append(name).append('\n').repeated(count) + "end\n";
    };
    const auto rows = [](int count, const QByteArray& value, const char* width = "50") {
        return "report\ntable\nquery WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r LIMIT "
               + QByteArray::number(count) + ") SELECT " + value + " FROM r\ncolumn " + width + " V\nend\nend\n";
    };
    const QString sixtyThousand(60000, QLatin1Char('x'));
    struct Case {
        const char* name;
        QByteArray text;
        QStringList formulas;   // of the main report
        const char* reason;
    };
    const Case cases[] = {
        {"a thousand statements of a few hundredths of a second", slowTables + inserts("Slow", 100), {},
         "The report takes longer than 5 s to produce."},
        {"includes of more than a MiB in all", "include half.inc\ninclude half.inc\nreport\nend\n", {},
         "line 2: the included file half.inc brings the template with its includes over 1048576 bytes"},
        {"a thousand inserts of a thousand lines", lines + inserts("Lines", 1000), {},
         "The report prints more than 100000 paragraphs and table cells."},
        {"thirty values of 80,000 characters", rows(30, Repeated("00", 80000)), {},
         "The report prints more than 2000000 characters"},
        {"a value doubled without end", rows(1, "(WITH RECURSIVE d(s) AS (SELECT 'xx' UNION ALL SELECT s || s FROM d) "
                                                "SELECT length(s) FROM d ORDER BY 1 DESC LIMIT 1)"), {},
         "The table of the main report (line 2) makes a value of more than 400000 bytes."},
        {"a function call that makes 200 million characters", rows(1, "length(hex(zeroblob(100000000)))"), {},
         "The table of the main report (line 2) calls the function hex, which a report may not call."},
        {"a value of 100,001 characters", rows(1, Repeated("00", 100001)), {},
         "The table of the main report (line 2) holds a value longer than 100000 characters."},
        {"a line of 120,000 characters with its formulas", "report\nformula A\ntext {A}{A}\nend\n",
         {"A = '" + sixtyThousand + "'"}, "The line of the main report (line 3) is longer than 100000 characters."},
        {"a formula of 120,000 characters", "report\nformula A\ntext {A}\nend\n", {"A = '" + sixtyThousand.repeated(2) + "'"},
         "The formula \"A\" of the main report is longer than 100000 characters."},
        {"700 cells of 150 lines each", rows(700, Repeated("a ", 299), "2"), {},
         "The report runs over 1000 pages."},
    };
    for (const Case& c : cases) {
        // The bound itself is the check.
        const QString reason = Refusal(c.name, c.text, 30000, c.formulas);
        EXPECT_TRUE(reason.contains(c.reason)) << c.name << ": " << reason.toStdString();
    }
}

// Values, function calls and templates made to outlast every clock: each ends within a few
// seconds, with its reason, and none crashes.
TEST_F(ReportEngineTest, HostileValuesFunctionsAndIncludesEndSoonWithTheirReason)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "report-engine-hostile");
        db.setDatabaseName(DataFile());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("CREATE TABLE [hostile] ([name] TEXT, [value] TEXT)"));
        ASSERT_TRUE(query.exec("CREATE VIRTUAL TABLE [words] USING fts3([body])"));
        ASSERT_TRUE(query.exec("INSERT INTO [words] VALUES ('lead arsenic benzene')"));
        QString cjk;
        for (int i = 0; i < 99990; ++i)
            cjk += QChar(0x4E00 + i % 2000);
        const std::pair<const char*, QString> values[] = {
            {"breaks", QString("x\n").repeated(50000)},   // 100,000 characters, 50,000 of them line breaks
            {"newlines", QString(99990, QChar('\n'))},
            {"tabs", QString(99990, QChar('\t'))},
            {"form feeds", QString(99990, QChar('\f'))},
            {"cjk", cjk},
        };
        query.prepare("INSERT INTO [hostile] VALUES (?, ?)");
        for (const auto& [name, value] : values) {
            query.addBindValue(QString(name));
            query.addBindValue(value);
            ASSERT_TRUE(query.exec());
        }
    }
    QSqlDatabase::removeDatabase("report-engine-hostile");
    Write("empty.inc", "");
    Write("thousand.inc", QByteArray("include empty.inc\n").repeated(1000));

    const auto rows = [](int count, const QByteArray& value) {
        return "report\ntable\nquery WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r LIMIT "
               + QByteArray::number(count) + ") SELECT " + value + " FROM r\ncolumn 50 V\nend\nend\n";
    };
    const auto stored = [](const char* name) {
        return "(SELECT [value] FROM [hostile] WHERE [name] = '" + QByteArray(name) + "')";
    };
    const QByteArray notAllowed = "which a report may not call.";
    const QByteArray charactersOver = "The report prints more than 2000000 characters";
    const QByteArray piecesOver = "The report prints more than 100000 paragraphs and table cells.";
    struct Case {
        const char* name;
        QByteArray text;
        QByteArray reason;
    };
    const Case cases[] = {
        {"39 values of 50,000 line breaks made by functions",
         rows(39, "replace(hex(zeroblob(50000)), '00', char(10))"), "calls the function replace, " + notAllowed},
        {"39 values of 50,000 line breaks", rows(39, stored("breaks")), piecesOver},
        {"20 values of 99,990 line breaks", rows(20, stored("newlines")), piecesOver},
        {"20 values of 99,990 tabs", rows(20, stored("tabs")), charactersOver},
        {"20 values of 99,990 form feeds", rows(20, stored("form feeds")), charactersOver},
        {"20 values of 99,990 CJK characters", rows(20, stored("cjk")), charactersOver},
        {"printf of a precision from an argument", rows(1, "printf('%.*c', 2147483647, 'x')"),
         "calls printf with a width or precision taken from an argument."},
        {"printf of a written width", rows(1, "printf('%-2147483647c', 'x')"), "calls printf with a width or precision over 100."},
        {"trim of 398,000 characters by 32,000", rows(1, "trim(" + Repeated("ab", 398000) + ", " + Repeated("cd", 32000) + ")"),
         "calls trim on values too long for it (398000 and 32000 bytes; at most 10000000 multiplied)."},
        {"instr of 200,000 characters in 200,000", rows(1, "instr(" + Repeated("a", 200000) + ", " + Repeated("a", 199999) + " || 'b')"),
         "calls instr on values too long for it"},
        {"a function of no report", rows(1, "zeroblob(10)"), "calls the function zeroblob, " + notAllowed},
        {"a custom full-text tokenizer, then a full-text table",
         "report\ntable\nquery SELECT fts3_tokenizer('simple', x'4141414141414141')\ncolumn 50 T\nend\n"
         "table\nquery SELECT [body] FROM [words] WHERE [words] MATCH 'lead'\ncolumn 50 B\nend\nend\n",
         "calls the function fts3_tokenizer, " + notAllowed},
        {"a pragma", rows(1, "(SELECT count(*) FROM pragma_table_info('items'))"), "does more than read the data file."},
        {"1,000 includes of 1,000 empty includes", QByteArray("include thousand.inc\n").repeated(1000) + "report\nend\n",
         "the included file empty.inc brings the template with its includes over 1048576 bytes"},
    };
    for (const Case& c : cases) {
        // Each ends within a second.
        const QString reason = Refusal(c.name, c.text, 8000);
        EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << c.name << ": " << reason.toStdString();
    }
}

// What SQLite does where no progress check reaches it ends within seconds, with its
// reason: preparing a statement (which expands its common table expressions), the
// expressions and the schema of the data file itself, and statements that SQLite would be
// handed as none at all or that hold more than one.
TEST_F(ReportEngineTest, WorkSQLiteCannotInterruptEndsSoonWithItsReason)
{
    const QString generated = dir_.filePath("generated.db");
    const QString largeSchema = dir_.filePath("schema.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "report-engine-uninterruptible");
        db.setDatabaseName(generated);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // One GLOB call over these never returns to the progress handler. The column comes
        // after the row, which SQLite would otherwise compute as it writes it.
        ASSERT_TRUE(query.exec("CREATE TABLE [matches] ([s] TEXT, [p] TEXT)"));
        query.prepare("INSERT INTO [matches] ([s], [p]) VALUES (?, ?)");
        query.addBindValue(QString(390000, QChar('a')));
        query.addBindValue("*" + QString(47998, QChar('a')) + "b");
        ASSERT_TRUE(query.exec());
        ASSERT_TRUE(query.exec("ALTER TABLE [matches] ADD COLUMN [g] AS ([s] GLOB [p])"));
        db.close();
        // Three partial indexes whose conditions are over a MiB in all, which SQLite parses
        // with the first statement.
        db.setDatabaseName(largeSchema);
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(query.exec("CREATE TABLE [items] ([name] TEXT, [kind] TEXT, [amount] REAL)"));
        QStringList values;
        for (int i = 0; i < 60000; ++i)
            values << QString::number(1000000 + i);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(query.exec(QString("CREATE INDEX [partial%1] ON [items] ([amount]) WHERE [amount] NOT IN (%2)")
                                       .arg(i)
                                       .arg(values.join(','))));
    }
    QSqlDatabase::removeDatabase("report-engine-uninterruptible");
    // A file larger than a report copies into memory.
    const QString large = dir_.filePath("large.db");
    Execute(large, {"CREATE TABLE [large] ([b] BLOB)", "INSERT INTO [large] VALUES (zeroblob(65 * 1024 * 1024))"});
    // A fifo: opening it to read would wait for a writer that never comes.
    const QString fifo = dir_.filePath("fifo.db");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const auto table = [](const QByteArray& query) {
        return "report\ntable\nquery " + query + "\ncolumn 50 V\nend\nend\n";
    };
    QByteArray expressions = "WITH t0(a) AS (SELECT 1)";
    for (int i = 1; i <= 20; ++i)
        expressions += QString(", t%1(a) AS (SELECT x.a FROM t%2 x, t%2 y)").arg(i).arg(i - 1).toUtf8();
    expressions += " SELECT count(*) FROM t20";
    const auto repeated = [](const char* text, int count) { return QByteArray(text).repeated(count); };
    const QByteArray tooLong = "The table of the main report (line 2) has a statement of more than 100000 characters.";
    const QByteArray twoStatements =
        "The table of the main report (line 2) holds more than one statement; a table reads one.";
    struct Case {
        const char* name;
        QByteArray text;
        QString dataFile;
        QByteArray reason;
        QByteArray orReason = {};   // the other bound's, where two may trip first
    };
    const Case cases[] = {
        // What a statement may take in time and in memory both bound its preparation: which
        // trips first depends on the machine.
        {"twenty expressions, each joining the one before with itself", table(expressions), {},
         "The table of the main report (line 2) takes longer than 1 s to read.",
         "The table of the main report (line 2) needs more memory than a statement may take."},
        {"a generated column of GLOB over 390,000 and 48,000 characters", table("SELECT [g] FROM [matches]"), generated,
         "The data file " + QDir::toNativeSeparators(generated).toUtf8()
             + " cannot be read by a report: its table matches has a column computed from the file's own expression "
               "(g), which a report does not read."},
        {"a schema of over a MiB", table("SELECT 1"), largeSchema,
         "The data file " + QDir::toNativeSeparators(largeSchema).toUtf8()
             + " cannot be read: its schema holds more than 1,048,576 bytes of statements, more than any file of the "
               "program."},
        {"a sum of 100,000 terms", table("SELECT 1" + repeated(" + 1", 99999)), {}, tooLong},
        {"an IN list of 150,000 items", table("SELECT 1 IN (" + repeated("1, ", 149999) + "1)"), {}, tooLong},
        {"40,000 WHENs", table("SELECT CASE" + repeated(" WHEN 0 THEN 0", 40000) + " END"), {}, tooLong},
        {"100,000 parentheses", table("SELECT " + repeated("(", 100000) + "1" + repeated(")", 100000)), {}, tooLong},
        {"a printf over 400 KB", table("SELECT printf('%s', '" + repeated("x", 400001) + "')"), {}, tooLong},
        {"a sum deeper than SQLite parses", table("SELECT 1" + repeated(" + 1", 2000)), {},
         "The table of the main report (line 2) cannot be read: Expression tree is too large (maximum depth 1000)."},
        {"a data file of 65 MiB", table("SELECT 1"), large,
         "The data file " + QDir::toNativeSeparators(large).toUtf8() + " cannot be read by a report: it is larger than 64 MiB."},
        {"a fifo for a data file", table("SELECT 1"), fifo,
         "The data file " + QDir::toNativeSeparators(fifo).toUtf8() + " cannot be opened: it is not a plain file."},
        {"two statements", table("SELECT 1; SELECT 2"), {}, twoStatements},
        {"a statement and a change", table("SELECT 1; DELETE FROM [items]"), {}, twoStatements},
    };
    for (const Case& c : cases) {
        const std::string reason = Refusal(c.name, c.text, 4000, {}, c.dataFile).toStdString();
        if (c.orReason.isEmpty() || reason != c.orReason.toStdString()) {
            EXPECT_EQ(reason, c.reason.toStdString()) << c.name;
        }
    }
}

// A data file that cannot be opened for reports stays refused when asked for again (by a
// second table of the same report), never handed out half set up.
TEST_F(ReportEngineTest, ADataFileRefusedOnceIsRefusedAgain)
{
    const QString generated = dir_.filePath("generated.db");
    Execute(generated, {"CREATE TABLE [t] ([a] INTEGER, [g] AS ([a] + 1))"});
    for (const QString& path : {generated, dir_.filePath("missing.db")}) {
        Report::DataFiles files(std::chrono::seconds(1), 400000);
        QSqlDatabase db;
        QString first;
        QString second;
        EXPECT_FALSE(files.Get(path, &db, &first));
        EXPECT_FALSE(files.Get(path, &db, &second)) << "asked again";
        EXPECT_EQ(second, first);
    }
}

// A report reads its data file as it was when its first statement read it: a file written
// over in place while the report runs, with a table whose column the file computes, is never
// read, and so escapes no check made at the first read.
TEST_F(ReportEngineTest, ADataFileIsReadAsItWasAtItsFirstRead)
{
    const QString other = dir_.filePath("other.db");
    Execute(other, {"CREATE TABLE [items] ([name] TEXT)", "INSERT INTO [items] VALUES ('Other')",
                    "CREATE TABLE [matches] ([a] INTEGER, [g] AS ([a] + 1))"});
    Report::DataFiles files(std::chrono::seconds(1), 400000);
    const auto read = [&](const QString& statement) {
        files.Start(WorkDeadline(std::chrono::seconds(5)));
        QSqlDatabase db;
        QString error;
        QStringList values;
        if (!files.Get(DataFile(), &db, &error))
            values << error;
        QSqlQuery query(db);
        if (!query.exec(statement))
            values << query.lastError().text();
        while (query.next())
            values << query.value(0).toString();
        files.Stop();
        return values;
    };
    EXPECT_EQ(read("SELECT [name] FROM [items] ORDER BY rowid"),
              QStringList({"Harbour's Edge & <North> Works", "Second"}));
    QFile file(DataFile());
    QFile written(other);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    ASSERT_EQ(file.write(bytes), bytes.size());
    ASSERT_TRUE(file.resize(bytes.size()));
    file.close();

    EXPECT_EQ(read("SELECT [name] FROM [items] ORDER BY rowid"),
              QStringList({"Harbour's Edge & <North> Works", "Second"}));
    const QString computed = read("SELECT [g] FROM [matches]").join(' ');
    EXPECT_TRUE(computed.contains("no such table: matches")) << computed.toStdString();
}

// A data file is copied whole as one version of it: a program that writes it in place while it
// is copied, ignoring SQLite's locks (a copy or sync tool), gives no report that mixes two
// versions; the report says why it stopped, and reads the file once it no longer changes.
TEST_F(ReportEngineTest, ADataFileWrittenInPlaceWhileItIsCopiedIsRefused)
{
    // Two versions of 1,500 rows, some 1.6 MB each.
    const QString other = dir_.filePath("other.db");
    for (const auto& [path, version] : {std::pair{DataFile(), "A"}, std::pair{other, "B"}})
        Execute(path, {"CREATE TABLE [rows] ([version] TEXT, [filler] TEXT)",
                       QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 1500) "
                               "INSERT INTO [rows] SELECT '%1', printf('%.1000c', 'x') FROM n")
                           .arg(version)});
    QFile written(other);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray versionB = written.readAll();
    ASSERT_GT(versionB.size(), 1500000);
    const QByteArray count = "report\ntable\nquery SELECT [version], count(*) FROM [rows] GROUP BY [version]\n"
                             "column 50 Version\ncolumn 50 Rows\nend\nend\n";
    // The other version written over the file, in place, once the copy has read its first piece.
    Report::Testing::SetCopyHook([&] {
        QFile file(DataFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly));
        ASSERT_EQ(file.write(versionB), versionB.size());
        Report::Testing::SetCopyHook({});
    });
    EXPECT_EQ(Refusal("written in place", count, 4000).toStdString(),
              "The data file " + QDir::toNativeSeparators(DataFile()).toStdString()
                  + " cannot be read by a report: it changed while it was read (another program writes it); once it "
                    "no longer changes, it can be read.");
    Report::Testing::SetCopyHook({});
    Write("count.rpt", count);
    ReportEngine engine;
    engine.SetDataFile(0, DataFile());
    engine.SetReportFile(dir_.filePath("count.rpt"));
    ASSERT_TRUE(engine.Build()) << engine.LastError().toStdString();
    EXPECT_TRUE(engine.PlainText().contains("B\t1500") || engine.PlainText().contains("B\n1500"))
        << engine.PlainText().toStdString();
    EXPECT_FALSE(engine.PlainText().contains("A\t") || engine.PlainText().contains("A\n1"));
}

// Each data file a report cannot read is refused for its own cause, in words that say what
// to do: never as a fault of SQLite's that the file's state only brought about.
TEST_F(ReportEngineTest, EachDataFileThatCannotBeReadIsRefusedForItsCause)
{
    const HangGuard guard(std::chrono::seconds(60), "reading data files that are no plain files");
    const auto shown = [](const QString& path) { return QDir::toNativeSeparators(path).toStdString(); };
    const QString link = dir_.filePath("link.db");
    ASSERT_TRUE(QFile::link(DataFile(), link));
    const QString folder = dir_.filePath("folder.db");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.db"));
    // A change that a program stopped in the middle of: its rollback journal is hot.
    const QString interrupted = dir_.filePath("interrupted.db");
    ASSERT_TRUE(QFile::copy(DataFile(), interrupted));
    {
        QFile journal(interrupted + "-journal");
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write(QByteArray::fromHex("d9d505f920a163d7") + QByteArray(504, '\1'));
    }
    // Journals that are no plain files: what they hold cannot be told.
    const QString fifoJournal = dir_.filePath("fifojournal.db");
    const QString fifoLog = dir_.filePath("fifolog.db");
    for (const QString& path : {fifoJournal, fifoLog})
        ASSERT_TRUE(QFile::copy(DataFile(), path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoJournal + "-journal").constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifoLog + "-wal").constData(), 0600), 0);
    // A journal that SQLite keeps after its changes, its head zeroed, changes nothing.
    const QString persisted = dir_.filePath("persisted.db");
    ASSERT_TRUE(QFile::copy(DataFile(), persisted));
    {
        QFile journal(persisted + "-journal");
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write(QByteArray(512, '\0'));
    }

    const QString empty = dir_.filePath("empty.db");
    {
        QFile file(empty);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    const std::string journalNotFinished = " of a change not finished lies beside it; once the program that writes "
                                           "the file has finished or undone that change, it can be read.";
    const struct {
        const char* name;
        QString path;
        std::string reason;   // empty: read
    } cases[] = {
        {"no file", dir_.filePath("missing.db"),
         "The data file " + shown(dir_.filePath("missing.db")) + " cannot be opened: there is no such file."},
        {"a link", link,
         "The data file " + shown(link)
             + " cannot be opened: it is a link, which a report does not follow; give the file it leads to."},
        {"a folder", folder, "The data file " + shown(folder) + " cannot be opened: it is not a plain file."},
        {"an empty file", empty, "The data file " + shown(empty) + " cannot be read by a report: it is empty."},
        {"a hot rollback journal", interrupted,
         "The data file " + shown(interrupted) + " cannot be read by a report: the journal interrupted.db-journal"
             + journalNotFinished},
        {"a fifo for the journal", fifoJournal,
         "The data file " + shown(fifoJournal) + " cannot be read by a report: the journal fifojournal.db-journal"
             + journalNotFinished},
        {"a fifo for the log", fifoLog,
         "The data file " + shown(fifoLog)
             + " cannot be read by a report: the log fifolog.db-wal of changes not yet in it lies beside it."},
        {"a journal kept with its head zeroed", persisted, ""},
    };
    const QByteArray count = "report\ntable\nquery SELECT count(*) FROM [items]\ncolumn 50 N\nend\nend\n";
    for (const auto& c : cases) {
        if (c.reason.empty()) {
            Write("count.rpt", count);
            ReportEngine engine;
            engine.SetDataFile(0, c.path);
            engine.SetReportFile(dir_.filePath("count.rpt"));
            EXPECT_TRUE(engine.Build()) << c.name << ": " << engine.LastError().toStdString();
        } else {
            EXPECT_EQ(Refusal(c.name, count, 4000, {}, c.path).toStdString(), c.reason) << c.name;
        }
    }

    // A copy that runs out of its time says so, never that memory ran out.
    Report::DataFiles files(std::chrono::milliseconds(0), 400000);
    files.Start(WorkDeadline(std::chrono::seconds(5)));
    QSqlDatabase db;
    QString error;
    EXPECT_FALSE(files.Get(DataFile(), &db, &error));
    files.Stop();
    EXPECT_EQ(error.toStdString(), "The data file " + shown(DataFile()) + " takes longer than 0 s to open.");
}

// A data file's name that is swapped for a fifo while a report opens it never holds the
// report up: what is opened is judged by what it is, never by what the name was a moment before.
TEST_F(ReportEngineTest, ADataFileSwappedForAFifoNeverHoldsTheReportUp)
{
    const HangGuard guard(std::chrono::seconds(60), "reports of a data file swapped for a fifo");
    const QByteArray plain = QFile::encodeName(DataFile() + ".plain");
    const QByteArray swapped = QFile::encodeName(dir_.filePath("swap"));
    const QByteArray path = QFile::encodeName(DataFile());
    ASSERT_EQ(::link(path.constData(), plain.constData()), 0);
    Write("count.rpt", "report\ntable\nquery SELECT count(*) FROM [items]\ncolumn 50 N\nend\nend\n");
    std::atomic<bool> done = false;
    std::thread swapper([&] {
        for (bool fifo = true; !done; fifo = !fifo) {
            const int made = fifo ? ::mkfifo(swapped.constData(), 0600) : ::link(plain.constData(), swapped.constData());
            if (made == 0)
                ::rename(swapped.constData(), path.constData());
        }
    });
    const std::string notPlain = "The data file " + QDir::toNativeSeparators(DataFile()).toStdString()
                                 + " cannot be opened: it is not a plain file.";
    int built = 0;
    int refused = 0;
    for (int i = 0; i < 300; ++i) {
        ReportEngine engine;
        engine.SetDataFile(0, DataFile());
        engine.SetReportFile(dir_.filePath("count.rpt"));
        if (engine.Build()) {
            ++built;
        } else {
            ++refused;
            EXPECT_EQ(engine.LastError().toStdString(), notPlain);
        }
    }
    done = true;
    swapper.join();
    EXPECT_EQ(built + refused, 300);
}

// What the report's bounds count is the work of its thread: time it spends waiting for the
// processor on a busy machine (here, asleep while its data file is copied) is not counted,
// so a real report is built however busy the machine is.
TEST_F(ReportEngineTest, TimeSpentWaitingIsNotCountedAgainstAReport)
{
    Report::Testing::SetCopyHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(1300)); });
    Report::DataFiles files(std::chrono::seconds(1), 400000);
    files.Start(WorkDeadline(std::chrono::seconds(1)));
    QSqlDatabase db;
    QString error;
    const bool copied = files.Get(DataFile(), &db, &error);
    Report::Testing::SetCopyHook({});
    ASSERT_TRUE(copied) << error.toStdString();
    QSqlQuery query(db);
    EXPECT_TRUE(query.exec("SELECT count(*) FROM [items]") && query.next()) << query.lastError().text().toStdString();
    EXPECT_EQ(query.value(0).toInt(), 2);
    files.Stop();
}

// A log beside a data file holds changes that are the file's too: a file with one that holds
// any is refused, and one whose log is empty or missing is read as its bytes show. Reading
// makes no file beside it (SQLite would make the log's index, and a log).
TEST_F(ReportEngineTest, ADataFileWithALogBesideItIsRefusedAndOneWithoutIsReadWithoutAFileMade)
{
    QDir folder(dir_.filePath("logs"));
    ASSERT_TRUE(folder.mkpath("."));
    const QString logged = folder.filePath("logged.db");
    const QString asking = folder.filePath("asking.db");
    const QString empty = folder.filePath("empty.db");
    // The log of 1,001 tables, copied while its writer still has it open.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "report-engine-log");
        db.setDatabaseName(dir_.filePath("writer.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("PRAGMA journal_mode = WAL") && query.exec("PRAGMA wal_autocheckpoint = 0"));
        ASSERT_TRUE(query.exec("CREATE TABLE [items] ([name] TEXT)"));
        query.exec("BEGIN");
        for (int i = 0; i < 1001; ++i)
            ASSERT_TRUE(query.exec(QString("CREATE TABLE [t%1] ([a])").arg(i)));
        query.exec("COMMIT");
        ASSERT_TRUE(QFile::copy(dir_.filePath("writer.db"), logged));
        ASSERT_TRUE(QFile::copy(dir_.filePath("writer.db-wal"), logged + "-wal"));
    }
    QSqlDatabase::removeDatabase("report-engine-log");
    // Files that ask for a log, all of them in themselves.
    for (const QString& path : {asking, empty})
        Execute(path, {"PRAGMA journal_mode = WAL", "CREATE TABLE [items] ([name] TEXT)",
                       "INSERT INTO [items] VALUES ('Lead')"});
    QFile(empty + "-wal").open(QIODevice::WriteOnly);
    const QStringList before = folder.entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(before, QStringList({"asking.db", "empty.db", "empty.db-wal", "logged.db", "logged.db-wal"}));

    const QByteArray count = "report\ntable\nquery SELECT count(*) FROM [items]\ncolumn 50 N\nend\nend\n";
    EXPECT_EQ(Refusal("a log of 1,001 tables", count, 4000, {}, logged).toStdString(),
              "The data file " + QDir::toNativeSeparators(logged).toStdString()
                  + " cannot be read by a report: the log logged.db-wal of changes not yet in it lies beside it.");
    for (const QString& path : {asking, empty}) {
        Write("count.rpt", count);
        ReportEngine engine;
        engine.SetDataFile(0, path);
        engine.SetReportFile(dir_.filePath("count.rpt"));
        EXPECT_TRUE(engine.Build()) << engine.LastError().toStdString();
        EXPECT_EQ(engine.PlainText().split('\n').value(1).toStdString(), "1");
    }
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name), before);
}

// A control character other than a tab or a line break prints as nothing, as Qt draws it, but
// is not handed to Qt, which would look for it in every font of the machine first: five cells of
// 99,990 vertical tabs or form feeds end well within the report's time whatever fonts the
// machine has, and count as printed.
TEST_F(ReportEngineTest, ControlCharactersPrintAsNothingWithoutAFontSearched)
{
    Store("controls", QString("Lead\vArsenic\fBenzene") + QChar(0x01) + "Zinc" + QChar(0x7F) + "Iron" + QChar(0x85) + "Tin");
    Store("tabs", QString(99990, QChar('\v')));
    Store("feeds", QString(99990, QChar('\f')));
    const auto rows = [](int count, const char* table) {
        return "report\ntable\nquery WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r LIMIT "
               + QByteArray::number(count) + ") SELECT 'cell ' || n || (SELECT [value] FROM [" + table
               + "]) FROM r\ncolumn 50 V\nend\nend\n";
    };
    const struct {
        const char* name;
        QByteArray text;
        QString plain;
    } cases[] = {
        {"controls among words", rows(1, "controls"), "V\ncell 1LeadArsenicBenzeneZincIronTin"},
        {"five cells of 99,990 vertical tabs", rows(5, "tabs"), "V\ncell 1\ncell 2\ncell 3\ncell 4\ncell 5"},
        {"five cells of 99,990 form feeds", rows(5, "feeds"), "V\ncell 1\ncell 2\ncell 3\ncell 4\ncell 5"},
    };
    for (const auto& c : cases) {
        Write("controls.rpt", c.text);
        ReportEngine engine;
        engine.SetDataFile(0, DataFile());
        engine.SetReportFile(dir_.filePath("controls.rpt"));
        EXPECT_TRUE(engine.Build()) << c.name << ": " << engine.LastError().toStdString();
        EXPECT_TRUE(engine.PlainText().startsWith(c.plain)) << c.name << ": " << engine.PlainText().left(200).toStdString();
    }
    // Counted as printed: six such cells are more than a report prints.
    EXPECT_EQ(Refusal("six cells of 99,990 vertical tabs", rows(6, "tabs"), 5000).toStdString(),
              "The report prints more than 2000000 characters (a tab, a control character or one its font lacks "
              "counting as 4).");
}

// A table is laid out a page of rows at a time, and the layout looks at the clock between
// them: one table of 99,950 cells, or of 19 values of text whose direction changes every few
// letters, is produced or refused for its time within the report's time, not seconds after it
// as a table laid out in one go would be.
TEST_F(ReportEngineTest, ALargeTableEndsWithinTheReportsTime)
{
    // Arabic with a Latin letter after every two.
    QString mixed;
    for (int i = 0; i < 99990; ++i)
        mixed += i % 3 == 2 ? QChar('a' + i % 26) : QChar(0x0627 + i % 20);
    Store("rtl", mixed);
    const QByteArray cells = "report\ntable\nquery WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r LIMIT 49975) "
                             "SELECT n, 'cell ' || n FROM r\ncolumn 50 N\ncolumn 50 Cell\nend\nend\n";
    const QByteArray rtl = "report\ntable\nquery WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r LIMIT 19) "
                           "SELECT (SELECT [value] FROM [rtl]) FROM r\ncolumn 100 Text\nend\nend\n";
    for (const auto& [name, text] : {std::pair{"99,950 cells", cells}, std::pair{"19 values of changing direction", rtl}}) {
        Write("large.rpt", text);
        ReportEngine engine;
        engine.SetDataFile(0, DataFile());
        engine.SetReportFile(dir_.filePath("large.rpt"));
        const auto before = ThreadWorkTime();
        if (!engine.Build()) {
            EXPECT_EQ(engine.LastError().toStdString(), "The report takes longer than 5 s to produce.") << name;
        }
        // The report's 5 s of work, and a page of rows or one value more.
        EXPECT_LT(ThreadWorkTime() - before, std::chrono::seconds(7)) << name;
    }
}

TEST_F(ReportEngineTest, TheTemplateIsReadOnlyWithinItsTime)
{
    Report::Template read;
    QString error;
    EXPECT_FALSE(Report::LoadTemplate(dir_.filePath("test.rpt"), &read, &error, WorkDeadline(std::chrono::seconds(0))));
    EXPECT_EQ(error.toStdString(), "The report template test.rpt is not read in time.");
    EXPECT_TRUE(Report::LoadTemplate(dir_.filePath("test.rpt"), &read, &error, WorkDeadline(std::chrono::seconds(10))))
        << error.toStdString();
}

TEST_F(ReportEngineTest, ThePreviewIsMaximisedTitledReplacedAndOutlivesTheEngine)
{
    auto engine = std::make_unique<ReportEngine>();
    SetUpEngine(*engine);
    ASSERT_TRUE(engine->PrintToWindow());
    QPointer<QWidget> first = engine->PreviewWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->isWindow());
    EXPECT_EQ(first->windowTitle(), "Test Results");
    EXPECT_TRUE(first->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(first->isModal());

    ASSERT_TRUE(engine->PrintToWindow());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the next print action replaces the preview";
    QPointer<QWidget> second = engine->PreviewWindow();
    engine.reset();
    ASSERT_FALSE(second.isNull());
    EXPECT_TRUE(second->isVisible());
}

TEST_F(ReportEngineTest, ThePreviewOpensAtTheTopOfTheFirstPage)
{
    ReportEngine engine;
    SetUpEngine(engine);
    ASSERT_TRUE(engine.PrintToWindow());
    QWidget* preview = engine.PreviewWindow();
    ASSERT_NE(preview, nullptr);
    QApplication::processEvents();
    auto* view = preview->findChild<QGraphicsView*>();
    ASSERT_NE(view, nullptr);
    // Resizes come and go as the window manager places the window; each refits the page.
    for (const QSize size : {QSize(900, 500), QSize(1200, 700)}) {
        preview->showNormal();
        preview->resize(size);
        QApplication::processEvents();
        QScrollBar* bar = view->verticalScrollBar();
        ASSERT_GT(bar->maximum(), bar->minimum()) << "the page is taller than the window at full width";
        EXPECT_EQ(bar->value(), bar->minimum()) << "the title, not the middle of the page";
    }
}

// A long report opens without drawing the pages out of sight; the page commands move by
// whole pages and the fitting commands keep the page in view.
TEST_F(ReportEngineTest, ThePreviewDrawsThePagesInSight)
{
    AddLongRows(300);
    ReportEngine engine;
    SetUpEngine(engine);
    ASSERT_TRUE(engine.PrintToWindow());
    auto* preview = qobject_cast<ReportPreview*>(engine.PreviewWindow());
    ASSERT_NE(preview, nullptr);
    preview->showNormal();
    preview->resize(1000, 700);
    QApplication::processEvents();
    const int pages = engine.PageCount();
    ASSERT_GT(pages, 5);
    EXPECT_EQ(preview->PageCount(), pages);
    auto* label = preview->findChild<QLabel*>("lblPage");
    auto* view = preview->findChild<QGraphicsView*>("pages");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(label->text(), QString("Page 1 of %1").arg(pages));
    EXPECT_GE(preview->PagesDrawn(), 1);
    EXPECT_LE(preview->PagesDrawn(), 2) << "pages out of sight are drawn";

    const auto command = [&](const char* name) {
        preview->findChild<QAction*>(name)->trigger();
        QApplication::processEvents();
    };
    const int drawn = preview->PagesDrawn();
    command("actLast");
    EXPECT_EQ(preview->CurrentPage(), pages);
    EXPECT_EQ(label->text(), QString("Page %1 of %1").arg(pages));
    EXPECT_LE(preview->PagesDrawn() - drawn, 2) << "the pages passed over are drawn";
    command("actPrevious");
    EXPECT_EQ(preview->CurrentPage(), pages - 1);

    const qreal sheetWidth = Report::PaperSize().width();
    command("actWholePage");
    const qreal whole = view->transform().m11();
    EXPECT_LE(Report::PaperSize().height() * whole, view->viewport()->height());
    EXPECT_EQ(preview->CurrentPage(), pages - 1);
    command("actZoomIn");
    EXPECT_NEAR(view->transform().m11(), whole * 1.1, 1e-9);
    EXPECT_EQ(preview->CurrentPage(), pages - 1);
    command("actFitWidth");
    EXPECT_NEAR(sheetWidth * view->transform().m11(), view->viewport()->width(), 0.05 * view->viewport()->width());
    EXPECT_EQ(preview->CurrentPage(), pages - 1);
}

TEST_F(ReportEngineTest, LongTablesRunOnOverPages)
{
    AddLongRows(300);
    ReportEngine engine;
    SetUpEngine(engine);
    ASSERT_TRUE(engine.Build());
    EXPECT_GT(engine.PageCount(), 5);
    EXPECT_EQ(engine.PlainText().count("Name\tAmount"), 1) << "plain text holds the column titles once";
}

// Wherever the page runs out, a heading goes to the next page together with what it heads
// (a table's column titles and first row, or the first line of a paragraph) rather than stay
// alone at the foot of the page.
TEST(ReportLayout, AHeadingKeepsWhatFollowsOnItsPage)
{
    const QList<Report::Column> earlier = {{50, "Earlier title"}, {50, "Amount"}};
    const QList<Report::Column> columns = {{40, "Constituent"}, {9, "Result (mg/L)"}, {9, "Threshold (mg/L)"},
                                           {42, "Caps"}};
    for (int filler = 1; filler < 80; ++filler) {
        for (const bool table : {true, false}) {
            std::vector<Report::Block> blocks;
            blocks.push_back({Report::Block::Kind::TableHead, {"Earlier title", "Amount"}, earlier});
            for (int i = 0; i < filler; ++i)
                blocks.push_back({Report::Block::Kind::TableRow, {QString("Row %1").arg(i), "1"}, {}});
            blocks.push_back({Report::Block::Kind::Heading, {"Model Results"}, {}});
            blocks.push_back({Report::Block::Kind::Heading, {"Parent Constituents - No Liner"}, {}});
            if (table) {
                blocks.push_back({Report::Block::Kind::TableHead,
                                  {"Constituent", "Result (mg/L)", "Threshold (mg/L)", "Caps"}, columns});
                blocks.push_back({Report::Block::Kind::TableRow,
                                  {"First constituent", "0.01", "0.05", "TC 1,000 mg/L Daughter Solubility TC 1,000 mg/L "
                                                                        "Daughter Solubility TC 1,000 mg/L Daughter"},
                                  {}});
            } else {
                blocks.push_back({Report::Block::Kind::Text, {"First constituent"}, {}});
            }
            const std::unique_ptr<Report::Document> document = Report::Layout("Title", blocks);
            const int heading = document->PageOf("Model Results");
            ASSERT_GE(heading, 0) << filler;
            EXPECT_EQ(document->PageOf("Parent Constituents - No Liner"), heading) << filler << " rows before the headings";
            if (table) {
                EXPECT_EQ(document->PageOf("Constituent"), heading) << filler << " rows before the headings";
            }
            EXPECT_EQ(document->PageOf("First constituent"), heading) << filler << " rows before the headings";
        }
    }
}

// A line of text just above a table goes to the next page with the table's column titles and
// first row rather than end a page alone, wherever the page runs out: on its own, under a
// heading (which goes with it), and above a first row taller than a page (whose first lines
// it keeps with).
TEST(ReportLayout, ALeadInLineKeepsWithItsTable)
{
    const QList<Report::Column> earlier = {{50, "Earlier title"}, {50, "Amount"}};
    const QList<Report::Column> columns = {{25, "CAS number"}, {45, "Constituent"}, {30, "Leachate (mg/L)"}};
    const QString leadIn = "Constituents below the MCL threshold: 9";
    const QString heading = "Constituents by Minimum Liner: MCLs";
    struct Case {
        const char* name;
        bool heading;
        QString firstRow;
    };
    const Case cases[] = {{"alone", false, "Benzene"},
                          {"under a heading", true, "Benzene"},
                          {"above a row taller than a page", false, QString("a constituent of many lines ").repeated(700)}};
    for (const Case& c : cases) {
        for (int filler = 1; filler < 80; ++filler) {
            std::vector<Report::Block> blocks;
            blocks.push_back({Report::Block::Kind::TableHead, {"Earlier title", "Amount"}, earlier});
            for (int i = 0; i < filler; ++i)
                blocks.push_back({Report::Block::Kind::TableRow, {QString("Row %1").arg(i), "1"}, {}});
            if (c.heading)
                blocks.push_back({Report::Block::Kind::Heading, {heading}, {}});
            blocks.push_back({Report::Block::Kind::Text, {leadIn}, {}});
            blocks.push_back({Report::Block::Kind::TableHead, {"CAS number", "Constituent", "Leachate (mg/L)"}, columns});
            blocks.push_back({Report::Block::Kind::TableRow, {"71-43-2", c.firstRow, "0.5"}, {}});
            const std::unique_ptr<Report::Document> document = Report::Layout("Title", blocks);
            const QStringList apart = ReportLines::LeadInsApartFromTheirTables(*document, blocks);
            EXPECT_TRUE(apart.isEmpty()) << c.name << ", " << filler << " rows before: " << apart.join("\n").toStdString();
            if (c.heading) {
                EXPECT_EQ(document->PageOf(heading), document->PageOf(leadIn)) << filler << " rows before";
            }
        }
    }
}

// A table never reaches beyond the text area, however wide its words: a column widened for a
// long value takes the room from the other columns, down to their widest words, and where a
// table's words are together wider than the page, a word breaks where its column ends. No word
// runs into the next column, and every letter stays in the text.
TEST(ReportLayout, ATableOfWideWordsStaysInsideTheTextArea)
{
    const QString run = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef";   // as long as a run goes without a break
    struct Case {
        const char* name;
        QList<Report::Column> columns;
        QStringList row;
        QString heading = "Constituents";
    };
    const Case cases[] = {
        {"a long value and a long source beside columns with room",
         {{10, "CAS number"}, {20, "Constituent"}, {11, "Leachate (mg/L)"}, {17, "Standard"}, {11, "Standard (mg/L)"},
          {10, "Exposure duration (yr)"}, {21, "Data source of the standard"}},
         {"71-43-2", "Benzene", "0.123456789012345", "All Available: HBN - Inhalation, NonCancer", "0.005", "12.5",
          "HarbourEdgeRiskAssessment2021"}},
        {"a run in every column", {{16, "A"}, {16, "B"}, {16, "C"}, {16, "D"}, {16, "E"}, {20, "F"}},
         {run, run, run, run, run, run}},
        {"long numbers under long titles in narrow columns", {}, {}},
        // Qt breaks no line after a hyphen inside a number, so neither a column's end nor a
        // heading longer than a line may wait for one.
        {"CAS numbers wider than their columns", {}, {}, QString("7439-").repeated(30) + "7"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (int c = 0; c < 14; ++c) {
        all[2].columns.push_back({7, QString("Concentration%1 (mg/L)").arg(c)});
        all[2].row << QString("0.1234567890123%1").arg(c, 2, 10, QChar('0'));
    }
    // Twelve columns share the text width so that a column ends just after the number's last hyphen.
    for (int c = 0; c < 12; ++c) {
        all[3].columns.push_back({8, "CAS"});
        all[3].row << QString("74%1-98-7").arg(c + 10);
    }
    for (const Case& c : all) {
        QStringList titles;
        for (const Report::Column& column : c.columns)
            titles << column.title;
        std::vector<Report::Block> blocks = {{Report::Block::Kind::Heading, {c.heading}, {}},
                                             {Report::Block::Kind::TableHead, titles, c.columns}};
        for (int r = 0; r < 3; ++r)
            blocks.push_back({Report::Block::Kind::TableRow, c.row, {}});
        const std::unique_ptr<Report::Document> document = Report::Layout("Title", blocks);
        const QStringList beyond = ReportLines::BeyondTheirRoom(*document);
        EXPECT_TRUE(beyond.isEmpty()) << c.name << ": " << beyond.size() << " lines beyond their room, "
                                      << beyond.join("\n").toStdString();
        const QString shown = ReportLines::Plain(document->Text().toPlainText());
        for (const QString& text : titles + c.row + QStringList{c.heading})
            EXPECT_TRUE(shown.contains(text)) << c.name << ": " << text.toStdString();
    }
}

// Every word stays inside its cell and the text area whatever its script, and the pages are the
// same whatever fonts the desktop has (SameLayoutUnderOtherFonts runs this under others): a
// character the program's fonts lack is drawn by them too, never by a desktop's font. Names
// that mix CJK and Latin letters in one word longer than a line's run, fifty columns of CJK
// text, tables of emoji and of scripts the program's fonts do not cover, and words of Greek,
// Cyrillic, CJK and Latin letters, each measured whole for its column. A line's room is its
// column's as the plan made it, not the width Qt stretches a line to.
TEST(ReportLayout, EveryGlyphStaysInItsCellWhateverItsScript)
{
    const QString cjk = QString::fromUtf8("苯并芘二噁英多氯联苯四氯乙烯三氯甲烷");
    struct Case {
        const char* name;
        QList<Report::Column> columns;
        std::function<QStringList(int row)> row;
        int rows;
    };
    QList<Report::Column> fifty;
    for (int c = 0; c < 50; ++c)
        fifty.push_back({2, cjk.mid(c % 16, 2) + QString::number(c)});
    const Case cases[] = {
        {"names of CJK and Latin letters in one word",
         {{30, "Constituent"}, {10, "MCL"}, {10, "HBN"}, {50, "Note"}},
         [&](int r) {
             return QStringList{cjk.mid(r % 5) + QString("%1").arg(r, 3, 10, QChar('0')) + "Trichloromethane" + cjk.left(4),
                                "MCL", "HBN -", "Not protective"};
         },
         300},
        {"fifty columns of CJK text", fifty,
         [&](int r) {
             QStringList cells;
             for (int c = 0; c < 50; ++c)
                 cells << cjk.mid((r + c) % 12, 1 + (r + c) % 6);
             return cells;
         },
         60},
        {"emoji and scripts the fonts lack",
         {{40, "Constituent"}, {30, "Hazard"}, {30, "Note"}},
         [&](int r) {
             return QStringList{QString::fromUtf8("Benzene \U0001F9EA%1 \u0915\u093F\u0930\u0923 \u0E01\u0E32\u0E23").arg(r),
                                QString::fromUtf8("\u2622\uFE0F\U0001F525\U0001F4A7 toxic \U0001F480 \U0001D400\U0001D401\U0001D56C "
                                                  "\u2336\u2340"),
                                QString::fromUtf8("\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600 \u3042\u3044\u3046 "
                                                  "\uD55C\uAD6D\uC5B4")};
         },
         200},
    };
    // Words that mix scripts, whose column Qt's own measure would size to their widest part of
    // one script: together in a table, and each alone in a column narrower than any of its parts.
    const QStringList mixed = {QString::fromUtf8("苯并芘二噁英多氯联苯四氯乙烯三氯甲烷060xxxxxxxxxxxxxxxxxxx"),
                               QString::fromUtf8("γHexachlorocyclohexane(Lindane)"),
                               QString::fromUtf8("ααααααDichloroethane"), QString::fromUtf8("жжжжжжTrichloroethylene"),
                               QString::fromUtf8("Δ9tetrahydrocannabinolacid")};
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({"words of several scripts beside a short column",
                   {{24, "Constituent"}, {12, "MCL"}, {64, "Note"}},
                   [&](int r) { return QStringList{mixed.at(r % mixed.size()), "MCL", "Not protective"}; },
                   int(mixed.size())});
    static const char* const alone[] = {"CJK, digits and a Latin run longer than a line's", "a Greek letter and Latin letters",
                                        "Greek letters and Latin letters", "Cyrillic letters and Latin letters",
                                        "a Greek letter, a digit and Latin letters"};
    for (int w = 0; w < int(mixed.size()); ++w)
        all.push_back({alone[w], {{10, "Name"}, {12, "MCL"}, {78, "Note"}},
                       [&, w](int) { return QStringList{mixed.at(w), "MCL", "Not protective"}; }, 2});
    const QStringList shipped = {ShippedFonts::Sans(), ShippedFonts::Mono()};
    QStringList print;
    for (const Case& c : all) {
        QStringList titles;
        for (const Report::Column& column : c.columns)
            titles << column.title;
        std::vector<Report::Block> blocks = {{Report::Block::Kind::Heading, {"Constituents"}, {}},
                                             {Report::Block::Kind::Text, {c.row(0).join(' ')}, {}},
                                             {Report::Block::Kind::TableHead, titles, c.columns}};
        for (int r = 0; r < c.rows; ++r)
            blocks.push_back({Report::Block::Kind::TableRow, c.row(r), {}});
        const std::unique_ptr<Report::Document> document = Report::Layout("Title", blocks);
        ASSERT_NE(document, nullptr) << c.name;
        const QStringList beyond = ReportLines::GlyphsBeyondTheirRoom(*document, shipped);
        EXPECT_TRUE(beyond.isEmpty()) << c.name << ": " << beyond.size() << " glyph runs beyond their room, the first "
                                      << beyond.mid(0, 10).join("\n").toStdString();
        const QStringList lines = ReportLines::BeyondTheirRoom(*document);
        EXPECT_TRUE(lines.isEmpty()) << c.name << ": " << lines.size() << " lines beyond their room, the first "
                                     << lines.mid(0, 10).join("\n").toStdString();
        print += ReportLines::PagePrint(*document, c.name);
    }
    LayoutPrint::Write(print);
}

// Laying a report out stops soon after its time is over, also in the middle of the report.
TEST(ReportLayout, StopsSoonOnceItsTimeIsOver)
{
    // Seconds of layout: 200 tables of 20,000 CJK characters, a break mark after each.
    QString cjk;
    for (int i = 0; i < 20000; ++i)
        cjk += QChar(0x4E00 + i % 2000);
    std::vector<Report::Block> blocks;
    for (int i = 0; i < 200; ++i) {
        blocks.push_back({Report::Block::Kind::TableHead, {"Text"}, {{100, "Text"}}});
        blocks.push_back({Report::Block::Kind::TableRow, {cjk}, {}});
    }
    // In the layout's own measure, the work of this thread, which a busy machine does not stretch.
    auto before = ThreadWorkTime();
    EXPECT_EQ(Report::Layout("Title", blocks, WorkDeadline(std::chrono::milliseconds(100))), nullptr);
    EXPECT_LT(ThreadWorkTime() - before, std::chrono::milliseconds(1500)) << "a look at the work done every few hundredths of a second";
    blocks.resize(2);
    EXPECT_NE(Report::Layout("Title", blocks, WorkDeadline(std::chrono::seconds(30))), nullptr);

    // One table of 99,950 cells, which Qt would lay out in one go for seconds.
    std::vector<Report::Block> table = {{Report::Block::Kind::TableHead, {"N", "Cell"}, {{50, "N"}, {50, "Cell"}}}};
    for (int n = 1; n <= 49975; ++n)
        table.push_back({Report::Block::Kind::TableRow, {QString::number(n), QString("cell %1").arg(n)}, {}});
    before = ThreadWorkTime();
    EXPECT_EQ(Report::Layout("Title", table, WorkDeadline(std::chrono::milliseconds(100))), nullptr);
    EXPECT_LT(ThreadWorkTime() - before, std::chrono::milliseconds(1500)) << "a look at the work done between the pages of a table";
}

// Each line belongs to one page: wherever a page break cuts a paragraph or a table cell, the
// exported file's text holds each of its words once. (A heading, like column titles, is
// shown again above what it heads on the next page.)
TEST(ReportLayout, EveryLineIsInTheTextOfOnePage)
{
    int next = 0;
    const auto tagged = [&next](int count) {
        QStringList tags;
        for (int i = 0; i < count; ++i)
            tags << QString("u%1").arg(next++, 5, 10, QChar('0'));
        return tags.join(' ');
    };
    const QList<Report::Column> columns = {{20, "Name"}, {50, "Citation"}, {30, "Note"}};
    std::vector<Report::Block> blocks;
    for (int part = 0; part < 12; ++part) {
        blocks.push_back({Report::Block::Kind::Heading, {QString("Part %1").arg(part)}, {}});
        blocks.push_back({Report::Block::Kind::Text, {tagged(40 + 17 * part)}, {}});
        for (int line = 0; line < 3 + 5 * part; ++line)
            blocks.push_back({Report::Block::Kind::Text, {tagged(3)}, {}});
        blocks.push_back({Report::Block::Kind::TableHead, {"Name", "Citation", "Note"}, columns});
        for (int row = 0; row < 6 + part; ++row)
            blocks.push_back({Report::Block::Kind::TableRow, {tagged(1 + row % 3), tagged(10 + 9 * row), tagged(row % 5)}, {}});
        blocks.push_back({Report::Block::Kind::Blank, {}, {}});
        blocks.push_back({Report::Block::Kind::Text, {tagged(300 + 50 * part)}, {}});
    }
    const std::unique_ptr<Report::Document> document = Report::Layout("Title", blocks);
    ASSERT_GT(document->PageCount(), 20);
    // The two ways a line was drawn on two pages: a block that runs over a page break, and
    // a line that ends where its page ends, as lines of whole points do.
    const QTextDocument& laidOut = document->Text();
    const qreal pageHeight = laidOut.pageSize().height();
    int runOver = 0;
    int endingAtTheFoot = 0;
    for (QTextBlock block = laidOut.begin(); block.isValid(); block = block.next()) {
        const QRectF rect = laidOut.documentLayout()->blockBoundingRect(block);
        const QTextLayout* lines = block.layout();
        if (lines->lineCount() > 1 && int(rect.top() / pageHeight) != int((rect.bottom() - 1) / pageHeight))
            ++runOver;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const qreal bottom = rect.top() + lines->lineAt(i).y() + lines->lineAt(i).height();
            if (std::fmod(bottom, pageHeight) == document->PageBody(0).bottom())
                ++endingAtTheFoot;
        }
    }
    ASSERT_GT(runOver, 5);
    ASSERT_GT(endingAtTheFoot, 0);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("lines.pdf");
    QString error;
    ASSERT_TRUE(Report::WritePdf(*document, pdf, &error)) << error.toStdString();
    QProcess pdftotext;
    pdftotext.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QMap<QString, int> counts;
    const QRegularExpression word("u\\d{5}");
    for (auto match = word.globalMatch(text); match.hasNext();)
        ++counts[match.next().captured()];
    QStringList twice;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > 1)
            twice << it.key();
    EXPECT_TRUE(twice.isEmpty()) << twice.size() << " words twice, the first " << twice.value(0).toStdString();
    EXPECT_EQ(counts.size(), next) << "every word is in the text";
}

// The Qt tables of a laid-out report in order, with the page each begins on.
std::vector<std::pair<QTextTable*, int>> TablesOf(const Report::Document& document)
{
    const QTextDocument& text = document.Text();
    std::vector<std::pair<QTextTable*, int>> tables;
    for (QTextFrame* frame : text.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            const QRectF box = text.documentLayout()->frameBoundingRect(table);
            tables.emplace_back(table, int(box.top() / text.pageSize().height()));
        }
    }
    return tables;
}

// A row that does not fit what is left of a page goes whole to the next, under the table's
// headings and column titles again; a row taller than a page runs over pages, each page
// after its first naming it above its rest; the rows after it follow on. Every part of a
// table takes the same column widths, also where a word widens a column on one page only.
TEST(ReportLayout, RowsStayWholeOnAPageAndARowTallerThanAPageSaysWhoseItIs)
{
    QStringList words;
    for (int i = 0; words.join(' ').size() < 12000; ++i)
        words << QString("w%1").arg(i, 5, 10, QChar('0'));
    const QList<Report::Column> columns = {{6, "Name"}, {64, "Citation"}, {30, "Note"}};
    std::vector<Report::Block> blocks = {{Report::Block::Kind::Heading, {"Sources"}, {}},
                                         {Report::Block::Kind::TableHead, {"Name", "Citation", "Note"}, columns}};
    for (int row = 0; row < 150; ++row) {
        // A word wider than the first column, on one page only.
        const QString name = row == 120 ? QString("Unbreakablename") : QString("R%1").arg(row);
        const QString citation = row % 7 == 0 ? QString("a citation of several lines ").repeated(6) : QString("short");
        blocks.push_back({Report::Block::Kind::TableRow, {name, citation, "n"}, {}});
        if (row == 40)
            blocks.push_back({Report::Block::Kind::TableRow, {"Long", words.join(' '), "note"}, {}});
    }
    const std::unique_ptr<Report::Document> document = Report::Layout("Title", blocks);
    ASSERT_NE(document, nullptr);
    const QTextDocument& text = document->Text();
    const qreal pageHeight = text.pageSize().height();
    const auto pageOf = [&](qreal y) { return int(std::floor(y / pageHeight)); };
    const std::vector<std::pair<QTextTable*, int>> tables = TablesOf(*document);
    ASSERT_GT(tables.size(), 5u);
    int longFirst = -1;
    int longLast = -1;
    int named = 0;
    QList<qreal> columnLefts;
    for (const auto& [table, page] : tables) {
        const int header = table->format().headerRowCount();
        for (int r = header; r < table->rows(); ++r) {
            // Every line of the row's cells lies on the table's page, inside its text.
            for (int c = 0; c < table->columns(); ++c) {
                const QTextBlock block = table->cellAt(r, c).firstCursorPosition().block();
                const QRectF box = text.documentLayout()->blockBoundingRect(block);
                EXPECT_EQ(pageOf(box.top()), page) << block.text().left(40).toStdString();
                EXPECT_LE(box.bottom(), document->PageBody(page).bottom()) << block.text().left(40).toStdString();
            }
            const QString first = table->cellAt(r, 0).firstCursorPosition().block().text();
            if (first == "Long")
                longFirst = page;
            if (first == "R41") {
                EXPECT_EQ(page, longLast) << "the rows after the long one follow it on its last page";
            }
        }
        const QString label = table->cellAt(std::max(header - 1, 0), 0).firstCursorPosition().block().text();
        if (label == "Continued: Long") {
            ++named;
            longLast = page;
        }
        QList<qreal> lefts;
        for (int c = 0; c < table->columns(); ++c)
            lefts << text.documentLayout()->blockBoundingRect(table->cellAt(header, c).firstCursorPosition().block()).left();
        if (columnLefts.isEmpty())
            columnLefts = lefts;
        EXPECT_EQ(lefts, columnLefts) << "the table's part on page " << page + 1;
        // Each part that begins a page carries the heading and the column titles; the rows
        // after the long one join it under no header of their own.
        if (header > 0) {
            EXPECT_EQ(table->cellAt(0, 0).firstCursorPosition().block().text(), "Sources");
            EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text(), "Citation");
        } else {
            EXPECT_EQ(table->cellAt(0, 0).firstCursorPosition().block().text(), "R41");
        }
    }
    EXPECT_GE(longFirst, 0);
    EXPECT_GE(named, 1) << "the long row runs over a page";
    EXPECT_EQ(longLast, longFirst + named);
    // Each word of the long row once.
    const QString shown = text.toPlainText().remove(QChar(0x2060)).remove(QChar(0x200B));
    for (const QString& word : {words.first(), words.at(words.size() / 2), words.last()})
        EXPECT_EQ(shown.count(word), 1) << word.toStdString();
}

} // namespace

// Tables of every shape stay whole row by row on their pages: cells of several paragraphs,
// tabs, words wider than their column, letters of other scripts and directions (which Qt
// lays out in other fonts), empty cells, and rows taller than a page, between headings,
// paragraphs and blank lines. A row cut over pages at its line ends lays out again as its
// own text there.
TEST(ReportLayout, RowsOfTablesOfEveryShapeStayOnTheirPages)
{
    std::mt19937 random(3);
    const auto pick = [&](int count) { return int(random() % unsigned(count)); };
    const QStringList pieces = {"a", "Benzene", "cis-1,2-Dichloroethylene", "0.005", "mg/L", "(L/kg)",
                                "Unbreakablelongwordthatgoesonandon", QString(QChar(0x4E00)) + QChar(0x4E01),
                                QString(QChar(0x0627)) + QChar(0x0628), "\n", "W", "iiii", "x\ty"};
    const auto text = [&](int most) {
        QStringList words;
        for (int n = pick(most); n > 0; --n)
            words << pieces.at(pick(int(pieces.size())));
        return words.join(pick(5) ? " " : "");
    };
    int tables = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        std::vector<Report::Block> blocks;
        for (int items = 5 + pick(30); items > 0; --items) {
            switch (pick(6)) {
            case 0:
                blocks.push_back({Report::Block::Kind::Heading, {text(8)}, {}});
                break;
            case 1:
                blocks.push_back({Report::Block::Kind::Text, {text(60)}, {}});
                break;
            case 2:
                blocks.push_back({Report::Block::Kind::Blank, {}, {}});
                break;
            default: {
                QList<Report::Column> columns;
                QStringList titles;
                for (int c = 1 + pick(6); c > 0; --c) {
                    columns.push_back({double(2 + pick(40)), text(4)});
                    titles << columns.back().title;
                }
                blocks.push_back({Report::Block::Kind::TableHead, titles, columns});
                for (int rows = pick(80); rows > 0; --rows) {
                    QStringList cells;
                    for (int c = 0; c < columns.size(); ++c)
                        cells << text(pick(20) == 0 ? 400 : 6);
                    blocks.push_back({Report::Block::Kind::TableRow, cells, {}});
                }
            }
            }
        }
        const std::unique_ptr<Report::Document> document = Report::Layout("Title", blocks);
        ASSERT_NE(document, nullptr);
        const QTextDocument& laidOut = document->Text();
        const qreal pageHeight = laidOut.pageSize().height();
        for (const auto& [table, page] : TablesOf(*document)) {
            ++tables;
            for (int r = 0; r < table->rows(); ++r) {
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                        const QTextBlock block = it.currentBlock();
                        const QPointF origin = laidOut.documentLayout()->blockBoundingRect(block).topLeft();
                        for (int l = 0; l < block.layout()->lineCount(); ++l) {
                            const QTextLine line = block.layout()->lineAt(l);
                            const qreal top = origin.y() + line.y();
                            EXPECT_EQ(int(std::floor(top / pageHeight)), page) << "row " << r << ": " << block.text().toStdString();
                            EXPECT_LE(top + line.height(), document->PageBody(page).bottom())
                                << "row " << r << ": " << block.text().toStdString();
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(tables, 200);
}
