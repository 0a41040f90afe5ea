#include "core/Database.h"
#include "core/Display.h"
#include "core/ProgramFolder.h"
#include "platform/Forms.h"
#include "platform/Keyboard.h"
#include "platform/MessageBox.h"
#include "shell/frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZELK"));
    Keyboard::ShowFocusPlainly();
    zelk::Display::UsePeriodForCNumbers();

    // Every page works on the analysis database; without it there is nothing to show.
    QString error;
    if (!Db::OpenProgramDatabase(&error)) {
        MessageBox::Show(QStringLiteral("The analysis database ") + ProgramFolder::File(QStringLiteral("zelk.mdb")) +
                             QStringLiteral(" cannot be opened.\n") + error,
                         MessageBox::Buttons::Ok, QStringLiteral("Cannot Open File"), MessageBox::Icon::Critical);
        return 1;
    }

    // The main window exists from the start so the settings reader can fill its
    // recent-file items; the splash's second tick shows it.
    frmMain mainWindow;
    Forms::Show(QStringLiteral("frmSplash"));
    return QApplication::exec();
}
