/*
 * Checks which words the command line parser accepts, and which permissions and contents the
 * settings file and the D-Bus activation file end up with. Both file tests point the settings path
 * and XDG_DATA_HOME into a temporary directory, plant a file with a given mode if the row asks for
 * one, run a writer under a chosen umask, put the umask and environment back, and then compare
 * modes and stored text. The umask, the environment and the settings path belong to the whole
 * process, so rows affect each other unless each sets up its own. Rows come from the slot of the
 * same name ending in _data.
 */
#include "server/core/RecentFileList.h"
#include "server/core/ServerRegistration.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using Command = ServerRegistration::Command;

class tst_ServerRegistration : public QObject
{
    Q_OBJECT

private slots:
    void parseCommandLine_data();
    void parseCommandLine();
    void settingsFileIsTheUsersAlone_data();
    void settingsFileIsTheUsersAlone();
    void activationFileOnlyTheUserChanges_data();
    void activationFileOnlyTheUserChanges();
};

namespace
{

// Gives the permission bits together with the set-id and sticky bits, or -1 when stat fails, so a
// file that was never written cannot match an expected mode.
int modeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

void tst_ServerRegistration::parseCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("command");
    const int none = int(Command::None), reg = int(Command::RegServer), unreg = int(Command::UnregServer);
    QTest::newRow("nothing") << QStringList() << none;
    QTest::newRow("alone") << QStringList { "RegServer" } << reg;
    QTest::newRow("slash") << QStringList { "/regserver" } << reg;
    QTest::newRow("dash, capitals") << QStringList { "-REGSERVER" } << reg;
    QTest::newRow("among others") << QStringList { "-Embedding", "x", "/RegServer" } << reg;
    // The word also counts in the middle of an argument when a slash comes before it.
    QTest::newRow("glued after a slash") << QStringList { "/Embedding/UnregServer" } << unreg;
    QTest::newRow("first match decides") << QStringList { "-unregserver", "-regserver" } << unreg;
    QTest::newRow("blank inside one argument") << QStringList { "foo RegServer" } << reg;
    // The word has to end where the name ends; a plain prefix test would take RegServers for
    // RegServer.
    QTest::newRow("a longer word does not match") << QStringList { "RegServers" } << none;
    QTest::newRow("start by a client") << QStringList { "-Embedding" } << none;
}

void tst_ServerRegistration::parseCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, command);
    QCOMPARE(int(ServerRegistration::parseCommandLine(arguments)), command);
}

void tst_ServerRegistration::settingsFileIsTheUsersAlone_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("existingMode"); // 0: no settings file yet
    QTest::addColumn<int>("expected");
    QTest::newRow("registration, new file") << "registration" << 0 << 0600;
    QTest::newRow("recent files, new file") << "recent files" << 0 << 0600;
    QTest::newRow("unregistration, new file") << "unregistration" << 0 << 0600;
    // A mode the file already has is kept: 0640 stays 0640 and is not narrowed to the 0600 a new
    // file gets.
    QTest::newRow("registration, file shared with a group") << "registration" << 0640 << 0640;
    QTest::newRow("recent files, file shared with a group") << "recent files" << 0640 << 0640;
}

