/*
 * Turns the command line into a configured PanelSimulator, starts it, prints its device path and
 * waits for SIGINT or SIGTERM. Identity, accepted code, dial answer, faults and line speed are all
 * handed over before start(); only the ringing begins afterwards, once the path is out. The main
 * thread then sleeps in sigwait and runs no Qt event loop, while the simulator works on a thread
 * of its own. The exit status is 1 when the start fails and 0 after a stop signal.
 */
#include "PanelSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("panelsim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A Hayes modem and a Korvel panel on a pseudo-terminal. Prints the terminal's path and runs until "
        "interrupted."));
    parser.addHelpOption();
    const QList<QCommandLineOption> options = {
        { QStringLiteral("type"), QStringLiteral("Panel type code."), QStringLiteral("code"),
            QStringLiteral("13") },
        { QStringLiteral("revision"), QStringLiteral("Panel revision code."), QStringLiteral("code"),
            QStringLiteral("5") },
        { QStringLiteral("account"), QStringLiteral("Panel account number."), QStringLiteral("digits"),
            QStringLiteral("00001234") },
        { QStringLiteral("site-load"), QStringLiteral("Site load request (0, 1, 2)."), QStringLiteral("n"),
            QStringLiteral("0") },
        { QStringLiteral("access-code"), QStringLiteral("Accepted downloader access code."),
            QStringLiteral("code"), QStringLiteral("12345") },
        { QStringLiteral("dealer-code"), QStringLiteral("Dealer code the panel reports."),
            QStringLiteral("code") },
        { QStringLiteral("dial"), QStringLiteral("Answer to a dial: connect, busy, nodialtone, silence."),
            QStringLiteral("answer"), QStringLiteral("connect") },
        { QStringLiteral("ring"), QStringLiteral("Ring this many times at start (a call-in)."),
            QStringLiteral("n"), QStringLiteral("0") },
        { QStringLiteral("busy"), QStringLiteral("Answer the first n requests with busy."),
            QStringLiteral("n"), QStringLiteral("0") },
        { QStringLiteral("nak"), QStringLiteral("Answer the first n requests with a NAK."),
            QStringLiteral("n"), QStringLiteral("0") },
        { QStringLiteral("bad-crc"), QStringLiteral("Spoil the CRC of the first n replies."),
            QStringLiteral("n"), QStringLiteral("0") },
        { QStringLiteral("silent"), QStringLiteral("Do not answer the first n requests (-1: never answer)."),
            QStringLiteral("n"), QStringLiteral("0") },
        { QStringLiteral("goodbye-after"), QStringLiteral("Say goodbye after n answered requests."),
            QStringLiteral("n"), QStringLiteral("-1") },
        { QStringLiteral("goodbye-code"), QStringLiteral("Code of that goodbye."), QStringLiteral("code"),
            QStringLiteral("0") },
        { QStringLiteral("drop-after"), QStringLiteral("Drop the line after n frames."), QStringLiteral("n"),
            QStringLiteral("-1") },
        { QStringLiteral("speed"), QStringLiteral("Line speed in bits per second (0: unlimited)."),
            QStringLiteral("bps"), QStringLiteral("0") },
    };
    parser.addOptions(options);
    // Prints a message and exits by itself on --help, an unknown option or a missing value, so the
    // code below runs only with options that parsed.
    parser.process(app);
    // Text that is not a decimal number becomes 0, not the option's default: "--type abc" gives 0,
    // while leaving out --type gives 13.
    auto number = [&](const char *name) { return parser.value(QString::fromLatin1(name)).toInt(); };

    PanelSimulator sim;
    SimPanel::Identity identity;
    // The casts keep the low eight bits, so 261 would arrive as 5.
    identity.panelType = uint8_t(number("type"));
    identity.panelRevision = uint8_t(number("revision"));
    identity.siteLoadRequest = uint8_t(number("site-load"));
    identity.accountNumber = parser.value(QStringLiteral("account")).toLatin1();
    sim.setIdentity(identity);
    sim.setAcceptedCodes({ parser.value(QStringLiteral("access-code")).toLatin1() });
    // This option has no default, so the element is written only when a code was given.
    if (parser.isSet(QStringLiteral("dealer-code")))
        sim.setElement(
            { PanelMemory::kSystemItems, 107, {} }, parser.value(QStringLiteral("dealer-code")).toLatin1());
    // Lower case makes the match ignore case; a word that matches none of the three below means
    // connect.
    const QString dial = parser.value(QStringLiteral("dial")).toLower();
    sim.setDialAnswer(dial == QLatin1String("busy") ? PanelSimulator::DialAnswer::Busy
            : dial == QLatin1String("nodialtone")   ? PanelSimulator::DialAnswer::NoDialTone
            : dial == QLatin1String("silence")      ? PanelSimulator::DialAnswer::Silence
                                                    : PanelSimulator::DialAnswer::Connect);
    SimPanel::Faults faults;
    faults.busyReplies = number("busy");
    faults.nakReplies = number("nak");
    // Fixed at one second; no option changes it.
    faults.nakRepeatMs = 1000;
    faults.badCrcReplies = number("bad-crc");
    faults.silentReplies = number("silent");
    faults.goodbyeAfter = number("goodbye-after");
    faults.goodbyeCode = uint8_t(number("goodbye-code"));
    faults.dropAfterFrames = number("drop-after");
    sim.setFaults(faults);
    sim.setLineSpeed(number("speed"));

    // Block the stop signals before the simulator's thread starts, so that
    // only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A new thread inherits its creator's signal mask. With the signals left unblocked, their
    // default action would end the process before sim.stop() could run.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The reason goes to stderr, so that stdout never carries anything but the path here.
    if (!sim.start()) {
        std::fprintf(stderr, "panelsim: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    std::printf("%s\n", qPrintable(sim.devicePath()));
    // Output to a pipe is normally held in a buffer; without the flush, a script waiting for the
    // path would not see it while the simulator runs.
    std::fflush(stdout);
    if (number("ring") > 0)
        sim.startRinging(number("ring"));
    int signal = 0;
    // A stop signal that came during the start stays pending, so this returns at once for it.
    sigwait(&stopSignals, &signal);
    sim.stop();
    return 0;
}
