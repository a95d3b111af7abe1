// The performance harness: a real KorvelServer process against simulated
// panels on pseudo-terminals, figures printed, no pass or fail.
#include "PlainInsert.h"
#include "ServerRun.h"

#include "tests/e2e/E2eJobs.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstdio>

namespace
{

void print(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll().split(' ').mid(0, 3).join(' '));
}

double percentile(QList<qint64> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return double(values.at(qsizetype(p * double(values.size() - 1))));
}

// One call of a maximal account, at a line speed: the wire figures, the
// turnaround and the database writes against plain SQL.
bool accountCall(int lineSpeed)
{
    ServerRun::Options options;
    options.ports = 1;
    options.lineSpeed = lineSpeed;
    options.maximal = true;
    ServerRun run(options);
    if (!run.run()) {
        print(QStringLiteral("  failed: ") + run.errorString());
        return false;
    }
    const ServerRun::Call call = run.calls().first();
    const PanelSimulator::LineStats &line = call.line;
    const qint64 bytes = line.bytesFromHost + line.bytesToHost;
    const double elapsed = (line.hungUpAtMs - line.connectedAtMs) / 1000.0;
    qint64 pausesUs = 0;
    for (qint64 p : line.hostPausesUs)
        pausesUs += p;
    const double pauses = pausesUs / 1e6;
    print(QStringLiteral("  bytes on the line: %1 (%2 to the panel, %3 from it)")
              .arg(bytes).arg(line.bytesFromHost).arg(line.bytesToHost));
    print(QStringLiteral("  call from CONNECT to hang-up: %1 s").arg(elapsed, 0, 'f', 2));
    print(QStringLiteral("  pauses the panel saw between frames: %1 s in %2 pauses")
              .arg(pauses, 0, 'f', 2).arg(line.hostPausesUs.size()));
    if (lineSpeed > 0) {
        const double wire = bytes * 10.0 / lineSpeed;
        print(QStringLiteral("  wire efficiency: %1 (bytes x 10 / %2 bit/s = %3 s over %4 s)")
                  .arg(wire / elapsed, 0, 'f', 3).arg(lineSpeed).arg(wire, 0, 'f', 2).arg(elapsed, 0, 'f', 2));
        print(QStringLiteral("  wire efficiency without the pauses: %1 (goal 0.9 or better)")
                  .arg(wire / std::max(0.001, elapsed - pauses), 0, 'f', 3));
    }
    print(QStringLiteral("  server turnaround, reply to next request: median %1 ms, 90th percentile %2 ms, longest %3 ms "
                         "(goal: median under 5 ms)")
              .arg(percentile(line.hostPausesUs, 0.5) / 1000.0, 0, 'f', 2)
              .arg(percentile(line.hostPausesUs, 0.9) / 1000.0, 0, 'f', 2)
              .arg(percentile(line.hostPausesUs, 1.0) / 1000.0, 0, 'f', 1));
    if (lineSpeed == 0) {
        int rows = 0;
        for (const QString &table : E2eJobs::movedTables())
            rows += E2eJobs::count(run.database(), table, QStringLiteral("\"AccountId\" = ?"), { call.accountId });
        // From the Status item's time stamps: the port looks at the update
        // every 100 ms, so the figure is at that resolution.
        print(QStringLiteral("  queued database writes of the account (%1 rows, %2): %3 s, to the port's 100 ms poll "
                             "(goal under 1 s on SQLite)")
                  .arg(rows)
                  .arg(run.database().dialect() == Dialect::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"))
                  .arg(call.databaseSeconds, 0, 'f', 3));
        // The median of five copies, each into a new account.
        QList<qint64> copies;
        PlainInsert::Result plain;
        for (int i = 0; i < 5; ++i) {
            plain = PlainInsert::copy(run.database(), call.accountId, E2eJobs::movedTables(),
                                      QStringLiteral("0888888%1").arg(i));
            copies << qint64(plain.seconds * 1e6);
        }
        const double plainSeconds = percentile(copies, 0.5) / 1e6;
        print(QStringLiteral("  the same %1 rows by plain SQL in one transaction (median of 5): %2 s; ratio %3 (goal at most 2)")
                  .arg(plain.rows)
                  .arg(plainSeconds, 0, 'f', 3)
                  .arg(call.databaseSeconds / std::max(1e-6, plainSeconds), 0, 'f', 2));
    }
    return true;
}

// N ports served at once, one call each: CPU time and peak memory.
bool portLoad(int ports, qint64 *peakKiB)
{
    ServerRun::Options options;
    options.ports = ports;
    ServerRun run(options);
    if (!run.run()) {
        print(QStringLiteral("  failed: ") + run.errorString());
        return false;
    }
    const double idleRate = (run.afterIdle().cpuSeconds - run.idle().cpuSeconds) / run.idleSeconds();
    const double jobsCpu = run.end().cpuSeconds - run.afterIdle().cpuSeconds;
    const double perCall = (jobsCpu - idleRate * run.jobsSeconds()) / ports;
    print(QStringLiteral("  %1 ports: peak memory %2 MiB; CPU %3 s at start-up, %4 s/s idle, %5 s for %1 calls in %6 s: "
                         "%7 s per call, %8 s net of idling (goal under 1 s)")
              .arg(ports)
              .arg(run.end().peakKiB / 1024.0, 0, 'f', 1)
              .arg(run.idle().cpuSeconds, 0, 'f', 2)
              .arg(idleRate, 0, 'f', 3)
              .arg(jobsCpu, 0, 'f', 2)
              .arg(run.jobsSeconds(), 0, 'f', 1)
              .arg(jobsCpu / ports, 0, 'f', 3)
              .arg(perCall, 0, 'f', 3));
    *peakKiB = run.end().peakKiB;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("KorvelServer's figures against simulated panels."));
    parser.addHelpOption();
    const QCommandLineOption quick(QStringLiteral("quick"), QStringLiteral("Leave out the call at 9,600 bit/s."));
    parser.addOption(quick);
    parser.process(app);

    bool ok = true;
    print(QStringLiteral("load average at start: ") + loadAverage());
    print(QStringLiteral("Groups moved: ") + E2eJobs::movedGroups().join(QStringLiteral(", ")));
    print(QStringLiteral("A maximal revision 1.6 account uploaded, unthrottled:"));
    ok = accountCall(0) && ok;
    if (!parser.isSet(quick)) {
        print(QStringLiteral("The same at a line speed of 9,600 bit/s:"));
        ok = accountCall(9600) && ok;
    }
    print(QStringLiteral("KorvelServer serving several ports at once (one upload of a typical account each):"));
    qint64 peak8 = 0;
    qint64 peak32 = 0;
    ok = portLoad(8, &peak8) && ok;
    ok = portLoad(32, &peak32) && ok;
    if (peak8 > 0 && peak32 > 0)
        print(QStringLiteral("  memory per added port: %1 KiB (from 8 to 32 ports; goal: growth linear in the ports)")
                  .arg((peak32 - peak8) / 24.0, 0, 'f', 0));
    print(QStringLiteral("load average at end: ") + loadAverage());
    return ok ? 0 : 1;
}