void tst_ServerRegistration::settingsFileIsTheUsersAlone()
{
    QFETCH(QString, writer);
    QFETCH(int, existingMode);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    const QString file = config + QStringLiteral("/Orv/KorvelServer.conf");
    // Confirms before any write that these settings resolve into the temporary directory and not
    // into the real user's configuration.
    QCOMPARE(QSettings(QStringLiteral("Orv"), QStringLiteral("KorvelServer")).fileName(), file);
    if (existingMode) {
        QVERIFY(QDir().mkpath(config + QStringLiteral("/Orv")));
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("[Link]\nFallbackDownloaderCode=12345\n");
        existing.close();
        // chmod is not filtered by the umask, so the file has exactly the row's mode, whatever
        // open gave it.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(existingMode)) == 0);
    }

    // A mask of 0 strips nothing from the mode a writer asks for: a file created with 0666 would
    // stay 0666, so a result of 0600 has to come from the writer itself.
    const mode_t umaskBefore = ::umask(0);
    bool written = true;
    if (writer == QLatin1String("registration")) {
        written = ServerRegistration::registerServer(QStringLiteral("/opt/korvel/KorvelServer"));
    } else if (writer == QLatin1String("unregistration")) {
        written = ServerRegistration::unregisterServer();
    } else {
        // This branch leaves written at true, so a failed save shows only in the mode and File1
        // checks below.
        RecentFileList::reset();
        RecentFileList::load();
        RecentFileList::add(QStringLiteral("/srv/korvel/office.kvs"));
        RecentFileList::save();
        RecentFileList::reset();
    }
    ::umask(umaskBefore);
    qputenv("XDG_DATA_HOME", dataHome);

    // The checks wait until the umask and XDG_DATA_HOME are back, because a failing macro returns
    // from the function and would skip the restoring.
    QVERIFY(written);
    QCOMPARE(modeOf(file), expected);
    // With a planted file the folder came from mkpath above, so its mode would say nothing about
    // the writer.
    if (!existingMode)
        QCOMPARE(modeOf(config + QStringLiteral("/Orv")), 0700);
    QSettings stored(file, QSettings::IniFormat);
    if (writer == QLatin1String("registration"))
        QCOMPARE(stored.value(QStringLiteral("Registration/ProgID")).toString(),
            ServerRegistration::VersionedProgId);
    if (writer == QLatin1String("recent files"))
        QCOMPARE(stored.value(QStringLiteral("Recent File List/File1")).toString(),
            QStringLiteral("/srv/korvel/office.kvs"));
    // The planted entry must outlive the write; a writer that replaced the file instead of merging
    // into it would lose 12345.
    if (existingMode)
        QCOMPARE(
            stored.value(QStringLiteral("Link/FallbackDownloaderCode")).toString(), QStringLiteral("12345"));
}

void tst_ServerRegistration::activationFileOnlyTheUserChanges_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("existingMode"); // 0: no activation file yet
    // The masks are octal. 022 alone turns 0666 into 0644, so it takes the rows with mask 0 to
    // show that the result does not depend on the umask.
    QTest::newRow("umask 022") << 022 << 0;
    QTest::newRow("umask 000") << 0 << 0;
    // Unlike the settings file, an existing activation file does not keep its mode: 0666 has to
    // become 0644.
    QTest::newRow("umask 000, file left writable by all") << 0 << 0666;
}

// The session bus runs the activation file's Exec line, so a lax umask must
// not let other users change it or the folders it lies in.
void tst_ServerRegistration::activationFileOnlyTheUserChanges()
{
    QFETCH(int, mask);
    QFETCH(int, existingMode);
    QTemporaryDir dir;
    // registerServer writes settings as well as the activation file, so both locations are
    // redirected.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QString data = dir.filePath(QStringLiteral("data"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    const QString file = ServerRegistration::activationFilePath();
    QCOMPARE(file, data + QStringLiteral("/dbus-1/services/Orv.KorvelServer.service"));
    if (existingMode) {
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        // The planted Exec line differs from the registered one, so the content check below fails
        // if the old file is merely kept.
        existing.write("[D-BUS Service]\nName=Orv.KorvelServer\nExec=/bin/false\n");
        existing.close();
        QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(existingMode)) == 0);
    }

    const mode_t umaskBefore = ::umask(mode_t(mask));
    const bool written = ServerRegistration::registerServer(QStringLiteral("/opt/korvel/KorvelServer"));
    ::umask(umaskBefore);
    qputenv("XDG_DATA_HOME", dataHome);

    QVERIFY(written);
    QCOMPARE(modeOf(file), 0644);
    QFile stored(file);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QVERIFY(stored.readAll().contains("'/opt/korvel/KorvelServer' -Embedding"));
    // Here registration has to create all three folders itself, the data folder included;
    // otherwise mkpath made them before the row's umask was set.
    if (!existingMode) {
        for (const QString &folder :
            { data, data + QStringLiteral("/dbus-1"), data + QStringLiteral("/dbus-1/services") })
            QCOMPARE(modeOf(folder), 0755);
    }
}

QTEST_GUILESS_MAIN(tst_ServerRegistration)
#include "tst_ServerRegistration.moc"
