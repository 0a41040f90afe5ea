#include "platform/report/ReportEngine.h"

#include "core/Display.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportTemplate.h"

#include <QHash>
#include <QRawFont>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>

namespace {

// What one report may take: a statement that runs longer is stopped (a recursive query
// that never ends, say), and so is a report whose statements, evaluation and layout take
// longer in all. The layout looks at the clock between the pages of a table; a single value
// is laid out in one go, which the bounds on one value keep short.
constexpr int kStatementSeconds = 1;
constexpr int kReportSeconds = 5;
// What one report may print: paragraphs (a heading, a line of text, a blank line, a line
// break inside a value) and table cells (column titles too), characters in all, characters in
// one value (a cell, a line with its formulas, a formula), and pages.
constexpr qsizetype kMaxPieces = 100000;
constexpr qsizetype kMaxCharacters = 2000000;
// Qt lays out some characters several times slower than a letter of the report's font: a
// tab, a control character, or one the font lacks (CJK text, say), drawn as the font's box
// with a break mark after it. Each counts as this many characters.
constexpr qsizetype kCostlyCharacter = 4;
constexpr qsizetype kMaxValueCharacters = 100000;
constexpr int kMaxPages = 1000;
// SQLite makes no string or blob longer than this, room for a value of kMaxValueCharacters
// in UTF-8: a single function call, inside which SQLite never calls back to be stopped,
// ends soon too.
constexpr int kMaxValueBytes = 4 * kMaxValueCharacters;
// The longest statement of one table, far beyond any report's: Qt's driver hands SQLite a
// statement in UTF-16, and SQLite takes none of more than kMaxValueBytes bytes.
constexpr qsizetype kMaxStatementCharacters = 100000;

QString SectionLabel(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("the main report") : QStringLiteral("subreport \"%1\"").arg(name);
}

QString TooLong()
{
    return QStringLiteral("The report takes longer than %1 s to produce.").arg(kReportSeconds);
}

// What a value costs the layout: the paragraphs Qt makes of it beyond its first (one at each
// line break) and its characters, those slow to lay out counted kCostlyCharacter times.
struct LayoutCost {
    qsizetype paragraphs = 0;
    qsizetype characters = 0;
};

LayoutCost CostOf(const QString& text)
{
    static const std::vector<bool> plain = [] {
        // The font's own characters, without those Qt would take from others.
        const QRawFont font = QRawFont::fromFont(Report::FontFor(Report::BodyFont));
        std::vector<bool> fast(0x10000);
        for (char32_t u = 0; u < 0x10000; ++u) {
            const QChar c{char16_t(u)};
            switch (c.category()) {
            case QChar::Other_Control:
            case QChar::Other_Format:
            case QChar::Other_Surrogate:
            case QChar::Other_PrivateUse:
            case QChar::Other_NotAssigned:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph:
                break;
            default:
                fast[u] = u != QChar::ObjectReplacementCharacter && font.supportsCharacter(c);
            }
        }
        return fast;
    }();
    LayoutCost cost;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        cost.characters += plain[c] ? 1 : kCostlyCharacter;
        // Qt's paragraph separators; a carriage return and line feed make one.
        if (c == u'\n' || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1
            || (c == u'\r' && (i + 1 == text.size() || text.at(i + 1) != QLatin1Char('\n'))))
            ++cost.paragraphs;
    }
    return cost;
}

// Nothing draws a control character but a tab or a line break, and Qt looks each one up in
// every font of the machine before it draws nothing, a search that grows with the fonts
// installed: they print as nothing, and are counted as printed.
QString WithoutControls(const QString& text)
{
    const auto control = [](QChar c) {
        return c.category() == QChar::Other_Control && c != QLatin1Char('\t') && c != QLatin1Char('\n')
            && c != QLatin1Char('\r');
    };
    if (std::none_of(text.begin(), text.end(), control))
        return text;
    QString shown = text;
    shown.removeIf(control);
    return shown;
}

// Numbers print in the program's own display forms, so that the report reads as the screens.
QString CellText(const QVariant& value, bool computed)
{
    if (value.isNull())
        return QString();
    const bool real = value.typeId() == QMetaType::Double;
    const bool whole = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
    if (computed && (real || whole))
        return zelk::Display::FormatValue(static_cast<float>(value.toDouble()));
    if (real)
        return zelk::Display::GeneralNumber(value.toDouble());
    return value.toString();
}

// Walks the template's items with the formula values set, reading the tables on the way,
// until the report's deadline.
class Evaluator {
public:
    Evaluator(const Report::Template& report, const WorkDeadline& deadline, std::vector<Report::Block>* blocks)
        : template_(report), deadline_(deadline), blocks_(blocks)
    {
    }

    struct Values {
        QHash<QString, QString> formulas;
        QString dataFile;
    };

    bool Section(const Report::Section& section, const Values& values, QString* error)
    {
        section_ = &section;
        values_ = &values;
        return Items(section.items, error);
    }

