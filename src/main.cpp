#include "core/Database.h"
#include "shell/frmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZELK"));

    Db::OpenProgramDatabase();

    frmMain mainWindow;
    mainWindow.showMaximized();
    return QApplication::exec();
}
