/*
 * Builds a report from a template file and the settings a caller gives, then shows it in a preview
 * window or writes it as a PDF. The caller sets formula texts and data file paths on the main
 * report or, after SetSubreportToChange, on a named subreport. Build loads the template, turns
 * each section's formula texts into name and value pairs, and lets an Evaluator walk the
 * template's items into blocks, running each table's query on its data file through DataFiles.
 * Report::Layout turns the blocks into pages held in document_, which PlainText, PageCount, the
 * preview and the PDF export read. Each failure stops the build and leaves its reason in
 * lastError_.
 */
#include "platform/ReportEngine.h"

#include "platform/ReportDocument.h"
#include "platform/ReportPreview.h"
#include "platform/ReportTemplate.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

namespace {

// What one report may read: a statement that runs longer is stopped (a recursive query
// that never ends, say), and a report that reads more rows in all is refused.
constexpr int kStatementSeconds = 1;
// Counted over all tables of one build, not per table, since the Evaluator keeps a single counter
// for the whole walk.
constexpr qsizetype kMaxRows = 100000;
// SQLite calls back after this many steps of its virtual machine, a small fraction of a
// millisecond.
constexpr int kStepsPerCheck = 1000;

// An empty name stands for the main section, so messages read "the main report" or, for a name
// such as Totals, subreport "Totals".
QString SectionLabel(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("the main report") : QStringLiteral("subreport \"%1\"").arg(name);
}

// The data files a build reads, each opened once, read-only, under a connection of its own.
// Every statement on them runs against the deadline that Start sets.
class DataFiles {
public:
    // Gives the statement about to run its time.
    void Start() { deadline_.setRemainingTime(std::chrono::seconds(kStatementSeconds)); }
    bool TimedOut() const { return deadline_.hasExpired(); }

    // Closes and removes every connection this object opened; the SQLite handles hold the address
    // of deadline_, so they are closed before it goes away.
    ~DataFiles()
    {
        for (const QString& connection : std::as_const(connections_)) {
            QSqlDatabase::database(connection, false).close();
            QSqlDatabase::removeDatabase(connection);
        }
    }

    // Hands back the connection for path, opening it on first use; later tables on the same path
    // reuse it, so each file is opened once per build.
    bool Get(const QString& path, QSqlDatabase* db, QString* error)
    {
        if (path.isEmpty()) {
            *error = QStringLiteral("No data file was given.");
            return false;
        }
        if (const auto found = connections_.constFind(path); found != connections_.constEnd()) {
            *db = QSqlDatabase::database(*found, false);
            return true;
        }
        // The process-wide counter gives each new connection a name that no connection opened
        // earlier in this run has used.
        static int serial = 0;
        const QString connection = QStringLiteral("report-data-%1").arg(++serial);
        QSqlDatabase opened = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // Registered before opening, so the destructor also removes a connection whose open fails.
        connections_.insert(path, connection);
        opened.setDatabaseName(path);
        opened.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // The isFile check keeps SQLite from being asked to open a path that is missing or a
        // directory.
        if (!QFileInfo(path).isFile() || !opened.open()) {
            *error = QStringLiteral("The data file %1 cannot be opened.").arg(QDir::toNativeSeparators(path));
            return false;
        }
        // The progress handler needs SQLite's own handle, which the Qt driver gives as a QVariant
        // holding sqlite3*; any other driver or a null handle is refused, as its statements could
        // not be stopped.
        const QVariant handle = opened.driver()->handle();
        if (qstrcmp(handle.typeName(), "sqlite3*") != 0 || !*static_cast<sqlite3* const*>(handle.constData())) {
            *error = QStringLiteral("The data file %1 cannot be read under a time limit.").arg(QDir::toNativeSeparators(path));
            return false;
        }
        // After each kStepsPerCheck steps SQLite calls Interrupt with the address of deadline_, so
        // every statement on this file is checked against whatever deadline Start last set.
        sqlite3_progress_handler(*static_cast<sqlite3* const*>(handle.constData()), kStepsPerCheck, &Interrupt, &deadline_);
        *db = opened;
        return true;
    }

private:
    // A non-zero answer makes SQLite stop the statement.
    static int Interrupt(void* deadline)
    {
        return static_cast<const QDeadlineTimer*>(deadline)->hasExpired() ? 1 : 0;
    }

