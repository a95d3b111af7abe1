/*
 * Checks the list of categories that the job forms offer, first as a plain collection and then as
 * JobTable fills it. Entries pair a display name with a column name and are found by a position
 * that starts at 1 or by display name. The tests need neither a database nor an application
 * object.
 */
#include "common/KorvelError.h"
#include "downloader/accounts/FieldNameSetCollection.h"
#include "downloader/accounts/JobTable.h"

#include <QTest>

// The job forms' category collection and the categories they build.
class tst_FieldNameSetCollection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemsByPositionAndName();
    void duplicateNameIsRefused();
    void missingItems_data();
    void missingItems();
    void categoriesInBuildOrder_data();
    void categoriesInBuildOrder();
};

void tst_FieldNameSetCollection::itemsByPositionAndName()
{
    FieldNameSetCollection collection;
    collection.Add({ QStringLiteral("Zones"), QStringLiteral("SensorTransferMode") });
    collection.Add({ QStringLiteral("Access Code"), QStringLiteral("AccessCodeTransferMode") });
    QCOMPARE(collection.count(), 2);
    QCOMPARE(collection.Item(1).FieldName, QStringLiteral("SensorTransferMode"));
    QCOMPARE(collection.Item(2).DisplayName, QStringLiteral("Access Code"));
    // Lookup by name ignores case, so "access code" finds "Access Code".
    QCOMPARE(
        collection.Item(QStringLiteral("access code")).FieldName, QStringLiteral("AccessCodeTransferMode"));
    // Iteration follows the order of adding, not the alphabet: Zones stays ahead of Access Code.
    QStringList order;
    for (const FieldNameSet &set : collection)
        order.append(set.DisplayName);
    QCOMPARE(order, (QStringList { QStringLiteral("Zones"), QStringLiteral("Access Code") }));
}

void tst_FieldNameSetCollection::duplicateNameIsRefused()
{
    FieldNameSetCollection collection;
    collection.Add({ QStringLiteral("Zones"), QStringLiteral("SensorTransferMode") });
    try {
        // Differs from the first entry in case and in column, so the refusal rests on the display
        // name alone.
        collection.Add({ QStringLiteral("ZONES"), QStringLiteral("Other") });
        QFAIL("a second Zones was added");
    } catch (const KorvelError &error) {
        QCOMPARE(quint32(error.code()), FieldNameSetCollection::DuplicateKeyCode);
    }
    // The refused entry left nothing behind, and the first one keeps its column.
    QCOMPARE(collection.count(), 1);
    QCOMPARE(collection.Item(QStringLiteral("Zones")).FieldName, QStringLiteral("SensorTransferMode"));
}

void tst_FieldNameSetCollection::missingItems_data()
{
    QTest::addColumn<QVariant>("index");
    // The test adds one entry, so 1 is the valid position; 0 and 2 lie directly on either side of
    // it.
    QTest::newRow("position 0") << QVariant(0);
    QTest::newRow("past the end") << QVariant(2);
    QTest::newRow("unknown name") << QVariant(QStringLiteral("Phones"));
}

void tst_FieldNameSetCollection::missingItems()
{
    QFETCH(QVariant, index);
    FieldNameSetCollection collection;
    collection.Add({ QStringLiteral("Zones"), QStringLiteral("SensorTransferMode") });
    try {
        // The type held by the variant picks the overload: text searches by name, a number by
        // position.
        if (index.typeId() == QMetaType::QString)
            collection.Item(index.toString());
        else
            collection.Item(index.toInt());
        QFAIL("a missing item was found");
    } catch (const KorvelError &error) {
        QCOMPARE(quint32(error.code()), FieldNameSetCollection::MissingElementCode);
    }
}

void tst_FieldNameSetCollection::categoriesInBuildOrder_data()
{
    QTest::addColumn<bool>("withLeds");
    QTest::addColumn<int>("count");
    QTest::newRow("without LEDs") << false << 16;
    QTest::newRow("with LEDs") << true << 17;
}

void tst_FieldNameSetCollection::categoriesInBuildOrder()
{
    QFETCH(bool, withLeds);
    QFETCH(int, count);
    FieldNameSetCollection collection;
    JobTable::BuildFieldNameSets(collection, withLeds);
    QCOMPARE(collection.count(), count);
    QCOMPARE(collection.Item(1).DisplayName, QStringLiteral("System"));
    QCOMPARE(collection.Item(1).FieldName, QStringLiteral("PanelTransferMode"));
    QCOMPARE(
        collection.Item(QStringLiteral("History Buffer")).FieldName, QStringLiteral("HistoryTransferMode"));
    // Schedule is number 16 in both runs. It is the last entry without LEDs, and with them it
    // keeps its place, so the LED's entry has to follow as number 17.
    QCOMPARE(collection.Item(16).DisplayName, QStringLiteral("Schedule"));
    QCOMPARE(collection.contains(QStringLiteral("LED's")), withLeds);
    // The program group's column is never shown.
    for (const FieldNameSet &set : collection)
        QVERIFY(set.FieldName != QLatin1String("ProgramGroupTransferMode"));
    // One more than the 17 categories shown at most, because the program group's column is part of
    // this list.
    QCOMPARE(JobTable::transferModeColumns().size(), 18);
}

QTEST_APPLESS_MAIN(tst_FieldNameSetCollection)
#include "tst_FieldNameSetCollection.moc"
