#include "DbConnection.h"

#include "DbLogging.h"
#include "SoleUseLock.h"
#include "TableInfo.h"
#include "platform/base/LogText.h"
#include "platform/base/PrivateFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringDecoder>
#include <QThread>
#include <QTimeZone>
#include <QUrl>
#include <atomic>
#include <libpq-fe.h>
#include <poll.h>

namespace
{

QString requiredValue(
    const QHash<QString, QString> &pairs, const QString &key, const QString &connectionString)
{
    // Unquoted values come trimmed; a quoted one keeps its blanks, so that a
    // value written back quoted reads as the same value.
    const QString value = pairs.value(key);
    if (value.trimmed().isEmpty())
        throw DbError(DbErrorClass::Other,
            QStringLiteral("The connection string has no \"%1\": %2").arg(key, connectionString));
    return value;
}

// Splits "key=value;key=value" into lower-case keys and values. A value may
// be enclosed in double or single quotes when it holds a ";" or blanks at
// its ends; inside them the enclosing quote is written twice.
QHash<QString, QString> splitPairs(const QString &connectionString)
{
    QHash<QString, QString> pairs;
    int i = 0;
    const int n = connectionString.size();
    while (i < n) {
        const int equals = connectionString.indexOf(QLatin1Char('='), i);
        const int semicolon = connectionString.indexOf(QLatin1Char(';'), i);
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            const QString stray = connectionString.mid(i, semicolon < 0 ? -1 : semicolon - i).trimmed();
            if (!stray.isEmpty())
                throw DbError(DbErrorClass::Other,
                    QStringLiteral("The connection string part \"%1\" is not key=value").arg(stray));
            if (semicolon < 0)
                break;
            i = semicolon + 1;
            continue;
        }
        const QString key = connectionString.mid(i, equals - i).trimmed().toLower();
        int j = equals + 1;
        while (j < n && connectionString.at(j).isSpace())
            ++j;
        QString value;
        if (j < n
            && (connectionString.at(j) == QLatin1Char('"') || connectionString.at(j) == QLatin1Char('\''))) {
            // Inside quotes the quote itself is written twice.
            const QChar quote = connectionString.at(j);
            int close = -1;
            for (int k = j + 1; k < n; ++k) {
                if (connectionString.at(k) != quote) {
                    value += connectionString.at(k);
                } else if (k + 1 < n && connectionString.at(k + 1) == quote) {
                    value += quote;
                    ++k;
                } else {
                    close = k;
                    break;
                }
            }
            if (close < 0)
                throw DbError(DbErrorClass::Other,
                    QStringLiteral("The connection string has an unclosed quote after \"%1=\"").arg(key));
            const int next = connectionString.indexOf(QLatin1Char(';'), close + 1);
            i = next < 0 ? n : next + 1;
        } else {
            const int next = connectionString.indexOf(QLatin1Char(';'), j);
            value = connectionString.mid(j, next < 0 ? -1 : next - j).trimmed();
            i = next < 0 ? n : next + 1;
        }
        if (key.isEmpty())
            throw DbError(
                DbErrorClass::Other, QStringLiteral("The connection string has a value without a key"));
        pairs.insert(key, value);
    }
    return pairs;
}

QString quotedValue(const QString &value)
{
    // Quoted when it would not read back as it is: a ";", blanks at its ends,
    // or a quote in front (which would open a quoted value).
    if (value.contains(QLatin1Char(';')) || value != value.trimmed() || value.startsWith(QLatin1Char('"'))
        || value.startsWith(QLatin1Char('\'')))
        return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\""))
            + QLatin1Char('"');
    return value;
}

std::atomic<quint64> connectionCounter { 0 };

// Far longer than any real one: SQLite opens no path longer than 512 bytes.
constexpr qsizetype MaxConnectionStringLength = 1024;

// The driver's text on one line: libpq puts hints and the second half of a
// lost connection's story on lines of their own.
QString oneLineReason(const QSqlError &error)
{
    QString reason = error.databaseText().trimmed();
    if (reason.isEmpty())
        reason = error.text().trimmed();
    QStringList parts;
    for (const QString &line : reason.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            parts.append(line.trimmed());
    }
    return parts.join(QLatin1Char(' '));
}

