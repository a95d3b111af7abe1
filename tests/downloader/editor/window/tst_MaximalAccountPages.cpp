#include "controls/pages/ProgrammingPage.h"
#include "downloader/editor/EditorFixture.h"
#include "downloader/editor/EditorPageTable.h"

#include <QTest>

// The maximal account is what the benchmarks and the report comparisons run
// on: it must be an account the editor accepts as it is. Every page is shown
// and left in the tab order with the account's own values, and none of them
// refuses to be left or says anything.
class tst_MaximalAccountPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyPageShownAndLeft_data();
    void everyPageShownAndLeft();
    void lastPageLeft();

private:
    std::unique_ptr<EditorFixture> m_f;
    QString m_firstKey;
};

void tst_MaximalAccountPages::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_f = std::make_unique<EditorFixture>(AccountFixture::maximal());
    QVERIFY(m_f->open());
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
}

void tst_MaximalAccountPages::cleanupTestCase()
{
    m_f.reset();
}

void tst_MaximalAccountPages::everyPageShownAndLeft_data()
{
    QTest::addColumn<QString>("key");
    for (const EditorPage &p : EditorPageTable::pages()) {
        if (!p.tabHidden && EditorPageTable::isAvailable(p))
            QTest::newRow(qPrintable(p.key)) << p.key;
    }
}

void tst_MaximalAccountPages::everyPageShownAndLeft()
{
    QFETCH(QString, key);
    if (m_firstKey.isEmpty())
        m_firstKey = key;
    // Choosing the page leaves the one before it: a page that refuses stays current.
    ProgrammingPage *page = m_f->choose(key);
    QVERIFY(page);
    QCOMPARE(page->objectName(), key);
    const QStringList said = m_f->boxes().texts();
    m_f->boxes().clear();
    QVERIFY2(said.isEmpty(), qPrintable(said.join(u'\n')));
}

void tst_MaximalAccountPages::lastPageLeft()
{
    QVERIFY(!m_firstKey.isEmpty());
    ProgrammingPage *page = m_f->choose(m_firstKey);
    QVERIFY(page);
    QCOMPARE(page->objectName(), m_firstKey);
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
}

QTEST_MAIN(tst_MaximalAccountPages)
#include "tst_MaximalAccountPages.moc"
