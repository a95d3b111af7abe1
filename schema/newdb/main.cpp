// korvel-newdb: creates a new database with every table and the seed rows,
// and the data-link file panels.udl that names it, in a folder.
//   korvel-newdb <folder>: an SQLite panels.db in the folder.
//   korvel-newdb --postgres "<keywords>" <folder>: the tables in an existing,
//   empty PostgreSQL database that several computers share.
// Nothing that exists is ever overwritten.

#include "ConnectionKeywords.h"
#include "platform/db/DbConnection.h"
#include "schema/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>
#include <new>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace
{

const QString DatabaseName = QStringLiteral("panels.db");
const QString UdlName = QStringLiteral("panels.udl");
const char Usage[]
    = "usage: korvel-newdb <folder>\n"
      "       korvel-newdb --postgres \"<connection keywords>\" <folder>\n"
      "Creates a new database with every table and the seed rows, and panels.udl in the folder naming it.\n"
      "  <folder>                   SQLite: panels.db is created in the folder.\n"
      "  --postgres \"<keywords>\"    PostgreSQL: the tables are created in an existing, empty database,\n"
      "                             given by libpq keywords, for example\n"
      "                             \"host=db.office port=5432 dbname=korvel user=korvel\".\n"
      "                             The password comes from ~/.pgpass or PGPASSWORD, never from panels.udl.\n"
      "  -h, --help                 show this text\n";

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

struct Arguments {
    QString folder;
    std::optional<QString> postgres; // the libpq keywords
};

int createSqlite(const QDir &folder, QTextStream &out, QTextStream &err)
{
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        err << "korvel-newdb: cannot create the folder " << folder.path() << "\n";
        return 1;
    }
    const QString databasePath = folder.filePath(DatabaseName);
    const QString udlPath = folder.filePath(UdlName);
    for (const QString &path : { databasePath, udlPath }) {
        // A link is never followed, not even one to nothing: the database
        // would be made wherever the link points.
        if (QFileInfo(path).isSymLink()) {
            err << "korvel-newdb: " << path << " is a symbolic link; nothing was changed.\n";
            return 1;
        }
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

// The login libpq uses when no user is given: PGUSER, else the name of the
// account running the program.
QString defaultLogin()
{
    const QString fromEnvironment = qEnvironmentVariable("PGUSER");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (const passwd *entry = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return {};
}

// The server's reason on one line: the severity in front and the lines that
// point into the statement ("LINE 1: ...", the caret under it) go; a detail
// or hint stays, after the reason.
QString serverReason(const QString &text)
{
    QStringList parts;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.simplified();
        if (line.isEmpty() || line == QLatin1String("^") || line.startsWith(QLatin1String("LINE ")))
            continue;
        for (const char *severity : { "ERROR: ", "FATAL: " }) {
            if (line.startsWith(QLatin1String(severity)))
                line = line.mid(qsizetype(qstrlen(severity)));
        }
        parts.append(line);
    }
    return parts.join(QLatin1Char(' '));
}

// The tables, the seed rows and the data-link file stand or fall together:
// the file is written inside the transaction and removed again when the
// commit fails, so a failure leaves neither a half-made database nor a file
// naming one.
int createPostgres(const QString &keywords, const QDir &folder, QTextStream &out, QTextStream &err)
{
    ConnectionInfo info;
    try {
        info = parseConnectionKeywords(keywords);
    } catch (const DbError &error) {
        err << "korvel-newdb: " << error.text() << "\n" << Usage;
        return 2;
    }
    const QString udlPath = folder.filePath(UdlName);
    if (QFileInfo::exists(udlPath)) {
        err << "korvel-newdb: " << udlPath << " already exists; nothing was changed.\n";
        return 1;
    }

    // The login is named in every failure, also when libpq picks it; the
    // data-link file keeps only what was given, so each user's own login
    // still applies on the other computers.
    ConnectionInfo named = info;
    if (named.user.isEmpty())
        named.user = defaultLogin();

    const Schema::SeedOptions options;
    bool madeFolder = false;
    bool wroteUdl = false;
    try {
        DbConnection connection = DbConnection::open(named);
        DbTransaction transaction(connection);
        const QString existing = Schema::firstExistingTable(connection);
        if (!existing.isEmpty()) {
            err << "korvel-newdb: " << named.serverText() << " already holds the table \"" << existing
                << "\"; nothing was changed.\n";
            return 1;
        }
        Schema::createTables(connection);
        Schema::seed(connection, options);
        if (!folder.exists()) {
            if (!QDir().mkpath(folder.path()))
                throw DbError(
                    DbErrorClass::Other, QStringLiteral("cannot create the folder %1").arg(folder.path()));
            madeFolder = true;
        }
        writeUdlFile(udlPath, info.toConnectionString());
        wroteUdl = true;
        transaction.commit();
    } catch (const DbError &error) {
        if (wroteUdl)
            QFile::remove(udlPath);
        if (madeFolder)
            QDir().rmdir(folder.path());
        // A failure to connect comes naming the database and the login
        // already; anything else is named here, once.
        const QString reason = serverReason(error.text());
        if (reason.contains(named.serverText()))
            err << "korvel-newdb: " << reason << "\n";
        else
            err << "korvel-newdb: " << named.serverText() << ": " << reason << "; nothing was changed.\n";
        return 1;
    } catch (const std::bad_alloc &) {
        if (wroteUdl)
            QFile::remove(udlPath);
        if (madeFolder)
            QDir().rmdir(folder.path());
        err << "korvel-newdb: " << named.serverText()
            << ": out of memory while hashing the administrator's password; nothing was changed.\n";
        return 1;
    }

    out << "Created the tables and seed rows in the PostgreSQL database \"" << info.database << "\" ("
        << info.toConnectionString() << ") and " << udlPath << "\n"
        << "Copy " << UdlName << " beside the programs on every computer; each user's password for \""
        << (info.user.isEmpty() ? QStringLiteral("(their login name)") : info.user)
        << "\" goes in ~/.pgpass (mode 0600).\n"
        << "Administrator login: " << options.adminLoginName << " (password: " << passwordSource() << ")\n";
    return 0;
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
    Arguments parsed;
    QStringList folders;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            out << Usage;
            return 0;
        }
        if (arg == QLatin1String("--postgres") || arg.startsWith(QLatin1String("--postgres="))) {
            if (parsed.postgres) {
                err << "korvel-newdb: --postgres is given twice\n" << Usage;
                return 2;
            }
            if (arg.contains(QLatin1Char('='))) {
                parsed.postgres = arg.mid(arg.indexOf(QLatin1Char('=')) + 1);
            } else if (i + 1 < args.size()) {
                parsed.postgres = args.at(++i);
            } else {
                err << "korvel-newdb: --postgres needs the connection keywords\n" << Usage;
                return 2;
            }
            continue;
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

    // An empty name would be taken for the working folder.
    if (folders.first().isEmpty()) {
        err << "korvel-newdb: the folder name is empty; name the folder to create the database in.\n"
            << Usage;
        return 2;
    }
    const QDir folder(QFileInfo(folders.first()).absoluteFilePath());
    if (parsed.postgres)
        return createPostgres(*parsed.postgres, folder, out, err);
    return createSqlite(folder, out, err);
}
