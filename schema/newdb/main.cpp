// korvel-newdb <folder>: creates a new SQLite database panels.db with every
// table and the seed rows in the folder, and the data-link file panels.udl
// that names it. An existing database is never overwritten.

#include "platform/db/DbConnection.h"
#include "schema/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>
#include <new>

namespace
{

const QString DatabaseName = QStringLiteral("panels.db");
const QString UdlName = QStringLiteral("panels.udl");
const char Usage[]
    = "usage: korvel-newdb <folder>\n"
      "Creates panels.db (SQLite, every table and the seed rows) and panels.udl in the folder.\n"
      "  -h, --help  show this text\n";

// Tells the first administrator which password their login starts with.
QString passwordSource()
{
    if (QSettings(QStringLiteral("Orv"), QStringLiteral("KorvelDL"))
            .contains(QStringLiteral("DefaultPassword")))
        return QStringLiteral("the DefaultPassword setting of Orv/KorvelDL");
    return Schema::defaultPassword()
        + QStringLiteral(", the shipped default; change it after the first login");
}

void removeDatabaseFiles(const QString &databasePath)
{
    for (const QString &suffix :
        { QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral(".lock") })
        QFile::remove(databasePath + suffix);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvel-newdb"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    // Anything that starts with "-" is an option, never a folder: "--help"
    // must not create a folder of that name holding a database.
    const QStringList args = QCoreApplication::arguments().mid(1);
    QStringList folders;
    for (const QString &arg : args) {
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            out << Usage;
            return 0;
        }
        if (arg.startsWith(QLatin1Char('-'))) {
            err << "korvel-newdb: unknown option " << arg << "\n" << Usage;
            return 2;
        }
        folders << arg;
    }
    if (folders.size() != 1) {
        err << Usage;
        return 2;
    }

    const QDir folder(QFileInfo(folders.first()).absoluteFilePath());
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        err << "korvel-newdb: cannot create the folder " << folder.path() << "\n";
        return 1;
    }
    const QString databasePath = folder.filePath(DatabaseName);
    const QString udlPath = folder.filePath(UdlName);
    for (const QString &path : { databasePath, udlPath }) {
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
        << "Administrator login: " << options.adminLoginName << " (password: " << passwordSource() << ")\n";
    return 0;
}
