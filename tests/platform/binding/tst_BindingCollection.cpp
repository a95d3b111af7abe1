/*
 * Binds properties of small test objects to columns of a record set over an SQLite file and checks
 * both directions. A row move or a changed column loads the properties; a property's notify signal
 * writes its value to the column, and that column's other bindings load again. Field asks
 * EditRequest before its value changes, while Limits has no notify signal and is only loaded.
 * init() leaves the record set on row 1, with Delay 30, Armed 0 and Notes Null, and cleanup()
 * drops it before closing the connection it reads through. The last test covers PropertyBag alone.
 */
#include "platform/binding/BindingCollection.h"
#include "platform/binding/EditRequest.h"
#include "platform/binding/PropertyBag.h"
#include "platform/db/DbConnection.h"
#include "platform/db/RecordSet.h"
#include "support/TestDatabase.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// A control-like object: properties with change notifications, one of which
// asks before changing.
class Field : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool ticked READ isTicked WRITE setTicked NOTIFY tickedChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    int value() const { return m_value; }
    void setValue(int v)
    {
        // A refusal leaves the value and the count as they were and sends no signal, so the
        // collection has nothing to write.
        if (!EditRequest::request(this, QStringLiteral("Value")))
            return;
        // The result can differ from what was asked: with m_min at 40, a loaded 30 becomes 40.
        m_value = qBound(m_min, v, 100);
        ++sets;
        // Sent even when the value stays the same, so the collection has to find out for itself
        // whether there is anything to write.
        Q_EMIT valueChanged();
    }
    bool isTicked() const { return m_ticked; }
    void setTicked(bool on)
    {
        m_ticked = on;
        Q_EMIT tickedChanged();
    }
    QString text() const { return m_text; }
    void setText(const QString &t)
    {
        m_text = t;
        Q_EMIT textChanged();
    }
    // Lower bound for value; it must not exceed 100, the fixed upper bound in setValue.
    int m_min = 0;
    // Counts accepted calls of setValue, loads by the collection as well as edits by a test.
    int sets = 0;

Q_SIGNALS:
    void valueChanged();
    void tickedChanged();
    void textChanged();

private:
    int m_value = 0;
    bool m_ticked = false;
    QString m_text;
};

// A page-like object: a limit the host sets but that never notifies, and a
// count of how often it was loaded and whether the collection was loading.
class Limits : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int sensorMax READ sensorMax WRITE setSensorMax)

public:
    int sensorMax() const { return m_max; }
    void setSensorMax(int max)
    {
        m_max = max;
        ++sets;
        // Without a collection this is false. It is overwritten on each call, so it tells only
        // about the latest one.
        loadingSeen = collection && collection->isLoading();
    }
    int sets = 0;
    bool loadingSeen = false;
    // Not owned. It has to be set before the property is bound for the first load to be recorded.
    BindingCollection *collection = nullptr;

private:
    int m_max = 0;
};

class tst_BindingCollection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void loadsOnBindAndOnRowMove();
    void propertyNamesIgnoreCase();
    void writesOnlyRealChanges();
    void yesNoColumnsTakeMinusOne();
    void correctedValueIsWrittenBack();
    void columnChangedElsewhereIsShown();
    void editRequestRefusedWithoutRow_data();
    void editRequestRefusedWithoutRow();
    void reloadsWhenReopened();
    void destroyedObjectUnbinds();
    void unknownPropertyIsRefused();
    void propertyWithoutNotifyIsLoadOnly();
    void writeReloadsTheColumnsOtherBindings();
    void loadingIsVisibleToTheBoundObject();
    void savedSettings();

private:
    QTemporaryDir m_dir;
    DbConnection m_db;
    std::unique_ptr<RecordSet> m_rs;
};

void tst_BindingCollection::init()
{
    m_db = TestDatabase::openSqliteFile(m_dir.filePath(QStringLiteral("bind.db")));
    m_db.exec(QStringLiteral("CREATE TABLE \"tblP\" (\"Id\" INTEGER PRIMARY KEY, \"Delay\" INTEGER,"
                             " \"Armed\" INTEGER, \"Notes\" TEXT)"));
    m_db.exec(QStringLiteral("INSERT INTO \"tblP\" VALUES (1, 30, 0, NULL)"));
    // Row 2 holds a yes as -1, the value that yes/no columns use here.
    m_db.exec(QStringLiteral("INSERT INTO \"tblP\" VALUES (2, 45, -1, 'second')"));
    m_rs = std::make_unique<RecordSet>();
    m_rs->open(m_db, QStringLiteral("SELECT * FROM \"tblP\" ORDER BY \"Id\""), {}, QStringLiteral("tblP"),
        { QStringLiteral("Id") });
    m_rs->moveFirst();
}

