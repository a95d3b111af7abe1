/*
 * Imports accounts from a second SQLite file into the test database and checks what arrives, what
 * is skipped and what is taken back after a cancel or an error. init puts account 00002222 into
 * the destination, and makeSource builds the file to import from, so a source account with that
 * number brings up the duplicate question. Each test connects an Importer to both databases and
 * calls ImportData; compareAccounts then sets the rows of the two sides against each other.
 * CancelWhen presses Cancel from a timer while the import is running.
 */
#include "common/frmStatus.h"
#include "controls/datasource/AccountFixture.h"
#include "downloader/DownloaderTestSupport.h"
#include "downloader/accounts/Importer.h"
#include "schema/Schema.h"
#include "schema/TableCatalog.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

// The account import from a second database file of this system's tables.
class tst_Importer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void copiesTheTwentyTablesOfTheCatalog();
    void importsAccountsWithTheirRows();
    void duplicateNumberAnswers_data();
    void duplicateNumberAnswers();
    void everyAccountSkippedReadsNoTable();
    void onlyFactoryDefaultAccounts();
    void sourceWithoutAccounts();
    void customerColumnsAreCopiedByName();
    void customerColumnTheDestinationLacksFails();
    void missingSourceTableIsSkipped();
    void nullSystemColumnsBecomeZero();
    void cancelMidTableKeepsOnlyCompleteAccounts();
    void cancelWhileCustomersAreCopied();
    void failedTableRemovesTheAccountsNotCopiedWhole();
    void anotherConnectionInsertsAccountsMeanwhile();

private:
    DbConnection makeSource(const QStringList &accountNumbers);
    QList<QStringList> accountRows(DbConnection &connection, const QString &table, const QVariant &accountId);
    void compareAccounts(DbConnection &source, const QString &sourceNumber, const QString &destinationNumber);
    qint32 idOf(DbConnection &connection, const QString &number);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
};

namespace
{

// Values as both dialects read them back: SQLite keeps date-times as text.
QString normalized(const QVariant &value)
{
    // A marker of its own keeps Null apart from an empty string, which would otherwise give the
    // same text.
    if (value.isNull())
        return QStringLiteral("<null>");
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(format);
    case QMetaType::QDate:
        return value.toDate().startOfDay().toString(format);
    case QMetaType::Bool:
        // Gives a boolean the same text as the numbers -1 and 0, so it matches a column that is
        // read back as an integer.
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    default:
        break;
    }
    const QString text = value.toString();
    // Recognizes a date by its length and the dashes at positions 4 and 7.
    // "2020-01-02T03:04:05.000" is cut to 19 characters and becomes "2020-01-02 03:04:05";
    // "2020-01-02" becomes midnight of that day.
    if (text.size() >= 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')) {
        const QDateTime dateTime = QDateTime::fromString(text.left(19), Qt::ISODate);
        if (dateTime.isValid())
            return dateTime.toString(format);
        const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
        if (date.isValid())
            return date.startOfDay().toString(format);
    }
    // Text that merely has dashes in those places fails to parse as a date and is compared as it
    // stands.
    return text;
}

// Clicks Cancel of the import's status window once it shows the message
// (and the progress, when one is given).
class CancelWhen : public QObject
{
public:
    // With the default progress of -1 the message alone decides when to click.
    CancelWhen(Importer &importer, QString message, int progress = -1)
        : m_importer(importer)
        , m_message(std::move(message))
        , m_progress(progress)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // The window is looked up on every tick, since it does not exist before the import
            // starts or after it ends.
            frmStatus *status = m_importer.statusWindow();
            if (!fired && status && status->statusMessage() == m_message
                && (m_progress < 0 || status->progress() == m_progress)) {
                // Set before the click, so further ticks with the same message do not click again.
                fired = true;
                status->findChild<QPushButton *>()->click();
            }
        });
        // An interval of 0 fires on each pass of the event loop, so the click happens when the
        // import lets events be processed.
        m_timer.start(0);
    }
    // Tests check this afterwards; without it a changed status message would let the import finish
    // with no cancel at all.
    bool fired = false;

private:
    // Held by reference, so the importer has to be declared before this object and outlive it.
    Importer &m_importer;
    QString m_message;
    int m_progress;
    QTimer m_timer;
};

