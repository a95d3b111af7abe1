// korvel-newdb <folder>: creates a new SQLite database panels.db with every
// table and the seed rows in the folder, and the data-link file panels.udl
// that names it. An existing database is never overwritten.

#include "platform/db/DbConnection.h"
#include "schema/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <new>

namespace {

const QString DatabaseName = QStringLiteral("panels.db");
const QString UdlName = QStringLiteral("panels.udl");

void removeDatabaseFiles(const QString &databasePath)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral(".lock")})
        QFile::remove(databasePath + suffix);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvel-newdb"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        err << "usage: korvel-newdb <folder>\n"
               "Creates panels.db (SQLite, every table and the seed rows) and panels.udl in the folder.\n";
        return 2;
    }

    const QDir folder(QFileInfo(args.at(1)).absoluteFilePath());
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        err << "korvel-newdb: cannot create the folder " << folder.path() << "\n";
        return 1;
    }
    const QString databasePath = folder.filePath(DatabaseName);
    const QString udlPath = folder.filePath(UdlName);
    for (const QString &path : {databasePath, udlPath}) {
        if (QFileInfo::exists(path)) {
            err << "korvel-newdb: " << path << " already exists; nothing was changed.\n";
            return 1;
        }
    }

    const Schema::SeedOptions options;
    try {
        ConnectionInfo info;
        info.dialect = Dialect::SQLite;
        info.databasePath = databasePath;
        DbConnection connection = DbConnection::open(info);
        Schema::createDatabase(connection, options);
        connection.close();
        writeUdlFile(udlPath, QStringLiteral("Provider=SQLite;Data Source=") + DatabaseName);
    } catch (const DbError &error) {
        removeDatabaseFiles(databasePath);
        QFile::remove(udlPath);
        err << "korvel-newdb: " << error.text() << "\n";
        return 1;
    } catch (const std::bad_alloc &) {
        removeDatabaseFiles(databasePath);
        err << "korvel-newdb: out of memory while hashing the administrator's password\n";
        return 1;
    }

    out << "Created " << databasePath << " and " << udlPath << "\n"
        << "Administrator login: " << options.adminLoginName
        << " (password: the DefaultPassword setting of Orv/KorvelDL)\n";
    return 0;
}