void tst_BindingCollection::cleanup()
{
    m_rs.reset();
    m_db.close();
}

void tst_BindingCollection::loadsOnBindAndOnRowMove()
{
    Field field;
    BindingCollection bindings;
    bindings.setRecordSet(m_rs.get());
    QVERIFY(bindings.add(&field, QStringLiteral("value"), QStringLiteral("Delay")));
    QVERIFY(bindings.add(&field, QStringLiteral("ticked"), QStringLiteral("Armed")));
    // The record set already stands on a row, so add() itself loads the value; no move is needed.
    QCOMPARE(field.value(), 30);
    QCOMPARE(field.isTicked(), false);
    m_rs->moveNext();
    QCOMPARE(field.value(), 45);
    QCOMPARE(field.isTicked(), true);
    // Loading made the field send its signals too. As the values matched the columns, they must
    // not count as edits.
    QCOMPARE(m_rs->status(), RecordSet::RowStatus::Unmodified);
}

void tst_BindingCollection::propertyNamesIgnoreCase()
{
    Field field;
    BindingCollection bindings;
    bindings.setRecordSet(m_rs.get());
    // The column name is in another case as well: "delay" has to find "Delay".
    QVERIFY(bindings.add(&field, QStringLiteral("VALUE"), QStringLiteral("delay")));
    QCOMPARE(field.value(), 30);
}

void tst_BindingCollection::writesOnlyRealChanges()
{
    Field field;
    BindingCollection bindings;
    bindings.setRecordSet(m_rs.get());
    bindings.add(&field, QStringLiteral("Value"), QStringLiteral("Delay"));
    bindings.add(&field, QStringLiteral("Text"), QStringLiteral("Notes"));
    // Notifications of unchanged values (an empty text over Null included) write nothing.
    field.setValue(30);
    field.setText(QString());
    QCOMPARE(m_rs->status(), RecordSet::RowStatus::Unmodified);
    // The empty text must not replace the Null, although the field did send textChanged.
    QVERIFY(m_rs->value(QStringLiteral("Notes")).isNull());

    field.setValue(31);
    QCOMPARE(m_rs->value(QStringLiteral("Delay")).toInt(), 31);
    QCOMPARE(m_rs->status(), RecordSet::RowStatus::Modified);
    field.setText(QStringLiteral("hello"));
    QCOMPARE(m_rs->value(QStringLiteral("Notes")).toString(), QStringLiteral("hello"));
}

void tst_BindingCollection::yesNoColumnsTakeMinusOne()
{
    Field field;
    BindingCollection bindings;
    bindings.setRecordSet(m_rs.get());
    bindings.add(&field, QStringLiteral("Ticked"), QStringLiteral("Armed"));
    field.setTicked(true);
    // A plain conversion of true to a number would give 1, so the collection has to turn it into
    // -1 itself.
    QCOMPARE(m_rs->value(QStringLiteral("Armed")).toInt(), -1);
    field.setTicked(false);
    QCOMPARE(m_rs->value(QStringLiteral("Armed")).toInt(), 0);
}

void tst_BindingCollection::correctedValueIsWrittenBack()
{
    // A control that corrects a loaded value (a clamp) writes the correction.
    Field field;
    field.m_min = 40;
    BindingCollection bindings;
    bindings.setRecordSet(m_rs.get());
    // Binding loads 30, the field raises it to 40 and notifies, and the collection finds that 40
    // differs from the column and writes it. Notifications that arrive during a load therefore
    // cannot simply be ignored.
    bindings.add(&field, QStringLiteral("Value"), QStringLiteral("Delay"));
    QCOMPARE(field.value(), 40);
    QCOMPARE(m_rs->value(QStringLiteral("Delay")).toInt(), 40);
}

