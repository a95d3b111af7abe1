/*
 * Checks the lock file that lets one instance run at a time: who gets the lock, when it ends,
 * where the file lies and which permissions it has. tryLock() tells three outcomes apart:
 * acquired, held by another, and unavailable because the file cannot be made. The lock belongs to
 * the SingleInstance object and ends with it, while the file remains on disk.
 */
#include "downloader/shell/SingleInstance.h"
#include "support/TestHome.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

class tst_SingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondHolderIsRefused();
    void lockEndsWithItsHolder();
    void unusableFolderIsReported();
    void defaultPathNamesTheComputer();
    void lockFileIsTheInstallationsAlone_data();
    void lockFileIsTheInstallationsAlone();
};

void tst_SingleInstance::secondHolderIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KorvelDL.lock"));
    SingleInstance first(path);
    QCOMPARE(first.tryLock(), SingleInstance::Result::Acquired);
    QVERIFY(first.isLocked());
    // Asking again keeps the lock that is already held.
    QCOMPARE(first.tryLock(), SingleInstance::Result::Acquired);

    // Both objects live in the same process, so the lock has to tell holders apart by object and
    // not merely by process.
    SingleInstance second(path);
    QCOMPARE(second.tryLock(), SingleInstance::Result::HeldElsewhere);
    QVERIFY(!second.isLocked());
}

void tst_SingleInstance::lockEndsWithItsHolder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KorvelDL.lock"));
    {
        // The inner scope destroys the holder, and its destructor is what gives the lock up. A
        // file left on disk must therefore not be read as a running instance.
        SingleInstance first(path);
        QCOMPARE(first.tryLock(), SingleInstance::Result::Acquired);
    }
    // The file stays behind, but no lock does.
    QVERIFY(QFile::exists(path));
    SingleInstance next(path);
    QCOMPARE(next.tryLock(), SingleInstance::Result::Acquired);
}

void tst_SingleInstance::unusableFolderIsReported()
{
    QTemporaryDir dir;
    SingleInstance instance(dir.filePath(QStringLiteral("no-such-folder/KorvelDL.lock")));
    // Kept apart from HeldElsewhere because the caller treats them differently: DownloaderStartup
    // refuses a second instance but starts when the lock file cannot be made.
    QCOMPARE(instance.tryLock(), SingleInstance::Result::Unavailable);
    QVERIFY(!instance.isLocked());
}

void tst_SingleInstance::defaultPathNamesTheComputer()
{
    TestHome home;
    const QString path = SingleInstance::defaultLockPath();
    // In the program folder, where only the installation may create files.
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(home.path()).absoluteFilePath());
    QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("KorvelDL-")));
    // With the host name in the file name, computers sharing one program folder use separate lock
    // files.
    QVERIFY(path.contains(QSysInfo::machineHostName()));
}

void tst_SingleInstance::lockFileIsTheInstallationsAlone_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("udlMode");
    QTest::addColumn<int>("expected");
    QTest::newRow("umask 022") << 022 << 0600 << 0600;
    // With no umask to remove bits, a file created with the common mode 0666 would stay open to
    // everyone, so this row needs the mode to be set on purpose.
    QTest::newRow("umask 000") << 0 << 0600 << 0600;
    QTest::newRow("installation of a group, umask 000") << 0 << 0660 << 0660;
}

// A lock file that other users could open would let them hold it and keep
// KorvelDL from starting: it takes the mode of the installation's panels.udl.
void tst_SingleInstance::lockFileIsTheInstallationsAlone()
{
    QFETCH(int, mask);
    QFETCH(int, udlMode);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString udl = dir.filePath(QStringLiteral("panels.udl"));
    QFile file(udl);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // chmod() ignores the umask, so the model file has exactly the row's mode.
    QVERIFY(::chmod(QFile::encodeName(udl).constData(), mode_t(udlMode)) == 0);
    const QString path = dir.filePath(QStringLiteral("KorvelDL.lock"));

    // The umask applies to the whole process. The result is kept in a variable and the old mask
    // restored before any comparison, since a failing one would return and leave the mask changed
    // for later tests.
    const mode_t before = ::umask(mode_t(mask));
    SingleInstance instance(path, udl);
    const SingleInstance::Result result = instance.tryLock();
    ::umask(before);
    QCOMPARE(result, SingleInstance::Result::Acquired);
    struct stat lock = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &lock), 0);
    // st_mode also holds the file type; the mask keeps the permission bits, so 0100600 becomes
    // 0600.
    QCOMPARE(int(lock.st_mode & 07777), expected);
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
