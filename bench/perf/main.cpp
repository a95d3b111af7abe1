// The performance harness: a real KorvelServer process against simulated
// panels on pseudo-terminals, figures printed, no pass or fail.
#include "PlainInsert.h"
#include "ServerRun.h"
#include "platform/serial/HayesModem.h"
#include "server/link/LinkTimeouts.h"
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

// One figure over several runs: its median, min and max.
struct Figure {
    QList<double> values;
    void add(double value) { values << value; }
    QString text(int decimals) const
    {
        if (values.isEmpty())
            return QStringLiteral("n/a");
        QList<double> v = values;
        std::sort(v.begin(), v.end());
        const double median
            = v.size() % 2 ? v.at(v.size() / 2) : (v.at(v.size() / 2 - 1) + v.at(v.size() / 2)) / 2;
        return QStringLiteral("%1 (min %2, max %3, %4 runs)")
            .arg(median, 0, 'f', decimals)
            .arg(v.first(), 0, 'f', decimals)
            .arg(v.last(), 0, 'f', decimals)
            .arg(v.size());
    }
};

// The pauses the protocol itself asks for in one upload call of a maximal
// account, as the server's constants give them: the step pauses before the
// dealer code, between the two buffer sizes, before the limits, before the
// download that follows the upload and before the end of the session, and
// the hang-up's guard time before "+++". Busy answers (1,500 ms each) and NAK
// waits would add to them; the simulated panels send none here.
constexpr int kStepPauses = 5;
static_assert(LinkTimeouts::kStepPause == LinkTimeouts::kEndCallPause, "one length for the five pauses");
constexpr double kStepPauseSeconds = LinkTimeouts::kStepPause / 1000.0;
constexpr double kHangUpGuardSeconds = HayesModem::kDefaultGuardTime / 1000.0;
constexpr double kProtocolPauseSeconds = kStepPauses * kStepPauseSeconds + kHangUpGuardSeconds;

struct CallFigures {
    Figure bytes, callSeconds, raw, efficiency, turnMedian, turnP95, turnMax, database, plain, ratio;
};

// One call of a maximal account, at a line speed: the wire figures, the
// turnaround and the database writes against plain SQL.
bool accountCall(int lineSpeed, CallFigures &figures)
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
    figures.bytes.add(double(bytes));
    figures.callSeconds.add(elapsed);
    if (lineSpeed > 0) {
        const double wire = bytes * 10.0 / lineSpeed;
        figures.raw.add(wire / elapsed);
        figures.efficiency.add(wire / std::max(0.001, elapsed - kProtocolPauseSeconds));
    }
    // The simulator's clock, from a reply's last byte to the next request's
    // first: the server's turnaround. The longest leaves out the protocol's
    // own step pauses, which fall between a reply and a request too.
    QList<qint64> turns = line.hostPausesUs;
    std::sort(turns.begin(), turns.end());
    figures.turnMedian.add(percentile(turns, 0.5) / 1000.0);
    figures.turnP95.add(percentile(turns, 0.95) / 1000.0);
    const QList<qint64> rest = turns.mid(0, std::max<qsizetype>(0, turns.size() - kStepPauses));
    figures.turnMax.add(rest.isEmpty() ? 0 : rest.last() / 1000.0);
    if (lineSpeed == 0) {
        figures.database.add(call.databaseSeconds);
        // The same rows copied by plain SQL into a new account.
        const PlainInsert::Result plain = PlainInsert::copy(
            run.database(), call.accountId, E2eJobs::movedTables(), QStringLiteral("08888880"));
        figures.plain.add(plain.seconds);
        figures.ratio.add(call.databaseSeconds / std::max(1e-6, plain.seconds));
    }
    return true;
}

