#include "SerialPort.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace
{
speed_t speedOf(int baudCode)
{
    switch (baudCode) {
    case 2:
        return B300;
    case 3:
        return B600;
    case 4:
        return B1200;
    case 5:
        return B2400;
    case 6:
        return B4800;
    case 7:
        return B9600;
    case 8:
        return B19200;
    case 9:
        return B38400;
    case 10:
        return B57600;
    case 11:
        return B115200;
    default:
        return 0;
    }
}
// Where Linux keeps the lock files of serial lines (one folder on most
// systems, /var/lock being a link to /run/lock).
QStringList &lockFolderList()
{
    static QStringList folders { QStringLiteral("/run/lock"), QStringLiteral("/var/lock") };
    return folders;
}

QMutex lockFolderMutex;

// The name of a device's lock file: its real path below /dev, "/" as "_",
// so that a link such as /dev/modem locks the line it points at.
QString lockNameOf(const QString &device)
{
    QString path = QFileInfo(device).canonicalFilePath();
    if (path.isEmpty())
        path = device;
    if (path.startsWith(QLatin1String("/dev/")))
        path = path.mid(5);
    else if (path.startsWith(QLatin1Char('/')))
        path = path.mid(1);
    return QStringLiteral("LCK..") + path.replace(QLatin1Char('/'), QLatin1Char('_'));
}

// The process id in a lock file: ten ASCII digits and a line break as the
// convention writes it; 0 when the file holds none.
qint64 holderIn(const QString &file)
{
    const int fd = ::open(file.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    char text[32] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    bool ok = false;
    const qint64 pid = QByteArray(text, n).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

bool isAlive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}
} // namespace

SerialPort::SerialPort() = default;

SerialPort::~SerialPort()
{
    close();
}

QString SerialPort::devicePath(int portIndex)
{
    QSettings settings(QStringLiteral("Orv"), QStringLiteral("KorvelServer"));
    const QString key = QStringLiteral("Ports/com%1").arg(portIndex + 1);
    return settings.value(key, QStringLiteral("/dev/ttyS%1").arg(portIndex)).toString();
}

QStringList SerialPort::lockFolders()
{
    QMutexLocker locker(&lockFolderMutex);
    return lockFolderList();
}

void SerialPort::setLockFolders(const QStringList &folders)
{
    QMutexLocker locker(&lockFolderMutex);
    lockFolderList() = folders;
}

bool SerialPort::fail(const QString &what)
{
    m_errno = errno;
    m_error = QStringLiteral("%1 %2: %3").arg(what, m_device, QString::fromLocal8Bit(std::strerror(m_errno)));
    return false;
}

bool SerialPort::open(int portIndex)
{
    if (portIndex < 0) {
        m_errno = ENODEV;
        m_error = QStringLiteral("No serial port %1").arg(portIndex);
        return false;
    }
    return openDevice(devicePath(portIndex));
}

bool SerialPort::openDevice(const QString &path)
{
    close();
    m_device = path;
    m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return fail(QStringLiteral("Cannot open"));
    termios tio {};
    if (::tcgetattr(m_fd, &tio) != 0) {
        fail(QStringLiteral("Not a serial line:"));
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    if (!lockDevice()) {
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::tcsetattr(m_fd, TCSANOW, &tio);
    m_errno = 0;
    m_error.clear();
    return true;
}

bool SerialPort::lockDevice()
{
    // The flock is the one lock that every holder meets, root included, and
    // that dies with its process; the lock file tells programs that look
    // only there; TIOCEXCL keeps out ordinary users' opens.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        m_errno = EBUSY;
        m_error = QStringLiteral("Serial device %1 is in use by another port or program").arg(m_device);
        return false;
    }
    qint64 holder = 0;
    if (takeLockFile(lockNameOf(m_device), &holder) == LockFileResult::InUse) {
        m_errno = EBUSY;
        m_error = QStringLiteral("Serial device %1 is in use by process %2").arg(m_device).arg(holder);
        return false;
    }
    ::ioctl(m_fd, TIOCEXCL);
    return true;
}

SerialPort::LockFileResult SerialPort::takeLockFile(const QString &name, qint64 *holder)
{
    const QByteArray content = QByteArray::number(qint64(::getpid())).rightJustified(10, ' ') + '\n';
    for (const QString &folder : lockFolders()) {
        const QString file = folder + QLatin1Char('/') + name;
        const QByteArray path = file.toLocal8Bit();
        // Twice at most: a lock left by a process that has ended is removed
        // and the file made again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int fd
                = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
            if (fd >= 0) {
                const bool written
                    = ::write(fd, content.constData(), size_t(content.size())) == content.size();
                ::close(fd);
                if (!written) {
                    ::unlink(path.constData());
                    break;
                }
                m_lockFile = file;
                return LockFileResult::Taken;
            }
            if (errno != EEXIST)
                break; // not a folder this process may write: the next one
            const qint64 pid = holderIn(file);
            // Our own id can only be left by an earlier process of that id:
            // a second port of this process on the line meets the flock.
            if (pid > 0 && pid != ::getpid() && isAlive(pid)) {
                *holder = pid;
                return LockFileResult::InUse;
            }
            ::unlink(path.constData());
        }
    }
    return LockFileResult::NoFolder;
}

void SerialPort::unlockDevice()
{
    if (m_fd >= 0)
        ::ioctl(m_fd, TIOCNXCL);
    if (!m_lockFile.isEmpty()) {
        if (holderIn(m_lockFile) == ::getpid())
            ::unlink(m_lockFile.toLocal8Bit().constData());
        m_lockFile.clear();
    }
}

bool SerialPort::close()
{
    if (m_fd < 0)
        return true;
    // The exclusive flag stays with the terminal while another holds it
    // open (the far side of a pseudo-terminal may), so it is cleared here.
    unlockDevice();
    const int rc = ::close(m_fd);
    m_fd = -1;
    return rc == 0 || fail(QStringLiteral("Cannot close"));
}

bool SerialPort::setLineSettings(int baudCode, int parityCode, int dataBitsCode, int stopBitsCode)
{
    if (m_fd < 0) {
        m_errno = EBADF;
        m_error = QStringLiteral("The port is not open");
        return false;
    }
    const speed_t speed = speedOf(baudCode);
    if (speed == 0 || parityCode < 0 || parityCode > 2
        || (dataBitsCode != kDataBits7 && dataBitsCode != kDataBits8)
        || (stopBitsCode != kStopBits1 && stopBitsCode != kStopBits2)) {
        m_errno = EINVAL;
        m_error = QStringLiteral("Unsupported line settings");
        return false;
    }
    termios tio {};
    if (::tcgetattr(m_fd, &tio) != 0)
        return fail(QStringLiteral("Cannot read the line settings of"));
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    tio.c_cflag |= dataBitsCode == kDataBits7 ? CS7 : CS8;
    if (parityCode != kParityNone)
        tio.c_cflag |= PARENB | (parityCode == kParityOdd ? PARODD : 0);
    if (stopBitsCode == kStopBits2)
        tio.c_cflag |= CSTOPB;
    if (::tcsetattr(m_fd, TCSANOW, &tio) != 0)
        return fail(QStringLiteral("Cannot apply the line settings of"));
    return true;
}

qint64 SerialPort::write(const QByteArray &bytes)
{
    if (m_fd < 0) {
        m_errno = EBADF;
        return -1;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                pollfd p { m_fd, POLLOUT, 0 };
                if (::poll(&p, 1, 1000) > 0)
                    continue;
                return done;
            }
            fail(QStringLiteral("Cannot write to"));
            return -1;
        }
        done += n;
    }
    return done;
}

