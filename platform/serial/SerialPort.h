#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// One serial line opened by device path, with the line settings given as the
// codes that the port settings use, raw byte reads and writes, and the
// modem-control line DTR where the device has one (a pseudo-terminal has not).
// The line is held for exclusive use while open: an flock on the device (what
// a second port of this or another server meets), TIOCEXCL (further opens by
// ordinary users fail) and the UUCP lock file that dial-out programs honour.
// Not thread-safe: a port belongs to the thread that drives it.
class SerialPort
{
public:
    enum class ReadResult { Read = 0, NoneWaiting = 4, Failed = 5 };

    // Line setting codes.
    static constexpr int kBaud300 = 2;
    static constexpr int kBaud115200 = 11;
    static constexpr int kParityNone = 0, kParityOdd = 1, kParityEven = 2;
    static constexpr int kDataBits7 = 2, kDataBits8 = 3;
    static constexpr int kStopBits1 = 0, kStopBits2 = 1;

    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    // The device of serial port index (com n is index n - 1): the setting
    // Ports/com<n> of the server's settings, else /dev/ttyS<index>.
    static QString devicePath(int portIndex);

    // The folders tried in turn for the UUCP lock file "LCK..<device>" (the
    // device path below /dev with "/" as "_"); when none can be written the
    // line is held by the flock and TIOCEXCL alone.
    static QStringList lockFolders();
    static void setLockFolders(const QStringList &folders);
    // The lock file of the open line; empty when it holds none.
    QString lockFile() const { return m_lockFile; }

    bool open(int portIndex);
    bool openDevice(const QString &path);
    bool close();
    bool isOpen() const { return m_fd >= 0; }
    QString deviceName() const { return m_device; }

    // Baud code 2..11 (300..115200), parity 0 none / 1 odd / 2 even, data bits
    // 2 = 7 / 3 = 8, stop bits 0 = 1 / 1 = 2.
    bool setLineSettings(int baudCode, int parityCode, int dataBitsCode, int stopBitsCode);

    // Bytes written, or -1 on error (errorNumber() then holds the system's code).
    qint64 write(const QByteArray &bytes);
    ReadResult readByte(uint8_t *byte);
    // The next byte, waiting for it up to the given time: NoneWaiting when
    // none came in time, Failed on error or when the far end hung up.
    ReadResult readByte(uint8_t *byte, int milliseconds);
    int bytesWaiting();
    // The next byte, or -1 on error or when none waits.
    int takeByte();
    // True once a byte waits; false at the end of the time or on an error.
    bool waitForReadyRead(int milliseconds);
    void discardInput();
    void resetState();
    void setDtr(bool on);

    int errorNumber() const { return m_errno; }
    QString errorString() const { return m_error; }

private:
    bool fail(const QString &what);
    // Takes the flock, the lock file and TIOCEXCL of the open descriptor;
    // false (with the error set) when another holds the device.
    bool lockDevice();
    void unlockDevice();
    enum class LockFileResult { Taken, InUse, NoFolder };
    LockFileResult takeLockFile(const QString &deviceName, qint64 *holder);

    int m_fd = -1;
    QString m_device;
    QString m_lockFile;
    int m_errno = 0;
    QString m_error;
};
