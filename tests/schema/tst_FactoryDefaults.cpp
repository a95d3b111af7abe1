/*
 * Builds one database with the full schema in initTestCase and lets the test methods read the
 * seeded reference accounts back with plain SQL, comparing them with what FactoryDefaults
 * declares. These methods share m_db and leave it unchanged, so their order does not matter. The
 * last test works on the stored DefaultGlobalAccessCode setting instead of the database.
 * initTestCase removes that setting before the database is made, since the accounts are checked
 * for the fallback code 6817.
 */
#include "schema/FactoryDefaults.h"
#include "schema/Schema.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QSettings>
#include <QSqlQuery>
#include <QTest>

// The reference accounts of a new database, checked in the database.
class tst_FactoryDefaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void oneAccountPerTypeAndRevision();
    void accountIsComplete_data();
    void accountIsComplete();
    void laterRevisionKnowsEveryEarlierEvent();
    void globalAccessCodeFollowsTheSetting_data();
    void globalAccessCodeFollowsTheSetting();

private:
    // m_db is made from *m_home, so it is declared after it and has to be destroyed before it.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    QVariant m_savedCode;
};

namespace
{

// Each call builds a new QSettings, which cannot be copied; returning the temporary itself works
// because C++17 constructs it directly in the caller.
QSettings settings()
{
    return QSettings(QStringLiteral("Orv"), QStringLiteral("KorvelDL"));
}

// The table name is pasted into the SQL, as a placeholder can stand for a value but not for an
// identifier; table must therefore be a plain name without quotes.
int count(DbConnection &c, const QString &table, qint32 accountId)
{
    return c
        .scalar(
            QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"AccountId\" = ?").arg(table), { accountId })
        .toInt();
}

qint32 accountIdOf(DbConnection &c, int type, int revision)
{
    return c
        .scalar(
            QStringLiteral("SELECT \"AccountId\" FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" = ?"),
            { FactoryDefaults::accountNumber(type, revision) })
        .toInt();
}

// General types 15 to 19 count once, types 1 to 14 once per partition. If each had two specific
// types and there were 8 partitions, that would be 5 * 2 + 14 * 8 * 2 = 234 rows. A general type
// whose count is 0 in a revision adds nothing.
int expectedMaskRows(int revision)
{
    int rows = 0;
    for (int general = 15; general <= 19; ++general)
        rows += FactoryDefaults::specificTypeCount(revision, general);
    for (int general = 1; general <= 14; ++general)
        rows += FactoryDefaults::PartitionCount * FactoryDefaults::specificTypeCount(revision, general);
    return rows;
}

} // namespace

void tst_FactoryDefaults::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_savedCode = settings().value(QStringLiteral("DefaultGlobalAccessCode"));
    settings().remove(QStringLiteral("DefaultGlobalAccessCode"));
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
}

void tst_FactoryDefaults::cleanupTestCase()
{
    if (m_savedCode.isValid())
        settings().setValue(QStringLiteral("DefaultGlobalAccessCode"), m_savedCode);
    else
        settings().remove(QStringLiteral("DefaultGlobalAccessCode"));
    m_db.reset();
    m_home.reset();
}

void tst_FactoryDefaults::oneAccountPerTypeAndRevision()
{
    DbConnection &c = m_db->connection();
    // ORDER BY 1, 2 sorts by type and then revision, and the expected list is built by nested
    // loops, so the comparison also needs panelTypes() and panelRevisions() to be ascending. A
    // missing, doubled or extra account makes the lists differ.
    QSqlQuery q
        = c.exec(QStringLiteral("SELECT \"PanelType\", \"PanelRevision\", \"DownloaderAccountNumber\" "
                                "FROM \"tblCustomer\" WHERE \"Folder\" = ? ORDER BY 1, 2"),
            { QStringLiteral("Factory Default") });
    QList<std::pair<int, int>> seen;
    while (q.next()) {
        seen.append({ q.value(0).toInt(), q.value(1).toInt() });
        const QString number = q.value(2).toString();
        QCOMPARE(number.size(), 8);
        QVERIFY(number != QLatin1String("00000000"));
    }
    QList<std::pair<int, int>> expected;
    for (int type : FactoryDefaults::panelTypes()) {
        for (int revision : FactoryDefaults::panelRevisions())
            expected.append({ type, revision });
    }
    QCOMPARE(seen, expected);
    // Counting without the folder filter shows that no account lies outside Factory Default.
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt(), int(expected.size()));
    // The upgrade's targets all have a reference.
    for (int target : { 3, 5, 6 })
        QVERIFY(FactoryDefaults::panelRevisions().contains(target));
}

void tst_FactoryDefaults::accountIsComplete_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("revision");
    // Only types 13 and 25 are looked at in depth, each at every revision.
    for (int type : { 13, 25 }) {
        for (int revision : FactoryDefaults::panelRevisions())
            QTest::addRow("type %d rev %d", type, revision) << type << revision;
    }
}

