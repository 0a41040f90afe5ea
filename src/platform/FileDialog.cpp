#include "platform/FileDialog.h"

#include "core/AnalysisState.h"
#include "platform/ModalAnswer.h"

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

// In tests the dialog is shown as to a user and answered from inside once it has the
// keyboard: the control that had the keyboard loses it as it does on a desktop. False when
// tests are not answering dialogs.
bool AnswerInTest(QFileDialog& dialog, const Testing::Shown& shown, QString* answer)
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
    // The dialog's own checks of the name (a file to replace, one that is missing) are the
    // program's to make, not the dialog's: it only has to be there and be closed.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const bool accept = !answer->isEmpty();
    ModalAnswer::Exec(
        &dialog, [&dialog, accept] { static_cast<QDialog&>(dialog).done(accept ? QDialog::Accepted : QDialog::Rejected); },
        [](const QString& fault) { qWarning("%s", qPrintable(fault)); });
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
    const QString qtFilter = ToQtFilter(filter);
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), title, start, qtFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (const QString selected = FilterAt(qtFilter, filterIndex); !selected.isEmpty())
        dialog.selectNameFilter(selected);
    QString answer;
    if (AnswerInTest(dialog, {title, filter, false, start}, &answer))
        return Chosen(answer);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return Chosen(dialog.selectedFiles().constFirst());
}

QString GetSaveFileName(const QString& title, const QString& filter, const QString& defaultExtension,
                        bool overwritePrompt, const QString& initialPath, QWidget* parent)
{
    const QString start = StartPath(initialPath);
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), title, start, ToQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultExtension);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !overwritePrompt);
    QString answer;
    if (AnswerInTest(dialog, {title, filter, true, start}, &answer))
        return Chosen(answer);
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