SerialPort::ReadResult SerialPort::readByte(uint8_t *byte)
{
    if (m_fd < 0) {
        m_errno = EBADF;
        return ReadResult::Failed;
    }
    for (;;) {
        const ssize_t n = ::read(m_fd, byte, 1);
        if (n == 1)
            return ReadResult::Read;
        if (n == 0 || errno == EAGAIN)
            return ReadResult::NoneWaiting;
        if (errno == EINTR)
            continue;
        fail(QStringLiteral("Cannot read from"));
        return ReadResult::Failed;
    }
}

SerialPort::ReadResult SerialPort::readByte(uint8_t *byte, int milliseconds)
{
    const ReadResult first = readByte(byte);
    if (first != ReadResult::NoneWaiting || milliseconds <= 0)
        return first;
    // Woken by the kernel as soon as a byte arrives, so a reply is handled
    // the moment its last byte is in rather than at the next poll.
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return ReadResult::NoneWaiting;
        pollfd p { m_fd, POLLIN, 0 };
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("Cannot wait for"));
            return ReadResult::Failed;
        }
        if (ready == 0)
            return ReadResult::NoneWaiting;
        const ReadResult result = readByte(byte);
        if (result != ReadResult::NoneWaiting)
            return result;
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // The far end is gone: waiting on would only spin.
            errno = EIO;
            fail(QStringLiteral("Cannot read from"));
            return ReadResult::Failed;
        }
    }
}

int SerialPort::bytesWaiting()
{
    int count = 0;
    if (m_fd < 0 || ::ioctl(m_fd, FIONREAD, &count) != 0)
        return 0;
    return count;
}

int SerialPort::takeByte()
{
    uint8_t byte = 0;
    return readByte(&byte) == ReadResult::Read ? int(byte) : -1;
}

bool SerialPort::waitForReadyRead(int milliseconds)
{
    if (m_fd < 0)
        return false;
    // A signal that interrupts the wait does not end it: a modem's answer
    // may still be on its way.
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        pollfd p { m_fd, POLLIN, 0 };
        const int ready = ::poll(&p, 1, int(deadline.remainingTime()));
        if (ready >= 0 || errno != EINTR)
            return ready > 0 && (p.revents & POLLIN);
        if (deadline.hasExpired())
            return false;
    }
}

void SerialPort::discardInput()
{
    if (m_fd >= 0)
        ::tcflush(m_fd, TCIFLUSH);
}

void SerialPort::resetState()
{
    m_errno = 0;
    m_error.clear();
}

void SerialPort::setDtr(bool on)
{
    // A pseudo-terminal has no modem-control lines; the call then does nothing.
    if (m_fd < 0)
        return;
    int bits = TIOCM_DTR;
    ::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bits);
}