const QString Prompt
    = QStringLiteral("Account Number 00002222 exists in the Destination Data Base. Enter an account "
                     "number to import the new account to or leave blank to skip this account.");

} // namespace

void tst_Importer::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    // The one account number that clashes. Source accounts with other numbers come in without a
    // question.
    AccountFixture::create(m_db->connection(), QStringLiteral("00002222"));
}

void tst_Importer::cleanup()
{
    // The database lives in the home, so it goes first.
    m_boxes.reset();
    m_db.reset();
    m_home.reset();
}

DbConnection tst_Importer::makeSource(const QStringList &accountNumbers)
{
    ConnectionInfo info;
    // The source is a SQLite file whatever dialect the destination uses, which is why values are
    // normalized before they are compared.
    info.dialect = Dialect::SQLite;
    info.databasePath = m_home->filePath(QStringLiteral("import.db"));
    DbConnection source = DbConnection::open(info);
    // This also stores the factory default accounts, so even a source made from an empty list
    // contains customers.
    Schema::createDatabase(source);
    for (const QString &number : accountNumbers)
        AccountFixture::create(source, number);
    return source;
}

qint32 tst_Importer::idOf(DbConnection &connection, const QString &number)
{
    const QVariant id = connection.scalar(
        QStringLiteral("SELECT \"AccountId\" FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" = ?"),
        { number });
    // -1 stands for an account that does not exist; the tests for removed accounts compare with
    // it.
    return id.isValid() ? id.toInt() : -1;
}

QList<QStringList> tst_Importer::accountRows(
    DbConnection &connection, const QString &table, const QVariant &accountId)
{
    const TableDef *def = TableCatalog::table(table);
    QStringList order;
    for (const QString &key : def->primaryKey)
        order.append(def->quotedColumn(key));
    // Sorting by the primary key pairs up the rows of both databases, as the comparison goes by
    // position in the list.
    QSqlQuery query = connection.exec(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3")
            .arg(TableCatalog::quoted(def->name), def->quotedColumn(QStringLiteral("AccountId")),
                order.join(QStringLiteral(", "))),
        { accountId });
    QList<QStringList> rows;
    while (query.next()) {
        const QSqlRecord record = query.record();
        QStringList fields;
        for (int i = 0; i < record.count(); ++i) {
            // The AccountId is left out because the destination assigns its own. The column name
            // goes in front of each value, in lower case, so that differences in spelling between
            // the databases do not count.
            if (record.fieldName(i).compare(QLatin1String("AccountId"), Qt::CaseInsensitive) != 0)
                fields.append(record.fieldName(i).toLower() + QLatin1Char('=') + normalized(record.value(i)));
        }
        // Sorting by name makes two tables with the same columns in another order compare as
        // equal.
        fields.sort();
        rows.append(fields);
    }
    return rows;
}

// Takes two numbers because an account can be stored under a new one, such as 00002222 under
// 00004444. A failed check leaves this helper and marks the test as failed, but the calling test
// goes on.
void tst_Importer::compareAccounts(
    DbConnection &source, const QString &sourceNumber, const QString &destinationNumber)
{
    const qint32 sourceId = idOf(source, sourceNumber);
    const qint32 destinationId = idOf(m_db->connection(), destinationNumber);
    QVERIFY2(destinationId > 0, qPrintable(destinationNumber));
    for (const QString &table : Importer::accountTables()) {
        const QList<QStringList> expected = accountRows(source, table, sourceId);
        // Two empty lists would be equal and prove nothing, so the fixture has to supply at least
        // one row for each table.
        QVERIFY2(!expected.isEmpty(), qPrintable(table));
        QCOMPARE(accountRows(m_db->connection(), table, destinationId), expected);
    }
    // Programmable groups are not part of the import, so the new account must have none.
    QCOMPARE(countRows(m_db->connection(), QStringLiteral("tblProgrammableGroup"), destinationId), 0);
}

void tst_Importer::copiesTheTwentyTablesOfTheCatalog()
{
    // Every per-account table of the catalog but the programmable groups.
    QStringList catalog;
    // The expected list comes from the catalog. A per-account table added there makes this test
    // fail until the importer copies it or it is excluded here.
    for (const TableDef *table : TableCatalog::perAccountTables()) {
        if (table->name != QLatin1String("tblProgrammableGroup"))
            catalog.append(table->name);
    }
    QStringList copied = Importer::accountTables();
    QCOMPARE(copied.size(), 20);
    // Both lists are sorted because the order of copying is not what is being checked.
    copied.sort();
    catalog.sort();
    QCOMPARE(copied, catalog);
}

void tst_Importer::importsAccountsWithTheirRows()
{
    DbConnection source
        = makeSource({ QStringLiteral("00001111"), QStringLiteral("00002222"), QStringLiteral("00003333") });
    // A folder other than Factory Default is enough for an account to be imported, and Template is
    // such a folder.
    source.exec(QStringLiteral(
        "UPDATE \"tblCustomer\" SET \"Folder\" = 'Template' WHERE \"DownloaderAccountNumber\" = '00003333'"));
    // An account without a folder is no reference account either.
    source.exec(QStringLiteral(
        "UPDATE \"tblCustomer\" SET \"Folder\" = NULL WHERE \"DownloaderAccountNumber\" = '00001111'"));
    // The destination has its own reference accounts besides 00002222, so the checks count the
    // difference and not a fixed total.
    const int accountsBefore
        = m_db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt();
    // Answers the question about 00002222. The short number is padded to 00004444.
    m_boxes->queueInput(QStringLiteral("4444"));

    Importer importer;
    importer.Connections(source, m_db->connection());
    importer.ImportData();

    QCOMPARE(m_boxes->requests().size(), 1);
    QCOMPARE(m_boxes->last().kind, ScriptedMessageBoxService::Kind::InputBox);
    QCOMPARE(m_boxes->last().text, Prompt);
    QCOMPARE(m_boxes->last().title, QStringLiteral("Duplicate ID"));
    QCOMPARE(m_boxes->last().defaultText, QStringLiteral("0"));
    // Three accounts come in; the source's reference accounts do not.
    QCOMPARE(m_db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt(),
        accountsBefore + 3);
    QCOMPARE(importer.importedAccountCount(), 3);
    compareAccounts(source, QStringLiteral("00001111"), QStringLiteral("00001111"));
    compareAccounts(source, QStringLiteral("00002222"), QStringLiteral("00004444"));
    compareAccounts(source, QStringLiteral("00003333"), QStringLiteral("00003333"));
    QCOMPARE(m_db->connection()
                 .scalar(QStringLiteral(
                     "SELECT \"Folder\" FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" = '00003333'"))
                 .toString(),
        QStringLiteral("Template"));
    // The status window is gone once the import has returned; the tests for cancel and failure
    // expect the same.
    QVERIFY(!importer.statusWindow());
}

void tst_Importer::duplicateNumberAnswers_data()
{
    QTest::addColumn<QStringList>("answers"); // "<cancel>" presses Cancel
    QTest::addColumn<QString>("number"); // empty: skipped
    QTest::addColumn<QStringList>("messages");
    const QString digitsOnly
        = QStringLiteral("Error # 160:  Only characters in the range of 0-9 are allowed.");
    // Answers are brought to eight digits: "12" gets zeros in front, and "123456789" loses its
    // first digit.
    QTest::newRow("padded") << QStringList { "12" } << "00000012" << QStringList();
    QTest::newRow("last eight") << QStringList { "123456789" } << "23456789" << QStringList();
    QTest::newRow("blank") << QStringList { "" } << "" << QStringList();
    QTest::newRow("spaces") << QStringList { "   " } << "" << QStringList();
    QTest::newRow("cancel") << QStringList { "<cancel>" } << "" << QStringList();
    // A number made of zeros counts as no number and skips the account, like a blank answer.
    QTest::newRow("zero") << QStringList { "0" } << "" << QStringList();
    QTest::newRow("zeros") << QStringList { "0000" } << "" << QStringList();
    // The answer begins with a number other than zero, so it is taken as an attempt: the message
    // appears and the question comes again, now answered with 77.
    QTest::newRow("letters asked again")
        << QStringList { "12AB", "77" } << "00000077" << QStringList { digitsOnly };
    // These skip without a message because nothing above zero stands at the start: "ABC" and "A12"
    // begin with a letter, and "00AB" begins with zeros.
    QTest::newRow("letters skip") << QStringList { "ABC" } << "" << QStringList();
    QTest::newRow("letter before digits skips") << QStringList { "A12" } << "" << QStringList();
    QTest::newRow("zeros before letters skip") << QStringList { "00AB" } << "" << QStringList();
    QTest::newRow("spaces around") << QStringList { " 34 " } << "00000034" << QStringList();
    // 2222 is padded before it is looked up, so it meets 00002222 again. The operator is told and
    // asked once more.
    QTest::newRow("existing asked again")
        << QStringList { "2222", "5" } << "00000005"
        << QStringList { QStringLiteral("Account number 00002222 exists, please try again") };
}

void tst_Importer::duplicateNumberAnswers()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, number);
    QFETCH(QStringList, messages);
    DbConnection source = makeSource({ QStringLiteral("00002222") });
    // A null option plays the Cancel button, which the script keeps apart from an empty text
    // confirmed with OK.
    for (const QString &answer : answers)
        m_boxes->queueInput(
            answer == QLatin1String("<cancel>") ? std::nullopt : std::optional<QString>(answer));
    const int accountsBefore
        = m_db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt();

    Importer importer;
    importer.Connections(source, m_db->connection());
    importer.ImportData();

    // This list holds the message boxes alone. The questions are input boxes and are counted
    // below.
    QCOMPARE(m_boxes->texts(), messages);
    int questions = 0;
    for (const auto &request : m_boxes->requests()) {
        if (request.kind == ScriptedMessageBoxService::Kind::InputBox) {
            ++questions;
            QCOMPARE(request.text, Prompt);
        } else if (request.text.startsWith(QLatin1String("Account number"))) {
            QCOMPARE(request.title, QStringLiteral("Duplicate Account"));
        }
    }
    // One question for each queued answer: fewer means that an answer was left over, more that the
    // import asked again without need.
    QCOMPARE(questions, answers.size());
    QCOMPARE(m_db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt(),
        accountsBefore + (number.isEmpty() ? 0 : 1));
    if (!number.isEmpty())
        compareAccounts(source, QStringLiteral("00002222"), number);
}

void tst_Importer::everyAccountSkippedReadsNoTable()
{
    DbConnection source = makeSource({ QStringLiteral("00002222") });
    // A missing table would fail the import if it were read.
    source.exec(QStringLiteral("ALTER TABLE \"tblPhone\" ADD COLUMN \"Unknown\" INTEGER"));
    // A blank answer skips the one account. The added column would end the import with error 62,
    // as in failedTableRemovesTheAccountsNotCopiedWhole, so a normal return shows that tblPhone
    // was not copied.
    m_boxes->queueInput(QString());
    Importer importer;
    importer.Connections(source, m_db->connection());
    importer.ImportData();
    QCOMPARE(importer.importedAccountCount(), 0);
    QVERIFY(!importer.statusWindow());
}

void tst_Importer::onlyFactoryDefaultAccounts()
{
    // No account of its own, so the file holds just the factory defaults that come with the
    // schema.
    DbConnection source = makeSource({});
    const int accountsBefore
        = m_db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt();
    Importer importer;
    importer.Connections(source, m_db->connection());
    importer.ImportData();
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral("Source database contained only default account data.") });
    QCOMPARE(m_boxes->last().title, QStringLiteral("Importer"));
    QCOMPARE(m_boxes->last().style, 0);
    QCOMPARE(m_db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt(),
        accountsBefore);
    QVERIFY(!importer.statusWindow());
}