    QHash<QString, QString> connections_;
    // Forever until the first Start, so nothing is stopped before a table sets its time.
    QDeadlineTimer deadline_{QDeadlineTimer::Forever};
};

// Doubles get six significant digits, e.g. 3.14159265 gives 3.14159 and 1234567.0 gives
// 1.23457e+06; NULL gives an empty cell and other values their own text form.
QString CellText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 6);
    return value.toString();
}

// Walks the template's items with the formula values set, reading the tables on the way.
class Evaluator {
public:
    // blocks is the caller's vector; the Evaluator appends to it and does not own it.
    Evaluator(const Report::Template& report, std::vector<Report::Block>* blocks) : template_(report), blocks_(blocks) {}

    // The formula values by name and the data file path that apply while one section is walked.
    struct Values {
        QHash<QString, QString> formulas;
        QString dataFile;
    };

    // Points section_ and values_ at the section being walked; values must outlive the call, as
    // only its address is kept.
    bool Section(const Report::Section& section, const Values& values, QString* error)
    {
        section_ = &section;
        values_ = &values;
        return Items(section.items, error);
    }

    // Values of each subreport by name, filled before the walk; a subreport with no entry gets
    // empty formulas and its enclosing section's data file.
    QHash<QString, Values> subreportValues;

private:
    // SplitMarks gives literal text at even indices and formula names at odd ones; e.g. pieces
    // "Total: ", "sum", "" become "Total: " followed by the value of sum. A name the section lacks
    // gives empty text.
    QString Text(const QString& line) const
    {
        QString problem;
        const QStringList pieces = Report::SplitMarks(line, &problem);
        QString text;
        for (int i = 0; i < pieces.size(); ++i)
            text += i % 2 ? values_->formulas.value(pieces.at(i)) : pieces.at(i);
        return text;
    }

    bool Items(const Report::Items& items, QString* error)
    {
        for (const Report::Item& item : items) {
            switch (item.kind) {
            case Report::Item::Kind::Heading:
                blocks_->push_back({Report::Block::Kind::Heading, {Text(item.text)}, {}});
                break;
            case Report::Item::Kind::Text:
                blocks_->push_back({Report::Block::Kind::Text, {Text(item.text)}, {}});
                break;
            case Report::Item::Kind::Blank:
                blocks_->push_back({Report::Block::Kind::Blank, {}, {}});
                break;
            case Report::Item::Kind::When: {
                // With item.equal true the then items run when the formula's text matches
                // item.value; with it false they run on a mismatch.
                const bool equal = values_->formulas.value(item.formula) == item.value;
                if (!Items(equal == item.equal ? item.then : item.otherwise, error))
                    return false;
                break;
            }
            case Report::Item::Kind::Insert: {
                const Report::Section* subreport = template_.Subreport(item.text);
                // Section overwrites section_ and values_, so the outer ones are saved here and
                // put back for the items that follow the insert.
                const Report::Section* outer = section_;
                const Values* outerValues = values_;
                Values values = subreportValues.value(item.text);
                // A subreport with no data file of its own reads from its enclosing section's
                // file.
                if (values.dataFile.isEmpty())
                    values.dataFile = outerValues->dataFile;
                if (!Section(*subreport, values, error))
                    return false;
                section_ = outer;
                values_ = outerValues;
                break;
            }
            case Report::Item::Kind::Table:
                if (!Table(item, error))
                    return false;
                break;
            }
        }
        return true;
    }

