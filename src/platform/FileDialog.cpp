#include "platform/FileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QQueue>
#include <QStringList>

namespace FileDialog {

namespace {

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
        result.append(parts.at(i) + " (" + patterns + ")");
    }
    return result.join(QStringLiteral(";;"));
}

QString GetOpenFileName(const QString& title, const QString& filter, int filterIndex,
                        const QString& initialPath, QWidget* parent)
{
    QString answer;
    if (TakeTestAnswer({title, filter, false, initialPath}, &answer))
        return answer;
    const QString qtFilter = ToQtFilter(filter);
    QString selected = FilterAt(qtFilter, filterIndex);
    return QFileDialog::getOpenFileName(parent ? parent : QApplication::activeWindow(), title,
                                        initialPath, qtFilter, &selected);
}

QString GetSaveFileName(const QString& title, const QString& filter, const QString& defaultExtension,
                        bool overwritePrompt, const QString& initialPath, QWidget* parent)
{
    QString answer;
    if (TakeTestAnswer({title, filter, true, initialPath}, &answer))
        return answer;
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), title, initialPath,
                       ToQtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultExtension);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !overwritePrompt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

namespace Testing {

void Enable(std::function<void(const Shown&)> onUnexpected)
{
    TestHooks& hooks = Hooks();
    hooks.enabled = true;
    hooks.onUnexpected = std::move(onUnexpected);
    hooks.names.clear();
    hooks.shown.clear();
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
