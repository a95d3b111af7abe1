/*
 * Checks the table that tells the editor which pages exist, on which strip and tab each one sits,
 * and which steps prepare it. The first tests look at the table as a whole and at sample rows, the
 * later ones at page availability and at setting a page's properties by name. The object registry
 * is shared by the whole process, so each test that consults it calls EditorPageTable::pages()
 * first and does not depend on another test having run.
 */
#include "downloader/editor/EditorPageTable.h"
#include "platform/objects/ObjectRegistry.h"

#include <QSet>
#include <QWidget>
#include <QtTest>

// The editor's page table, in a program that links only the editor's
// library: KorvelV1's classes must be registered all the same.
class tst_EditorPageTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registersKorvelV1();
    void everyPageOnce();
    // Qt Test pairs a test with its data function by name: rows_data() fills the table, then
    // rows() runs once for each row of it.
    void rows_data();
    void rows();
    void tabsOfUnregisteredPagesStayHidden();
    void setByNameIgnoresCase_data();
    void setByNameIgnoresCase();
    void setByNameRefusesUnknownNames_data();
    void setByNameRefusesUnknownNames();
};

void tst_EditorPageTable::registersKorvelV1()
{
    // Called for its effect only; the registry is looked at afterwards. The four names cover the
    // data source, two controls and a page.
    EditorPageTable::pages();
    const ObjectRegistry &registry = ObjectRegistry::instance();
    for (const char *progId : { "KorvelActiveX.KorvelDataSource", "KorvelActiveX.TFCheckbox",
             "KorvelActiveX.NumToTextCombo", "KorvelActiveX.KorvelAuthorityLevels" })
        QVERIFY2(registry.contains(QString::fromLatin1(progId)), progId);
}

// Keys and places go into sets, where a repeated one would leave fewer than 24 entries. Keys are
// lowered first, so that two differing only in case count as a repeat. A place is strip and tab
// together, such as "tabMain/0", since tab numbers recur from strip to strip.
void tst_EditorPageTable::everyPageOnce()
{
    const QList<EditorPage> &pages = EditorPageTable::pages();
    QCOMPARE(pages.size(), 24);
    QSet<QString> keys, places;
    for (const EditorPage &p : pages) {
        keys << p.key.toLower();
        places << QStringLiteral("%1/%2").arg(p.strip).arg(p.tab);
        // The prefix is compared with its exact case, also for a ProgID whose remaining part is in
        // lower case.
        QVERIFY(p.progId.startsWith(QLatin1String("KorvelActiveX.")));
        // Compares addresses: page() has to return the entry of this very list and not a copy, and
        // has to find it by a key in upper case.
        QCOMPARE(EditorPageTable::page(p.key.toUpper()), &p);
    }
    QCOMPARE(keys.size(), 24);
    QCOMPARE(places.size(), 24);
    QVERIFY(!EditorPageTable::page(QStringLiteral("nothing")));
}

// Holds ten sample rows, not all 24 pages. The two step lists are compared element by element, so
// the order of the steps is part of what each row expects.
void tst_EditorPageTable::rows_data()
{
    using K = EditorPageStep::Kind;
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("strip");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("progId");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QList<EditorPageStep>>("atCreation");
    QTest::addColumn<QList<EditorPageStep>>("atShow");
    const QStringList sensorAndPartition { "SensorMax", "PartitionMax" };
    const EditorPageStep dataSource { K::DataSource, {} };
    QTest::newRow("customer") << "customer"
                              << "tabMain" << 0 << "KorvelActiveX.CustomerData"
                              << "" << QList<EditorPageStep> { { K::Bindings, { "Customer" } } }
                              << QList<EditorPageStep> {};
    // Here the data source comes last, after limits and bindings, while the sensors row below
    // wants it first. Swapping the steps of either page in the table makes its row fail.
    QTest::newRow("phones") << "phone"
                            << "tabMain" << 3 << "KorvelActiveX.KorvelPhones"
                            << ""
                            << QList<EditorPageStep> { { K::Limits, { "PartitionMax" } },
                                   { K::Bindings, { "System" } }, dataSource }
                            << QList<EditorPageStep> {};
    QTest::newRow("sensors: data source first")
        << "sensors"
        << "tabMain" << 6 << "KorvelActiveX.KorvelSensors"
        << "" << QList<EditorPageStep> { dataSource, { K::Bindings, { "System" } } }
        << QList<EditorPageStep> {};
    // The data source stands in the second list, so it belongs to each showing of the page and not
    // to its creation.
    QTest::newRow("alarms: data source at every show")
        << "Alarms"
        << "tabMain" << 11 << "KorvelActiveX.KorvelAlarms"
        << "" << QList<EditorPageStep> { { K::Bindings, { "System" } } }
        << QList<EditorPageStep> { dataSource };
    QTest::newRow("system settings: revision at every show")
        << "SystemSettings"
        << "tabMain" << 13 << "KorvelActiveX.KorvelSystemSettings"
        << "" << QList<EditorPageStep> { { K::Bindings, { "System" } } }
        << QList<EditorPageStep> { { K::PanelRev, { "PanelRev" } } };
    QTest::newRow("partition alarms") << "PartitionAlarms"
                                      << "tabPartition" << 1 << "KorvelActiveX.KorvelPartitionAlarms"
                                      << "PartitionAlarms"
                                      << QList<EditorPageStep> { { K::Limits, sensorAndPartition },
                                             { K::Bindings, { "Partition", "System" } } }
                                      << QList<EditorPageStep> {};
    QTest::newRow("access codes") << "AccessCode"
                                  << "tabCodes" << 0 << "KorvelActiveX.KorvelAccessCode"
                                  << ""
                                  << QList<EditorPageStep> { { K::AuthorityFlags,
                                                                 { "OperatorHasDealerCodeAuthority",
                                                                     "OperatorHasDownloaderCodeAuthority" } },
                                         { K::Bindings, { "System" } }, dataSource }
                                  << QList<EditorPageStep> {};
    QTest::newRow("authority levels")
        << "ProgAuthorityLevel"
        << "tabCodes" << 1 << "KorvelActiveX.KorvelAuthorityLevels"
        << "ProgAuthorityLevel" << QList<EditorPageStep> { dataSource } << QList<EditorPageStep> {};
    // rows() compares the ProgID with its exact case, so this spelling has to stay as the table
    // has it.
    QTest::newRow("fixed outputs: ProgID in lower case")
        << "FixedOutputs"
        << "tabProgrammableOutput" << 1 << "KorvelActiveX.fixedoutputs"
        << "" << QList<EditorPageStep> { dataSource } << QList<EditorPageStep> {};
    QTest::newRow("schedules: visible before bindings")
        << "schedules"
        << "tabSchedule" << 0 << "KorvelActiveX.KorvelScheduleAction"
        << "" << QList<EditorPageStep> { { K::Visible, {} }, { K::Bindings, { "System" } }, dataSource }
        << QList<EditorPageStep> {};
}

