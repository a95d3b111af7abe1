#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A PostgreSQL cluster of one test's own, on a Unix socket in a private
// folder, for tests that stop or restart the server: the shared cluster of
// the test run serves other tests at the same time. initdb refuses root, so
// as root the postgres user owns and runs it. Stopped and removed when the
// object ends.
class PgTestCluster
{
public:
    PgTestCluster();
    ~PgTestCluster();
    PgTestCluster(const PgTestCluster &) = delete;
    PgTestCluster &operator=(const PgTestCluster &) = delete;

    // Empty when the server's programs are installed; otherwise why not.
    static QString unavailableReason();

    // initdb and start; false with errorString() when either fails.
    bool start();
    // A fast restart, as an update or a reboot of the database computer
    // ends every session; returns when the server accepts connections again.
    bool restart();
    // The server stopped (fast: every session ended) and started again,
    // with the time between in the test's hands.
    bool stop();
    bool startAgain();
    QString errorString() const { return m_error; }

    QString host() const { return m_dir.path(); }
    int port() const { return 5432; }
    QString user() const { return QStringLiteral("postgres"); }

    // Makes TestDatabase create its databases in this cluster.
    void useForTestDatabases() const;

private:
    bool run(const QString &tool, const QStringList &arguments);

    QTemporaryDir m_dir;
    bool m_started = false;
    QString m_error;
};
