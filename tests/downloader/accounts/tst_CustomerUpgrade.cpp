/*
 * Runs Customer::Upgrade on an account in a real database and judges it by the rows it leaves
 * behind. Before each test, init builds a new home, database and scripted message boxes and stores
 * a 1.5 account whose id goes into m_id. A test then adjusts rows with SQL, opens the account
 * through open(), queues an answer where the operator will be asked, and calls Upgrade. Where
 * nothing may change, snapshot() is taken before and after and the two texts are compared;
 * elsewhere single columns are read back.
 */
#include "controls/datasource/AccountFixture.h"
#include "downloader/DownloaderTestSupport.h"
#include "downloader/accounts/Customer.h"
#include "platform/db/RecordSet.h"
#include "schema/FactoryDefaults.h"
#include "schema/TableCatalog.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

// Raising an account's panel revision, checked in the database.
class tst_CustomerUpgrade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void upgrade15To16();
    void missingGlobalCodeIsCreated();
    void failingUpgradeChangesNothing_data();
    void failingUpgradeChangesNothing();
    void sameVersionRewritesOnlyTheRevision();
    void downgradeMovesGlobalCodesToPartition1();
    void lockedDatabaseRetriesTheWholeUpgrade();
    void refusalsBeforeAnyChange_data();
    void refusalsBeforeAnyChange();

private:
    // Everything an upgrade may touch, as text, for before/after comparisons.
    QString snapshot();
    // Gives a new Customer on the test's own connection with the fixture account loaded. The
    // caller owns it, and the lock is requested unless false is passed.
    std::unique_ptr<Customer> open(bool lock = true);

    // The database is built from *m_home, so the home is declared before it and outlives it.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
    // AccountId of the fixture account. It is set again by each init, because every test starts
    // with a new database.
    qint32 m_id = 0;
};

namespace
{

const QString Number = QStringLiteral("00004242");
// The fixture's account: 2 partitions, access codes 1 to 3; so the global
// code of 1.6 is number 3.
constexpr int GlobalCode = 3;
constexpr int FixturePanelType = 25;

int maskCount(DbConnection &c, qint32 id)
{
    return countRows(c, QStringLiteral("tblEventReportingMask"), id);
}

} // namespace

void tst_CustomerUpgrade::initTestCase()
{
    // Runs once, ahead of the first init. A default code left in the user's settings could
    // otherwise replace the 6817 that missingGlobalCodeIsCreated expects.
    QSettings(QStringLiteral("Orv"), QStringLiteral("KorvelDL"))
        .remove(QStringLiteral("DefaultGlobalAccessCode"));
}

void tst_CustomerUpgrade::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_home = std::make_unique<TestHome>();
    // The home must exist by now, because the database is created inside it.
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    DbConnection &c = m_db->connection();
    registerEditor(c);
    m_id = AccountFixture::create(c, Number);
    // A 1.5 account with a pager id in the number form.
    c.exec(
        QStringLiteral("UPDATE \"tblCustomer\" SET \"PanelRevision\" = 5 WHERE \"AccountId\" = ?"), { m_id });
    // A short id makes the pager fix-up visible: '7' has to come out as '00007', five digits with
    // leading zeros.
    c.exec(QStringLiteral("UPDATE \"tblSystem\" SET \"PagerId\" = '7' WHERE \"AccountId\" = ?"), { m_id });
}

void tst_CustomerUpgrade::cleanup()
{
    // Reverse of the order in init, so the database is closed while its home still exists.
    m_boxes.reset();
    m_db.reset();
    m_home.reset();
}

std::unique_ptr<Customer> tst_CustomerUpgrade::open(bool lock)
{
    auto customer = std::make_unique<Customer>();
    customer->setConnection(m_db->connection());
    // The record is loaded here, so a test makes its SQL changes to the account before it calls
    // open().
    customer->OpenCustomer(Number, lock);
    return customer;
}

QString tst_CustomerUpgrade::snapshot()
{
    DbConnection &c = m_db->connection();
    QStringList parts;
    for (const char *table :
        { "tblCustomer", "tblSystem", "tblAccess", "tblAction", "tblEventReportingMask" }) {
        const TableDef *def = TableCatalog::table(QString::fromLatin1(table));
        // Ordering by the primary key makes the text depend on the contents alone; without it SQL
        // may return the same rows in another order and two equal states would differ.
        QSqlQuery q = c.exec(QStringLiteral("SELECT * FROM \"%1\" WHERE \"AccountId\" = ? ORDER BY %2")
                                 .arg(def->name, def->quotedColumns(def->primaryKey)),
            { m_id });
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row.append(q.value(i).toString());
            // One line of text per row, with the columns in table order, so a failed comparison
            // shows which record changed.
            parts.append(row.join(u'|'));
        }
    }
    return parts.join(u'\n');
}

