/*
 * Runs PrivateFile::openLockFile and createIfMissing on real files in a temporary folder and looks
 * at what is left on disk: the mode bits, and whether a link's target was made. The mode table
 * runs under two umasks, with the lock file absent or already there with a wide mode. As root, a
 * forked child also tries to open the lock file as another user; otherwise that last check is
 * skipped.
 */
#include "platform/base/PrivateFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Lock files that only the installation's users can open, whatever the umask.
class tst_PrivateFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lockFileTakesTheModelsMode_data();
    void lockFileTakesTheModelsMode();
    void lockFileNeverFollowsALink();
    void newFileNeverMadeThroughALinkToNothing();
};

namespace
{

int modeOf(const QString &path)
{
    struct stat info = {};
    // lstat reports on a link itself, not on its target, so a link in the file's place is not
    // mistaken for the file. The -1 for a failure equals no expected mode.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

void makeFile(const QString &path, int mode)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // chmod sets the mode exactly, while the mode given at creation would be trimmed by the umask.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
}

// The errno with which a user who is neither the owner nor in the file's
// group fails to open path for reading (0 when the open succeeds); -1 when
// this test cannot act as another user.
int openErrorOfAnotherUser(const QString &path)
{
    if (::geteuid() != 0)
        return -1;
    const QByteArray name = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(255);
        const int fd = ::open(name.constData(), O_RDONLY);
        // This open does not share the caller's lock. While the caller holds its exclusive one, an
        // open that succeeds therefore ends as 254, not 0, which still differs from EACCES.
        if (fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0)
            ::_exit(0);
        ::_exit(fd >= 0 ? 254 : errno);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

} // namespace

void tst_PrivateFile::lockFileTakesTheModelsMode_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("modelMode"); // 0: no model file
    QTest::addColumn<int>("existingMode"); // 0: no lock file yet
    QTest::addColumn<int>("expected");
    // Under 022 a file created with 0660 would come out as 0640, so the group rows show that the
    // umask does not decide the result. Under 0 nothing is trimmed, so a mode that is too wide
    // would show.
    for (const int mask : { 022, 0 }) {
        const QByteArray umask = "umask " + QByteArray::number(mask, 8).rightJustified(3, '0');
        QTest::newRow(umask + ", no model") << mask << 0 << 0 << 0600;
        QTest::newRow(umask + ", model the user's alone") << mask << 0600 << 0 << 0600;
        QTest::newRow(umask + ", model shared with a group") << mask << 0660 << 0 << 0660;
        // A group that may only read the model gets nothing: 0644 gives 0600, not 0640, while 0666
        // below gives 0660.
        QTest::newRow(umask + ", model others may read") << mask << 0644 << 0 << 0600;
        QTest::newRow(umask + ", model others may write") << mask << 0666 << 0 << 0660;
        QTest::newRow(umask + ", lock left open to all") << mask << 0600 << 0666 << 0600;
        QTest::newRow(umask + ", lock left read-only to all") << mask << 0600 << 0644 << 0600;
    }
}

void tst_PrivateFile::lockFileTakesTheModelsMode()
{
    QFETCH(int, mask);
    QFETCH(int, modelMode);
    QFETCH(int, existingMode);
    QFETCH(int, expected);
    QTemporaryDir dir;
    // Others may pass through the folder: only the lock file's own mode keeps them out.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString model = dir.filePath(QStringLiteral("panels.db"));
    const QString path = dir.filePath(QStringLiteral("panels.db.lock"));
    if (modelMode)
        makeFile(model, modelMode);
    if (existingMode)
        makeFile(path, existingMode);

    // The umask belongs to the whole process, so it is put back right after the call, before a
    // failing check can leave the function.
    const mode_t before = ::umask(mode_t(mask));
    const int fd = PrivateFile::openLockFile(path, model);
    ::umask(before);
    QVERIFY2(fd >= 0, std::strerror(errno));
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    QCOMPARE(modeOf(path), expected);

    const int otherUser = openErrorOfAnotherUser(path);
    ::close(fd);
    if (otherUser < 0)
        QSKIP("acting as another user needs root");
    QCOMPARE(otherUser, EACCES);
}

void tst_PrivateFile::lockFileNeverFollowsALink()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere.lock"));
    const QString path = dir.filePath(QStringLiteral("panels.db.lock"));
    // The target does not exist, so an ordinary creating open would follow the link and make it.
    QVERIFY(QFile::link(target, path));
    QCOMPARE(PrivateFile::openLockFile(path, QString()), -1);
    QVERIFY(!QFile::exists(target));
}

void tst_PrivateFile::newFileNeverMadeThroughALinkToNothing()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere.db"));
    const QString path = dir.filePath(QStringLiteral("panels.db"));
    QVERIFY(QFile::link(target, path));
    QString error;
    QVERIFY(!PrivateFile::createIfMissing(path, &error));
    QCOMPARE(error, QStringLiteral("it is a symbolic link to nothing"));
    QVERIFY(!QFile::exists(target));

    // A link to an existing file is that file.
    QFile file(target);
    // Once the target exists, the same link that was refused above has to be accepted.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(PrivateFile::createIfMissing(path, &error));
}

QTEST_GUILESS_MAIN(tst_PrivateFile)
#include "tst_PrivateFile.moc"
