/*
 * Checks the rules that the tables enforce by themselves and the rows that a new database gets.
 * Each test makes its own TestHome and TestDatabase, so no rows pass from one test to the next.
 * Tests that need the administrator or other seed rows call Schema::createDatabase; the others
 * call Schema::createTables and insert what they need. Statements that must fail are passed as
 * lambdas to errorOf or refused, which turn the DbError thrown into a value to check. The
 * DefaultPassword setting outlives a single test, so init clears it before each one.
 */
#include "platform/crypto/PasswordHash.h"
#include "schema/Schema.h"
#include "schema/TableCatalog.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QSettings>
#include <QTest>
#include <functional>

namespace
{

// A value for a key column that differs by n.
QVariant keyValue(const ColumnDef &column, int n)
{
    // Text is padded with zeros to the column's size: n = 1 gives 0001 for size 4, and 1 for size
    // 0, where a width of 1 is used. The width is a minimum and cuts nothing off, so n must not
    // have more digits than the column can hold.
    return column.isText()
        ? QVariant(QStringLiteral("%1").arg(n, column.size > 0 ? column.size : 1, 10, QChar(u'0')))
        : QVariant(n);
}

// Returns the AccountId of the new row. It is looked up by the account number, which identifies
// the row because account numbers are unique; for a number already present the INSERT throws and
// the SELECT is not reached.
int addAccount(DbConnection &c, const QString &number)
{
    c.exec(
        QStringLiteral("INSERT INTO \"tblCustomer\" (\"DownloaderAccountNumber\", \"Folder\") VALUES (?, ?)"),
        { number, "Dealer" });
    return c
        .scalar(
            QStringLiteral("SELECT \"AccountId\" FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" = ?"),
            { number })
        .toInt();
}

// Inserts one row of an account-owned table whose key columns after
// AccountId all hold n.
void addOwnedRow(DbConnection &c, const TableDef &table, int accountId, int n)
{
    QStringList columns { QStringLiteral("AccountId") };
    QStringList marks { QStringLiteral("?") };
    QVariantList values { accountId };
    for (const QString &key : table.primaryKey) {
        // AccountId is already the first entry; naming it twice would make the INSERT invalid.
        if (key == QLatin1String("AccountId"))
            continue;
        columns.append(key);
        marks.append(QStringLiteral("?"));
        values.append(keyValue(*table.column(key), n));
    }
    // This table also demands a holder, although LockedBy is not part of its key; the number
    // itself does not matter here.
    if (table.name == QLatin1String("tblCustomerLock")) {
        columns.append(QStringLiteral("LockedBy"));
        marks.append(QStringLiteral("?"));
        values.append(7);
    }
    c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(TableCatalog::quoted(table.name), TableCatalog::quotedList(columns), marks.join(u',')),
        values);
}

int rowsOf(DbConnection &c, const QString &table, int accountId)
{
    return c
        .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"AccountId\" = ?")
                    .arg(TableCatalog::quoted(table)),
            { accountId })
        .toInt();
}

// Returns the class of the DbError thrown by statement; other exceptions pass through. If nothing
// is thrown, the test is marked as failed and Other is returned, so a comparison with Duplicate
// fails too.
DbErrorClass errorOf(const std::function<void()> &statement)
{
    try {
        statement();
    } catch (const DbError &error) {
        return error.errorClass();
    }
    // QFAIL cannot be used here: it contains a return without a value, which does not compile in a
    // function returning DbErrorClass.
    QTest::qFail("the statement was accepted", __FILE__, __LINE__);
    return DbErrorClass::Other;
}

// Like errorOf, but for statements where it only matters that a DbError came, not of which class.
// It records no failure itself, so its result must be checked with QVERIFY.
bool refused(const std::function<void()> &statement)
{
    try {
        statement();
    } catch (const DbError &) {
        return true;
    }
    return false;
}

} // namespace

// The rules the database keeps for every program, and the rows a new
// database starts with.
class tst_Schema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void deletingAnAccountDeletesItsRows();
    void secondLockOfAnAccountIsRefused();
    void duplicateAccountNumberIsRefused();
    void naturalKeyIsUniquePerAccount_data();
    void naturalKeyIsUniquePerAccount();
    void processRegisteredOncePerComputerAndType();
    void loginNameIsUniqueWithoutRegardToCase();
    void operatorNameIsStoredAndMatchedLiterally();

    void seedRows();
    void administratorHasDefaultPassword();
    void administratorFollowsPasswordSetting();
    void createDatabaseTwiceKeepsTheFirst();

private:
    QTemporaryDir m_config;
};

