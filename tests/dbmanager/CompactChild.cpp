// Compacts the database named by the data-link file given as its one
// argument, as Kestrum's Compact/Repair does: the test kills it part-way.
#include "dbmanager/DatabaseMaintenance.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: kestrum_compact_child <panels.udl>\n", stderr);
        return 2;
    }
    try {
        DbConnection connection = DbConnection::openUdl(
            QString::fromLocal8Bit(argv[1]), DbConnection::ExclusiveUse | DbConnection::MustExist);
        DatabaseMaintenance::compact(connection);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