// One line that says which server and database could not be reached and
// why, in libpq's own words, without the driver's name in front of it.
QString openFailureText(const ConnectionInfo &info, const QSqlError &error)
{
    if (info.dialect == Dialect::SQLite)
        return QStringLiteral("Cannot open the database %1: %2")
            .arg(info.databasePath, error.text().trimmed());
    return QStringLiteral("Cannot connect to ") + info.serverText() + QStringLiteral(": ")
        + oneLineReason(error);
}

// A PostgreSQL failure that means the session is gone: the server ended it
// (restart, shutdown, an administrator), or the socket closed under it.
// Whatever the statement was, it did not happen, and neither did the rest
// of its transaction.
bool isConnectionLost(const QString &native, const QString &lowerText)
{
    if (native.startsWith(QLatin1String("08")) || native == QLatin1String("57P01")
        || native == QLatin1String("57P02") || native == QLatin1String("57P03"))
        return true;
    for (const QLatin1String phrase :
        { QLatin1String("terminating connection"), QLatin1String("server closed the connection"),
            QLatin1String("connection is not open"), QLatin1String("no connection to the server"),
            QLatin1String("could not receive data from server"),
            QLatin1String("could not send data to server"),
            QLatin1String("connection to server was lost") }) {
        if (lowerText.contains(phrase))
            return true;
    }
    return false;
}

// libpq's reports while a session is read outside a statement.
void keepNotice(void *arg, const char *message)
{
    static_cast<QStringList *>(arg)->append(QString::fromUtf8(message).trimmed());
}

// Whether the server has ended an idle session: it says why and closes the
// socket, and libpq reads both without a round trip. The server's reason,
// or empty while the session lives (as far as anyone can tell without
// asking it: a server that vanished without a word is found by the next
// statement).
QString endedSessionReason(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Registered under libpq's struct name by Qt's driver.
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return {};
    PGconn *connection = *static_cast<PGconn *const *>(handle.constData());
    if (!connection)
        return {};
    if (PQstatus(connection) != CONNECTION_OK)
        return QString::fromUtf8(PQerrorMessage(connection)).simplified();
    pollfd socket { PQsocket(connection), POLLIN, 0 };
    if (socket.fd < 0 || ::poll(&socket, 1, 0) <= 0)
        return {};
    // The server's last words come as a notice; they are the reason.
    QStringList notices;
    const PQnoticeProcessor previous = PQsetNoticeProcessor(connection, keepNotice, &notices);
    for (int reads = 0; reads < 4; ++reads) {
        if (PQconsumeInput(connection) != 1)
            break;
        // Parses what arrived: the server's last words reach the notices.
        PQisBusy(connection);
        if (PQstatus(connection) != CONNECTION_OK || ::poll(&socket, 1, 0) <= 0)
            break;
    }
    PQsetNoticeProcessor(connection, previous, nullptr);
    const bool ended = std::any_of(notices.cbegin(), notices.cend(),
        [](const QString &notice) { return notice.startsWith(QLatin1String("FATAL")); });
    if (!ended && PQstatus(connection) == CONNECTION_OK) {
        for (const QString &notice : std::as_const(notices))
            qCDebug(lcDb) << "notice:" << notice;
        return {};
    }
    if (PQstatus(connection) != CONNECTION_OK)
        notices.append(QString::fromUtf8(PQerrorMessage(connection)));
    return notices.join(QLatin1Char(' ')).simplified();
}

// What this process has told about the database servers it lost: one line
// when a connection first finds its server gone, one when a connection
// reaches it again, however many connections and attempts lie between.
// A connection that was opened before the server came back finds its old
// session dead afterwards; that is the outage already told, not a new one.
class ServerWatch
{
public:
    static ServerWatch &instance()
    {
        static ServerWatch watch;
        return watch;
    }

    // How many times the server came back so far: a connection opened now
    // belongs to this round.
    quint64 round(const ConnectionInfo &info)
    {
        QMutexLocker locker(&m_lock);
        return m_comebacks.value(info.toConnectionString());
    }

    void lost(const ConnectionInfo &info, quint64 openedInRound, const QString &reason)
    {
        const QString key = info.toConnectionString();
        QMutexLocker locker(&m_lock);
        if (openedInRound < m_comebacks.value(key) || m_lost.contains(key))
            return;
        m_lost.insert(key);
        qCWarning(lcDb).noquote() << QStringLiteral("Lost the connection to ") + info.serverText()
                + QStringLiteral(": ") + reason;
    }