void printCall(int lineSpeed, const CallFigures &f)
{
    print(QStringLiteral("  bytes on the line: %1").arg(f.bytes.text(0)));
    print(QStringLiteral("  call from CONNECT to hang-up: %1 s").arg(f.callSeconds.text(2)));
    if (lineSpeed > 0) {
        print(QStringLiteral("  wire efficiency, raw (bytes x 10 / %1 bit/s over the call): %2")
                  .arg(lineSpeed)
                  .arg(f.raw.text(3)));
        print(QStringLiteral(
            "  wire efficiency without the protocol's own pauses (%1 s: %2 step pauses of 200 ms, "
            "the hang-up guard of 1 s, 0 busy answers, 0 NAK waits): %3 (goal 0.97 or better)")
                  .arg(kProtocolPauseSeconds, 0, 'f', 1)
                  .arg(kStepPauses)
                  .arg(f.efficiency.text(3)));
    }
    print(QStringLiteral(
        "  server turnaround, reply to next request (simulator's clock): median %1 ms (goal under %2 ms), "
        "95th percentile %3 ms (goal under %4 ms), longest %5 ms (the step pauses left out)")
              .arg(f.turnMedian.text(2))
              .arg(2)
              .arg(f.turnP95.text(2))
              .arg(5)
              .arg(f.turnMax.text(1)));
    if (lineSpeed == 0) {
        print(QStringLiteral("  queued database writes of the account, from the server's status record: %1 s")
                  .arg(f.database.text(3)));
        print(QStringLiteral(
            "  the same rows by plain SQL in one transaction: %1 s; ratio %2 (goal at most 1.3)")
                  .arg(f.plain.text(3))
                  .arg(f.ratio.text(2)));
    }
}

// N ports served at once, one call each: CPU time and peak memory.
struct LoadFigures {
    Figure peakMiB, idleRate, perCall, netPerCall;
};

bool portLoad(int ports, LoadFigures &figures)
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
    figures.peakMiB.add(run.end().peakKiB / 1024.0);
    figures.idleRate.add(idleRate);
    figures.perCall.add(jobsCpu / ports);
    figures.netPerCall.add((jobsCpu - idleRate * run.jobsSeconds()) / ports);
    return true;
}

void printLoad(int ports, const LoadFigures &f)
{
    print(QStringLiteral("  %1 ports: peak memory %2 MiB").arg(ports).arg(f.peakMiB.text(1)));
    print(QStringLiteral("  %1 ports: idle CPU %2 s/s (goal: no higher than 0.11 s/s at 32 ports)")
              .arg(ports)
              .arg(f.idleRate.text(3)));
    print(QStringLiteral("  %1 ports: CPU per call %2 s, net of idling %3 s (goal under 1 s)")
              .arg(ports)
              .arg(f.perCall.text(3))
              .arg(f.netPerCall.text(3)));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("KorvelServer's figures against simulated panels."));
    parser.addHelpOption();
    const QCommandLineOption quick(
        QStringLiteral("quick"), QStringLiteral("Leave out the call at 9,600 bit/s."));
    const QCommandLineOption runsOption(QStringLiteral("runs"),
        QStringLiteral("Runs behind every figure (default 5): its median, min and max are printed."),
        QStringLiteral("n"), QStringLiteral("5"));
    parser.addOption(quick);
    parser.addOption(runsOption);
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());

    bool ok = true;
    print(QStringLiteral("load average at start: ") + loadAverage());
    print(QStringLiteral("Groups moved: ") + E2eJobs::movedGroups().join(QStringLiteral(", ")));
    print(QStringLiteral("A maximal revision 1.6 account uploaded, unthrottled:"));
    CallFigures unthrottled;
    for (int i = 0; i < runs; ++i)
        ok = accountCall(0, unthrottled) && ok;
    printCall(0, unthrottled);
    print(QStringLiteral("  load average now: ") + loadAverage());
    if (!parser.isSet(quick)) {
        print(QStringLiteral("The same at a line speed of 9,600 bit/s:"));
        CallFigures throttled;
        for (int i = 0; i < runs; ++i)
            ok = accountCall(9600, throttled) && ok;
        printCall(9600, throttled);
        print(QStringLiteral("  load average now: ") + loadAverage());
    }
    print(
        QStringLiteral("KorvelServer serving several ports at once (one upload of a typical account each):"));
    LoadFigures load8;
    LoadFigures load32;
    for (int i = 0; i < runs; ++i) {
        ok = portLoad(8, load8) && ok;
        ok = portLoad(32, load32) && ok;
    }
    printLoad(8, load8);
    printLoad(32, load32);
    if (!load8.peakMiB.values.isEmpty() && !load32.peakMiB.values.isEmpty())
        print(QStringLiteral("  memory per added port: %1 KiB (the highest peaks at 8 and 32 ports; goal: "
                             "growth linear in the ports)")
                  .arg((*std::max_element(load32.peakMiB.values.cbegin(), load32.peakMiB.values.cend())
                           - *std::max_element(load8.peakMiB.values.cbegin(), load8.peakMiB.values.cend()))
                          * 1024 / 24.0,
                      0, 'f', 0));
    print(QStringLiteral("load average at end: ") + loadAverage());
    return ok ? 0 : 1;
}