void tst_CustomerUpgrade::upgrade15To16()
{
    DbConnection &c = m_db->connection();
    // The factory default account for type 25 at revision 6. The upgrade takes the missing event
    // masks from it, so its row counts serve as the expected values below.
    const qint32 reference = accountIdOf(c, FactoryDefaults::accountNumber(FixturePanelType, 6));
    // Notes of one mask row that the account already has, read before the upgrade to show later
    // that the reference's row did not overwrite it.
    const QString ownNotes = valueOf(c,
        QStringLiteral("SELECT \"Notes\" FROM \"tblEventReportingMask\" WHERE "
                       "\"AccountId\" = ? AND \"PartitionNumber\" = 1 AND "
                       "\"GeneralType\" = 1 AND \"SpecificType\" = 0"),
        { m_id })
                                 .toString();
    const QString codeDigits = valueOf(c,
        QStringLiteral("SELECT \"CodeDigits\" FROM \"tblAccess\" WHERE \"AccountId\" = ? "
                       "AND \"Id\" = ?"),
        { m_id, GlobalCode })
                                   .toString();
    // Counted first because the upgrade deletes the schedule that belongs to user code 3.
    const int actions = countRows(c, QStringLiteral("tblAction"), m_id);

    auto customer = open();
    // The answer has to be queued before Upgrade runs, as the call asks its question inside.
    // Passing false as the second argument is what makes it ask; the tests that pass true queue
    // nothing.
    m_boxes->queueAnswer(MessageBoxService::Yes);
    customer->Upgrade(6, false);

    const QList<ScriptedMessageBoxService::Request> boxes = m_boxes->messageBoxes();
    // The confirmation comes first and the notice about global codes second, although a single
    // answer was queued.
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0).text, QStringLiteral("Ok to upgrade account # %1 to version 1.6").arg(Number));
    QCOMPARE(boxes.at(1).title, QStringLiteral("Global Access Codes?"));
    QCOMPARE(boxes.at(1).text,
        QStringLiteral("Panel version 1.6 and higher have Global access codes.\n"
                       "A default global access code will be added to this account.\n"
                       "If user code 3 is programmed, it will be changed to the defalut global access code.\n"
                       "Schedules assigned to user code 3 will be deleted."));

    // The account now knows every event of the 1.6 reference (its own rows
    // were all among them) and keeps its own settings and notes.
    QCOMPARE(maskCount(c, m_id), maskCount(c, reference));
    QCOMPARE(valueOf(c,
                 QStringLiteral("SELECT \"Notes\" FROM \"tblEventReportingMask\" WHERE \"AccountId\" = ? AND "
                                "\"PartitionNumber\" = 1 AND \"GeneralType\" = 1 AND \"SpecificType\" = 0"),
                 { m_id })
                 .toString(),
        ownNotes);
    // Counts the account's partition 8 rows with Null notes and a zero Report2Phone1, and compares
    // that with the number of partition 8 rows in the reference. A row that is missing, or one
    // that brought a note along, would make the first count smaller.
    QCOMPARE(valueOf(c,
                 QStringLiteral("SELECT COUNT(*) FROM \"tblEventReportingMask\" WHERE \"AccountId\" = ? AND "
                                "\"PartitionNumber\" = 8 AND \"Notes\" IS NULL AND \"Report2Phone1\" = 0"),
                 { m_id })
                 .toInt(),
        valueOf(c,
            QStringLiteral("SELECT COUNT(*) FROM \"tblEventReportingMask\" WHERE \"AccountId\" = ? AND "
                           "\"PartitionNumber\" = 8"),
            { reference })
            .toInt());

    // User code 3 existed before, so its row is turned into the global code: partition 0,
    // authority 253 and no limit.
    QSqlQuery code
        = c.exec(QStringLiteral("SELECT \"PartitionNumber\", \"Authority\", \"LimitingType\", \"Limit\", "
                                "\"CodeDigits\" FROM \"tblAccess\" WHERE \"AccountId\" = ? AND \"Id\" = ?"),
            { m_id, GlobalCode });
    QVERIFY(code.next());
    QCOMPARE(code.value(0).toInt(), 0);
    QCOMPARE(code.value(1).toInt(), 253);
    QCOMPARE(code.value(2).toInt(), 0);
    QCOMPARE(code.value(3).toInt(), 0);
    // The digits read before the upgrade are still there. The default digits are used where the
    // code has to be created, as in missingGlobalCodeIsCreated.
    QCOMPARE(code.value(4).toString(), codeDigits);

    // Exactly one action went, and the next query finds none left for code 3, so the deleted one
    // was the schedule of that code and the other schedules stayed.
    QCOMPARE(countRows(c, QStringLiteral("tblAction"), m_id), actions - 1);
    QCOMPARE(valueOf(c,
                 QStringLiteral(
                     "SELECT COUNT(*) FROM \"tblAction\" WHERE \"AccountId\" = ? AND \"ObjectType\" = 1 "
                     "AND \"ObjectNumber\" = ?"),
                 { m_id, GlobalCode })
                 .toInt(),
        0);
    QCOMPARE(
        valueOf(c, QStringLiteral("SELECT \"PagerId\" FROM \"tblSystem\" WHERE \"AccountId\" = ?"), { m_id })
            .toString(),
        QStringLiteral("00007"));
    QCOMPARE(
        valueOf(c, QStringLiteral("SELECT \"PanelRevision\" FROM \"tblCustomer\" WHERE \"AccountId\" = ?"),
            { m_id })
            .toInt(),
        6);
    // The open Customer shows the new revision without being opened again, and it still holds its
    // lock after the upgrade.
    QCOMPARE(customer->recordSet()->value(QStringLiteral("PanelRevision")).toInt(), 6);
    QVERIFY(customer->holdsLock());
}

