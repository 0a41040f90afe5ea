#include "shell/AnalysisCommands.h"

#include "core/AnalysisState.h"
#include "core/Database.h"
#include "core/RunInputs.h"
#include "core/SavedAnalysis.h"
#include "platform/BusyPointer.h"
#include "platform/DataGrid.h"
#include "platform/FileDialog.h"
#include "platform/Forms.h"
#include "platform/MessageBox.h"
#include "shell/SettingsCommands.h"
#include "shell/frmMain.h"

#include <QFileInfo>

// The Open and Save commands: the saved-analysis format does the work, these ask and tell.
namespace Analysis {

namespace {

void ShowCompanionMissing(const QString& companion)
{
    MessageBox::Show(QStringLiteral("Unable to locate and open the Access database file (") + companion +
                         QStringLiteral(")."),
                     MessageBox::Buttons::Ok, QStringLiteral("Cannot Open File"), MessageBox::Icon::Critical);
}

// A companion that is there but cannot be loaded: the reason is a clause.
void ShowCompanionUnreadable(const QString& companion, const QString& reason)
{
    MessageBox::Show(QStringLiteral("Unable to open the Access database file (") + companion + QStringLiteral("): ") +
                         reason,
                     MessageBox::Buttons::Ok, QStringLiteral("Cannot Open File"), MessageBox::Icon::Critical);
}

// A file that decides whether the pair belongs together cannot be read: nothing was changed.
void ShowCannotReadNow(const QString& path, const QString& reason)
{
    MessageBox::Show(QStringLiteral("The analysis (") + path + QStringLiteral(") cannot be read now.\r\n") + reason +
                         QStringLiteral("\r\nIts files are left as they are; open it again once they can be read."),
                     MessageBox::Buttons::Ok, QStringLiteral("Cannot Open File"), MessageBox::Icon::Critical);
}

void ShowUnrecognizedFormat()
{
    MessageBox::Show(QStringLiteral("That file does not appear to be a valid ZELK evaluation file."),
                     MessageBox::Buttons::Ok, QStringLiteral("Unrecognized File Format"),
                     MessageBox::Icon::Information);
}

void ShowFileUnreadable(const QString& path, const QString& reason)
{
    MessageBox::Show(QStringLiteral("Unable to open the file (") + path + QStringLiteral("): ") + reason,
                     MessageBox::Buttons::Ok, QStringLiteral("Cannot Open File"), MessageBox::Icon::Critical);
}

void ShowCompanionMismatch(const QString& path, const QString& companion)
{
    MessageBox::Show(QStringLiteral("The Access database file (") + companion +
                         QStringLiteral(") was not saved together with the file (") + path +
                         QStringLiteral("), so the analysis cannot be opened from them."),
                     MessageBox::Buttons::Ok, QStringLiteral("Cannot Open File"), MessageBox::Icon::Critical);
}

void ShowSaveFailed(const QString& path, const QString& reason, bool previousUnchanged = true)
{
    const QString after =
        previousUnchanged
            ? QStringLiteral("Any file saved there before is unchanged.")
            : QStringLiteral("The files that complete this save or the one before it are kept beside it; "
                             "the next open or save of the file puts them in place.");
    MessageBox::Show(QStringLiteral("The analysis could not be saved as (") + path + QStringLiteral(").\r\n") +
                         reason + QStringLiteral("\r\n") + after,
                     MessageBox::Buttons::Ok, QStringLiteral("Cannot Save File"), MessageBox::Icon::Critical);
}

// The files hold the inputs of the last run, but the analysis's own could not go back to them.
void ShowInputsKept(const QString& path, const QString& reason)
{
    MessageBox::Show(QStringLiteral("The analysis was saved as (") + path +
                         QStringLiteral(") with the inputs of the last run.\r\n") + reason +
                         QStringLiteral("\r\nThe inputs stay as typed here; they are not in the saved file."),
                     MessageBox::Buttons::Ok, QStringLiteral("Inputs Not Returned"), MessageBox::Icon::Warning);
}

bool AskToSaveWithLastRunInputs()
{
    const QString text =
        QStringLiteral("Changes to this scenario have been made since the last time KRUVASK was run.  ") +
        QStringLiteral("The file may not be saved in this state.  If you continue with ") +
        QStringLiteral("the save operation, all inputs will be returned to the values ") +
        QStringLiteral("assigned the last time KRUVASK was initiated.") + QStringLiteral("\r\n\r\n") +
        QStringLiteral("Do you still want to save this file?");
    return MessageBox::Show(text, MessageBox::Buttons::YesNo, QStringLiteral("Changes Will Not Be Saved"),
                            MessageBox::Icon::Question) == MessageBox::Answer::Yes;
}

enum class ChangedFileAnswer { SaveOver, SaveAs, Cancel };

// Another program saved the file since this one opened or last saved it, or the companion
// that the save would replace was last saved with another file that shares it: as an editor
// asks about a file changed on disk, nothing of another save is replaced unasked.
ChangedFileAnswer AskToSaveOverChangedFile(const QString& path, const SaveResult& found)
{
    const QString choices = QStringLiteral("You can save this analysis over it, save it under another name, or "
                                           "cancel the save.");
    const QString text =
        found.companionOf.isEmpty()
            ? QStringLiteral("%1 was changed by another program since you opened or last saved it.\r\n\r\n"
                             "If you save over it, the changes made by the other program will be lost. ")
                      .arg(QFileInfo(path).fileName()) +
                  choices
            : QStringLiteral("%1, the database file of %2, also belongs to %3.\r\n\r\n"
                             "If you save over it, %3 will no longer open. ")
                      .arg(QFileInfo(CompanionPath(path)).fileName(), QFileInfo(path).fileName(),
                           QFileInfo(found.companionOf).fileName()) +
                  choices;
    const MessageBox::ButtonTexts buttons{QStringLiteral("&Save Over"), QStringLiteral("Save &As..."),
                                          QStringLiteral("Cancel")};
    const QString title =
        found.companionOf.isEmpty() ? QStringLiteral("File Changed") : QStringLiteral("Shared Database File");
    switch (MessageBox::Show(text, MessageBox::Buttons::YesNoCancel, title, MessageBox::Icon::Warning, buttons)) {
    case MessageBox::Answer::Yes: return ChangedFileAnswer::SaveOver;
    case MessageBox::Answer::No: return ChangedFileAnswer::SaveAs;
    default: return ChangedFileAnswer::Cancel;
    }
}

void UpdateMainCaption()
{
    if (frmMain* main = frmMain::Instance())
        main->UpdateCaption();
}

} // namespace

bool StoreFormsBeforeSave()
{
    for (ChildForm* form : Forms::Loaded())
        if (!form->StoreBeforeSave())
            return false;
    return true;
}

void CloseWindowsForOpen()
{
    UnloadFormsExcept(QStringLiteral("frmMain"));
}

void ClearRunFolderForOpen()
{
    CleanRunFolder();
}

void AddToRecentFiles(const QString& path)
{
    zelk::Display::AddRecentFile(path);
}

bool OpenAnalysis(const QString& path)
{
    CloseWindowsForOpen();
    SavedFile file;
    {
        BusyPointer busy;
        file = OpenSavedFile(path);
    }
    switch (file.problem) {
    case OpenProblem::None:
        break;
    case OpenProblem::CompanionMissing:
        ShowCompanionMissing(file.companion);
        return false;
    case OpenProblem::UnrecognizedFormat:
        ShowUnrecognizedFormat();
        return false;
    case OpenProblem::FileUnreadable:
        ShowFileUnreadable(file.unreadable, file.reason);
        return false;
    case OpenProblem::CompanionUnreadable:
        ShowCompanionUnreadable(file.unreadable, file.reason);
        return false;
    case OpenProblem::CompanionMismatch:
        ShowCompanionMismatch(path, file.companion);
        return false;
    case OpenProblem::CannotReadNow:
        ShowCannotReadNow(path, file.reason);
        return false;
    }

    // The analysis is loaded: another program may save over it from now on.
    file.lock.reset();
    AnalysisState& state = AnalysisState::Get();
    ApplySavedFields(file.fields, state);
    // The Tier 2 constituents just opened decide it, not those of the analysis before.
    state.metalSelected =
        Db::Scalar(QStringLiteral("SELECT 1 FROM [LocChems] WHERE [ChemicalType] = ? LIMIT 1"), {QStringLiteral("M")})
            .isValid();
    state.analysisFile.path = path;
    state.analysisFile.modified = false;
    state.analysisFile.untitled = false;
    state.analysisFile.savedResults = file.resultLines;
    state.analysisFile.version = file.version;
    // Results left in the run folder belong to the analysis that was open before.
    ClearRunFolderForOpen();
    UpdateMainCaption();
    AddToRecentFiles(path);

    Forms::Show(QStringLiteral("frmOpen"));
    Forms::Show(state.currentTier == QLatin1String("Tier 1") ? QStringLiteral("frmNEWMUType")
                                                            : QStringLiteral("frmLAEWMUType"));
    return true;
}

bool SaveAnalysis(const QString& path)
{
    // A value still being typed belongs in the saved file, and so does what a page
    // shows but has not stored yet. One refused stops the save, with the keyboard in its cell.
    if (!DataGrid::CommitAllPendingEdits() || !StoreFormsBeforeSave())
        return false;
    AnalysisState& state = AnalysisState::Get();
    if (const SaveResult target = CheckSaveTarget(path); !target.saved) {
        ShowSaveFailed(path, target.reason);
        return false;
    }

    // What another program saved is asked about as the save writes, under its lock, and
    // nothing of this analysis changes before the write goes ahead; with a question about the
    // inputs to come, it is asked before that one too.
    std::optional<SavedVersion> expected = ExpectedSave(path, state.analysisFile);
    enum class Next { Write, SaveAs, Stop };
    const auto askAbout = [&](const SaveResult& found) {
        if (!found.changedOnDisk) {
            ShowSaveFailed(path, found.reason);
            return Next::Stop;
        }
        switch (AskToSaveOverChangedFile(path, found)) {
        case ChangedFileAnswer::SaveOver:
            expected = found.version;
            return Next::Write;
        case ChangedFileAnswer::SaveAs:
            return Next::SaveAs;
        case ChangedFileAnswer::Cancel:
            break;
        }
        return Next::Stop;
    };
    // The files take the inputs of the last run; those of this analysis go back to them only
    // once both files are in place, and stay as typed whatever fails before.
    std::optional<int> lastRun;
    if (const int status = GetRunChangeStatus(); status > NothingChanged) {
        for (SaveResult current = CheckExpectedSave(path, expected); !current.saved;
             current = CheckExpectedSave(path, expected)) {
            switch (askAbout(current)) {
            case Next::Write: continue;
            case Next::SaveAs: return SaveAnalysisAs();
            case Next::Stop: return false;
            }
        }
        if (!AskToSaveWithLastRunInputs())
            return false;
        lastRun = status;
    }

    QString inputsKept;
    for (;;) {
        BusyPointer busy;
        // The results of the analysis opened or last saved, never those of a later save by another program.
        const SaveResult result = WriteSavedAnalysis(path, state, state.analysisFile.savedResults, expected, lastRun);
        if (result.saved) {
            state.analysisFile.savedResults = result.resultLines;
            state.analysisFile.version = result.version;
            inputsKept = result.inputsKept;
            break;
        }
        busy.Release();
        if (!result.changedOnDisk) {
            ShowSaveFailed(path, result.reason, result.previousUnchanged);
            return false;
        }
        // Saved by another program since the question: asked again, nothing written.
        switch (askAbout(result)) {
        case Next::Write: continue;
        case Next::SaveAs: return SaveAnalysisAs();
        case Next::Stop: return false;
        }
    }

    state.analysisFile.path = path;
    // Inputs that stay as typed are not in the file.
    state.analysisFile.modified = !inputsKept.isEmpty();
    state.analysisFile.untitled = false;
    UpdateMainCaption();
    AddToRecentFiles(path);
    if (!inputsKept.isEmpty())
        ShowInputsKept(path, inputsKept);
    return true;
}

bool SaveAnalysisAs()
{
    // A refused entry stops the save before a name is asked for.
    if (!DataGrid::CommitAllPendingEdits())
        return false;
    // The analysis's own name is suggested, in the folder used last.
    const QString path = FileDialog::GetSaveFileName(QStringLiteral("Save As"),
                                                     QStringLiteral("ZLK Files (*.zlk)|*.zlk|All files(*.*)|*.*"),
                                                     QStringLiteral("zlk"), true,
                                                     AnalysisState::Get().analysisFile.path);
    if (path.isEmpty())
        return false;
    return SaveAnalysis(path);
}

} // namespace Analysis
