#include "downloader/shell/SingleInstance.h"

#include <QTemporaryDir>
#include <QTest>

class tst_SingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondHolderIsRefused();
    void lockEndsWithItsHolder();
    void unusableFolderIsReported();
    void defaultPathNamesTheComputer();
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

    SingleInstance second(path);
    QCOMPARE(second.tryLock(), SingleInstance::Result::HeldElsewhere);
    QVERIFY(!second.isLocked());
}

void tst_SingleInstance::lockEndsWithItsHolder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KorvelDL.lock"));
    {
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
    QCOMPARE(instance.tryLock(), SingleInstance::Result::Unavailable);
    QVERIFY(!instance.isLocked());
}

void tst_SingleInstance::defaultPathNamesTheComputer()
{
    const QString path = SingleInstance::defaultLockPath();
    QVERIFY(path.startsWith(QStringLiteral("/tmp/KorvelDL-")));
    QVERIFY(path.contains(QSysInfo::machineHostName()));
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