void tst_CustomerUpgrade::missingGlobalCodeIsCreated()
{
    DbConnection &c = m_db->connection();
    // With code 3 gone there is no row to convert, so the upgrade has to insert one.
    c.exec(QStringLiteral("DELETE FROM \"tblAccess\" WHERE \"AccountId\" = ? AND \"Id\" = ?"),
        { m_id, GlobalCode });
    auto customer = open();
    customer->Upgrade(6, true);
    QSqlQuery code = c.exec(
        QStringLiteral("SELECT \"PartitionNumber\", \"Authority\", \"CodeDigits\" FROM \"tblAccess\" "
                       "WHERE \"AccountId\" = ? AND \"Id\" = ?"),
        { m_id, GlobalCode });
    QVERIFY(code.next());
    QCOMPARE(code.value(0).toInt(), 0);
    QCOMPARE(code.value(1).toInt(), 253);
    // A created code has no earlier digits to keep and gets the default ones.
    QCOMPARE(code.value(2).toString(), QStringLiteral("6817"));
    // The operator is told in quiet mode too.
    QCOMPARE(m_boxes->messageBoxes().size(), 1);
    QCOMPARE(m_boxes->last().title, QStringLiteral("Global Access Codes?"));
}

void tst_CustomerUpgrade::failingUpgradeChangesNothing_data()
{
    // Each statement holds one placeholder, which the test fills with the fixture account's id.
    // The second row uses it with <> to leave that account out of the deletion.
    QTest::addColumn<QString>("breakage");
    // Fails in the last fix-up, after the masks and the access code.
    QTest::newRow("pager id without value")
        << "UPDATE \"tblSystem\" SET \"PagerId\" = NULL WHERE \"AccountId\" = ?";
    // Fails in the first fix-up: no reference account for the panel type.
    QTest::newRow("no factory default")
        << "DELETE FROM \"tblCustomer\" WHERE \"Folder\" = 'Factory Default' AND "
           "\"PanelType\" = 25 AND \"PanelRevision\" = 6 AND \"AccountId\" <> ?";
}

void tst_CustomerUpgrade::failingUpgradeChangesNothing()
{
    QFETCH(QString, breakage);
    DbConnection &c = m_db->connection();
    c.exec(breakage, { m_id });
    // Taken after the breakage, so the damaged state is the one the failed upgrade must return to.
    const QString before = snapshot();
    auto customer = open();
    bool failed = false;
    try {
        customer->Upgrade(6, true);
    } catch (const DbError &error) {
        failed = true;
        QVERIFY(!error.text().isEmpty());
    }
    // If Upgrade returned normally the catch block would be skipped and the unchanged revision
    // would go unnoticed; the flag turns that into a failure.
    QVERIFY(failed);
    QCOMPARE(snapshot(), before);
    // The rollback has to reach the loaded record too, or the open account would show 6 while the
    // table holds 5.
    QCOMPARE(customer->recordSet()->value(QStringLiteral("PanelRevision")).toInt(), 5);
}

void tst_CustomerUpgrade::sameVersionRewritesOnlyTheRevision()
{
    DbConnection &c = m_db->connection();
    c.exec(
        QStringLiteral("UPDATE \"tblCustomer\" SET \"PanelRevision\" = 6 WHERE \"AccountId\" = ?"), { m_id });
    const QString before = snapshot();
    auto customer = open();
    customer->Upgrade(6, true);
    // Going from 6 to 6 runs no fix-up: the pager id stays '7', where a real upgrade would have
    // stored '00007'.
    QCOMPARE(snapshot(), before);
    QVERIFY(m_boxes->texts().isEmpty());
}