    QHash<QString, Values> subreportValues;

private:
    // A heading or text line with its formulas' values, stopped as soon as it is longer
    // than a value may be.
    bool PrintLine(Report::Block::Kind kind, const Report::Item& item, QString* error)
    {
        const QString where = QStringLiteral("The line of %1 (line %2)").arg(SectionLabel(section_->name)).arg(item.line);
        QString problem;
        const QStringList pieces = Report::SplitMarks(item.text, &problem);
        QString text;
        for (int i = 0; i < pieces.size(); ++i) {
            const QString piece = i % 2 ? values_->formulas.value(pieces.at(i)) : pieces.at(i);
            if (text.size() + piece.size() > kMaxValueCharacters) {
                *error = where + QStringLiteral(" is longer than %1 characters.").arg(kMaxValueCharacters);
                return false;
            }
            text += piece;
        }
        return Print({kind, {text}, {}}, where, error);
    }

    // Adds the block to what the report prints, within the report's bounds; where says
    // which table or line it comes from.
    bool Print(Report::Block block, const QString& where, QString* error)
    {
        pieces_ += std::max<qsizetype>(1, block.cells.size());
        for (QString& cell : block.cells) {
            if (cell.size() > kMaxValueCharacters) {
                *error = where + QStringLiteral(" holds a value longer than %1 characters.").arg(kMaxValueCharacters);
                return false;
            }
            const LayoutCost cost = CostOf(cell);
            pieces_ += cost.paragraphs;
            characters_ += cost.characters;
            cell = WithoutControls(cell);
        }
        if (pieces_ > kMaxPieces) {
            *error = QStringLiteral("The report prints more than %1 paragraphs and table cells.").arg(kMaxPieces);
            return false;
        }
        if (characters_ > kMaxCharacters) {
            *error = QStringLiteral("The report prints more than %1 characters (a tab, a control character or one its "
                                    "font lacks counting as %2).")
                         .arg(kMaxCharacters)
                         .arg(kCostlyCharacter);
            return false;
        }
        blocks_->push_back(std::move(block));
        return true;
    }