    // Returns the round the reopened connection belongs to.
    quint64 back(const ConnectionInfo &info)
    {
        const QString key = info.toConnectionString();
        QMutexLocker locker(&m_lock);
        if (m_lost.remove(key)) {
            ++m_comebacks[key];
            qCWarning(lcDb).noquote()
                << QStringLiteral("The connection to ") + info.serverText() + QStringLiteral(" is back.");
        }
        return m_comebacks.value(key);
    }

private:
    QMutex m_lock;
    QHash<QString, quint64> m_comebacks;
    QSet<QString> m_lost;
};

} // namespace

ConnectionInfo ConnectionInfo::parse(const QString &connectionString, const QString &baseFolder)
{
    // Every message below quotes the string or a part of it: a damaged file
    // must not make megabyte log lines.
    if (connectionString.size() > MaxConnectionStringLength)
        throw DbError(DbErrorClass::Other,
            QStringLiteral("The connection string is %1 characters long, more than %2: %3")
                .arg(connectionString.size())
                .arg(MaxConnectionStringLength)
                .arg(LogText::cut(connectionString, LogText::NameLength)));
    const QHash<QString, QString> pairs = splitPairs(connectionString);
    if (pairs.contains(QStringLiteral("password")) || pairs.contains(QStringLiteral("pwd")))
        throw DbError(DbErrorClass::Other,
            QStringLiteral("The connection string must not hold a password; "
                           "PGPASSWORD or ~/.pgpass supply it."));
    ConnectionInfo info;
    const QString provider = requiredValue(pairs, QStringLiteral("provider"), connectionString);
    if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        info.dialect = Dialect::SQLite;
        const QString source = requiredValue(pairs, QStringLiteral("data source"), connectionString);
        info.databasePath = QDir::cleanPath(QDir(baseFolder).absoluteFilePath(source));
    } else if (provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        info.dialect = Dialect::PostgreSQL;
        info.host = pairs.value(QStringLiteral("host")).trimmed();
        const QString port = pairs.value(QStringLiteral("port")).trimmed();
        if (!port.isEmpty()) {
            bool ok = false;
            info.port = port.toInt(&ok);
            if (!ok || info.port < 1 || info.port > 65535)
                throw DbError(
                    DbErrorClass::Other, QStringLiteral("The port \"%1\" is not a port number").arg(port));
        }
        info.database = requiredValue(pairs, QStringLiteral("database"), connectionString);
        info.user = pairs.value(QStringLiteral("user id")).trimmed();
    } else {
        throw DbError(DbErrorClass::Other,
            QStringLiteral("The provider \"%1\" is not supported (SQLite or PostgreSQL)").arg(provider));
    }
    return info;
}

QString ConnectionInfo::toConnectionString() const
{
    if (dialect == Dialect::SQLite)
        return QStringLiteral("Provider=SQLite;Data Source=") + quotedValue(databasePath);
    QString text = QStringLiteral("Provider=PostgreSQL");
    if (!host.isEmpty())
        text += QStringLiteral(";Host=") + quotedValue(host);
    text += QStringLiteral(";Port=") + QString::number(port);
    text += QStringLiteral(";Database=") + quotedValue(database);
    if (!user.isEmpty())
        text += QStringLiteral(";User ID=") + quotedValue(user);
    return text;
}

QString ConnectionInfo::serverText() const
{
    // Built by concatenation: names may hold a "%" that arg() would take.
    QString text = QStringLiteral("the PostgreSQL database \"") + database + QStringLiteral("\" on host ")
        + (host.isEmpty() ? QStringLiteral("(libpq's default)") : host) + QStringLiteral(", port ")
        + QString::number(port);
    if (!user.isEmpty())
        text += QStringLiteral(" as user \"") + user + QLatin1Char('"');
    return text;
}

