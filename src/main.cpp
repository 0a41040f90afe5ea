#include "core/Display.h"
#include "core/ProgramFolder.h"
#include "platform/Forms.h"
#include "platform/Keyboard.h"
#include "platform/MessageBox.h"
#include "platform/ShippedFonts.h"
#include "shell/StartUp.h"
#include "shell/frmMain.h"

#include <QApplication>

#include <csignal>

int main(int argc, char* argv[])
{
    // A write past the user's file-size limit then fails with its reason ("File too large"),
    // which the save reports, instead of ending the program mid-save.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZELK"));
    Keyboard::ShowFocusPlainly();
    zelk::Display::UsePeriodForCNumbers();
    // Before the first window, so that every text is measured and drawn in the program's fonts.
    if (QString error; !ShippedFonts::Load(ProgramFolder::Path(), &error))
        MessageBox::Show(error + QStringLiteral("\nZELK lays its windows and reports out with this computer's fonts "
                                                "instead, and some of their texts may be cut."),
                         MessageBox::Buttons::Ok, QString(), MessageBox::Icon::Warning);

    if (!OpenProgramFolder())
        return 1;

    // The main window exists from the start so the settings reader can fill its
    // recent-file items; the splash's second tick shows it.
    frmMain mainWindow;
    Forms::Show(QStringLiteral("frmSplash"));
    return QApplication::exec();
}
