/*
 * Drives initdb and pg_ctl as child processes to give a test its own server in a temporary folder.
 * start() checks the folder and the installation, hands the folder to the account the server runs
 * under, creates the data directory and ends in startAgain(); restart() and stop() work on that
 * same data directory. The tools all go through run(), which picks the account and gathers the
 * failure text for errorString(). m_started is set by a start that succeeded and cleared by
 * stop(), so the destructor leaves a server alone that never came up.
 */
#include "PgTestCluster.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <pwd.h>
#include <unistd.h>

namespace
{

// The newest installed server's programs (Debian keeps them by version).
QString serverBin()
{
    QStringList versions
        = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Numeric order puts 9 before 16; plain text order would put "16" first and take 9 for the
    // newest.
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), numeric);
    // From the highest version down, passing over a folder that lacks either program: with 16
    // incomplete and 15 complete, the result is 15's bin.
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

bool asRoot()
{
    return ::geteuid() == 0;
}

} // namespace

PgTestCluster::PgTestCluster()
    : m_dir(QDir::tempPath() + QStringLiteral("/korvel-pg-own.XXXXXX"))
{
}

PgTestCluster::~PgTestCluster()
{
    stop();
}

QString PgTestCluster::unavailableReason()
{
    if (serverBin().isEmpty())
        return QStringLiteral("PostgreSQL's server programs are not installed under /usr/lib/postgresql");
    if (asRoot() && !::getpwnam("postgres"))
        return QStringLiteral("running as root without a postgres user to run the cluster");
    return {};
}

bool PgTestCluster::run(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    // The postgres user may not be able to enter the test's folder.
    process.setWorkingDirectory(QStringLiteral("/"));
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString program = serverBin() + QLatin1Char('/') + tool;
    if (asRoot())
        process.start(QStringLiteral("runuser"),
            QStringList { QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program }
                + arguments);
    else
        process.start(program, arguments);
    // The wait is longer than the 120 seconds pg_ctl gets by -t, so pg_ctl gives up first and its
    // own message is reported. The exit code counts only after a normal exit, hence the order of
    // the tests.
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        m_error = tool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll())
            + process.errorString();
        // The server writes its reasons here, not to pg_ctl's output. During initdb there is no
        // log yet, and the open just fails.
        QFile log(m_dir.filePath(QStringLiteral("log")));
        if (log.open(QIODevice::ReadOnly))
            m_error += QStringLiteral("\n") + QString::fromLocal8Bit(log.readAll().right(4000));
        return false;
    }
    return true;
}

bool PgTestCluster::start()
{
    if (!m_dir.isValid()) {
        m_error = m_dir.errorString();
        return false;
    }
    const QString reason = unavailableReason();
    if (!reason.isEmpty()) {
        m_error = reason;
        return false;
    }
    QFile::setPermissions(m_dir.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther);
    // Has to happen before initdb, which runs as postgres and creates the data folder inside this
    // one. getpwnam() cannot come back empty-handed here: unavailableReason() has already turned
    // away root without that user.
    if (asRoot()) {
        const passwd *postgres = ::getpwnam("postgres");
        if (::chown(QFile::encodeName(m_dir.path()).constData(), postgres->pw_uid, postgres->pw_gid) != 0) {
            m_error = QStringLiteral("cannot give %1 to the postgres user").arg(m_dir.path());
            return false;
        }
    }
    const QString data = m_dir.filePath(QStringLiteral("data"));
    if (!run(QStringLiteral("initdb"),
            { QStringLiteral("-D"), data, QStringLiteral("-U"), user(), QStringLiteral("-A"),
                QStringLiteral("trust"), QStringLiteral("--locale=C"), QStringLiteral("-E"),
                QStringLiteral("UTF8") }))
        return false;
    return startAgain();
}

bool PgTestCluster::startAgain()
{
    // Only the socket in the private folder; shared memory in files, since
    // containers often have a tiny /dev/shm.
    const QString data = m_dir.filePath(QStringLiteral("data"));
    // With -w, success means that the server accepts connections. The socket folder given by -k is
    // the one host() returns. The data directory must exist, so start() has to come first.
    m_started = run(QStringLiteral("pg_ctl"),
        { QStringLiteral("-D"), data, QStringLiteral("-l"), m_dir.filePath(QStringLiteral("log")),
            QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("120"), QStringLiteral("-o"),
            QStringLiteral("-k %1 -c listen_addresses='' -c fsync=off -c dynamic_shared_memory_type=mmap")
                .arg(m_dir.path()),
            QStringLiteral("start") });
    return m_started;
}

bool PgTestCluster::restart()
{
    // Without -o, pg_ctl reuses the options of the running server, so the socket folder stays the
    // same. m_started is left as it is: after a failed restart the destructor still tries a stop.
    return run(QStringLiteral("pg_ctl"),
        { QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-l"),
            m_dir.filePath(QStringLiteral("log")), QStringLiteral("-w"), QStringLiteral("-t"),
            QStringLiteral("120"), QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("restart") });
}

bool PgTestCluster::stop()
{
    if (!m_started)
        return true;
    // Cleared before the attempt, so the destructor does not repeat a stop that failed.
    m_started = false;
    return run(QStringLiteral("pg_ctl"),
        { QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-w"),
            QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop") });
}

void PgTestCluster::useForTestDatabases() const
{
    // TestDatabase reads these variables when it is constructed, so this call has to come before
    // that. The host is a folder, which libpq takes as the place of the socket.
    qputenv("KORVEL_TEST_DIALECT", "postgres");
    qputenv("KORVEL_TEST_PG_HOST", QFile::encodeName(host()));
    qputenv("KORVEL_TEST_PG_PORT", QByteArray::number(port()));
    qputenv("KORVEL_TEST_PG_USER", user().toUtf8());
}