QString readUdlConnectionString(const QString &udlPath)
{
    QFile file(udlPath);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(DbErrorClass::Other,
            QStringLiteral("Cannot open the data-link file %1: %2").arg(udlPath, file.errorString()), {},
            udlPath);
    const QByteArray bytes = file.readAll();
    // Data-link files are usually UTF-16 with a byte-order mark; a file
    // written by hand is UTF-8 (with or without its mark).
    QString text;
    if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    else if (bytes.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = QString::fromUtf8(bytes);

    const QStringList lines = text.split(QLatin1Char('\n'));
    bool inOledb = false;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!inOledb) {
            inOledb = line.trimmed().compare(QLatin1String("[oledb]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (line.startsWith(QLatin1Char(';')))
            continue;
        if (line.trimmed().isEmpty())
            break;
        return line.trimmed();
    }
    throw DbError(DbErrorClass::Other,
        inOledb
            ? QStringLiteral("The data-link file %1 holds no connection string after [oledb]").arg(udlPath)
            : QStringLiteral("The data-link file %1 has no [oledb] line").arg(udlPath),
        {}, udlPath);
}

void writeUdlFile(const QString &udlPath, const QString &connectionString)
{
    const QString text = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n")
        + connectionString + QStringLiteral("\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        bytes.append(char(unit & 0xFF));
        bytes.append(char(unit >> 8));
    }
    QSaveFile file(udlPath);
    const bool existed = QFileInfo::exists(udlPath);
    if (!file.open(QIODevice::WriteOnly) || !PrivateFile::restrictNew(file, existed)
        || file.write(bytes) != bytes.size() || !file.commit())
        throw DbError(DbErrorClass::Other,
            QStringLiteral("Cannot write the data-link file %1: %2").arg(udlPath, file.errorString()), {},
            udlPath);
}

struct DbConnection::Impl {
    ~Impl() { close(); }

    void close()
    {
        if (connectionName.isEmpty())
            return;
        lock.release();
        {
            if (db.isOpen()) {
                if (inTransaction)
                    db.rollback();
                db.close();
            }
            db = QSqlDatabase();
        }
        QSqlDatabase::removeDatabase(connectionName);
        connectionName.clear();
        inTransaction = false;
        tables.clear();
    }

    void checkThread(const QString &source) const
    {
        if (connectionName.isEmpty())
            throw DbError(
                DbErrorClass::Other, QStringLiteral("The database connection is not open."), {}, source);
        if (QThread::currentThread() != owner)
            throw DbError(DbErrorClass::Other,
                QStringLiteral("A database connection is used only by the thread that opened it."), {},
                source);
    }

    // Before every use: a connection found broken is opened again with the
    // same settings. Not inside a transaction: its statements went with the
    // old session, and running the rest in a new one would write half of it;
    // the owner rolls it back first, which costs nothing on a dead session.
    void ensureConnected(const QString &source)
    {
        checkThread(source);
        if (!broken && db.isOpen()) {
            const QString reason = endedSessionReason(db);
            if (reason.isEmpty())
                return;
            markLost(reason);
        }
        if (inTransaction)
            throw DbError(DbErrorClass::Disconnected,
                QStringLiteral("The transaction was lost with the connection to the database server: ")
                    + lostReason,
                {}, source);
        reopen(source);
    }

    void reopen(const QString &source)
    {
        lock.release();
        db.close();
        tables.clear();
        broken = true;
        if (!db.open()) {
            const QSqlError error = db.lastError();
            db.close();
            throw DbError(
                DbErrorClass::Disconnected, openFailureText(info, error), error.nativeErrorCode(), source);
        }
        try {
            prepareSession();
        } catch (const DbError &error) {
            db.close();
            if (error.errorClass() == DbErrorClass::Locked)
                throw;
            throw DbError(DbErrorClass::Disconnected, error.text(), error.nativeCode(), source);
        }
        broken = false;
        round = ServerWatch::instance().back(info);
        qCDebug(lcDb) << "reopened" << connectionName << info.toConnectionString();
    }

    // What every session of this connection runs first.
    void prepareSession()
    {
        if (info.dialect == Dialect::SQLite) {
            run(QStringLiteral("PRAGMA foreign_keys=ON"));
            // A source opened only to be read keeps its journal mode.
            if (!readOnly)
                run(QStringLiteral("PRAGMA journal_mode=WAL"));
        } else {
            lock.acquireAdvisory(db, lockMode);
            run(QStringLiteral("SET lock_timeout = %1").arg(LockWaitMilliseconds));
            setSessionTimeZone();
        }
    }

    // The session is gone: the next use opens a new one; the process tells
    // of the lost server once.
    void markLost(const QString &reason)
    {
        broken = true;
        lostReason = reason;
        ServerWatch::instance().lost(info, round, reason);
    }

    // Turns a driver error into a DbError; a lost session marks the
    // connection for reopening and is told once for the whole process.
    DbError failure(const QSqlError &error, const QString &source)
    {
        DbError classified = DbConnection::classify(info.dialect, error, source);
        if (classified.errorClass() != DbErrorClass::Disconnected)
            return classified;
        const QString reason = oneLineReason(error);
        markLost(reason);
        return DbError(DbErrorClass::Disconnected,
            QStringLiteral("The connection to the database server was lost: ") + reason,
            classified.nativeCode(), source);
    }

    void run(const QString &sql)
    {
        QSqlQuery query(db);
        if (!query.exec(sql))
            throw failure(query.lastError(), sql);
    }

    // Date-times are kept as local wall-clock time, as SQLite keeps them. The
    // driver sends a date-time as a UTC instant and reads a timestamp without
    // zone as local time, so the session must convert in this computer's zone.
    void setSessionTimeZone()
    {
        const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT set_config('TimeZone', ?, false)"));
        query.addBindValue(zone);
        if (!zone.isEmpty() && query.exec())
            return;
        // A zone name the server does not know: today's offset is the best left.
        const int offset = QDateTime::currentDateTime().offsetFromUtc();
        qCWarning(lcDb) << "time zone" << zone << "unknown to the server; using the offset" << offset << "s";
        run(QStringLiteral("SET TIME ZONE INTERVAL '%1%2:%3' HOUR TO MINUTE")
                .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                .arg(qAbs(offset) / 3600, 2, 10, QLatin1Char('0'))
                .arg(qAbs(offset) % 3600 / 60, 2, 10, QLatin1Char('0')));
    }

    ConnectionInfo info;
    QString connectionName;
    QSqlDatabase db;
    QThread *owner = nullptr;
    SoleUseLock lock;
    SoleUseLock::Mode lockMode = SoleUseLock::Mode::Shared;
    bool readOnly = false;
    bool inTransaction = false;
    // The session died under the connection; the next use opens a new one.
    bool broken = false;
    QString lostReason;
    // The server's comebacks this process had seen when the session opened.
    quint64 round = 0;
    TableInfoCache tables;
};

namespace
{

// A statement after which what the catalog said about tables may be wrong:
// schema changes, and rollbacks (which take back schema changes on
// PostgreSQL).
bool mayChangeSchema(const QString &sql)
{
    QStringView text = QStringView(sql).trimmed();
    for (const QLatin1String word : { QLatin1String("CREATE"), QLatin1String("ALTER"), QLatin1String("DROP"),
             QLatin1String("ROLLBACK") }) {
        if (text.startsWith(word, Qt::CaseInsensitive)
            && (text.size() == word.size() || !text.at(word.size()).isLetterOrNumber()))
            return true;
    }
    return false;
}

// A read-only SQLite connection to a WAL database makes -wal and -shm files
// beside it. Without a journal beside the file, everything is in the file
// itself and nobody of this system has it open, so it is read as immutable
// and nothing is made; with one, SQLite reads it normally.
QString readOnlyUri(const QString &path)
{
    QString uri = QStringLiteral("file:")
        + QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/"))
        + QStringLiteral("?mode=ro");
    if (!QFileInfo::exists(path + QStringLiteral("-wal"))
        && !QFileInfo::exists(path + QStringLiteral("-journal")))
        uri += QStringLiteral("&immutable=1");
    return uri;
}

} // namespace

DbConnection DbConnection::open(const ConnectionInfo &info, OpenOptions options)
{
    const SoleUseLock::Mode lockMode
        = options.testFlag(ExclusiveUse) ? SoleUseLock::Mode::Exclusive : SoleUseLock::Mode::Shared;
    auto impl = std::make_shared<Impl>();
    impl->info = info;
    impl->lockMode = lockMode;
    impl->readOnly = options.testFlag(ReadOnly);
    impl->owner = QThread::currentThread();
    impl->connectionName = QStringLiteral("korvel-db-%1").arg(++connectionCounter);

    if (info.dialect == Dialect::SQLite && options.testFlag(ReadOnly)) {
        if (!QFileInfo::exists(info.databasePath))
            throw DbError(DbErrorClass::Other,
                QStringLiteral("The database file %1 does not exist.").arg(info.databasePath), {},
                info.databasePath);
        impl->lock.acquireExistingFile(info.databasePath, lockMode);
        impl->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), impl->connectionName);
        impl->db.setDatabaseName(readOnlyUri(info.databasePath));
        impl->db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    } else if (info.dialect == Dialect::SQLite) {
        if (info.databasePath.isEmpty())
            throw DbError(DbErrorClass::Other, QStringLiteral("No SQLite database file is named."));
        if (options.testFlag(MustExist) && !QFileInfo::exists(info.databasePath))
            throw DbError(DbErrorClass::Other,
                QStringLiteral("The database file %1 does not exist.").arg(info.databasePath), {},
                info.databasePath);
        // A new database is the user's alone before SQLite writes into it;
        // SQLite gives its -wal and -shm files the database's mode.
        QString createError;
        if (!PrivateFile::createIfMissing(info.databasePath, &createError))
            throw DbError(DbErrorClass::Other,
                QStringLiteral("Cannot create the database file %1: %2").arg(info.databasePath, createError),
                {}, info.databasePath);
        impl->lock.acquireFile(info.databasePath, lockMode);
        impl->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), impl->connectionName);
        impl->db.setDatabaseName(info.databasePath);
        impl->db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(LockWaitMilliseconds));
    } else {
        impl->db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), impl->connectionName);
        impl->db.setHostName(info.host);
        impl->db.setPort(info.port);
        impl->db.setDatabaseName(info.database);
        impl->db.setUserName(info.user);
        impl->db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }
    if (!impl->db.open()) {
        const QSqlError error = impl->db.lastError();
        DbError failure(DbErrorClass::Other, openFailureText(info, error), error.nativeErrorCode(),
            info.toConnectionString());
        impl->close();
        throw failure;
    }
    impl->round = ServerWatch::instance().round(info);
    try {
        impl->prepareSession();
    } catch (...) {
        impl->close();
        throw;
    }
    qCDebug(lcDb) << "opened" << impl->connectionName << info.toConnectionString();
    DbConnection connection;
    connection.d = std::move(impl);
    return connection;
}

