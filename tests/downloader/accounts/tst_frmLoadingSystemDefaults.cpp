/*
 * Checks the loading system defaults dialog against its table: which authority enables OK, how the
 * row reaches the option frames and returns, and what happens when another connection alters the
 * row in between. Tests create an operator row, pass the matching operator to openForm, click
 * options, then save with the OK button or by calling SaveDefaults for its return code. Message
 * boxes and help requests go to recorders instead of the screen. Connection and operator must be
 * set before loading, since both are locked afterwards.
 */
#include "common/Operator.h"
#include "controls/inputs/OptionFrame.h"
#include "controls/inputs/TFCheckbox.h"
#include "downloader/DownloaderTestSupport.h"
#include "downloader/accounts/frmLoadingSystemDefaults.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/HelpService.h"
#include "support/OperatorRow.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// The loading system defaults dialog: who may save, what it shows, and a
// row changed by another process.
class tst_frmLoadingSystemDefaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void okNeedsTheAuthority_data();
    void okNeedsTheAuthority();
    void showsAndSavesTheRow();
    void autoCreateIsShownButNeverChanges();
    void propertiesAreReadOnlyOnceOpen();
    void missingTableIs211();
    void rowRemovedMeanwhileIs212AndIsReadAgain();
    void helpShowsItsContext();

private:
    std::shared_ptr<Operator> makeOperator(const QString &login, int authority);
    // A null operator is accepted: the dialog loads and shows, but OK stays disabled.
    std::unique_ptr<frmLoadingSystemDefaults> openForm(const std::shared_ptr<Operator> &who);
    QVariant stored(const QString &column);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
};

namespace
{

// Takes the place of the help service for as long as it lives and keeps each request for
// inspection. It registers its own address, so it must be declared before the dialog that uses it
// and thus be destroyed after it.
class RecordingHelp : public HelpService
{
public:
    RecordingHelp() { HelpService::install(this); }
    // Installing null keeps the service from pointing at a destroyed object.
    ~RecordingHelp() override { HelpService::install(nullptr); }
    void show(const Request &request) override { requests.append(request); }
    QList<Request> requests;
};

} // namespace

// Every test and data row gets its own schema, so dropping the table or replacing its row stays
// local to one test.
void tst_frmLoadingSystemDefaults::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
}

void tst_frmLoadingSystemDefaults::cleanup()
{
    // The database is released before the home it was built on.
    m_boxes.reset();
    m_db.reset();
    m_home.reset();
}

// Stores the hash of the password in the database and gives the plain text to the operator object,
// so the two match. Each call inserts a row, which is why a test that needs two operators uses two
// login names.
std::shared_ptr<Operator> tst_frmLoadingSystemDefaults::makeOperator(const QString &login, int authority)
{
    insertOperator(
        m_db->connection(), login, PasswordHash::hashPassword(QStringLiteral("secret")), login, authority);
    auto who = std::make_shared<Operator>();
    who->setConnection(m_db->connection());
    who->setLoginName(login);
    who->setPassword(QStringLiteral("secret"));
    return who;
}

// Sets both properties ahead of load, which locks them. The dialog is shown only if the row could
// be read, but it is returned in either case.
std::unique_ptr<frmLoadingSystemDefaults> tst_frmLoadingSystemDefaults::openForm(
    const std::shared_ptr<Operator> &who)
{
    auto form = std::make_unique<frmLoadingSystemDefaults>();
    form->setConnection(m_db->connection());
    form->setCurrentOperator(who);
    if (form->load())
        form->show();
    return form;
}

// Reads the row with ServerId 1. A row under another ServerId is not seen here, which matters in
// the test that replaces the row.
QVariant tst_frmLoadingSystemDefaults::stored(const QString &column)
{
    return m_db->connection().scalar(
        QStringLiteral("SELECT %1 FROM \"tblLoadingSysDefaults\" WHERE \"ServerId\" = 1")
            .arg(DbConnection::quoteIdentifier(column)));
}

// Of the three levels tried, just 255 enables OK; 170 is still refused.
void tst_frmLoadingSystemDefaults::okNeedsTheAuthority_data()
{
    QTest::addColumn<int>("authority");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("operator") << 85 << false;
    QTest::newRow("master") << 170 << false;
    QTest::newRow("administrator") << 255 << true;
}

// Authority governs saving and not viewing: with 85 the dialog loads and its options respond, but
// OK is disabled.
void tst_frmLoadingSystemDefaults::okNeedsTheAuthority()
{
    QFETCH(int, authority);
    QFETCH(bool, enabled);
    auto form = openForm(makeOperator(QStringLiteral("someone"), authority));
    QVERIFY(form->isLoaded());
    QCOMPARE(form->okButton()->isEnabled(), enabled);
    // The options change on screen all the same.
    form->unscheduledCallOption(5)->click();
    QCOMPARE(form->unscheduledCallsFrame()->value(), 5);
}

// A full round trip: 6 and 2 are read from the row, 4 and 1 are clicked, and the same two columns
// must then hold 4 and 1 with no message shown.
void tst_frmLoadingSystemDefaults::showsAndSavesTheRow()
{
    m_db->connection().exec(QStringLiteral(
        "UPDATE \"tblLoadingSysDefaults\" SET \"DefaultLoadType\" = 6, \"LoadConfictPreference\" = 2"));
    auto form = openForm(makeOperator(QStringLiteral("boss"), 255));
    QCOMPARE(form->windowTitle(), QStringLiteral("Loading System Defaults"));
    QCOMPARE(form->unscheduledCallsFrame()->value(), 6);
    QCOMPARE(form->loadConflictsFrame()->value(), 2);
    // The ampersand is Qt's mnemonic mark, so "n" is the shortcut letter and no ampersand appears
    // on screen.
    QCOMPARE(
        form->unscheduledCallOption(4)->text(), QStringLiteral("Do &not accept (unless panel specified)"));
    form->unscheduledCallOption(4)->click();
    form->loadConflictOption(1)->click();
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList());
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QCOMPARE(stored(QStringLiteral("DefaultLoadType")).toInt(), 4);
    QCOMPARE(stored(QStringLiteral("LoadConfictPreference")).toInt(), 1);
}