void tst_Importer::sourceWithoutAccounts()
{
    ConnectionInfo info;
    info.dialect = Dialect::SQLite;
    info.databasePath = m_home->filePath(QStringLiteral("empty.db"));
    DbConnection source = DbConnection::open(info);
    // A valid database file with an unrelated table, so opening it works and the import has to
    // notice that the customer table is missing.
    source.exec(QStringLiteral("CREATE TABLE \"Other\" (\"A\" INTEGER)"));
    Importer importer;
    importer.Connections(source, m_db->connection());
    importer.ImportData();
    QCOMPARE(
        m_boxes->texts(), QStringList { QStringLiteral("Selected database does not contain Korvel data") });
    QCOMPARE(m_boxes->last().title, QStringLiteral("Error"));
    QCOMPARE(m_boxes->last().style, 48);

    // Without both connections nothing happens at all.
    m_boxes->clear();
    Importer unconnected;
    unconnected.Connections(DbConnection(), m_db->connection());
    unconnected.ImportData();
    QVERIFY(m_boxes->requests().isEmpty());
}

void tst_Importer::customerColumnsAreCopiedByName()
{
    DbConnection source = makeSource({ QStringLiteral("00001111") });
    // Three different values in three columns: a copy by position would put them elsewhere once
    // the order is reversed.
    source.exec(QStringLiteral(
        "UPDATE \"tblCustomer\" SET \"BusinessName\" = 'Acme', \"City\" = 'Springfield', "
        "\"PanelPhoneNumberLine1\" = '5551234' WHERE \"DownloaderAccountNumber\" = '00001111'"));
    // The source holds its customer columns in another order.
    const TableDef *customer = TableCatalog::table(QStringLiteral("tblCustomer"));
    QStringList reversed = customer->columnNames();
    std::reverse(reversed.begin(), reversed.end());
    // With foreign keys enforced, SQLite deletes the rows of a table before dropping it, which
    // could fail or remove the account's rows in other tables.
    source.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // Copies the values but no keys or constraints, so the import reads a customer table that has
    // just names and data.
    source.exec(QStringLiteral("CREATE TABLE \"Reordered\" AS SELECT %1 FROM \"tblCustomer\"")
                    .arg(customer->quotedColumns(reversed)));
    source.exec(QStringLiteral("DROP TABLE \"tblCustomer\""));
    source.exec(QStringLiteral("ALTER TABLE \"Reordered\" RENAME TO \"tblCustomer\""));

    Importer importer;
    importer.Connections(source, m_db->connection());
    importer.ImportData();

    DbConnection &c = m_db->connection();
    const QString select
        = QStringLiteral("SELECT %1 FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" = '00001111'");
    QCOMPARE(c.scalar(select.arg(QStringLiteral("\"BusinessName\""))).toString(), QStringLiteral("Acme"));
    QCOMPARE(c.scalar(select.arg(QStringLiteral("\"City\""))).toString(), QStringLiteral("Springfield"));
    QCOMPARE(c.scalar(select.arg(QStringLiteral("\"PanelPhoneNumberLine1\""))).toString(),
        QStringLiteral("5551234"));
    // A number and the folder are checked too, so the columns the test did not set are covered as
    // well.
    QCOMPARE(c.scalar(select.arg(QStringLiteral("\"PanelType\""))).toInt(), 25);
    QCOMPARE(c.scalar(select.arg(QStringLiteral("\"Folder\""))).toString(), QStringLiteral("Dealer"));
}

void tst_Importer::customerColumnTheDestinationLacksFails()
{
    DbConnection source = makeSource({ QStringLiteral("00001111") });
    // The extra column stays empty; its name alone is enough to make the insert into the
    // destination fail.
    source.exec(QStringLiteral("ALTER TABLE \"tblCustomer\" ADD COLUMN \"Unknown\" INTEGER"));
    const int accountsBefore
        = m_db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt();
    Importer importer;
    importer.Connections(source, m_db->connection());
    // A failure while customers are copied is expected as a DbError, while a failing table further
    // on is reported with number 62.
    QVERIFY_THROWS_EXCEPTION(DbError, importer.ImportData());
    QCOMPARE(m_db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt(),
        accountsBefore);
    QVERIFY(!importer.statusWindow());
}

void tst_Importer::missingSourceTableIsSkipped()
{
    DbConnection source = makeSource({ QStringLiteral("00001111") });
    // A source may lack a whole table, which is tolerated, unlike a column the destination does
    // not know.
    source.exec(QStringLiteral("DROP TABLE \"tblLED\""));
    Importer importer;
    importer.Connections(source, m_db->connection());
    importer.ImportData();
    // The operator is not told about the missing table, and the account still arrives with the
    // rows of the others.
    QVERIFY(m_boxes->requests().isEmpty());
    const qint32 id = idOf(m_db->connection(), QStringLiteral("00001111"));
    QCOMPARE(countRows(m_db->connection(), QStringLiteral("tblLED"), id), 0);
    QCOMPARE(countRows(m_db->connection(), QStringLiteral("tblSystem"), id), 1);
    QVERIFY(countRows(m_db->connection(), QStringLiteral("tblSensor"), id) > 0);
}

void tst_Importer::nullSystemColumnsBecomeZero()
{
    DbConnection source = makeSource({ QStringLiteral("00001111") });
    // Two columns that must become 0 and one that keeps its Null, so the replacement is shown to
    // be limited to certain columns.
    source.exec(QStringLiteral("UPDATE \"tblSystem\" SET \"PartitionArea\" = NULL, \"Latitude\" = NULL, "
                               "\"JTechPID1\" = NULL"));
    Importer importer;
    importer.Connections(source, m_db->connection());
    importer.ImportData();
    const qint32 id = idOf(m_db->connection(), QStringLiteral("00001111"));
    const QString select = QStringLiteral("SELECT %1 FROM \"tblSystem\" WHERE \"AccountId\" = ?");
    QCOMPARE(m_db->connection().scalar(select.arg(QStringLiteral("\"PartitionArea\"")), { id }), QVariant(0));
    QCOMPARE(m_db->connection().scalar(select.arg(QStringLiteral("\"Latitude\"")), { id }).toInt(), 0);
    // A Null also reads as 0 through toInt, so the line above needs this check to prove that a
    // zero was stored.
    QVERIFY(!m_db->connection().scalar(select.arg(QStringLiteral("\"Latitude\"")), { id }).isNull());
    // Other columns keep their Null.
    QVERIFY(m_db->connection().scalar(select.arg(QStringLiteral("\"JTechPID1\"")), { id }).isNull());
}

void tst_Importer::cancelMidTableKeepsOnlyCompleteAccounts()
{
    DbConnection source
        = makeSource({ QStringLiteral("00001111"), QStringLiteral("00003333"), QStringLiteral("00005555") });
    const int accountsBefore
        = m_db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt();
    Importer importer;
    importer.Connections(source, m_db->connection());
    // Picks the moment when 00001111 is complete, 00003333 has part of its rows and 00005555 is
    // still waiting.
    CancelWhen cancel(importer, QStringLiteral("Copying account 00003333 from tblSensor table."));
    const ThrownError error = errorOf([&] { importer.ImportData(); });
    // Checked first, because the expectations below mean nothing if Cancel was not pressed.
    QVERIFY(cancel.fired);
    QCOMPARE(error.number, 61);
    QCOMPARE(error.text, QStringLiteral("The current operation was canceled by the user."));
    QVERIFY(!importer.statusWindow());

    // The first account came in whole and stays; the interrupted one and the
    // one after it are gone with every row.
    compareAccounts(source, QStringLiteral("00001111"), QStringLiteral("00001111"));
    QCOMPARE(idOf(m_db->connection(), QStringLiteral("00003333")), -1);
    QCOMPARE(idOf(m_db->connection(), QStringLiteral("00005555")), -1);
    QCOMPARE(m_db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt(),
        accountsBefore + 1);
    for (const QString &table : Importer::accountTables()) {
        // Looks for rows whose account is gone. The ids of the removed accounts can no longer be
        // found by number, so the search goes the other way, from each table to the customers.
        const int orphans = m_db->connection()
                                .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"AccountId\" NOT IN "
                                                       "(SELECT \"AccountId\" FROM \"tblCustomer\")")
                                            .arg(TableCatalog::quoted(table)))
                                .toInt();
        QCOMPARE(orphans, 0);
    }
    // The count follows the removal: of the three accounts taken on at the start, one remains.
    QCOMPARE(importer.importedAccountCount(), 1);
}

