#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// Open and save file dialogs. Filters are given as "Text (*.x)|*.x|All files(*.*)|*.*".
// An empty result means the user cancelled.
namespace FileDialog {

QString GetOpenFileName(const QString& title, const QString& filter, int filterIndex = 1,
                        const QString& initialPath = QString(), QWidget* parent = nullptr);

QString GetSaveFileName(const QString& title, const QString& filter, const QString& defaultExtension,
                        bool overwritePrompt, const QString& initialPath = QString(),
                        QWidget* parent = nullptr);

// "A (*.a)|*.a|B|*.b" -> "A (*.a) (*.a);;B (*.b)" for the platform dialog.
QString ToQtFilter(const QString& filter);

namespace Testing {

struct Shown {
    QString title;
    QString filter;
    bool save;
    QString initialPath;
};

// While enabled no dialog is shown: each call takes the next queued file name
// (an empty one cancels); a call with none queued is reported to onUnexpected.
void Enable(std::function<void(const Shown&)> onUnexpected);
void Disable();
void QueueFileName(const QString& path);
int PendingFileNames();
const QList<Shown>& ShownDialogs();

} // namespace Testing

} // namespace FileDialog