    bool Items(const Report::Items& items, QString* error)
    {
        for (const Report::Item& item : items) {
            if (deadline_.hasExpired()) {
                *error = TooLong();
                return false;
            }
            switch (item.kind) {
            case Report::Item::Kind::Heading:
                if (!PrintLine(Report::Block::Kind::Heading, item, error))
                    return false;
                break;
            case Report::Item::Kind::Text:
                if (!PrintLine(Report::Block::Kind::Text, item, error))
                    return false;
                break;
            case Report::Item::Kind::Blank:
                if (!Print({Report::Block::Kind::Blank, {}, {}}, QString(), error))
                    return false;
                break;
            case Report::Item::Kind::When: {
                const bool equal = values_->formulas.value(item.formula) == item.value;
                if (!Items(equal == item.equal ? item.then : item.otherwise, error))
                    return false;
                break;
            }
            case Report::Item::Kind::Insert: {
                const Report::Section* subreport = template_.Subreport(item.text);
                const Report::Section* outer = section_;
                const Values* outerValues = values_;
                Values values = subreportValues.value(item.text);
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
        data_.Start(deadline_);
        const auto stop = qScopeGuard([this] { data_.Stop(); });
        if (!data_.Get(values_->dataFile, &db, &problem)) {
            *error = problem;
            return false;
        }
        const QString where = QStringLiteral("The table of %1 (line %2)").arg(SectionLabel(section_->name)).arg(item.line);
        if (table.query.size() > kMaxStatementCharacters) {
            *error = where + QStringLiteral(" has a statement of more than %1 characters.").arg(kMaxStatementCharacters);
            return false;
        }
        QSqlQuery query(db);
        query.setForwardOnly(true);
        const bool prepared = query.prepare(table.query);
        for (const QString& bind : table.binds)
            query.addBindValue(values_->formulas.value(bind));
        const bool ok = prepared && query.exec();
        const auto readFailure = [&] {
            const QString code = query.lastError().nativeErrorCode();
            if (deadline_.hasExpired())
                *error = TooLong();
            else if (data_.TimedOut())
                *error = where + QStringLiteral(" takes longer than %1 s to read.").arg(kStatementSeconds);
            else if (!data_.Refusal().isEmpty())
                *error = where + QLatin1Char(' ') + data_.Refusal() + QLatin1Char('.');
            else if (code == QString::number(SQLITE_TOOBIG))
                *error = where + QStringLiteral(" makes a value of more than %1 bytes.").arg(kMaxValueBytes);
            else if (code == QString::number(SQLITE_NOMEM))
                *error = where + QStringLiteral(" needs more memory than a statement may take.");
            // The driver's word for a statement followed by another; SQLite's is "not an error".
            else if (!prepared && code == QString::number(SQLITE_MISUSE))
                *error = where + QStringLiteral(" holds more than one statement; a table reads one.");
            else {
                QString reason = query.lastError().databaseText().isEmpty() ? query.lastError().text()
                                                                            : query.lastError().databaseText();
                if (!reason.endsWith(QLatin1Char('.')))
                    reason += QLatin1Char('.');
                *error = where + QStringLiteral(" cannot be read: ") + reason;
            }
            return false;
        };
        if (!ok)
            return readFailure();
        const int columnCount = int(table.columns.size());
        if (query.record().count() != columnCount) {
            *error = where + QStringLiteral(" gives %1 columns for %2.").arg(query.record().count()).arg(columnCount);
            return false;
        }
        // Without rows the column titles go again, and with them what they counted.
        const std::size_t head = blocks_->size();
        const qsizetype piecesBefore = pieces_;
        const qsizetype charactersBefore = characters_;
        QStringList titles;
        for (const Report::Column& column : table.columns)
            titles << column.title;
        if (!Print({Report::Block::Kind::TableHead, titles, table.columns}, where, error))
            return false;
        bool any = false;
        while (query.next()) {
            any = true;
            if (deadline_.hasExpired()) {
                *error = TooLong();
                return false;
            }
            QStringList cells;
            cells.reserve(columnCount);
            for (int c = 0; c < columnCount; ++c)
                cells << CellText(query.value(c), table.columns.at(c).computed);
            if (!Print({Report::Block::Kind::TableRow, cells, {}}, where, error))
                return false;
        }
        if (query.lastError().isValid())
            return readFailure();
        if (!any) {
            blocks_->resize(head);
            pieces_ = piecesBefore;
            characters_ = charactersBefore;
            if (!table.empty.isEmpty())
                return Print({Report::Block::Kind::Text, {table.empty}, {}}, where, error);
        }
        return true;
    }

    const Report::Template& template_;
    const WorkDeadline deadline_;
    std::vector<Report::Block>* blocks_;
    const Report::Section* section_ = nullptr;
    const Values* values_ = nullptr;
    Report::DataFiles data_{std::chrono::seconds(kStatementSeconds), kMaxValueBytes};
    qsizetype pieces_ = 0;
    qsizetype characters_ = 0;
};

// The values of a section's formula slots by name; false when a text is malformed or
// names a formula the section does not define.
bool FormulaValues(const ReportEngine::Section& settings, const Report::Section& section,
                   QHash<QString, QString>* values, QString* error)
{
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
        if (value.size() > kMaxValueCharacters) {
            *error = QStringLiteral("The formula \"%1\" of %2 is longer than %3 characters.")
                         .arg(name, SectionLabel(settings.name))
                         .arg(kMaxValueCharacters);
            return false;
        }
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
    for (int i = 0; i < subreports_.size(); ++i) {
        if (subreports_.at(i).name == name) {
            current_ = i;
            return;
        }
    }
    subreports_.append(Section{name, {}, {}});
    current_ = int(subreports_.size()) - 1;
}

bool ReportEngine::ParseFormula(const QString& text, QString* name, QString* value)
{
    static const QString separator = QStringLiteral(" = '");
    const qsizetype at = text.indexOf(separator);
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
    const WorkDeadline deadline{std::chrono::seconds(kReportSeconds)};
    std::vector<Report::Block> blocks;
    if (!Read(&blocks, deadline))
        return false;
    bool overPages = false;
    std::unique_ptr<Report::Document> document = Report::Layout(windowTitle_, blocks, deadline, kMaxPages, &overPages);
    if (overPages) {
        lastError_ = QStringLiteral("The report runs over %1 pages.").arg(kMaxPages);
        return false;
    }
    if (!document) {
        lastError_ = TooLong();
        return false;
    }
    document_ = std::move(document);
    return true;
}

bool ReportEngine::Read(std::vector<Report::Block>* blocks)
{
    return Read(blocks, WorkDeadline(std::chrono::seconds(kReportSeconds)));
}

bool ReportEngine::Read(std::vector<Report::Block>* blocks, const WorkDeadline& deadline)
{
    document_.reset();
    lastError_.clear();
    blocks->clear();
    auto report = std::make_unique<Report::Template>();
    if (reportFile_.isEmpty()) {
        lastError_ = QStringLiteral("No report template was given.");
        return false;
    }
    if (!Report::LoadTemplate(reportFile_, report.get(), &lastError_, deadline)) {
        if (deadline.hasExpired())
            lastError_ = TooLong();
        return false;
    }
    if (windowTitle_.size() > kMaxValueCharacters) {
        lastError_ = QStringLiteral("The window title is longer than %1 characters.").arg(kMaxValueCharacters);
        return false;
    }

    Evaluator::Values mainValues;
    if (!FormulaValues(main_, report->main, &mainValues.formulas, &lastError_))
        return false;
    mainValues.dataFile = main_.dataFiles.value(0);

    Evaluator evaluator(*report, deadline, blocks);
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
    if (preview_)
        preview_->close();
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
    return Build() && Report::WritePdf(*document_, path, &lastError_);
}

QString ReportEngine::PlainText() const
{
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