DbConnection DbConnection::openUdl(const QString &udlPath, OpenOptions options)
{
    const QString connectionString = readUdlConnectionString(udlPath);
    return open(ConnectionInfo::parse(connectionString, QFileInfo(udlPath).absolutePath()), options);
}

bool DbConnection::isOpen() const
{
    // Open until closed: a connection whose session broke is still this
    // program's, and opens a new session on its next use.
    return d && !d->connectionName.isEmpty();
}

void DbConnection::close()
{
    if (d)
        d->close();
}

Dialect DbConnection::dialect() const
{
    return d ? d->info.dialect : Dialect::SQLite;
}

ConnectionInfo DbConnection::info() const
{
    return d ? d->info : ConnectionInfo();
}

QSqlDatabase DbConnection::database() const
{
    return d ? d->db : QSqlDatabase();
}

QSqlQuery DbConnection::exec(const QString &sql, const QVariantList &params)
{
    if (!d)
        throw DbError(DbErrorClass::Other, QStringLiteral("The database connection is not open."), {}, sql);
    d->ensureConnected(sql);
    QSqlQuery query(d->db);
    // Results are read forward only. SQLite steps through its rows as they
    // are read; PostgreSQL's driver would fetch a forward-only result row by
    // row and lose the rest when the connection runs another statement, so
    // there the whole result is fetched at once.
    query.setForwardOnly(d->info.dialect == Dialect::SQLite);
    bool ok;
    if (params.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            for (const QVariant &value : params)
                query.addBindValue(bindable(value));
            ok = query.exec();
        }
    }
    if (mayChangeSchema(sql))
        d->tables.clear(); // a statement that failed half way may have changed it as well
    if (!ok) {
        DbError error = d->failure(query.lastError(), sql);
        qCDebug(lcDb) << "failed:" << sql << error.text();
        throw error;
    }
    qCDebug(lcDb) << sql;
    return query;
}