    bool Table(const Report::Item& item, QString* error)
    {
        const Report::Table& table = item.table;
        QSqlDatabase db;
        QString problem;
        if (!data_.Get(values_->dataFile, &db, &problem)) {
            *error = problem;
            return false;
        }
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // The one deadline set here covers prepare, exec and every next below, so the whole table
        // must be read within kStatementSeconds.
        data_.Start();
        bool ok = query.prepare(table.query);
        // Bound by position, in the order of table.binds, from the current section's formula
        // values.
        for (const QString& bind : table.binds)
            query.addBindValue(values_->formulas.value(bind));
        ok = ok && query.exec();
        const QString where = QStringLiteral("The table of %1 (line %2)").arg(SectionLabel(section_->name)).arg(item.line);
        // An interrupted statement shows up as a query error; TimedOut tells it apart from other
        // SQL errors.
        const auto readFailure = [&] {
            *error = data_.TimedOut() ? where + QStringLiteral(" takes longer than %1 s to read.").arg(kStatementSeconds)
                                      : where + QStringLiteral(" cannot be read: ") + query.lastError().text();
            return false;
        };
        if (!ok)
            return readFailure();
        const int columnCount = int(table.columns.size());
        // The query must give exactly one column per template column, checked before any row is
        // read.
        if (query.record().count() != columnCount) {
            *error = where + QStringLiteral(" gives %1 columns for %2.").arg(query.record().count()).arg(columnCount);
            return false;
        }
        // Remembered so the head can be taken back when no row comes.
        const std::size_t head = blocks_->size();
        QStringList titles;
        for (const Report::Column& column : table.columns)
            titles << column.title;
        blocks_->push_back({Report::Block::Kind::TableHead, titles, table.columns});
        bool any = false;
        while (query.next()) {
            any = true;
            // rows_ carries on across every table of the build, so this limits the report's total.
            if (++rows_ > kMaxRows) {
                *error = where + QStringLiteral(" brings the report over %1 rows.").arg(kMaxRows);
                return false;
            }
            QStringList cells;
            cells.reserve(columnCount);
            for (int c = 0; c < columnCount; ++c)
                cells << CellText(query.value(c));
            blocks_->push_back({Report::Block::Kind::TableRow, cells, {}});
        }
        // next also returns false on an error, such as an interrupt mid-read, so the end of the
        // loop is checked here.
        if (query.lastError().isValid())
            return readFailure();
        // A table without rows leaves no head; its empty text, when set, takes its place as a
        // plain text block.
        if (!any) {
            blocks_->resize(head);
            if (!table.empty.isEmpty())
                blocks_->push_back({Report::Block::Kind::Text, {table.empty}, {}});
        }
        return true;
    }

    const Report::Template& template_;
    std::vector<Report::Block>* blocks_;
    const Report::Section* section_ = nullptr;
    const Values* values_ = nullptr;
    DataFiles data_;
    qsizetype rows_ = 0;
};

// The values of a section's formula slots by name; false when a text is malformed or
// names a formula the section does not define.
bool FormulaValues(const ReportEngine::Section& settings, const Report::Section& section,
                   QHash<QString, QString>* values, QString* error)
{
    // Every declared slot starts as empty text, so one the caller never sets still resolves to an
    // empty value.
    for (const QString& name : section.formulas)
        values->insert(name, QString());
    for (auto it = settings.formulas.cbegin(); it != settings.formulas.cend(); ++it) {
        QString name, value;
        if (!ReportEngine::ParseFormula(it.value(), &name, &value)) {
            *error = QStringLiteral("The formula text %1 of %2 is not valid.").arg(it.value(), SectionLabel(settings.name));
            return false;
        }
        if (!section.formulas.contains(name)) {
            *error = QStringLiteral("The report template has no formula \"%1\" in %2.").arg(name, SectionLabel(settings.name));
            return false;
        }
        // A later text for the same name overwrites an earlier one.
        values->insert(name, value);
    }
    return true;
}

} // namespace

ReportEngine::ReportEngine(QObject* parent) : QObject(parent) {}

// The preview window outlives the engine: it holds its own copy of the pages.
ReportEngine::~ReportEngine() = default;

void ReportEngine::Reset()
{
    // Returns the engine to its unset state; current_ of -1 sends later settings to the main
    // report.
    windowState_ = Qt::WindowNoState;
    windowTitle_.clear();
    reportFile_.clear();
    main_ = Section();
    subreports_.clear();
    current_ = -1;
    lastError_.clear();
    document_.reset();
}

void ReportEngine::SetWindowState(Qt::WindowState state)
{
    windowState_ = state;
}

void ReportEngine::SetWindowTitle(const QString& title)
{
    windowTitle_ = title;
}

ReportEngine::Section& ReportEngine::Current()
{
    // -1 selects the main report, any other value the subreport at that index.
    return current_ < 0 ? main_ : subreports_[current_];
}

void ReportEngine::SetDataFile(int slot, const QString& path)
{
    Current().dataFiles.insert(slot, path);
}

void ReportEngine::SetFormula(int slot, const QString& text)
{
    Current().formulas.insert(slot, text);
}

void ReportEngine::SetReportFile(const QString& path)
{
    reportFile_ = path;
}

