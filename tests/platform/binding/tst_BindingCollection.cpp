#include "platform/binding/BindingCollection.h"
#include "platform/binding/EditRequest.h"
#include "platform/binding/PropertyBag.h"
#include "platform/db/DbConnection.h"
#include "platform/db/RecordSet.h"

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
        if (!EditRequest::request(this, QStringLiteral("Value")))
            return;
        m_value = qBound(m_min, v, 100);
        ++sets;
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
    int m_min = 0;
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
    void savedSettings();

private:
    QTemporaryDir m_dir;
    DbConnection m_db;
    std::unique_ptr<RecordSet> m_rs;
};

void tst_BindingCollection::init()
{
    ConnectionInfo info;
    info.databasePath = m_dir.filePath(QStringLiteral("bind.db"));
    QFile::remove(info.databasePath);
    m_db = DbConnection::open(info);
    m_db.exec(QStringLiteral("CREATE TABLE \"tblP\" (\"Id\" INTEGER PRIMARY KEY, \"Delay\" INTEGER,"
                             " \"Armed\" INTEGER, \"Notes\" TEXT)"));
    m_db.exec(QStringLiteral("INSERT INTO \"tblP\" VALUES (1, 30, 0, NULL)"));
    m_db.exec(QStringLiteral("INSERT INTO \"tblP\" VALUES (2, 45, -1, 'second')"));
    m_rs = std::make_unique<RecordSet>();
    m_rs->open(m_db, QStringLiteral("SELECT * FROM \"tblP\" ORDER BY \"Id\""), {}, QStringLiteral("tblP"),
               {QStringLiteral("Id")});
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
    QCOMPARE(field.value(), 30);
    QCOMPARE(field.isTicked(), false);
    m_rs->moveNext();
    QCOMPARE(field.value(), 45);
    QCOMPARE(field.isTicked(), true);
    QCOMPARE(m_rs->status(), RecordSet::RowStatus::Unmodified);
}

void tst_BindingCollection::propertyNamesIgnoreCase()
{
    Field field;
    BindingCollection bindings;
    bindings.setRecordSet(m_rs.get());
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
    bindings.setReadOnly(readOnly);
    if (atEof) {
        m_rs->moveLast();
        m_rs->moveNext();
    }
    const int before = field.value();
    QCOMPARE(EditRequest::request(&field, QStringLiteral("value")), allowed);
    // Other properties of the object are not guarded by this binding.
    QVERIFY(EditRequest::request(&field, QStringLiteral("Text")));
    field.setValue(77);
    QCOMPARE(field.value(), allowed ? 77 : before);
}

void tst_BindingCollection::reloadsWhenReopened()
{
    Field field;
    BindingCollection bindings;
    bindings.setRecordSet(m_rs.get());
    bindings.add(&field, QStringLiteral("Value"), QStringLiteral("Delay"));
    m_db.exec(QStringLiteral("UPDATE \"tblP\" SET \"Delay\" = 5 WHERE \"Id\" = 1"));
    m_rs->requery();
    QCOMPARE(field.value(), 5);
}

void tst_BindingCollection::destroyedObjectUnbinds()
{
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
    QCOMPARE(bindings.count(), 0);
}

void tst_BindingCollection::savedSettings()
{
    PropertyBag bag;
    QCOMPARE(bag.read(QStringLiteral("Max"), 10).toInt(), 10);
    bag.write(QStringLiteral("Factor"), 0.5);
    bag.write(QStringLiteral("Max"), 255);
    QCOMPARE(bag.keys(), (QStringList{QStringLiteral("Factor"), QStringLiteral("Max")}));

    QSettings settings(m_dir.filePath(QStringLiteral("form.ini")), QSettings::IniFormat);
    bag.save(settings, QStringLiteral("ntrDelay"));
    settings.sync();
    const PropertyBag back = PropertyBag::load(settings, QStringLiteral("ntrDelay"));
    QCOMPARE(back.read(QStringLiteral("Max"), 10).toInt(), 255);
    QCOMPARE(back.read(QStringLiteral("Factor"), 1).toDouble(), 0.5);
    QCOMPARE(back.read(QStringLiteral("Min"), 1).toInt(), 1);
}

QTEST_GUILESS_MAIN(tst_BindingCollection)
#include "tst_BindingCollection.moc"