QVariant DbConnection::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery query = exec(sql, params);
    if (!query.next())
        return {};
    return query.value(0);
}

void DbConnection::beginTransaction()
{
    if (!d)
        throw DbError(DbErrorClass::Other, QStringLiteral("The database connection is not open."));
    if (d->inTransaction)
        throw DbError(DbErrorClass::Other, QStringLiteral("A transaction is already in progress."));
    d->ensureConnected(QStringLiteral("BEGIN"));
    // SQLite: take the write lock at the start, so that a transaction either
    // begins with the right to write or fails at once as Locked, instead of
    // failing half-way when a read lock cannot be upgraded.
    d->run(d->info.dialect == Dialect::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    d->inTransaction = true;
}

void DbConnection::commit()
{
    if (!d || !d->inTransaction)
        throw DbError(DbErrorClass::Other, QStringLiteral("No transaction is in progress."));
    d->ensureConnected(QStringLiteral("COMMIT"));
    d->run(QStringLiteral("COMMIT"));
    d->inTransaction = false;
}

void DbConnection::rollback()
{
    if (!d || !d->inTransaction)
        throw DbError(DbErrorClass::Other, QStringLiteral("No transaction is in progress."));
    d->checkThread(QStringLiteral("ROLLBACK"));
    d->inTransaction = false;
    d->tables.clear();
    // A dead session took its transaction with it: nothing is left to undo.
    if (d->broken || !d->db.isOpen())
        return;
    try {
        d->run(QStringLiteral("ROLLBACK"));
    } catch (const DbError &error) {
        if (error.errorClass() != DbErrorClass::Disconnected)
            throw;
    }
}

bool DbConnection::inTransaction() const
{
    return d && d->inTransaction;
}

TableInfoCache *DbConnection::tableInfoCache() const
{
    return isOpen() ? &d->tables : nullptr;
}

DbError DbConnection::classify(const QSqlError &error, const QString &source) const
{
    // The connection's own failure: a lost session marks it for reopening.
    if (d && !d->connectionName.isEmpty())
        return d->failure(error, source);
    return classify(dialect(), error, source);
}

DbError DbConnection::classify(Dialect dialect, const QSqlError &error, const QString &source)
{
    const QString native = error.nativeErrorCode();
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    const QString lower = text.toLower();
    DbErrorClass errorClass = DbErrorClass::Other;
    if (dialect == Dialect::SQLite) {
        bool ok = false;
        const int code = native.toInt(&ok);
        const int primary = ok ? (code & 0xFF) : -1;
        if (primary == 5 || primary == 6 || lower.contains(QLatin1String("database is locked"))
            || lower.contains(QLatin1String("database table is locked")))
            errorClass = DbErrorClass::Locked;
        else if (code == 2067 || code == 1555
            || (primary == 19
                && (lower.contains(QLatin1String("unique constraint failed"))
                    || lower.contains(QLatin1String("is not unique"))
                    || lower.contains(QLatin1String("primary key must be unique"))))
            || lower.contains(QLatin1String("unique constraint failed")))
            errorClass = DbErrorClass::Duplicate;
        else if (lower.contains(QLatin1String("no such table")))
            errorClass = DbErrorClass::MissingTable;
    } else {
        if (native == QLatin1String("23505"))
            errorClass = DbErrorClass::Duplicate;
        else if (native == QLatin1String("42P01"))
            errorClass = DbErrorClass::MissingTable;
        else if (native == QLatin1String("55P03") || native == QLatin1String("40P01")
            || lower.contains(QLatin1String("lock timeout")))
            errorClass = DbErrorClass::Locked;
        else if (isConnectionLost(native, lower))
            errorClass = DbErrorClass::Disconnected;
        else if (native.isEmpty() && lower.contains(QLatin1String("duplicate key")))
            errorClass = DbErrorClass::Duplicate;
        else if (native.isEmpty() && lower.contains(QLatin1String("does not exist"))
            && lower.contains(QLatin1String("relation")))
            errorClass = DbErrorClass::MissingTable;
    }
    return DbError(errorClass, text, native, source);
}

QVariant DbConnection::bindable(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime && !value.isNull()) {
        const QDateTime dateTime = value.toDateTime();
        if (dateTime.timeSpec() != Qt::LocalTime)
            return dateTime.toLocalTime();
    }
    return value;
}

QString DbConnection::quoteIdentifier(const QString &identifier)
{
    QString quoted = identifier;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

DbTransaction::DbTransaction(DbConnection &connection)
    : m_connection(connection)
{
    m_connection.beginTransaction();
}

DbTransaction::~DbTransaction()
{
    if (m_done)
        return;
    try {
        if (m_connection.inTransaction())
            m_connection.rollback();
    } catch (const DbError &error) {
        qCWarning(lcDb) << "rollback failed:" << error.text();
    }
}

void DbTransaction::commit()
{
    m_connection.commit();
    m_done = true;
}
