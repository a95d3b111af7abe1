#include "ZoneHost.h"
#include "controls/pages/zones/KorvelProgGroup.h"

#include <QScrollBar>
#include <QtTest>

class tst_KorvelProgGroup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }
    void groupsAndBehaviours();
    void headerClickKeepsThePart();
};

void tst_KorvelProgGroup::groupsAndBehaviours()
{
    ZoneHost host;
    auto *page = qobject_cast<KorvelProgGroup *>(host.show(QStringLiteral("KorvelActiveX.KorvelProgGroup")));
    host.tab.show();
    RecordSetModel *m = page->model();
    QCOMPARE(m->columnCount(), 26);
    QCOMPARE(m->column(KorvelProgGroup::partStarts().at(1)).field, QStringLiteral("ASirenAlarmType"));
    QCOMPARE(m->column(KorvelProgGroup::partStarts().at(2)).field, QStringLiteral("BSirenAlarmType"));
    // "Group #" is locked.
    QVERIFY(!m->setData(m->index(0, 0), 9));
    const int bDelay = m->columnIndex("BDelay");
    QVERIFY(m->setData(m->index(0, bDelay), 3));
    QVERIFY(!m->setData(m->index(0, bDelay), 5));
    QVERIFY(page->isValid());
    QCOMPARE(m->recordSet()->clone()->value("BDelay").toInt(), 3);
    QCOMPARE(m->index(0, bDelay).data().toString(), QStringLiteral("Twice Extended"));
    // The siren types offer 0 to 66.
    const int siren = m->columnIndex("ASirenAlarmType");
    QCOMPARE(m->column(siren).items.size(), 67);
    QVERIFY(m->setData(m->index(0, siren), 66));
    QVERIFY(!m->setData(m->index(0, siren), 67));
}

void tst_KorvelProgGroup::headerClickKeepsThePart()
{
    ZoneHost host;
    auto *page = qobject_cast<KorvelProgGroup *>(host.show(QStringLiteral("KorvelActiveX.KorvelProgGroup")));
    host.tab.resize(500, 300);
    host.tab.show();
    RecordSetGridView *grid = page->grid();
    const int bStart = KorvelProgGroup::partStarts().at(2);
    grid->setCurrentIndex(page->model()->index(0, bStart + 3));
    grid->horizontalScrollBar()->setValue(0);
    emit grid->headerClicked(bStart + 2);
    QCOMPARE(grid->columnAt(0), bStart);
}

QTEST_MAIN(tst_KorvelProgGroup)
#include "tst_KorvelProgGroup.moc"