void tst_Schema::initTestCase()
{
    // Keep the settings of this run away from the user's own.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

// Without this, the password set by administratorFollowsPasswordSetting would still be there for a
// later createDatabase. The temporary QSettings writes the change when it is destroyed at the end
// of the statement.
void tst_Schema::init()
{
    QSettings(QStringLiteral("Orv"), QStringLiteral("KorvelDL")).remove(QStringLiteral("DefaultPassword"));
}

void tst_Schema::deletingAnAccountDeletesItsRows()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase db(home);
    DbConnection &c = db.connection();
    Schema::createTables(c);

    const int doomed = addAccount(c, QStringLiteral("00000001"));
    const int kept = addAccount(c, QStringLiteral("00000002"));
    QList<const TableDef *> owned;
    for (const TableDef &table : TableCatalog::tables()) {
        if (table.deletedWithAccount)
            owned.append(&table);
    }
    QCOMPARE(owned.size(), 23); // 21 programming tables, tblJob, tblCustomerLock
    for (const TableDef *table : owned) {
        addOwnedRow(c, *table, doomed, 1);
        addOwnedRow(c, *table, kept, 1);
    }

    // This one statement on tblCustomer must clear all the owned tables; the test deletes nothing
    // else. The second account shows that the rows of the deleted one go and no others.
    c.exec(QStringLiteral("DELETE FROM \"tblCustomer\" WHERE \"AccountId\" = ?"), { doomed });

    for (const TableDef *table : owned) {
        QVERIFY2(rowsOf(c, table->name, doomed) == 0, qPrintable(table->name));
        QVERIFY2(rowsOf(c, table->name, kept) == 1, qPrintable(table->name));
    }
}

void tst_Schema::secondLockOfAnAccountIsRefused()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase db(home);
    DbConnection &c = db.connection();
    Schema::createTables(c);
    const int account = addAccount(c, QStringLiteral("00000001"));
    const QString lock
        = QStringLiteral("INSERT INTO \"tblCustomerLock\" (\"AccountId\", \"LockedBy\") VALUES (?, ?)");

    c.exec(lock, { account, 1 });
    QCOMPARE(errorOf([&] { c.exec(lock, { account, 2 }); }), DbErrorClass::Duplicate);
    QCOMPARE(c.scalar(QStringLiteral("SELECT \"LockedBy\" FROM \"tblCustomerLock\"")).toInt(), 1);

    // A lock for an account that does not exist is refused too.
    QVERIFY(refused([&] { c.exec(lock, { account + 1000, 1 }); }));

    // So is a lock that names no holder: nobody could ever release it.
    const int other = addAccount(c, QStringLiteral("00000002"));
    // A QVariant with the type int but no value is bound as NULL. The next check leaves the column
    // out altogether, so a default value for LockedBy would make it fail.
    QVERIFY(refused([&] { c.exec(lock, { other, QVariant(QMetaType::fromType<int>()) }); }));
    QVERIFY(refused([&] {
        c.exec(QStringLiteral("INSERT INTO \"tblCustomerLock\" (\"AccountId\") VALUES (?)"), { other });
    }));
    QCOMPARE(rowsOf(c, QStringLiteral("tblCustomerLock"), other), 0);
}

void tst_Schema::duplicateAccountNumberIsRefused()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase db(home);
    DbConnection &c = db.connection();
    Schema::createTables(c);
    addAccount(c, QStringLiteral("00000123"));

    QCOMPARE(errorOf([&] { addAccount(c, QStringLiteral("00000123")); }), DbErrorClass::Duplicate);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt(), 1);
    addAccount(c, QStringLiteral("00000124"));
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt(), 2);
}

void tst_Schema::naturalKeyIsUniquePerAccount_data()
{
    QTest::addColumn<QString>("table");
    for (const TableDef *table : TableCatalog::perAccountTables())
        QTest::newRow(qPrintable(table->name)) << table->name;
}

