/*
 * Turns a report template into a Template in two passes. ReadLines first flattens the text and its
 * includes into one list of trimmed lines, dropping blanks and "#" comments. Each line is tagged
 * with its file and line number, and reading stays within byte, line, include-depth and deadline
 * bounds. Parser then walks that list once with a single shared position, reading one main report
 * and any named subreports, each a nested list of items closed by "end". Inserts are checked only
 * after every section is read, so a subreport may be defined after the main report that inserts
 * it.
 */
#include "platform/report/ReportTemplate.h"

#include "core/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace Report {

namespace {

// The template itself is depth 0 and an include at depth 8 fails, so includes nest at most eight
// files below the template.
constexpr int kMaxIncludeDepth = 8;
// Bounds that keep any template, however made, from exhausting time or memory: the bytes
// read for a template with all its includes (a file included twice is read twice), its
// lines, and how deeply "when" blocks nest.
constexpr qint64 kMaxBytes = 1024 * 1024;
// What an include takes from the bytes besides its file's: finding and opening a file costs
// far more than its bytes when it is small, so even empty includes run out soon.
constexpr qint64 kIncludeBytes = 1024;
constexpr qsizetype kMaxLines = 100000;
constexpr int kMaxNesting = 32;

// The file name is the bare include name, or "template" for text given to ParseTemplate, so an
// error points into the file that holds the line.
struct SourceLine {
    QString text;
    QString file;
    int number = 0;
};

QString Where(const SourceLine& line)
{
    return QStringLiteral("%1 line %2").arg(line.file).arg(line.number);
}

// A letter or underscore, then letters, digits or underscores: "a1" and "_n" pass, "1a" and "a-b"
// fail.
bool IsName(const QString& text)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.match(text).hasMatch();
}

