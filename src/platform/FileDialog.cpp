#include "platform/FileDialog.h"

#include "core/AnalysisState.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QQueue>
#include <QStringList>

namespace FileDialog {

namespace {

QString& LastFolder()
{
    static QString folder;
    return folder;
}

// A chosen file's folder is where the next dialog starts.
QString Chosen(const QString& path)
{
    if (!path.isEmpty())
        LastFolder() = QFileInfo(path).absolutePath();
    return path;
}

// The folder of the most recent file of the settings, while it is there: where the user
// worked last, in an earlier run.
QString RecentFolder()
{
    for (const QString& path : AppSettings::Get().recentFiles) {
        if (path.isEmpty())
            continue;
        const QFileInfo folder(QFileInfo(path).absolutePath());
        return folder.isDir() ? folder.absoluteFilePath() : QString();
    }
    return QString();
}

struct TestHooks {
    bool enabled = false;
    std::function<void(const Testing::Shown&)> onUnexpected;
    QQueue<QString> names;
    QList<Testing::Shown> shown;
};

TestHooks& Hooks()
{
    static TestHooks hooks;
    return hooks;
}

bool TakeTestAnswer(const Testing::Shown& shown, QString* answer)
{
    TestHooks& hooks = Hooks();
    if (!hooks.enabled)
        return false;
    hooks.shown.append(shown);
    if (hooks.names.isEmpty()) {
        if (hooks.onUnexpected)
            hooks.onUnexpected(shown);
        *answer = QString();
    } else {
        *answer = hooks.names.dequeue();
    }
    return true;
}

QString FilterAt(const QString& qtFilter, int filterIndex)
{
    const QStringList filters = qtFilter.split(QStringLiteral(";;"));
    const int i = filterIndex - 1;
    return i >= 0 && i < filters.size() ? filters.at(i) : QString();
}

} // namespace

QString ToQtFilter(const QString& filter)
{
    const QStringList parts = filter.split('|');
    QStringList result;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(';', ' ');
        const QString text = parts.at(i).trimmed();
        const QString listed = QLatin1Char('(') + patterns + QLatin1Char(')');
        QString compact = text;
        compact.remove(QLatin1Char(' '));
        QString compactListed = listed;
        compactListed.remove(QLatin1Char(' '));
        result.append(compact.endsWith(compactListed) ? text : text + QLatin1Char(' ') + listed);
    }
    return result.join(QStringLiteral(";;"));
}

QString StartPath(const QString& initialPath)
{
    const QFileInfo given(initialPath);
    QString folder = LastFolder();
    if (folder.isEmpty() && !initialPath.isEmpty() && given.path() != QLatin1String("."))
        folder = given.absolutePath();
    if (folder.isEmpty())
        folder = RecentFolder();
    if (folder.isEmpty())
        folder = QDir::homePath();
    return given.fileName().isEmpty() ? folder : QDir(folder).filePath(given.fileName());
}

QString GetOpenFileName(const QString& title, const QString& filter, int filterIndex,
                        const QString& initialPath, QWidget* parent)
{
    const QString start = StartPath(initialPath);
    QString answer;
    if (TakeTestAnswer({title, filter, false, start}, &answer))
        return Chosen(answer);
    const QString qtFilter = ToQtFilter(filter);
    QString selected = FilterAt(qtFilter, filterIndex);
    return Chosen(QFileDialog::getOpenFileName(parent ? parent : QApplication::activeWindow(), title, start,
                                               qtFilter, &selected));
}

QString GetSaveFileName(const QString& title, const QString& filter, const QString& defaultExtension,
                        bool overwritePrompt, const QString& initialPath, QWidget* parent)
{
    const QString start = StartPath(initialPath);
    QString answer;
    if (TakeTestAnswer({title, filter, true, start}, &answer))
        return Chosen(answer);
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), title, start, ToQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultExtension);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !overwritePrompt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return Chosen(dialog.selectedFiles().constFirst());
}

namespace Testing {

void Enable(std::function<void(const Shown&)> onUnexpected)
{
    TestHooks& hooks = Hooks();
    hooks.enabled = true;
    hooks.onUnexpected = std::move(onUnexpected);
    hooks.names.clear();
    hooks.shown.clear();
    LastFolder().clear();
}

void Disable()
{
    Hooks() = TestHooks{};
}

void QueueFileName(const QString& path)
{
    Hooks().names.enqueue(path);
}

int PendingFileNames()
{
    return static_cast<int>(Hooks().names.size());
}

const QList<Shown>& ShownDialogs()
{
    return Hooks().shown;
}

} // namespace Testing

} // namespace FileDialog
