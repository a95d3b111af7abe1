// Caches one account's programming, as a save does, and prints the cache
// folder. "hold": then keeps it until its standard input closes, as another
// running instance; "repeat": then caches again and again through new
// collections, so that a kill lands anywhere in caching or release.
#include "controls/datasource/PanelRecordSets.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray mode = argc == 4 ? QByteArray(argv[3]) : QByteArray();
    if (mode != "hold" && mode != "repeat") {
        std::fputs("usage: datasource_cache_child <panels.udl> <AccountId> hold|repeat\n", stderr);
        return 2;
    }
    try {
        DbConnection connection = DbConnection::openUdl(QString::fromLocal8Bit(argv[1]));
        const qint32 accountId = QByteArray(argv[2]).toInt();
        const auto cache = [&](PanelRecordSets &sets) {
            sets.setAccountId(accountId);
            sets.setConnection(connection);
            sets.add(QStringLiteral("tblSystem"));
            sets.add(QStringLiteral("tblAccess"));
            sets.cache2Files();
        };
        PanelRecordSets sets;
        cache(sets);
        std::printf("%s\n", QFile::encodeName(sets.cacheFolder()).constData());
        std::fflush(stdout);
        if (mode == "hold") {
            while (std::fgetc(stdin) != EOF) { }
            return 0;
        }
        for (;;) {
            PanelRecordSets again;
            cache(again);
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
