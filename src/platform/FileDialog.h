#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// Open and save file dialogs. Filters are given as "Text (*.x)|*.x|All files(*.*)|*.*".
// An empty result means the user cancelled.
//
// Every dialog starts in the folder of the file chosen last in any of them (Open, Save As,
// Export); before the first choice in the folder of initialPath when it names one, else in
// the folder of the most recent file of the recent-file list (kept in the settings file
// from run to run) while that folder exists, else in the user's home folder. The file
// name of initialPath is suggested.
namespace FileDialog {

QString GetOpenFileName(const QString& title, const QString& filter, int filterIndex = 1,
                        const QString& initialPath = QString(), QWidget* parent = nullptr);

QString GetSaveFileName(const QString& title, const QString& filter, const QString& defaultExtension,
                        bool overwritePrompt, const QString& initialPath = QString(),
                        QWidget* parent = nullptr);

// Where a dialog given initialPath starts, folder and suggested name, as above.
QString StartPath(const QString& initialPath);

// "A (*.a)|*.a|B|*.b" -> "A (*.a);;B (*.b)" for the platform dialog: a text that already
// ends with its patterns keeps them once.
QString ToQtFilter(const QString& filter);

namespace Testing {

struct Shown {
    QString title;
    QString filter;
    bool save;
    QString initialPath;   // where the dialog starts (StartPath)
};

// While enabled every dialog is recorded and shown as it is to a user, and answered from
// inside it once it has the keyboard by the next queued file name (an empty one cancels); a
// dialog with none queued is reported to onUnexpected and cancelled. Enabling forgets the
// folder used last.
void Enable(std::function<void(const Shown&)> onUnexpected);
void Disable();
void QueueFileName(const QString& path);
int PendingFileNames();
const QList<Shown>& ShownDialogs();

} // namespace Testing

} // namespace FileDialog
