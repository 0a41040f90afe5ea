#include "core/Database.h"
#include "platform/Forms.h"
#include "shell/frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZELK"));

    Db::OpenProgramDatabase();

    // The main window exists from the start so the settings reader can fill its
    // recent-file items; the splash's second tick shows it.
    frmMain mainWindow;
    Forms::Show(QStringLiteral("frmSplash"));
    return QApplication::exec();
}
