/*
 * Reads a line-based help file and shows its topics in one reusable window. ReadHelpFile accepts
 * the file only when its first line matches a fixed marker; it then splits the rest into a
 * contents section and numbered topics, skipping lines that start with ';'. Open reads the file
 * again on each request, creates the window if there is none, hands it the file and shows the
 * requested topic. TopicHtml renders a topic's body into HTML: lines starting with "- " become
 * list items, blank lines end paragraphs, and [[id|text]] becomes a topic: link. The window
 * follows those links itself and keeps a history of topic ids for Back.
 */
#include "platform/HelpViewer.h"

#include "core/TextFile.h"
#include "platform/DisplayWindows.h"
#include "platform/Forms.h"

#include <QHBoxLayout>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace HelpViewer {

namespace {

const QString kMagic = QStringLiteral("ZELK Help File");

// The help window: one per process, reused for every request.
class HelpWindow : public QWidget {
public:
    explicit HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
    {
        setObjectName(QStringLiteral("HelpWindow"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("ZELK Help"));
        text_ = new QTextBrowser(this);
        text_->setObjectName(QStringLiteral("HelpText"));
        text_->setAccessibleName(QStringLiteral("Help topic"));
        // The browser does not navigate by itself; anchorClicked below handles links, and only
        // those with the topic: scheme.
        text_->setOpenLinks(false);
        auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
        contents->setObjectName(QStringLiteral("btnContents"));
        back_ = new QPushButton(QStringLiteral("&Back"), this);
        back_->setObjectName(QStringLiteral("btnBack"));
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(contents);
        buttons->addWidget(back_);
        buttons->addStretch();
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(text_);
        resize(560, 480);
        zelk::Display::CloseOnEscape(this);

        // Topic ids parsed from the file are digits only, so -1 is never among them and always
        // falls back to the contents.
        connect(contents, &QPushButton::clicked, this, [this] { Show(-1, true); });
        connect(back_, &QPushButton::clicked, this, [this] {
            if (history_.isEmpty())
                return;
            // The popped id is shown with remember false, so going back does not push it onto the
            // history again.
            const int id = history_.takeLast();
            Show(id, false);
        });
        connect(text_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
            if (url.scheme() == QStringLiteral("topic"))
                Show(url.path().toInt(), true);
        });
    }

    void SetFile(const HelpFile& file) { file_ = file; }

    void Show(int contextId, bool remember)
    {
        // An id that is not in the file falls back to the contents.
        const Topic& topic = file_.topics.contains(contextId) ? file_.topics[contextId] : file_.contents;
        // Nothing is pushed before the window is first shown, or when the same topic is shown
        // again. Example: with 5 shown, a link to 7 makes the history [5]; Back shows 5 and
        // empties it.
        if (remember && shown_ != topic.contextId && isVisible())
            history_.append(shown_);
        shown_ = topic.contextId;
        back_->setEnabled(!history_.isEmpty());
        setWindowTitle(QStringLiteral("ZELK Help - ") + topic.title);
        text_->setHtml(TopicHtml(topic));
    }

    int Shown() const { return shown_; }

private:
    HelpFile file_;
    QTextBrowser* text_;
    QPushButton* back_;
    QList<int> history_;
    int shown_ = -1;
};

QPointer<HelpWindow>& TheWindow()
{
    // The pointer becomes null once the window closes, because it deletes itself on close; the
    // next Open then creates a new window.
    static QPointer<HelpWindow> window;
    return window;
}

bool Open(const QString& helpFile, int contextId)
{
    const HelpFile file = ReadHelpFile(helpFile);
    if (!file.valid)
        return false;
    QPointer<HelpWindow>& window = TheWindow();
    if (!window) {
        QMdiArea* area = Forms::MdiArea();
        window = new HelpWindow(area ? area->window() : nullptr);
    }
    window->SetFile(file);
    window->Show(contextId, true);
    // The window is placed only when it is not yet shown, so a window the user has moved stays
    // where it is.
    if (!window->isVisible())
        zelk::Display::PlaceBesideCaller(window);
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

QString InlineHtml(const QString& text)
{
    // Example: "See [[12|Units]]." becomes See <a href="topic:12">Units</a>. The text around the
    // link is HTML-escaped.
    static const QRegularExpression link(QStringLiteral(R"(\[\[(\d+)\|([^\]]*)\]\])"));
    QString html;
    qsizetype last = 0;
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        html += text.mid(last, match.capturedStart() - last).toHtmlEscaped();
        html += QStringLiteral("<a href=\"topic:%1\">%2</a>").arg(match.captured(1), match.captured(2).toHtmlEscaped());
        last = match.capturedEnd();
    }
    html += text.mid(last).toHtmlEscaped();
    return html;
}

} // namespace