void tst_CustomerUpgrade::downgradeMovesGlobalCodesToPartition1()
{
    DbConnection &c = m_db->connection();
    c.exec(
        QStringLiteral("UPDATE \"tblCustomer\" SET \"PanelRevision\" = 6 WHERE \"AccountId\" = ?"), { m_id });
    // Turns codes 2 and 3 into global ones and leaves code 1 as the fixture made it.
    c.exec(QStringLiteral(
               "UPDATE \"tblAccess\" SET \"PartitionNumber\" = 0 WHERE \"AccountId\" = ? AND \"Id\" >= 2"),
        { m_id });
    auto customer = open();
    customer->Upgrade(5, true);
    QCOMPARE(m_boxes->last().title, QStringLiteral("Global Access Codes?"));
    QCOMPARE(m_boxes->last().text,
        QStringLiteral("Panel versions before 1.6 do not have global access codes.\n"
                       "All global access code will be changed to partition 1 access codes."));
    QCOMPARE(
        valueOf(c,
            QStringLiteral(
                "SELECT COUNT(*) FROM \"tblAccess\" WHERE \"AccountId\" = ? AND \"PartitionNumber\" = 0"),
            { m_id })
            .toInt(),
        0);
    // Both former global codes are found in partition 1, which shows that they were moved and not
    // deleted.
    QCOMPARE(
        valueOf(c,
            QStringLiteral("SELECT COUNT(*) FROM \"tblAccess\" WHERE \"AccountId\" = ? AND \"Id\" >= 2 AND "
                           "\"PartitionNumber\" = 1"),
            { m_id })
            .toInt(),
        2);
    QCOMPARE(customer->recordSet()->value(QStringLiteral("PanelRevision")).toInt(), 5);
}

void tst_CustomerUpgrade::lockedDatabaseRetriesTheWholeUpgrade()
{
    DbConnection &c = m_db->connection();
    auto customer = open();
    // Created after the account is open, so that Upgrade is the call that meets the blocked
    // database.
    DatabaseBlocker blocker(m_db->openConnection());
    QList<int> waits;
    // Takes the place of the real wait. Releasing the blocker here lets the next attempt succeed,
    // so the list ends up with a single entry of 10 seconds; a second failure would add another.
    customer->setWaiter([&](int seconds) {
        waits.append(seconds);
        blocker.release();
    });
    customer->Upgrade(6, true);
    QCOMPARE(waits, QList<int> { 10 });
    // The question came once, before the transaction.
    QCOMPARE(m_boxes->messageBoxes().size(), 1);
    QCOMPARE(
        valueOf(c, QStringLiteral("SELECT \"PanelRevision\" FROM \"tblCustomer\" WHERE \"AccountId\" = ?"),
            { m_id })
            .toInt(),
        6);
    QCOMPARE(
        valueOf(c, QStringLiteral("SELECT \"PagerId\" FROM \"tblSystem\" WHERE \"AccountId\" = ?"), { m_id })
            .toString(),
        QStringLiteral("00007"));
}

void tst_CustomerUpgrade::refusalsBeforeAnyChange_data()
{
    // Folder of the account, answer given to the question, and the error number expected from
    // errorOf. The operator's refusal expects -1, and its text is not compared.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("error");
    QTest::newRow("factory default") << "Factory Default" << int(MessageBoxService::Yes) << 15;
    QTest::newRow("operator says no") << "Dealer" << int(MessageBoxService::No) << -1;
}

void tst_CustomerUpgrade::refusalsBeforeAnyChange()
{
    QFETCH(QString, folder);
    QFETCH(int, answer);
    QFETCH(int, error);
    DbConnection &c = m_db->connection();
    c.exec(QStringLiteral("UPDATE \"tblCustomer\" SET \"Folder\" = ? WHERE \"AccountId\" = ?"),
        { folder, m_id });
    const QString before = snapshot();
    auto customer = open();
    // A Yes is queued for the factory default row as well, which shows that consent does not lift
    // the refusal for that folder.
    m_boxes->queueAnswer(answer);
    const ThrownError thrown = errorOf([&] { customer->Upgrade(6, false); });
    QCOMPARE(thrown.number, error);
    if (error == 15)
        QCOMPARE(thrown.text,
            QStringLiteral("Upgradeing of an account in the Factory Default folder isn't allowed."));
    QCOMPARE(snapshot(), before);
}

QTEST_MAIN(tst_CustomerUpgrade)
#include "tst_CustomerUpgrade.moc"