void tst_BindingCollection::columnChangedElsewhereIsShown()
{
    Field field;
    BindingCollection bindings;
    bindings.setRecordSet(m_rs.get());
    bindings.add(&field, QStringLiteral("Value"), QStringLiteral("Delay"));
    // Set on the record set directly, past the field, which has to follow without a row move.
    m_rs->setValue(QStringLiteral("Delay"), 12);
    QCOMPARE(field.value(), 12);
}

void tst_BindingCollection::editRequestRefusedWithoutRow_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("atEof");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("on a row") << false << false << true;
    QTest::newRow("read-only") << true << false << false;
    QTest::newRow("past the last row") << false << true << false;
}

void tst_BindingCollection::editRequestRefusedWithoutRow()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, atEof);
    QFETCH(bool, allowed);
    Field field;
    BindingCollection bindings;
    bindings.setRecordSet(m_rs.get());
    bindings.add(&field, QStringLiteral("Value"), QStringLiteral("Delay"));
    // Set after binding, so the field has already loaded 30 in all three rows of the table.
    bindings.setReadOnly(readOnly);
    if (atEof) {
        // The step beyond the last row leaves the record set without a current row.
        m_rs->moveLast();
        m_rs->moveNext();
    }
    // Read only after the move, since leaving the last row may itself change what the field shows.
    const int before = field.value();
    QCOMPARE(EditRequest::request(&field, QStringLiteral("value")), allowed);
    // Other properties of the object are not guarded by this binding.
    QVERIFY(EditRequest::request(&field, QStringLiteral("Text")));
    // 77 lies within the field's 0 to 100, so only a refusal can keep it from being taken.
    field.setValue(77);
    QCOMPARE(field.value(), allowed ? 77 : before);
}

void tst_BindingCollection::reloadsWhenReopened()
{
    Field field;
    BindingCollection bindings;
    bindings.setRecordSet(m_rs.get());
    bindings.add(&field, QStringLiteral("Value"), QStringLiteral("Delay"));
    // This goes through the connection, past the record set, so the new value is not expected in
    // the field until requery().
    m_db.exec(QStringLiteral("UPDATE \"tblP\" SET \"Delay\" = 5 WHERE \"Id\" = 1"));
    m_rs->requery();
    QCOMPARE(field.value(), 5);
}

void tst_BindingCollection::destroyedObjectUnbinds()
{
    // Declared outside the block so that the collection outlives the field, the reverse of the
    // other tests.
    BindingCollection bindings;
    bindings.setRecordSet(m_rs.get());
    {
        Field field;
        bindings.add(&field, QStringLiteral("Value"), QStringLiteral("Delay"));
        QCOMPARE(bindings.count(), 1);
    }
    QCOMPARE(bindings.count(), 0);
    m_rs->moveNext(); // nothing left to load
}

void tst_BindingCollection::unknownPropertyIsRefused()
{
    Field field;
    BindingCollection bindings;
    bindings.setRecordSet(m_rs.get());
    QVERIFY(!bindings.add(&field, QStringLiteral("Missing"), QStringLiteral("Notes")));
    // A refused add() must leave no binding behind.
    QCOMPARE(bindings.count(), 0);
}

void tst_BindingCollection::propertyWithoutNotifyIsLoadOnly()
{
    Limits page;
    BindingCollection bindings;
    bindings.setRecordSet(m_rs.get());
    // A missing notify signal is no reason to refuse the binding; only the way back to the column
    // is lost.
    QVERIFY(bindings.add(&page, QStringLiteral("SensorMax"), QStringLiteral("Delay")));
    QVERIFY(bindings.isLoadOnly(&page, QStringLiteral("sensormax")));
    QCOMPARE(page.sensorMax(), 30);
    m_rs->moveNext();
    QCOMPARE(page.sensorMax(), 45);
    // Setting it writes nothing: nothing tells the collection.
    page.setSensorMax(7);
    QCOMPARE(m_rs->value(QStringLiteral("Delay")).toInt(), 45);
    QCOMPARE(m_rs->status(), RecordSet::RowStatus::Unmodified);
    // A value written into the column by someone else is loaded again.
    Field writer;
    // Binding the writer loads it with 45 from row 2 and leaves the column as it is, so the page
    // still holds 7.
    QVERIFY(bindings.add(&writer, QStringLiteral("Value"), QStringLiteral("Delay")));
    QVERIFY(!bindings.isLoadOnly(&writer, QStringLiteral("Value")));
    // The writer's signal puts 50 into the column, and the collection then loads that into the
    // page in place of the 7.
    writer.setValue(50);
    QCOMPARE(page.sensorMax(), 50);
}