void tst_Importer::cancelWhileCustomersAreCopied()
{
    DbConnection source = makeSource({ QStringLiteral("00001111"), QStringLiteral("00003333") });
    const int accountsBefore
        = m_db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt();
    Importer importer;
    importer.Connections(source, m_db->connection());
    // Pressed once the first account's row has been added.
    CancelWhen cancel(importer, QStringLiteral("Copying accounts from tblCustomers table."), 1);
    QCOMPARE(errorOf([&] { importer.ImportData(); }).number, 61);
    QVERIFY(cancel.fired);
    // No other table had been copied for this account yet, so its customer row must not stay
    // behind.
    QCOMPARE(idOf(m_db->connection(), QStringLiteral("00001111")), -1);
    QCOMPARE(m_db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt(),
        accountsBefore);
    QCOMPARE(importer.importedAccountCount(), 0);
    QVERIFY(!importer.statusWindow());
}

void tst_Importer::failedTableRemovesTheAccountsNotCopiedWhole()
{
    DbConnection source = makeSource({ QStringLiteral("00001111"), QStringLiteral("00003333") });
    // A source column the destination lacks fails that table.
    source.exec(QStringLiteral("ALTER TABLE \"tblPhone\" ADD COLUMN \"Unknown\" INTEGER"));
    const int accountsBefore
        = m_db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt();
    Importer importer;
    importer.Connections(source, m_db->connection());
    const ThrownError error = errorOf([&] { importer.ImportData(); });
    // The low-level error is replaced by number 62, with the table's name directly after the text.
    QCOMPARE(error.number, 62);
    QCOMPARE(error.text, QStringLiteral("Error copying table.tblPhone"));
    // Neither account got past tblPhone, so both are removed, including the rows copied from
    // earlier tables.
    QCOMPARE(m_db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt(),
        accountsBefore);
    QCOMPARE(idOf(m_db->connection(), QStringLiteral("00001111")), -1);
    // The account that was there before is untouched.
    QVERIFY(countRows(m_db->connection(), QStringLiteral("tblPhone"),
                idOf(m_db->connection(), QStringLiteral("00002222")))
        > 0);
}