// The stored -1 counts as true. The box is disabled even for authority 255, so the click must
// leave it checked.
void tst_frmLoadingSystemDefaults::autoCreateIsShownButNeverChanges()
{
    m_db->connection().exec(
        QStringLiteral("UPDATE \"tblLoadingSysDefaults\" SET \"AllowAutoAccountCreation\" = -1"));
    auto form = openForm(makeOperator(QStringLiteral("boss"), 255));
    QVERIFY(form->autoCreateBox()->value());
    QVERIFY(!form->autoCreateBox()->isEnabled());
    QTest::mouseClick(form->autoCreateBox()->checkBox(), Qt::LeftButton);
    QVERIFY(form->autoCreateBox()->value());
}

// Having no operator does not block loading, so the record set is open and both setters must
// throw. The null passed to the second one shows that the refusal does not depend on the value.
void tst_frmLoadingSystemDefaults::propertiesAreReadOnlyOnceOpen()
{
    auto form = openForm(nullptr);
    QVERIFY(form->isLoaded());
    QVERIFY(!form->okButton()->isEnabled());
    const ThrownError connection = errorOf([&] { form->setConnection(m_db->connection()); });
    QCOMPARE(connection.number, 210);
    QCOMPARE(connection.text, QStringLiteral("Connection property is read only after recordset is openned."));
    QCOMPARE(errorOf([&] { form->setCurrentOperator(nullptr); }).text,
        QStringLiteral("CurrentOperator property is read only after recordset is openned."));
}

void tst_frmLoadingSystemDefaults::missingTableIs211()
{
    m_db->connection().exec(QStringLiteral("DROP TABLE \"tblLoadingSysDefaults\""));
    // exec is used here because it reports the failed load as Rejected, which load and show would
    // not give.
    frmLoadingSystemDefaults form;
    form.setConnection(m_db->connection());
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral("Error # 211:  Error openning LoadingSysDefaults table.") });
}

// Two cases of interference. If the row is gone, SaveDefaults returns 1, reports 212, leaves no
// transaction open and reads its record set again. If the row is still there with other values,
// SaveDefaults returns 0 and keeps the other process's value in a column the user did not touch.
void tst_frmLoadingSystemDefaults::rowRemovedMeanwhileIs212AndIsReadAgain()
{
    auto form = openForm(makeOperator(QStringLiteral("boss"), 255));
    form->loadConflictOption(2)->click();
    DbConnection other = m_db->openConnection();
    other.exec(QStringLiteral("DELETE FROM \"tblLoadingSysDefaults\""));
    // The new row has ServerId 2, so the table is not empty but the row the dialog loaded no
    // longer exists.
    other.exec(
        QStringLiteral("INSERT INTO \"tblLoadingSysDefaults\" (\"ServerId\", \"DefaultLoadType\", "
                       "\"LoadConfictPreference\", \"AllowAutoAccountCreation\") VALUES (2, 3, 0, 0)"));
    QCOMPARE(form->SaveDefaults(), 1);
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral("Error # 212:  The loading system default database table "
                                     "has been changed by another process.\nAll changes will be "
                                     "lost.") });
    QVERIFY(!m_db->connection().inTransaction());
    // The fresh read finds nothing although the table holds one row, so the row with ServerId 2
    // was not taken as a replacement.
    QCOMPARE(form->recordSet()->recordCount(), 0);
    QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblLoadingSysDefaults\"")).toInt(), 1);

    // A row changed (not removed) by another process: the later save stands.
    m_boxes->clear();
    // Gives the remaining row the ServerId that the second dialog and stored look for.
    other.exec(QStringLiteral("UPDATE \"tblLoadingSysDefaults\" SET \"ServerId\" = 1"));
    auto again = openForm(makeOperator(QStringLiteral("boss2"), 255));
    // Has to run after the second dialog has loaded. That dialog still holds 3 for this column,
    // and the save must not write the 3 over the 7.
    other.exec(QStringLiteral("UPDATE \"tblLoadingSysDefaults\" SET \"DefaultLoadType\" = 7"));
    again->loadConflictOption(1)->click();
    QCOMPARE(again->SaveDefaults(), 0);
    QCOMPARE(stored(QStringLiteral("LoadConfictPreference")).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("DefaultLoadType")).toInt(), 7);
}

// Help works without an operator. The request must carry context 78 and the full path of the help
// file in the test's home.
void tst_frmLoadingSystemDefaults::helpShowsItsContext()
{
    RecordingHelp help;
    auto form = openForm(nullptr);
    QTest::mouseClick(form->helpButton(), Qt::LeftButton);
    QCOMPARE(help.requests.size(), 1);
    QCOMPARE(help.requests.first().command, HelpService::ShowContext);
    QCOMPARE(help.requests.first().context, 78);
    QCOMPARE(help.requests.first().helpFile, m_home->filePath(QStringLiteral("Korvel_DL.hlp")));
}

QTEST_MAIN(tst_frmLoadingSystemDefaults)
#include "tst_frmLoadingSystemDefaults.moc"