void tst_Schema::naturalKeyIsUniquePerAccount()
{
    QFETCH(QString, table);
    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase db(home);
    DbConnection &c = db.connection();
    Schema::createTables(c);
    const TableDef &def = *TableCatalog::table(table);
    const int first = addAccount(c, QStringLiteral("00000001"));
    const int second = addAccount(c, QStringLiteral("00000002"));

    addOwnedRow(c, def, first, 1);
    QCOMPARE(errorOf([&] { addOwnedRow(c, def, first, 1); }), DbErrorClass::Duplicate);
    // The same key belongs to another account without conflict.
    addOwnedRow(c, def, second, 1);
    if (!def.naturalKey.isEmpty()) {
        // A second row of the account whose key differs only in its last
        // column is another row.
        QStringList columns { QStringLiteral("AccountId") };
        QVariantList values { first };
        // Here the columns come from naturalKey, not from primaryKey as in addOwnedRow. With a key
        // of two columns this row gets 1 and 2; with a key of one column it gets just 2.
        for (const QString &key : def.naturalKey) {
            columns.append(key);
            values.append(keyValue(*def.column(key), key == def.naturalKey.last() ? 2 : 1));
        }
        QStringList marks(columns.size(), QStringLiteral("?"));
        c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(TableCatalog::quoted(table), TableCatalog::quotedList(columns), marks.join(u',')),
            values);
    }
    // A table without a natural key gets no second row, so one is expected; otherwise the row
    // added above makes two. The refused duplicate and the other account's row do not count.
    QCOMPARE(rowsOf(c, table, first), def.naturalKey.isEmpty() ? 1 : 2);
}

void tst_Schema::processRegisteredOncePerComputerAndType()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase db(home);
    DbConnection &c = db.connection();
    Schema::createTables(c);
    const QString add
        = QStringLiteral("INSERT INTO \"tblProcessId\" (\"ComputerName\", \"ProcessType\") VALUES (?, ?)");

    // The pair is unique, not either column: office pc appears with types 0 and 1, and type 0 on
    // two computers.
    c.exec(add, { "office pc", 0 });
    c.exec(add, { "office pc", 1 });
    c.exec(add, { "front desk", 0 });
    QCOMPARE(errorOf([&] { c.exec(add, { "office pc", 0 }); }), DbErrorClass::Duplicate);
    // A Linux host name longer than the 15 characters of older systems.
    c.exec(add, { "dealer-office-workstation-02.example", 0 });
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblProcessId\"")).toInt(), 4);
}

void tst_Schema::loginNameIsUniqueWithoutRegardToCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase db(home);
    DbConnection &c = db.connection();
    Schema::createDatabase(c);

    // createDatabase has already added the login admin, so ADMIN differs from it in case alone.
    QCOMPARE(errorOf([&] {
        c.exec(QStringLiteral("INSERT INTO \"tblOperator\" (\"LoginName\", \"Authority\") VALUES (?, ?)"),
            { "ADMIN", 85 });
    }),
        DbErrorClass::Duplicate);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblOperator\"")).toInt(), 1);
}

void tst_Schema::operatorNameIsStoredAndMatchedLiterally()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase db(home);
    DbConnection &c = db.connection();
    Schema::createTables(c);
    const QString add
        = QStringLiteral("INSERT INTO \"tblOperator\" (\"LoginName\", \"Password\", \"Authority\") "
                         "VALUES (?, ?, ?)");
    // The name holds a single quote, a double quote and the characters %, * and _, all of which
    // must come back unchanged.
    const QString tricky = QStringLiteral("O'Brien\"%*_x");
    c.exec(add, { tricky, PasswordHash::hashPassword(QStringLiteral("pw")), 85 });
    c.exec(add, { QStringLiteral("O'BrienAB%*_x"), QStringLiteral("pw"), 85 });
    c.exec(add, { QStringLiteral("OBrien"), QStringLiteral("pw"), 85 });

    // The login looks the name up without regard to case, as a bound value.
    const QString find
        = QStringLiteral("SELECT \"LoginName\" FROM \"tblOperator\" WHERE lower(\"LoginName\") = lower(?)");
    // lower() on both sides makes the upper-case form match, and the spelling as stored is
    // returned. The second next() shows that the similar names stay out.
    QSqlQuery rows = c.exec(find, { tricky.toUpper() });
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toString(), tricky);
    QVERIFY(!rows.next());
    // As a LIKE pattern this would match two of the names; with = the % is an ordinary character
    // and nothing is found.
    QSqlQuery none = c.exec(find, { QStringLiteral("O'Brien%") });
    QVERIFY(!none.next());
}

