// zelk_update_database <shipped zelk.mdb> <program folder> <record file>: the build's step
// that lays the analysis database into the program folder (UpdateProgramDatabase.cpp).
#include "UpdateProgramDatabase.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: zelk_update_database <shipped zelk.mdb> <program folder> <record file>\n");
        return 2;
    }
    return ProgramDatabaseUpdate::Run(args.at(1), args.at(2), args.at(3));
}