void tst_Importer::anotherConnectionInsertsAccountsMeanwhile()
{
    DbConnection source
        = makeSource({ QStringLiteral("00001111"), QStringLiteral("00002222"), QStringLiteral("00003333") });
    // A second connection to the same database, declared before the timer so that it still exists
    // whenever the timer fires.
    DbConnection other = m_db->openConnection();
    QStringList inserted;
    // Another KorvelDL adds accounts while the import copies the tables.
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] {
        // Ends the inserts at 20, since the timer goes on firing for as long as the import
        // processes events.
        if (inserted.size() >= 20)
            return;
        // A 7 and seven digits: the fourth insert, with index 3, gets 70000003. None of these
        // numbers clashes with a source account.
        const QString number = QStringLiteral("7%1").arg(inserted.size(), 7, 10, QLatin1Char('0'));
        // Each insert takes an AccountId that may fall between those of the imported accounts, so
        // the importer cannot assume that its ids follow one another.
        other.exec(QStringLiteral("INSERT INTO \"tblCustomer\" (\"DownloaderAccountNumber\", \"Folder\", "
                                  "\"PanelType\", \"PanelRevision\") VALUES (?, 'Other', 13, 6)"),
            { number });
        inserted.append(number);
    });
    timer.start(0);
    m_boxes->queueInput(QStringLiteral("4444"));
    Importer importer;
    importer.Connections(source, m_db->connection());
    importer.ImportData();
    timer.stop();

    // Without at least two inserts during the import, the ids would not have been mixed and the
    // test would show nothing.
    QVERIFY(inserted.size() > 1);
    compareAccounts(source, QStringLiteral("00001111"), QStringLiteral("00001111"));
    compareAccounts(source, QStringLiteral("00002222"), QStringLiteral("00004444"));
    compareAccounts(source, QStringLiteral("00003333"), QStringLiteral("00003333"));
    // A row copied under a wrong id would turn up at one of these accounts, which were inserted
    // with a customer row and nothing else.
    for (const QString &number : inserted) {
        const qint32 id = idOf(m_db->connection(), number);
        for (const QString &table : Importer::accountTables())
            QCOMPARE(countRows(m_db->connection(), table, id), 0);
    }
    // The map ties each imported account to its id in the destination. Looking the ids up by
    // number shows that they are right in spite of the inserts in between.
    const QList<Importer::MapEntry> map = importer.importedAccounts();
    QCOMPARE(map.size(), 3);
    for (const Importer::MapEntry &entry : map)
        QCOMPARE(entry.destinationId, idOf(m_db->connection(), entry.accountNumber));
}

// Supplies the application object that the status window, its button and the timers need.
QTEST_MAIN(tst_Importer)
#include "tst_Importer.moc"