void tst_EditorPageTable::rows()
{
    QFETCH(QString, key);
    QFETCH(QString, strip);
    QFETCH(int, tab);
    QFETCH(QString, progId);
    QFETCH(QString, reference);
    QFETCH(QList<EditorPageStep>, atCreation);
    QFETCH(QList<EditorPageStep>, atShow);
    const EditorPage *p = EditorPageTable::page(key);
    // A failed QVERIFY returns from the test, so the lines below never use a null entry.
    QVERIFY(p);
    QCOMPARE(p->strip, strip);
    QCOMPARE(p->tab, tab);
    QCOMPARE(p->progId, progId);
    QCOMPARE(p->reference, reference);
    QVERIFY(p->atCreation == atCreation);
    QVERIFY(p->atShow == atShow);
    // Asked of every sample row, so a page with a hidden tab, such as ProgGroups, cannot be added
    // to rows_data() as it stands.
    QCOMPARE(p->tabHidden, false);
}

void tst_EditorPageTable::tabsOfUnregisteredPagesStayHidden()
{
    // Does not demand that every page is registered, only that isAvailable() and the registry
    // agree on each one.
    for (const EditorPage &p : EditorPageTable::pages())
        QCOMPARE(EditorPageTable::isAvailable(p), ObjectRegistry::instance().contains(p.progId));
    QVERIFY(EditorPageTable::isAvailable(*EditorPageTable::page(QStringLiteral("ProgAuthorityLevel"))));
    // A copy, so the changed ProgID leaves the shared table and the other tests untouched.
    EditorPage missing = *EditorPageTable::page(QStringLiteral("customer"));
    missing.progId = QStringLiteral("KorvelActiveX.NoSuchPage");
    QVERIFY(!EditorPageTable::isAvailable(missing));
    // tabHidden is a mark in the table entry itself, separate from whether the page's class is
    // registered.
    QVERIFY(EditorPageTable::page(QStringLiteral("ProgGroups"))->tabHidden);
}

// The first column is the name handed to setByName(), the second the property's declared spelling,
// under which the value is read back.
void tst_EditorPageTable::setByNameIgnoresCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("property");
    QTest::newRow("as declared") << "partitionMax" << QByteArray("partitionMax");
    QTest::newRow("as the host spells it") << "PartitionMax" << QByteArray("partitionMax");
    QTest::newRow("upper case") << "SENSORMAX" << QByteArray("sensorMax");
    QTest::newRow("revision") << "PanelRev" << QByteArray("panelRev");
}

void tst_EditorPageTable::setByNameIgnoresCase()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, property);
    EditorPageTable::pages();
    std::unique_ptr<QObject> page(
        ObjectRegistry::instance().create(QStringLiteral("KorvelActiveX.KorvelAuthorityLevels")));
    QVERIFY(page);
    QString error;
    QVERIFY(EditorPageTable::setByName(page.get(), name, 7, &error));
    QVERIFY(error.isEmpty());
    // QObject::property() minds upper and lower case, so reading 7 under the declared name shows
    // that the differently spelled name reached that property.
    QCOMPARE(page->property(property.constData()).toInt(), 7);
    // QObject::setProperty() quietly adds a dynamic property when a name is not declared. An empty
    // list shows that "PartitionMax" did not end up as a second property beside partitionMax.
    QVERIFY(page->dynamicPropertyNames().isEmpty());
}

void tst_EditorPageTable::setByNameRefusesUnknownNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown") << "GroupMax"
                             << "has no property GroupMax";
    // isActiveWindow is a property of QWidget that can only be read. It is found but cannot be
    // set, which has to give a different reason from an unknown name.
    QTest::newRow("read-only") << "isActiveWindow"
                               << "has no writable property isActiveWindow";
}

void tst_EditorPageTable::setByNameRefusesUnknownNames()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    EditorPageTable::pages();
    std::unique_ptr<QObject> page(
        ObjectRegistry::instance().create(QStringLiteral("KorvelActiveX.KorvelAuthorityLevels")));
    QString error;
    QVERIFY(!EditorPageTable::setByName(page.get(), name, 3, &error));
    // Only the end of the message is compared, so its beginning may vary; on failure the whole
    // message is printed.
    QVERIFY2(error.endsWith(reason), qPrintable(error));
    // A refused name must leave no trace on the page, not even a dynamic property holding the 3.
    QVERIFY(page->dynamicPropertyNames().isEmpty());
}

// Supplies main() with the application object that widgets need before they can be created. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(tst_EditorPageTable)
#include "tst_EditorPageTable.moc"
