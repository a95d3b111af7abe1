#include "KorvelServerProcess.h"
#include "PrivateBus.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The real KorvelServer's recent-file list in its settings: loaded at
// start, written at the end, across restarts.
class tst_RecentFileList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void survivesRestarts();

private:
    // The "Recent File List" group as the settings file holds it.
    QMap<QString, QString> stored() const;

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_busFolder;
    std::unique_ptr<PrivateBus> m_bus;
};

void tst_RecentFileList::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_bus = std::make_unique<PrivateBus>(m_busFolder.path(), QProcessEnvironment::systemEnvironment());
    QVERIFY(m_bus->isRunning());
    // This process reads the server's settings file.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_bus->configHome());
}

void tst_RecentFileList::cleanupTestCase()
{
    m_bus.reset();
    m_db.reset();
    m_home.reset();
}

QMap<QString, QString> tst_RecentFileList::stored() const
{
    QSettings s(QStringLiteral("Orv"), QStringLiteral("KorvelServer"));
    s.beginGroup(QStringLiteral("Recent File List"));
    QMap<QString, QString> entries;
    for (const QString &key : s.childKeys())
        entries.insert(key, s.value(key).toString());
    return entries;
}

void tst_RecentFileList::survivesRestarts()
{
    {
        QSettings s(QStringLiteral("Orv"), QStringLiteral("KorvelServer"));
        s.beginGroup(QStringLiteral("Recent File List"));
        s.setValue(QStringLiteral("File1"), QStringLiteral("/srv/a.kvs"));
        s.setValue(QStringLiteral("File2"), QString());
        s.setValue(QStringLiteral("File3"), QStringLiteral("/srv/b.kvs"));
        s.setValue(QStringLiteral("File4"), QStringLiteral("/srv/c.kvs"));
        s.setValue(QStringLiteral("File5"), QStringLiteral("/srv/beyond.kvs"));
    }
    const QString document = QDir(m_home->path()).absoluteFilePath(QStringLiteral("KorvelServer.kvs"));
    // The document opened (or created) at start comes first; the empty entry
    // closes up, and the section is written anew.
    const QMap<QString, QString> expected { { "File1", document }, { "File2", "/srv/a.kvs" },
        { "File3", "/srv/b.kvs" }, { "File4", "/srv/c.kvs" } };
    for (int run = 1; run <= 2; ++run) {
        KorvelServerProcess server(*m_bus);
        QVERIFY(server.start());
        QVERIFY(server.stop());
        QCOMPARE(stored(), expected);
    }
}

QTEST_GUILESS_MAIN(tst_RecentFileList)
#include "tst_RecentFileList.moc"
