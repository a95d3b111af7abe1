#include "controls/datasource/AccountFixture.h"
#include "downloader/DownloaderTestSupport.h"
#include "downloader/accounts/AccountManagerCommands.h"
#include "downloader/accounts/JobAndImportCommands.h"
#include "downloader/accounts/frmAccountManager.h"
#include "downloader/accounts/frmJob.h"
#include "platform/db/RecordSet.h"
#include "schema/Schema.h"
#include "support/ModalDialogs.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

// The account manager's job and import commands once they are handed over.
class tst_JobAndImportCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void installEnablesTheCommands();
    void jobCommandsOpenTheJobForm_data();
    void jobCommandsOpenTheJobForm();
    void importFromTheChosenFile_data();
    void importFromTheChosenFile();

private:
    void selectAccount(const QString &number);
    QString makeSource(bool failingTable);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
    std::unique_ptr<frmAccountManager> m_window;
    qint32 m_accountId = 0;
};

namespace
{

const QString Number = QStringLiteral("00001234");

} // namespace

void tst_JobAndImportCommands::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    registerEditor(m_db->connection());
    m_accountId = AccountFixture::create(m_db->connection(), Number);
    m_db->connection().exec(
        QStringLiteral("UPDATE \"tblCustomer\" SET \"PanelPhoneNumberLine1\" = '5551234'"));
    m_window = std::make_unique<frmAccountManager>();
    m_window->setConnection(m_db->connection());
    JobAndImportCommands::install(m_window.get());
    QVERIFY(m_window->load());
}

void tst_JobAndImportCommands::cleanup()
{
    m_window.reset();
    m_boxes.reset();
    m_db.reset();
    m_home.reset();
}

void tst_JobAndImportCommands::selectAccount(const QString &number)
{
    RecordSet *list = m_window->accountList();
    QVERIFY(list->find(
        [number](const RecordSet::Row &row) {
            return row.value(QStringLiteral("DownloaderAccountNumber")).toString() == number;
        },
        true));
}

QString tst_JobAndImportCommands::makeSource(bool failingTable)
{
    ConnectionInfo info;
    info.dialect = Dialect::SQLite;
    info.databasePath = m_home->filePath(QStringLiteral("import.db"));
    DbConnection source = DbConnection::open(info);
    Schema::createDatabase(source);
    AccountFixture::create(source, QStringLiteral("00005678"));
    if (failingTable)
        source.exec(QStringLiteral("ALTER TABLE \"tblPhone\" ADD COLUMN \"Unknown\" INTEGER"));
    source.close();
    return info.databasePath;
}

void tst_JobAndImportCommands::installEnablesTheCommands()
{
    for (const char *key : { "btnNewJob", "btnEditJob", "btnViewJob", "btnImport" })
        QVERIFY2(m_window->commands()->action(QLatin1String(key))->isEnabled(), key);
}

void tst_JobAndImportCommands::jobCommandsOpenTheJobForm_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("withJob");
    QTest::addColumn<bool>("okEnabled");
    QTest::newRow("new") << "btnNewJob" << false << true;
    QTest::newRow("edit") << "btnEditJob" << true << true;
    QTest::newRow("view") << "btnViewJob" << true << false;
}

void tst_JobAndImportCommands::jobCommandsOpenTheJobForm()
{
    QFETCH(QString, key);
    QFETCH(bool, withJob);
    QFETCH(bool, okEnabled);
    if (withJob) {
        // Made through the form itself.
        frmJob maker;
        maker.setConnection(m_db->connection());
        maker.setAccountNumber(Number);
        maker.setPanelVersion(6);
        QVERIFY(maker.load());
        QTest::mouseClick(maker.okButton(), Qt::LeftButton);
    }
    QCOMPARE(jobRows(m_db->connection(), m_accountId), withJob ? 1 : 0);
    m_window->refresh();
    selectAccount(Number);
    bool seen = false;
    onNextModal<frmJob>([&](frmJob *form) {
        seen = true;
        QCOMPARE(form->accountNumber(), Number);
        QCOMPARE(form->panelVersion(), 6);
        QCOMPARE(form->okButton()->isEnabled(), okEnabled);
        QCOMPARE(lockRows(m_db->connection(), m_accountId), 1);
        if (okEnabled)
            QTest::mouseClick(form->okButton(), Qt::LeftButton);
        else
            QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
    });
    m_window->commands()->dispatch(key);
    QVERIFY(seen);
    QCOMPARE(m_boxes->texts(), QStringList());
    QCOMPARE(jobRows(m_db->connection(), m_accountId), 1);
    // The form and its lock are gone when the command ends.
    QCOMPARE(lockRows(m_db->connection(), m_accountId), 0);
}

void tst_JobAndImportCommands::importFromTheChosenFile_data()
{
    QTest::addColumn<QString>("choice"); // "source", "failing", "text", "own", "" (cancelled)
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("imported");
    const QString incompatible = QStringLiteral("Error # 118:  Incompatible file type selected");
    QTest::newRow("cancelled") << "" << QStringList() << false;
    QTest::newRow("source") << "source" << QStringList() << true;
    QTest::newRow("failing table") << "failing"
                                   << QStringList { QStringLiteral(
                                          "Error # 62:  Error copying table.tblPhone") }
                                   << false;
    QTest::newRow("not a database") << "text" << QStringList { incompatible } << false;
    QTest::newRow("the program's own")
        << "own"
        << QStringList { QStringLiteral(
               "Error # 118:  The selected file is the database this program is using; "
               "accounts cannot be imported from it.") }
        << false;
}

void tst_JobAndImportCommands::importFromTheChosenFile()
{
    QFETCH(QString, choice);
    QFETCH(QStringList, messages);
    QFETCH(bool, imported);
    QString path;
    if (choice == QLatin1String("source") || choice == QLatin1String("failing")) {
        path = makeSource(choice == QLatin1String("failing"));
    } else if (choice == QLatin1String("text")) {
        path = m_home->filePath(QStringLiteral("notes.db"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("these are not the accounts you are looking for\n").repeated(200));
    } else if (choice == QLatin1String("own")) {
        if (m_db->dialect() != Dialect::SQLite)
            QSKIP("the program's own database is a file only on SQLite");
        path = m_db->info().databasePath;
    }
    m_boxes->queueFileName(path);
    m_window->commands()->dispatch(QStringLiteral("btnImport"));
    QCOMPARE(m_boxes->requests().first().kind, ScriptedMessageBoxService::Kind::OpenFile);
    QCOMPARE(m_boxes->requests().first().text, QStringLiteral("Select database to inport accounts from"));
    // No folder named: the dialog starts in the documents folder, never beside
    // the live database.
    QCOMPARE(m_boxes->requests().first().defaultText, QString());
    QCOMPARE(m_boxes->texts(), messages);
    QCOMPARE(m_db->connection()
                 .scalar(QStringLiteral(
                     "SELECT COUNT(*) FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" = '00005678'"))
                 .toInt(),
        imported ? 1 : 0);
    // The window's controls are back.
    QVERIFY(m_window->toolBar()->isEnabled());
    QVERIFY(m_window->toolBar()
                ->widgetForAction(m_window->commands()->action(QStringLiteral("btnImport")))
                ->isEnabled());
}

QTEST_MAIN(tst_JobAndImportCommands)
#include "tst_JobAndImportCommands.moc"
