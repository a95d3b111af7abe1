/*
 * Holds a modem dialogue in text lines over a SerialPort that it borrows and that must outlive it.
 * command sends one line and blocks until a final answer or the timeout, while dialProgress and
 * ringPoll only take what has already arrived. All of them read through readLine, which keeps an
 * unfinished line in m_line between calls. dial leaves its outcome to be fetched by polling
 * dialProgress, and m_online and m_dialing carry the call state between the methods.
 */
#include "HayesModem.h"

#include <chrono>
#include <thread>

namespace
{
const QStringList kCommandFinals = { QStringLiteral("OK"), QStringLiteral("ERROR") };
const QStringList kConnectFinals = { QStringLiteral("CONNECT"), QStringLiteral("NO CARRIER"),
    QStringLiteral("ERROR"), QStringLiteral("BUSY"), QStringLiteral("NO DIALTONE"),
    QStringLiteral("NO DIAL TONE"), QStringLiteral("NO ANSWER") };

bool isFinal(const QString &line, const QStringList &finals)
{
    // Matching by prefix lets "CONNECT 9600" count as "CONNECT".
    for (const QString &f : finals)
        if (line.startsWith(f))
            return true;
    return false;
}
} // namespace

HayesModem::HayesModem(SerialPort &port)
    : m_port(port)
{
}

bool HayesModem::readLine(QString *line)
{
    // Modem responses end with a line feed; the carriage return before it is
    // dropped, and so is the echo of our own commands.
    uint8_t byte = 0;
    while (m_port.readByte(&byte) == SerialPort::ReadResult::Read) {
        if (byte == '\n') {
            const QString text = QString::fromLatin1(m_line).trimmed();
            m_line.clear();
            if (text.isEmpty() || text.startsWith(QLatin1String("AT"), Qt::CaseInsensitive))
                continue;
            *line = text;
            return true;
        }
        // Bytes past 256 are dropped until the next line feed, so noise without one cannot grow
        // the buffer.
        if (m_line.size() < 256)
            m_line.append(char(byte));
    }
    return false;
}

QStringList HayesModem::readLines(int milliseconds, const QStringList &finals)
{
    QStringList lines;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QString line;
        while (readLine(&line)) {
            lines << line;
            if (isFinal(line, finals))
                return lines;
        }
        // The time covers the whole answer, not each line. It is checked after the waiting lines
        // are read, so input already there is still seen when no time is left.
        const qint64 left = milliseconds - timer.elapsed();
        if (left <= 0 || !m_port.waitForReadyRead(int(left)))
            return lines;
    }
}

bool HayesModem::command(const QByteArray &text, int milliseconds, const QStringList &finals, QString *answer)
{
    // A leftover partial line would be glued to the front of the answer.
    m_line.clear();
    if (m_port.write(text + '\r') != text.size() + 1)
        return false;
    const QStringList lines = readLines(milliseconds, finals);
    // After a timeout the lines may hold other text, so the last one must be a final.
    if (lines.isEmpty() || !isFinal(lines.last(), finals))
        return false;
    if (answer)
        *answer = lines.last();
    return true;
}

bool HayesModem::sendInit()
{
    if (!m_port.isOpen())
        return false;
    m_port.discardInput();
    // Settings hold the initialisation as the modem's commands after the
    // attention prefix ("&F&D2S7=150S0=0%C0"); a string that already starts
    // with it is sent as it is.
    QByteArray init = m_init.trimmed();
    if (!init.toUpper().startsWith("AT"))
        init.prepend("AT");
    QString answer;
    // "ERROR" also completes a command, hence the look at the answer itself.
    return command(init, m_responseTimeout, kCommandFinals, &answer) && answer == QLatin1String("OK");
}

void HayesModem::lineResetBegin()
{
    m_port.setDtr(false);
}

void HayesModem::lineResetEnd()
{
    m_port.setDtr(true);
    m_online = false;
    m_dialing = false;
}

bool HayesModem::applyPortOption(int)
{
    return m_port.isOpen();
}

int HayesModem::dial(const QByteArray &dialText)
{
    if (!m_port.isOpen())
        return -1;
    m_port.discardInput();
    m_line.clear();
    // A modem that does not answer "AT" is reported through the progress.
    QString answer;
    m_notResponding
        = !command("AT", m_responseTimeout, kCommandFinals, &answer) || answer != QLatin1String("OK");
    m_dialing = true;
    // m_dialing stays set so that the next dialProgress can report NotResponding.
    if (m_notResponding)
        return 0;
    // The 4 counts "ATD" and the carriage return: dialText "T123" makes 8 bytes.
    if (m_port.write("ATD" + dialText + '\r') != dialText.size() + 4) {
        m_dialing = false;
        return -1;
    }
    return 0;
}

HayesModem::DialProgress HayesModem::dialProgress()
{
    // A result such as Busy is reported once; later calls give DialFailed, or Connected while
    // online.
    if (!m_dialing)
        return m_online ? Connected : DialFailed;
    if (m_notResponding) {
        m_dialing = false;
        return NotResponding;
    }
    QString line;
    while (readLine(&line)) {
        if (!isFinal(line, kConnectFinals))
            continue;
        m_dialing = false;
        if (line.startsWith(QLatin1String("CONNECT"))) {
            m_online = true;
            return Connected;
        }
        if (line.startsWith(QLatin1String("BUSY")))
            return Busy;
        // The prefix covers both spellings, "NO DIALTONE" and "NO DIAL TONE".
        if (line.startsWith(QLatin1String("NO DIAL")))
            return NoDialTone;
        return DialFailed;
    }
    return NoConnectionYet;
}

void HayesModem::hangUp()
{
    if (!m_port.isOpen())
        return;
    // A connected modem takes bytes as call data, so "ATH" needs the escape first, with silence on
    // both sides of it. The modem answers only after the second silence, so the wait is the guard
    // time plus the response time, 4000 ms by default.
    if (m_online) {
        m_port.setDtr(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(m_guardTime));
        m_port.discardInput();
        m_line.clear();
        m_port.write("+++");
        readLines(m_guardTime + m_responseTimeout, kCommandFinals);
        m_port.setDtr(true);
    }
    m_online = false;
    m_dialing = false;
    command("ATH", m_responseTimeout, kCommandFinals);
}

bool HayesModem::ringPoll()
{
    if (!m_port.isOpen() || m_online)
        return false;
    bool ring = false;
    QString line;
    // Every waiting line is consumed, so a poll during a dial would swallow the result that
    // dialProgress looks for.
    while (readLine(&line))
        ring = ring || line == QLatin1String("RING");
    return ring;
}

bool HayesModem::answer()
{
    if (!m_port.isOpen())
        return false;
    QString answer;
    // A final such as "NO CARRIER" completes the command too, but is no connection.
    if (!command("ATA", m_answerTimeout, kConnectFinals, &answer)
        || !answer.startsWith(QLatin1String("CONNECT")))
        return false;
    m_online = true;
    return true;
}