HelpFile ReadHelpFile(const QString& path)
{
    HelpFile file;
    // Sixty times the shipped file: a larger one is not read.
    constexpr qint64 kMaxHelpBytes = 1024 * 1024;
    bool ok = false;
    const QStringList lines = TextFile::ReadLines(path, kMaxHelpBytes, &ok);
    // An unreadable, empty or unmarked file is returned before valid is set.
    if (!ok || lines.isEmpty() || lines.first().trimmed() != kMagic)
        return file;
    static const QRegularExpression topicLine(QStringLiteral(R"(^#topic\s+(\d+)\s+(.*)$)"));
    Topic* current = nullptr;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.startsWith(';'))
            continue;
        // "#contents" has nine characters; the rest of the line is the title.
        if (line.startsWith(QStringLiteral("#contents"))) {
            file.contents.title = line.mid(9).trimmed();
            current = &file.contents;
            continue;
        }
        if (const QRegularExpressionMatch match = topicLine.match(line); match.hasMatch()) {
            const int id = match.captured(1).toInt();
            // A repeated id reuses the same entry: its title is replaced and the new lines are
            // appended to its old body.
            Topic& topic = file.topics[id];
            topic.contextId = id;
            topic.title = match.captured(2).trimmed();
            current = &topic;
            continue;
        }
        // Lines that come before the first heading are dropped.
        if (current)
            current->body += line + '\n';
    }
    // A file with topics but no titled contents is rejected.
    file.valid = !file.contents.title.isEmpty();
    return file;
}

QString TopicHtml(const Topic& topic)
{
    QString html = QStringLiteral("<h2>") + topic.title.toHtmlEscaped() + QStringLiteral("</h2>");
    bool inList = false;
    QString paragraph;
    const auto flush = [&] {
        if (!paragraph.isEmpty())
            html += QStringLiteral("<p>") + InlineHtml(paragraph.trimmed()) + QStringLiteral("</p>");
        paragraph.clear();
    };
    for (const QString& line : topic.body.split('\n')) {
        const QString trimmed = line.trimmed();
        // Any line that is not a list item closes an open list before it is handled as paragraph
        // text or a blank.
        if (trimmed.startsWith(QStringLiteral("- "))) {
            flush();
            if (!inList)
                html += QStringLiteral("<ul>");
            inList = true;
            html += QStringLiteral("<li>") + InlineHtml(trimmed.mid(2)) + QStringLiteral("</li>");
            continue;
        }
        if (inList) {
            html += QStringLiteral("</ul>");
            inList = false;
        }
        if (trimmed.isEmpty())
            flush();
        else
            paragraph += trimmed + ' ';
    }
    // Closes a last paragraph or list that no blank line ended.
    flush();
    if (inList)
        html += QStringLiteral("</ul>");
    return html;
}

bool ShowContents(const QString& helpFile)
{
    return Open(helpFile, -1);
}

bool ShowTopic(const QString& helpFile, int contextId)
{
    return Open(helpFile, contextId);
}

QWidget* Window()
{
    return TheWindow().data();
}

int ShownContextId()
{
    return TheWindow() ? TheWindow()->Shown() : -1;
}

} // namespace HelpViewer