void tst_FactoryDefaults::accountIsComplete()
{
    QFETCH(int, type);
    QFETCH(int, revision);
    DbConnection &c = m_db->connection();
    const qint32 id = accountIdOf(c, type, revision);
    QVERIFY(id > 0);

    // What a validating data source demands: one system row, PartitionCount
    // partition rows numbered from 1.
    QCOMPARE(count(c, QStringLiteral("tblSystem"), id), 1);
    QSqlQuery system = c.exec(
        QStringLiteral("SELECT \"PartitionCount\", \"PagerId\", \"BusTransmitDeviceId\", "
                       "\"LEDCount\", \"AccessCodeLength\" FROM \"tblSystem\" WHERE \"AccountId\" = ?"),
        { id });
    QVERIFY(system.next());
    QCOMPARE(system.value(0).toInt(), FactoryDefaults::PartitionCount);
    // Compared as text, so the number of zeros counts: five from revision 6 on, one before.
    QCOMPARE(system.value(1).toString(), revision >= 6 ? QStringLiteral("00000") : QStringLiteral("0"));
    QCOMPARE(system.value(2).toString(), QStringLiteral("FFFFFF"));
    // Both sides are booleans: LEDCount has to be positive from revision 6 on and must not be
    // before.
    QCOMPARE(system.value(3).toInt() > 0, revision >= 6);
    QCOMPARE(system.value(4).toInt(), 4);
    QCOMPARE(c.scalar(QStringLiteral(
                          "SELECT MAX(\"PartitionNumber\") FROM \"tblPartition\" WHERE \"AccountId\" = ?"),
                  { id })
                 .toInt(),
        FactoryDefaults::PartitionCount);
    QCOMPARE(count(c, QStringLiteral("tblPartition"), id), FactoryDefaults::PartitionCount);

    // A mask row per event of the revision, none reporting anything.
    QCOMPARE(count(c, QStringLiteral("tblEventReportingMask"), id), expectedMaskRows(revision));
    QCOMPARE(
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblEventReportingMask\" WHERE \"AccountId\" = ? AND "
                                "(\"Report2Phone1\" <> 0 OR \"Print\" <> 0 OR \"HighPriority\" <> 0)"),
             { id })
            .toInt(),
        0);
    // General types 1 to 14 may appear only under real partitions, not under number 0, which
    // matches the way expectedMaskRows counts them.
    QCOMPARE(
        c.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblEventReportingMask\" WHERE \"AccountId\" = ? AND "
                                "\"PartitionNumber\" = 0 AND \"GeneralType\" < 15"),
             { id })
            .toInt(),
        0);

    // Revision 1.6 carries its global access code after the partition codes.
    QSqlQuery access
        = c.exec(QStringLiteral("SELECT \"Id\", \"PartitionNumber\", \"CodeDigits\", \"Authority\" "
                                "FROM \"tblAccess\" WHERE \"AccountId\" = ?"),
            { id });
    // Revisions below 6 have no access row at all, so the closing !access.next() checks for none
    // there and for no second row here.
    if (revision >= 6) {
        QVERIFY(access.next());
        QCOMPARE(access.value(0).toInt(), FactoryDefaults::PartitionCount + 1);
        QCOMPARE(access.value(1).toInt(), 0);
        QCOMPARE(access.value(2).toString(), QStringLiteral("6817"));
        QCOMPARE(access.value(3).toInt(), 253);
    }
    QVERIFY(!access.next());
}

void tst_FactoryDefaults::laterRevisionKnowsEveryEarlierEvent()
{
    // An upgrade merges the target's masks into the account: every event
    // of 1.5 must be one of 1.6 too, so that nothing is left unmatched.
    DbConnection &c = m_db->connection();
    const qint32 rev15 = accountIdOf(c, 16, 5);
    const qint32 rev16 = accountIdOf(c, 16, 6);
    const int missing
        = c.scalar(
               QStringLiteral("SELECT COUNT(*) FROM \"tblEventReportingMask\" a WHERE a.\"AccountId\" = ? "
                              "AND NOT EXISTS (SELECT 1 FROM \"tblEventReportingMask\" b WHERE "
                              "b.\"AccountId\" = ? AND b.\"PartitionNumber\" = a.\"PartitionNumber\" "
                              "AND b.\"GeneralType\" = a.\"GeneralType\" AND b.\"SpecificType\" = "
                              "a.\"SpecificType\")"),
               { rev15, rev16 })
              .toInt();
    QCOMPARE(missing, 0);
    // The strict comparison also rules out two empty sets, for which the count of missing events
    // would be 0 as well.
    QVERIFY(count(c, QStringLiteral("tblEventReportingMask"), rev16)
        > count(c, QStringLiteral("tblEventReportingMask"), rev15));
}

void tst_FactoryDefaults::globalAccessCodeFollowsTheSetting_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<QString>("expected");
    // An invalid QVariant stands for a setting that is absent.
    QTest::newRow("unset") << QVariant() << "6817";
    QTest::newRow("four digits") << QVariant(QStringLiteral("1234")) << "1234";
    QTest::newRow("leading zero kept") << QVariant(QStringLiteral("0042")) << "0042";
    QTest::newRow("too short") << QVariant(QStringLiteral("123")) << "6817";
    QTest::newRow("letters") << QVariant(QStringLiteral("12a4")) << "6817";
    QTest::newRow("too long") << QVariant(QStringLiteral("12345")) << "6817";
}

// The rows run in one process, so defaultGlobalAccessCode() has to look the setting up again on
// each call. Four digits are taken over as text, which keeps the zeros of 0042, while 123, 12345
// and 12a4 fall back to 6817.
void tst_FactoryDefaults::globalAccessCodeFollowsTheSetting()
{
    QFETCH(QVariant, setting);
    QFETCH(QString, expected);
    if (setting.isValid())
        settings().setValue(QStringLiteral("DefaultGlobalAccessCode"), setting);
    else
        settings().remove(QStringLiteral("DefaultGlobalAccessCode"));
    QCOMPARE(FactoryDefaults::defaultGlobalAccessCode(), expected);
    settings().remove(QStringLiteral("DefaultGlobalAccessCode"));
}

QTEST_GUILESS_MAIN(tst_FactoryDefaults)
#include "tst_FactoryDefaults.moc"