// Included files come from the template's own folder only.
bool IsPlainFileName(const QString& text)
{
    // No slash or backslash can occur and the first character cannot be ".", so "..", "../x" and
    // hidden names fail, while "parts.txt" passes.
    static const QRegularExpression file(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
    return file.match(text).hasMatch();
}

QString OverBudget()
{
    return QStringLiteral("brings the template with its includes over %1 bytes (an include counts %2 bytes besides its "
                          "file's)")
        .arg(kMaxBytes)
        .arg(kIncludeBytes);
}

// The text of a regular file of at most *budget bytes, which it takes from the budget; a
// link may point to one, but only to one inside folder (the template's own), so no device,
// pipe or outside file is read.
bool ReadFileText(const QString& path, const QString& folder, qint64* budget, QString* text, QString* problem)
{
    // Folder is empty only for the top template, which skips the inside-folder check.
    const QFileInfo info(path);
    if (!info.isFile()) {
        *problem = QStringLiteral("is not a file that can be read");
        return false;
    }
    if (!folder.isEmpty()) {
        // The added slash keeps a sibling such as "/a/reports2" from matching folder "/a/reports".
        // A folder whose canonical path comes back empty leaves "/", which the size check rejects.
        const QString inside = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
        if (inside.size() < 2 || !info.canonicalFilePath().startsWith(inside)) {
            *problem = QStringLiteral("lies outside the template's folder");
            return false;
        }
    }
    // The template itself has the whole budget; its includes share what it leaves.
    const QString tooLarge = *budget < kMaxBytes ? OverBudget() : QStringLiteral("is larger than %1 bytes").arg(kMaxBytes);
    const std::optional<QByteArray> bytes = TextFile::ReadBytes(path, *budget);
    // A failed read is reported as too large when the file's size exceeds the budget left, and
    // otherwise as unreadable.
    if (!bytes) {
        *problem = QFileInfo(path).size() > *budget ? tooLarge : QStringLiteral("is not a file that can be read");
        return false;
    }
    *budget -= bytes->size();
    *text = QString::fromUtf8(*bytes);
    return true;
}

// Appends this file's lines to *lines with each include's lines spliced in at its place, recursing
// one depth per include. The budget and the list are shared by every level.
bool ReadLines(const QString& text, const QString& fileName, const QString& folder, int depth, qint64* budget,
               const WorkDeadline& deadline, QList<SourceLine>* lines, QString* error)
{
    // Splitting on "\n" and dropping a trailing "\r" reads both LF and CRLF files. Numbers count
    // from 1 within this file only.
    const QStringList raw = text.split(QLatin1Char('\n'));
    for (int i = 0; i < raw.size(); ++i) {
        // Checked before each line, so nested includes are checked too as the recursion reads
        // them.
        if (deadline.hasExpired()) {
            *error = QStringLiteral("the template is not read in time");
            return false;
        }
        QString line = raw.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        const SourceLine here{trimmed, fileName, i + 1};
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        // Only a first space-separated word exactly "include" starts an include. "includes x", or
        // "include" followed by a tab, stays an ordinary line.
        if (trimmed.section(QLatin1Char(' '), 0, 0) != QLatin1String("include")) {
            lines->append(here);
            continue;
        }
        // Seven characters is the length of "include".
        const QString name = trimmed.mid(7).trimmed();
        if (!IsPlainFileName(name)) {
            *error = Where(here) + QStringLiteral(": an include names a file of the template's folder");
            return false;
        }
        if (depth >= kMaxIncludeDepth) {
            *error = Where(here) + QStringLiteral(": includes nest too deeply");
            return false;
        }
        // The fixed charge comes before the file's own bytes. With 1,500 bytes left, an include
        // leaves 476 for its file; with 900 left, it fails here.
        if (*budget < kIncludeBytes) {
            *error = Where(here) + QStringLiteral(": the included file %1 ").arg(name) + OverBudget();
            return false;
        }
        *budget -= kIncludeBytes;
        QString included, problem;
        // Text parsed without a folder cannot include anything.
        if (folder.isEmpty() || !ReadFileText(QDir(folder).filePath(name), folder, budget, &included, &problem)) {
            *error = Where(here) + QStringLiteral(": the included file %1 %2")
                                       .arg(name, folder.isEmpty() ? QStringLiteral("cannot be read") : problem);
            return false;
        }
        if (!ReadLines(included, name, folder, depth + 1, budget, deadline, lines, error))
            return false;
    }
    // The list is shared, so this bounds the total. It is checked on return from each file, after
    // that file's lines are already in.
    if (lines->size() > kMaxLines) {
        *error = QStringLiteral("the template with its includes has more than %1 lines").arg(kMaxLines);
        return false;
    }
    return true;
}

// The lines are already trimmed, so the first word is the text up to the first space.
QString Keyword(const QString& line)
{
    return line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

// For "column 25 Unit price" this gives "25 Unit price"; a one-word line gives an empty string.
QString Rest(const QString& line)
{
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : line.mid(blank + 1).trimmed();
}

// pos_ is shared by Run, ReadItems and ReadTable: each consumes lines up to its own "end" and
// leaves pos_ after it. section_ names the section being read, for formula lookups and the insert
// rule.
class Parser {
public:
    Parser(const QList<SourceLine>& lines, Template* result, QString* error)
        : lines_(lines), result_(result), error_(error)
    {
    }

    bool Run()
    {
        bool haveMain = false;
        while (pos_ < lines_.size()) {
            const SourceLine& line = lines_.at(pos_++);
            const QString keyword = Keyword(line.text);
            if (keyword == QLatin1String("report")) {
                if (haveMain)
                    return Fail(line, QStringLiteral("a second main report"));
                haveMain = true;
                if (!ReadSection(&result_->main))
                    return false;
            } else if (keyword == QLatin1String("subreport")) {
                Section section;
                section.name = Rest(line.text);
                if (section.name.isEmpty())
                    return Fail(line, QStringLiteral("a subreport needs a name"));
                if (result_->Subreport(section.name))
                    return Fail(line, QStringLiteral("a second subreport named \"%1\"").arg(section.name));
                if (!ReadSection(&section))
                    return false;
                result_->subreports.push_back(std::move(section));
            } else {
                return Fail(line, QStringLiteral("\"%1\" outside a report or subreport").arg(keyword));
            }
        }
        if (!haveMain) {
            *error_ = QStringLiteral("the template has no main report");
            return false;
        }
        // Only the main report's items are checked, since an insert in a subreport is rejected
        // while it is read.
        return CheckInserts(result_->main.items);
    }

private:
    bool Fail(const SourceLine& line, const QString& problem)
    {
        *error_ = Where(line) + QStringLiteral(": ") + problem;
        return false;
    }

    bool ReadSection(Section* section)
    {
        section_ = section;
        const SourceLine& start = lines_.at(pos_ - 1);
        if (!ReadItems(&section->items, /*inWhen*/ false, nullptr))
            return false;
        // ReadItems sets pos_ to one past the list when the lines run out. That is how a missing
        // "end" differs from an "end" on the last line.
        if (pos_ > lines_.size())
            return Fail(start, QStringLiteral("the section has no \"end\""));
        return true;
    }

    // Reads items up to "end" (and, inside a when, "else"); *endedWithElse tells which.
    bool ReadItems(Items* items, bool inWhen, bool* endedWithElse)
    {
        while (pos_ < lines_.size()) {
            const SourceLine& line = lines_.at(pos_++);
            const QString keyword = Keyword(line.text);
            const QString rest = Rest(line.text);
            Item item;
            item.line = line.number;
            if (keyword == QLatin1String("end")) {
                if (endedWithElse)
                    *endedWithElse = false;
                return true;
            }
            if (keyword == QLatin1String("else")) {
                // Only a call with inWhen true gets here, and those calls pass a non-null
                // endedWithElse.
                if (!inWhen)
                    return Fail(line, QStringLiteral("\"else\" outside \"when\""));
                *endedWithElse = true;
                return true;
            }
            if (keyword == QLatin1String("formula")) {
                // Declared checks only the formulas seen so far in this section, so a formula must
                // be declared above its first use.
                if (inWhen || !IsName(rest))
                    return Fail(line, QStringLiteral("a formula is declared by a plain name at the section's top level"));
                if (section_->formulas.contains(rest))
                    return Fail(line, QStringLiteral("formula \"%1\" is declared twice").arg(rest));
                section_->formulas << rest;
                continue;
            }
            if (keyword == QLatin1String("heading") || keyword == QLatin1String("text")) {
                item.kind = keyword == QLatin1String("heading") ? Item::Kind::Heading : Item::Kind::Text;
                item.text = rest;
                QString problem;
                const QStringList pieces = SplitMarks(rest, &problem);
                if (!problem.isEmpty())
                    return Fail(line, problem);
                // SplitMarks alternates literal text and marks, so the odd indexes are the names
                // inside braces. "Total {sum} of {n}" gives "Total ", "sum", " of ", "n", "".
                for (int i = 1; i < pieces.size(); i += 2)
                    if (!Declared(pieces.at(i), line))
                        return false;
            } else if (keyword == QLatin1String("blank")) {
                item.kind = Item::Kind::Blank;
            } else if (keyword == QLatin1String("insert")) {
                if (!section_->name.isEmpty())
                    return Fail(line, QStringLiteral("only the main report inserts subreports"));
                if (rest.isEmpty())
                    return Fail(line, QStringLiteral("\"insert\" needs a subreport name"));
                item.kind = Item::Kind::Insert;
                item.text = rest;
            } else if (keyword == QLatin1String("when")) {
                item.kind = Item::Kind::When;
                if (!ReadCondition(rest, &item, line))
                    return false;
                // Checked after the condition, so a bad condition is reported before too deep a
                // nesting.
                if (nesting_ >= kMaxNesting)
                    return Fail(line, QStringLiteral("\"when\" blocks nest more than %1 deep").arg(kMaxNesting));
                ++nesting_;
                bool sawElse = false;
                // The then-branch stops at "else" or "end". After "else", the otherwise-branch is
                // read with inWhen false, so a second "else" fails, and its "end" closes the whole
                // when.
                const bool read = ReadItems(&item.then, true, &sawElse)
                                  && (!sawElse || ReadItems(&item.otherwise, false, nullptr));
                --nesting_;
                if (!read)
                    return false;
            } else if (keyword == QLatin1String("table")) {
                item.kind = Item::Kind::Table;
                if (!ReadTable(&item.table, line))
                    return false;
            } else {
                return Fail(line, QStringLiteral("unknown keyword \"%1\"").arg(keyword));
            }
            items->push_back(std::move(item));
        }
        pos_ = lines_.size() + 1;   // ran out of lines before "end"
        return true;
    }

    bool ReadCondition(const QString& rest, Item* item, const SourceLine& line)
    {
        // "status <> closed" gives formula "status", equal false and value "closed". "a=b" needs
        // no spaces, and the value may be empty.
        static const QRegularExpression condition(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\s*(<>|=)\\s*(.*)$"));
        const QRegularExpressionMatch match = condition.match(rest);
        if (!match.hasMatch())
            return Fail(line, QStringLiteral("\"when\" needs a formula, \"=\" or \"<>\" and a value"));
        item->formula = match.captured(1);
        item->equal = match.captured(2) == QLatin1String("=");
        item->value = match.captured(3);
        return Declared(item->formula, line);
    }

    bool ReadTable(Table* table, const SourceLine& start)
    {
        // The small tolerance lets widths such as 33.3, 33.3 and 33.4, whose floating-point sum
        // may land just over 100, still pass.
        double total = 0.0;
        while (pos_ < lines_.size()) {
            const SourceLine& line = lines_.at(pos_++);
            const QString keyword = Keyword(line.text);
            const QString rest = Rest(line.text);
            if (keyword == QLatin1String("end")) {
                if (table->query.isEmpty() || table->columns.isEmpty())
                    return Fail(start, QStringLiteral("a table needs a query and at least one column"));
                // Every "?" character in the joined query is counted, including any inside quoted
                // text.
                if (table->query.count(QLatin1Char('?')) != table->binds.size())
                    return Fail(start, QStringLiteral("the query's \"?\" marks and the binds differ in number"));
                return true;
            }
            if (keyword == QLatin1String("query")) {
                // A long statement continues on further "query" lines.
                if (table->query.isEmpty() && !rest.startsWith(QLatin1String("select"), Qt::CaseInsensitive)
                    && !rest.startsWith(QLatin1String("with"), Qt::CaseInsensitive))
                    return Fail(line, QStringLiteral("a table's query is a SELECT statement"));
                // Continuation lines are joined with one space.
                table->query += (table->query.isEmpty() ? QString() : QStringLiteral(" ")) + rest;
            } else if (keyword == QLatin1String("bind")) {
                if (!Declared(rest, line))
                    return false;
                table->binds << rest;
            } else if (keyword == QLatin1String("column") || keyword == QLatin1String("value")) {
                bool ok = false;
                Column column;
                column.computed = keyword == QLatin1String("value");
                // The first word is the width and the rest is the title: "column 25 Name" gives
                // width 25 and title "Name". A "value" line marks the column as computed.
                column.width = rest.section(QLatin1Char(' '), 0, 0).toDouble(&ok);
                column.title = Rest(rest);
                if (!ok || !std::isfinite(column.width) || column.width < kMinColumnWidth)
                    return Fail(line, QStringLiteral("a column's width is a number of at least %1 (percent of the text width)")
                                          .arg(kMinColumnWidth));
                total += column.width;
                if (total > 100.0 + 1e-9)
                    return Fail(line, QStringLiteral("the columns of a table are at most 100 percent of the text width in all"));
                table->columns << column;
            } else if (keyword == QLatin1String("empty")) {
                table->empty = rest;
            } else {
                return Fail(line, QStringLiteral("unknown table keyword \"%1\"").arg(keyword));
            }
        }
        return Fail(start, QStringLiteral("the table has no \"end\""));
    }

    bool Declared(const QString& formula, const SourceLine& line)
    {
        // The name must be well formed and already declared in the current section.
        if (IsName(formula) && section_->formulas.contains(formula))
            return true;
        return Fail(line, QStringLiteral("formula \"%1\" is not declared before its use").arg(formula));
    }

    bool CheckInserts(const Items& items)
    {
        for (const Item& item : items) {
            // Recurses into both branches of every when, however deep.
            if (item.kind == Item::Kind::Insert && !result_->Subreport(item.text)) {
                *error_ = QStringLiteral("the main report inserts \"%1\", which the template does not define")
                              .arg(item.text);
                return false;
            }
            if (item.kind == Item::Kind::When && (!CheckInserts(item.then) || !CheckInserts(item.otherwise)))
                return false;
        }
        return true;
    }

    const QList<SourceLine>& lines_;
    Template* result_;
    QString* error_;
    Section* section_ = nullptr;
    qsizetype pos_ = 0;
    int nesting_ = 0;
};

} // namespace

// Run rejects a repeated name, so at most one section matches.
const Section* Template::Subreport(const QString& name) const
{
    for (const Section& section : subreports)
        if (section.name == name)
            return &section;
    return nullptr;
}

// "{{" and "}}" give literal braces. A "{" up to the next "}" is a mark, trimmed, and a lone "}"
// stays literal. The list has an odd count, literal first and last: "a {{b}} {x}" gives "a {b} ",
// "x", "". An unclosed "{" returns an empty list and sets *error.
QStringList SplitMarks(const QString& line, QString* error)
{
    QStringList pieces;
    QString literal;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('}') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('}')) {
            literal += c;
            ++i;
            continue;
        }
        if (c != QLatin1Char('{')) {
            literal += c;
            continue;
        }
        if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('{')) {
            literal += c;
            ++i;
            continue;
        }
        const qsizetype close = line.indexOf(QLatin1Char('}'), i + 1);
        if (close < 0) {
            *error = QStringLiteral("a \"{\" without its \"}\"");
            return {};
        }
        pieces << literal << line.mid(i + 1, close - i - 1).trimmed();
        literal.clear();
        i = close;
    }
    pieces << literal;
    return pieces;
}