void tst_BindingCollection::writeReloadsTheColumnsOtherBindings()
{
    // Three controls on three pages show one column; an edit in one shows in all.
    Field first, second, third, other;
    BindingCollection bindings;
    bindings.setRecordSet(m_rs.get());
    for (Field *f : { &first, &second, &third })
        QVERIFY(bindings.add(f, QStringLiteral("Ticked"), QStringLiteral("Armed")));
    QVERIFY(bindings.add(&other, QStringLiteral("Value"), QStringLiteral("Delay")));
    // Taken after binding, because add() loads the field and so raises the count.
    const int otherSets = other.sets;
    // The signal writes -1, then first and third are loaded. Their own signals find the column
    // already matching, so the round ends there.
    second.setTicked(true);
    QCOMPARE(m_rs->value(QStringLiteral("Armed")).toInt(), -1);
    QVERIFY(first.isTicked());
    QVERIFY(third.isTicked());
    // Bindings of other columns are not touched.
    QCOMPARE(other.sets, otherSets);
    // A correcting binding of the same column wins over the writer's value.
    Field clamped;
    clamped.m_min = 40;
    // A second collection on the same record set, with its own two bindings of Delay.
    BindingCollection delays;
    delays.setRecordSet(m_rs.get());
    Field plain;
    delays.add(&plain, QStringLiteral("Value"), QStringLiteral("Delay"));
    delays.add(&clamped, QStringLiteral("Value"), QStringLiteral("Delay"));
    // The column goes to 10, clamped loads that, raises it to 40 and notifies, 40 is written, and
    // plain is loaded again with 40. The later correction has to win, or the two fields would show
    // different values for one column.
    plain.setValue(10);
    QCOMPARE(m_rs->value(QStringLiteral("Delay")).toInt(), 40);
    QCOMPARE(plain.value(), 40);
}

void tst_BindingCollection::loadingIsVisibleToTheBoundObject()
{
    Limits page;
    BindingCollection bindings;
    // Set before binding, because add() already performs the first load.
    page.collection = &bindings;
    bindings.setRecordSet(m_rs.get());
    bindings.add(&page, QStringLiteral("SensorMax"), QStringLiteral("Delay"));
    QVERIFY(page.loadingSeen);
    m_rs->moveNext();
    QVERIFY(page.loadingSeen);
    // The loading state has to end with the move, or later edits would look like loads.
    QVERIFY(!bindings.isLoading());
    // A direct call from outside a load, so the page has to see false this time.
    page.setSensorMax(3);
    QVERIFY(!page.loadingSeen);
}

void tst_BindingCollection::savedSettings()
{
    PropertyBag bag;
    // A key that was never written gives the default passed in.
    QCOMPARE(bag.read(QStringLiteral("Max"), 10).toInt(), 10);
    bag.write(QStringLiteral("Factor"), 0.5);
    bag.write(QStringLiteral("Max"), 255);
    QCOMPARE(bag.keys(), (QStringList { QStringLiteral("Factor"), QStringLiteral("Max") }));

    QSettings settings(m_dir.filePath(QStringLiteral("form.ini")), QSettings::IniFormat);
    bag.save(settings, QStringLiteral("ntrDelay"));
    settings.sync();
    const PropertyBag back = PropertyBag::load(settings, QStringLiteral("ntrDelay"));
    // The defaults here, 10 and 1, differ from the stored 255 and 0.5, so a value lost on the way
    // would show.
    QCOMPARE(back.read(QStringLiteral("Max"), 10).toInt(), 255);
    QCOMPARE(back.read(QStringLiteral("Factor"), 1).toDouble(), 0.5);
    // Min was never written, so a loaded bag falls back to the default just as a new one does.
    QCOMPARE(back.read(QStringLiteral("Min"), 1).toInt(), 1);
}

QTEST_GUILESS_MAIN(tst_BindingCollection)
#include "tst_BindingCollection.moc"
