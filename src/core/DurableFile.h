#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Files that must be whole on disk before anything points at them: every step is
// checked (write, flush, sync, close), so a full device or an I/O error is reported
// instead of leaving a short or empty file behind a successful answer.
namespace DurableFile {

// Writes bytes to path (replacing its content) and flushes it; with sync it also waits
// until the device holds it.
bool WriteAll(const QString& path, const QByteArray& bytes, QString* error = nullptr, bool sync = true);
// Copies the plain file at from to a new file at to (replacing what is there) and syncs it; on
// failure error holds the reason.
bool Copy(const QString& from, const QString& to, QString* error = nullptr);
// Syncs a file that was written by other means (a database closed by its driver).
bool Sync(const QString& path, QString* error = nullptr);
// Syncs the folder's entries, so that a rename or removal in it survives a power loss.
bool SyncFolder(const QString& folder);
// Renames from over to (an atomic replacement on one file system) and syncs the folder;
// on failure error holds the system's reason.
bool Replace(const QString& from, const QString& to, QString* error = nullptr);
// Gives the file at from a second name, to (where nothing may be); on failure error holds the
// system's reason.
bool Link(const QString& from, const QString& to, QString* error = nullptr);

namespace Testing {
// While set, a write to a path for which fault returns true fails as on a full
// device (null restores normal writing).
void SetWriteFault(std::function<bool(const QString& path)> fault);
// While set, a rename to a path for which fault returns true fails as on an I/O error
// (null restores normal renaming).
void SetRenameFault(std::function<bool(const QString& to)> fault);
// While set, a link to a path for which fault returns the error number fails with it (0 lets
// it be made; null restores normal linking).
void SetLinkFault(std::function<int(const QString& to)> fault);
} // namespace Testing

} // namespace DurableFile