bool ParseTemplate(const QString& text, const QString& folder, Template* result, QString* error)
{
    *result = Template();
    QList<SourceLine> lines;
    // The text's UTF-8 size comes off the budget first, so includes share only what the text
    // leaves.
    qint64 budget = kMaxBytes - text.toUtf8().size();
    if (budget < 0) {
        *error = QStringLiteral("the template is larger than %1 bytes").arg(kMaxBytes);
        return false;
    }
    // The default WorkDeadline is passed here instead of a caller's deadline.
    if (!ReadLines(text, QStringLiteral("template"), folder, 0, &budget, WorkDeadline(), &lines,
                   error))
        return false;
    return Parser(lines, result, error).Run();
}

bool LoadTemplate(const QString& path, Template* result, QString* error, const WorkDeadline& deadline)
{
    QString text, problem;
    qint64 budget = kMaxBytes;
    if (!ReadFileText(path, QString(), &budget, &text, &problem)) {
        *error = QStringLiteral("The report template %1 cannot be read: it %2.").arg(QDir::toNativeSeparators(path), problem);
        return false;
    }
    *result = Template();
    QList<SourceLine> lines;
    const QFileInfo info(path);
    // Includes are looked up in the template's absolute folder, which also bounds where links may
    // point.
    if (!ReadLines(text, info.fileName(), info.absolutePath(), 0, &budget, deadline, &lines, &problem)
        || !Parser(lines, result, &problem).Run()) {
        // Once the deadline has passed, any failure is reported as running out of time, even one
        // the Parser found.
        if (deadline.hasExpired()) {
            *error = QStringLiteral("The report template %1 is not read in time.").arg(info.fileName());
            return false;
        }
        *error = QStringLiteral("The report template %1 is not valid: %2.").arg(info.fileName(), problem);
        return false;
    }
    return true;
}

} // namespace Report
