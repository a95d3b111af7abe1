// Backs up the database named by the data-link file to the target, as
// Kestrum's Backup does, and prints "done" after each backup: "once" backs
// up one time, "repeat" again and again. The test kills it part-way.
#include "dbmanager/DatabaseMaintenance.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc == 4 ? QByteArray(argv[3]) : QByteArray();
    if (mode != "once" && mode != "repeat") {
        std::fputs("usage: kestrum_backup_child <panels.udl> <target> once|repeat\n", stderr);
        return 2;
    }
    try {
        DbConnection connection = DbConnection::openUdl(
            QString::fromLocal8Bit(argv[1]), DbConnection::ExclusiveUse | DbConnection::MustExist);
        do {
            DatabaseMaintenance::backup(connection, QString::fromLocal8Bit(argv[2]));
            std::puts("done");
            std::fflush(stdout);
        } while (mode == "repeat");
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