void ReportEngine::SetSubreportToChange(const QString& name)
{
    // Finds the named subreport's settings or appends new empty ones; either way later SetDataFile
    // and SetFormula calls go to it.
    for (int i = 0; i < subreports_.size(); ++i) {
        if (subreports_.at(i).name == name) {
            current_ = i;
            return;
        }
    }
    subreports_.append(Section{name, {}, {}});
    current_ = int(subreports_.size()) - 1;
}

// Accepts name = 'value' with the name of letters, digits or underscores; e.g. Region = 'O''Hara'
// gives name Region and value O'Hara, while a lone apostrophe inside the quotes is refused.
bool ReportEngine::ParseFormula(const QString& text, QString* name, QString* value)
{
    static const QString separator = QStringLiteral(" = '");
    const qsizetype at = text.indexOf(separator);
    // at <= 0 rejects a missing separator or an empty name; the size test needs a closing quote
    // after the separator, so "a = '" fails and "a = ''" gives an empty value.
    if (at <= 0 || !text.endsWith(QLatin1Char('\'')) || text.size() < at + separator.size() + 1)
        return false;
    const QString head = text.left(at);
    QString quoted = text.mid(at + separator.size());
    quoted.chop(1);
    // Inside the quotes every apostrophe comes doubled.
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        if (quoted.at(i) != QLatin1Char('\''))
            continue;
        if (i + 1 >= quoted.size() || quoted.at(i + 1) != QLatin1Char('\''))
            return false;
        ++i;
    }
    for (const QChar c : head)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    *name = head;
    *value = quoted.replace(QStringLiteral("''"), QStringLiteral("'"));
    return true;
}

bool ReportEngine::Build()
{
    std::vector<Report::Block> blocks;
    if (!Read(&blocks))
        return false;
    document_ = Report::Layout(windowTitle_, blocks);
    return true;
}

bool ReportEngine::Read(std::vector<Report::Block>* blocks)
{
    // Cleared first, so after a failed build there are no old pages, PageCount answers 0 and
    // lastError_ holds only this build's reason.
    document_.reset();
    lastError_.clear();
    blocks->clear();
    // The template is loaded afresh on every build, so changes to the file show on the next one.
    auto report = std::make_unique<Report::Template>();
    if (reportFile_.isEmpty()) {
        lastError_ = QStringLiteral("No report template was given.");
        return false;
    }
    if (!Report::LoadTemplate(reportFile_, report.get(), &lastError_))
        return false;

    Evaluator::Values mainValues;
    if (!FormulaValues(main_, report->main, &mainValues.formulas, &lastError_))
        return false;
    // Only the path in slot 0 is used.
    mainValues.dataFile = main_.dataFiles.value(0);

    Evaluator evaluator(*report, blocks);
    // Each subreport's settings are checked against the template before any query runs, so a
    // misnamed subreport fails first.
    for (const Section& settings : std::as_const(subreports_)) {
        const Report::Section* section = report->Subreport(settings.name);
        if (!section) {
            lastError_ = QStringLiteral("The report template has no subreport \"%1\".").arg(settings.name);
            return false;
        }
        Evaluator::Values values;
        if (!FormulaValues(settings, *section, &values.formulas, &lastError_))
            return false;
        values.dataFile = settings.dataFiles.value(0);
        evaluator.subreportValues.insert(settings.name, values);
    }
    return evaluator.Section(report->main, mainValues, &lastError_);
}

bool ReportEngine::PrintToWindow()
{
    if (!Build())
        return false;
    // The engine keeps one preview; the old one is closed and, by its delete-on-close flag,
    // deleted.
    if (preview_)
        preview_->close();
    // No parent, so the window is top level and is not deleted with the engine.
    auto* preview = new ReportPreview(document_);
    preview_ = preview;
    preview->setWindowTitle(windowTitle_);
    if (windowState_ == Qt::WindowMaximized)
        preview->showMaximized();
    else
        preview->show();
    return true;
}

bool ReportEngine::ExportPdf(const QString& path)
{
    // Build runs first; a failed build returns false with its reason in lastError_ and no file is
    // written.
    return Build() && Report::WritePdf(*document_, path, &lastError_);
}

QString ReportEngine::PlainText() const
{
    // Empty text and zero pages until a build succeeds.
    return document_ ? document_->PlainText() : QString();
}

int ReportEngine::PageCount() const
{
    return document_ ? document_->PageCount() : 0;
}

QWidget* ReportEngine::PreviewWindow() const
{
    return preview_;
}
