#include "platform/db/DbConnection.h"
#include "platform/ui/FileDialog.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// The file dialog beside a live SQLite database: listing the folder must not
// touch the database's files, or another process that opens and closes the
// database takes itself for its last user and deletes our write-ahead log.
class tst_FileDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsInTheDocumentsFolder();
    void listingTheProgramFolderKeepsTheLiveDatabase();

private:
    static QString sqlite3(const QString &database, const QString &sql);
    static QStringList deletedDescriptors();
};

QString tst_FileDialog::sqlite3(const QString &database, const QString &sql)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), { database, sql });
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Files this process still has open that were removed from their folder.
QStringList tst_FileDialog::deletedDescriptors()
{
    QStringList deleted;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
        if (target.endsWith(QLatin1String(" (deleted)")))
            deleted << target;
    }
    return deleted;
}

void tst_FileDialog::startsInTheDocumentsFolder()
{
    FileDialog dialog(nullptr, QStringLiteral("Open"), QString(), QStringLiteral("All files (*)"));
    QCOMPARE(QFileInfo(dialog.directory().absolutePath()).canonicalFilePath(),
        QFileInfo(FileDialog::defaultFolder()).canonicalFilePath());
    QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
}

void tst_FileDialog::listingTheProgramFolderKeepsTheLiveDatabase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QSKIP("the sqlite3 program is not installed (scripts/install-deps)");
    TestHome home;
    ConnectionInfo info;
    info.dialect = Dialect::SQLite;
    info.databasePath = home.filePath(QStringLiteral("panels.db"));
    DbConnection connection = DbConnection::open(info);
    connection.exec(QStringLiteral("CREATE TABLE \"tblNote\" (\"Id\" INTEGER PRIMARY KEY, \"Text\" TEXT)"));
    connection.exec(QStringLiteral("INSERT INTO \"tblNote\" (\"Text\") VALUES ('first')"));
    const QString wal = info.databasePath + QStringLiteral("-wal");
    QVERIFY(QFileInfo::exists(wal));
    QVERIFY(QFileInfo::exists(info.databasePath + QStringLiteral("-shm")));

    FileDialog dialog(
        nullptr, QStringLiteral("Select database"), home.path(), QStringLiteral("All files (*)"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *model = dialog.findChild<QFileSystemModel *>();
    QVERIFY(model);
    // Every file of the database is listed with its icon and type, which is
    // when Qt's own provider would have read them.
    const QStringList names
        = { QStringLiteral("panels.db"), QStringLiteral("panels.db-wal"), QStringLiteral("panels.db-shm") };
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     for (const QString &name : names) {
                         const QModelIndex index = model->index(home.filePath(name));
                         model->data(index, Qt::DecorationRole);
                         if (!index.isValid() || model->type(index).isEmpty())
                             return false;
                     }
                     return true;
                 },
                 20000),
        "the dialog never listed the database's files");

    // Another program opens and closes the database while the dialog is up.
    QCOMPARE(sqlite3(info.databasePath, QStringLiteral("SELECT COUNT(*) FROM tblNote")), QStringLiteral("1"));
    QVERIFY(QFileInfo::exists(wal));
    QCOMPARE(deletedDescriptors(), QStringList());

    // What this process writes now is in the file at once for a third one.
    connection.exec(QStringLiteral("INSERT INTO \"tblNote\" (\"Text\") VALUES ('second')"));
    QCOMPARE(sqlite3(info.databasePath, QStringLiteral("SELECT group_concat(Text) FROM tblNote")),
        QStringLiteral("first,second"));
    QVERIFY(QFileInfo::exists(wal));
    QCOMPARE(deletedDescriptors(), QStringList());
    dialog.close();
}

QTEST_MAIN(tst_FileDialog)
#include "tst_FileDialog.moc"