void tst_Schema::seedRows()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase db(home);
    DbConnection &c = db.connection();
    Schema::createDatabase(c);

    QSqlQuery version = c.exec(QStringLiteral("SELECT \"Downloader Version\" FROM \"tblVersion\""));
    QVERIFY(version.next());
    // Written as a number, so it has to be changed along with Schema::DownloaderVersion, which
    // tst_NewDb compares with the same column.
    QCOMPARE(version.value(0).toInt(), 26);
    QVERIFY(!version.next());

    QList<int> panelTypes;
    QSqlQuery defaults = c.exec(QStringLiteral("SELECT * FROM \"tblJobDefaults\" ORDER BY \"PanelType\""));
    while (defaults.next()) {
        panelTypes.append(defaults.value(QStringLiteral("PanelType")).toInt());
        // A new job never downloads the history, and names a valid mode for
        // every group.
        QVERIFY(defaults.value(QStringLiteral("HistoryTransferMode")).toInt() != 1);
        // The columns come from the catalogue, and value() gives an invalid, hence null, QVariant
        // for a name the result lacks, so a missing column fails as well as a NULL.
        for (const ColumnDef &column : TableCatalog::table(QStringLiteral("tblJobDefaults"))->columns)
            QVERIFY2(!defaults.value(column.name).isNull(), qPrintable(column.name));
    }
    QCOMPARE(panelTypes, (QList<int> { 13, 15, 16, 17, 21, 22, 23, 24, 25 }));

    // There is exactly one row, for ServerId 1. The load type must lie in 0 to 7 and the
    // preference in 0 to 2, both ends included, and AllowAutoAccountCreation starts at 0.
    QSqlQuery loading
        = c.exec(QStringLiteral("SELECT \"ServerId\", \"DefaultLoadType\", \"LoadConfictPreference\", "
                                "\"AllowAutoAccountCreation\" FROM \"tblLoadingSysDefaults\""));
    QVERIFY(loading.next());
    QCOMPARE(loading.value(0).toInt(), 1);
    QVERIFY(loading.value(1).toInt() >= 0 && loading.value(1).toInt() <= 7);
    QVERIFY(loading.value(2).toInt() >= 0 && loading.value(2).toInt() <= 2);
    QCOMPARE(loading.value(3).toInt(), 0);
    QVERIFY(!loading.next());

    // The only accounts of a new database are the Factory Default ones that
    // new accounts are copied from.
    QVERIFY(c.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt() > 0);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\" WHERE \"Folder\" <> ?"),
                  { QStringLiteral("Factory Default") })
                 .toInt(),
        0);
}

void tst_Schema::administratorHasDefaultPassword()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase db(home);
    DbConnection &c = db.connection();
    Schema::createDatabase(c);

    QSqlQuery admin
        = c.exec(QStringLiteral("SELECT \"LoginName\", \"Password\", \"Authority\" FROM \"tblOperator\""));
    QVERIFY(admin.next());
    QCOMPARE(admin.value(0).toString(), QStringLiteral("admin"));
    QCOMPARE(admin.value(2).toInt(), 255);
    const QString stored = admin.value(1).toString();
    QVERIFY(!admin.next());

    QVERIFY(PasswordHash::isHashed(stored));
    QVERIFY(!stored.contains(QLatin1String("tulipmaw"), Qt::CaseInsensitive));
    // verifyPassword ignores upper and lower case, but one more character or an empty password is
    // refused.
    QVERIFY(PasswordHash::verifyPassword(stored, QStringLiteral("tulipmaw")));
    QVERIFY(PasswordHash::verifyPassword(stored, QStringLiteral("TulipMAW")));
    QVERIFY(!PasswordHash::verifyPassword(stored, QStringLiteral("tulipmaw1")));
    QVERIFY(!PasswordHash::verifyPassword(stored, QString()));
}

void tst_Schema::administratorFollowsPasswordSetting()
{
    // Set after init() has cleared it and before createDatabase, which takes the administrator's
    // password from it.
    QSettings(QStringLiteral("Orv"), QStringLiteral("KorvelDL"))
        .setValue(QStringLiteral("DefaultPassword"), QStringLiteral("Otter42"));
    QCOMPARE(Schema::defaultPassword(), QStringLiteral("Otter42"));

    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase db(home);
    DbConnection &c = db.connection();
    Schema::SeedOptions options;
    options.adminLoginName = QStringLiteral("boss");
    Schema::createDatabase(c, options);

    const QString stored
        = c.scalar(
               QStringLiteral("SELECT \"Password\" FROM \"tblOperator\" WHERE \"LoginName\" = ?"), { "boss" })
              .toString();
    QVERIFY(PasswordHash::verifyPassword(stored, QStringLiteral("otter42")));
    QVERIFY(!PasswordHash::verifyPassword(stored, QStringLiteral("tulipmaw")));
}

void tst_Schema::createDatabaseTwiceKeepsTheFirst()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    TestHome home;
    TestDatabase db(home);
    DbConnection &c = db.connection();
    Schema::createDatabase(c);

    // The second call must fail as a whole: no transaction stays open on c, and the counts are
    // those of one seeding, nine job defaults and one operator.
    QVERIFY(refused([&] { Schema::createDatabase(c); }));
    QVERIFY(!c.inTransaction());
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblJobDefaults\"")).toInt(), 9);
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblOperator\"")).toInt(), 1);
}

QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_Schema.moc"
