/*
 * Drives the job defaults dialog against a real database row and checks what it shows, what it
 * refuses and what it writes back. Each test starts with a fresh home, database and message box
 * recorder, built in that order and dropped in reverse. Most dialogs come from openForm; the
 * refusal test runs exec instead, because it needs the dialog's result code. Tests then click
 * options and OK and read the row back through stored. A second connection plays another process
 * that renames or deletes the row while the dialog is open.
 */
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/OptionFrame.h"
#include "controls/inputs/TFCheckbox.h"
#include "downloader/DownloaderTestSupport.h"
#include "downloader/accounts/JobTable.h"
#include "downloader/accounts/TransferModeLists.h"
#include "downloader/accounts/frmJobDefaults.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// The job defaults dialog: one panel type's template of new jobs.
class tst_frmJobDefaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void showsTheStoredRow();
    void propertiesAreReadOnlyOnceOpen();
    void loadRefusals_data();
    void loadRefusals();
    void downloadStoresHistoryAsNotTransferred();
    void userSpecifiedSavesEachList();
    void daysFromNowFollowsTheStopTimeOption();
    void storedZeroDaysShowsAsOne();
    void rowDeletedMeanwhileIs174();

private:
    // The dialog is returned even when loading was refused, so a test that depends on the row can
    // check isLoaded first.
    std::unique_ptr<frmJobDefaults> openForm(int panelType = 13);
    QVariant stored(const QString &column, int panelType = 13);

    // The database is built on this home, so the home is declared first and goes last.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    // No dialog is handed this object, yet their message boxes are recorded here, so it has to
    // exist before a dialog reports anything.
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
};

namespace
{

// Tests compare the whole string, so the spelling and the double spaces must match the dialog's
// text exactly.
const QString HistoryMessage = QStringLiteral(
    "Error # 223:  History buffer can not be downloaded.  History buffer will not be transfered.");

} // namespace

// QtTest calls this before each test function and again before each data row, so a dropped table
// or a renamed row does not reach the next test.
void tst_frmJobDefaults::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
}

void tst_frmJobDefaults::cleanup()
{
    // Reverse order of init: the database goes while the home it was built on still exists.
    // Dialogs are locals of the tests and are already destroyed by now.
    m_boxes.reset();
    m_db.reset();
    m_home.reset();
}

// Both properties are set before load because their setters throw once the record set is open. A
// refused load leaves the dialog hidden, but the caller still gets it.
std::unique_ptr<frmJobDefaults> tst_frmJobDefaults::openForm(int panelType)
{
    auto form = std::make_unique<frmJobDefaults>();
    form->setConnection(m_db->connection());
    form->setPanelType(panelType);
    if (form->load())
        form->show();
    return form;
}

QVariant tst_frmJobDefaults::stored(const QString &column, int panelType)
{
    // A bound parameter can stand for a value but not for a column name, so the column is quoted
    // into the SQL text while the panel type is bound.
    return m_db->connection().scalar(
        QStringLiteral("SELECT %1 FROM \"tblJobDefaults\" WHERE \"PanelType\" = ?")
            .arg(DbConnection::quoteIdentifier(column)),
        { panelType });
}

// Transfer modes pick the list an item appears in: 0 is Upload, 1 is Download and 2 is
// DontTransfer. With Holiday at 1 and LED at 2, the other 15 of the 17 items stay at 0 and show
// under Upload.
void tst_frmJobDefaults::showsTheStoredRow()
{
    m_db->connection().exec(
        QStringLiteral("UPDATE \"tblJobDefaults\" SET \"LoadType\" = 2, \"ConnectionType\" = 0, "
                       "\"HolidayTransferMode\" = 1, \"LEDTransferMode\" = 2 WHERE \"PanelType\" = 13"));
    auto form = openForm();
    QVERIFY(form->isLoaded());
    QCOMPARE(form->windowTitle(), QStringLiteral("Job Defaults"));
    QCOMPARE(form->loadTypeFrame()->value(), 2);
    QCOMPARE(form->connectionTypeFrame()->value(), 0);
    TransferModeLists *lists = form->transferLists();
    QCOMPARE(lists->items(JobTable::Download), QStringList { QStringLiteral("Holiday List") });
    // "LED's" is always offered here, whatever the revision.
    QCOMPARE(lists->items(JobTable::DontTransfer), QStringList { QStringLiteral("LED's") });
    QCOMPARE(lists->items(JobTable::Upload).size(), 15);
    // Load type 2 is the user specified one, where the lists are open to editing.
    QVERIFY(lists->list(JobTable::Upload)->isEnabled());
    QVERIFY(form->okButton()->isEnabled());
    QVERIFY(!form->advancedPart()->isVisible());
}

// A refused setter must leave the old value in place: after the attempt to set 15 the panel type
// still reads 13.
void tst_frmJobDefaults::propertiesAreReadOnlyOnceOpen()
{
    auto form = openForm();
    QVERIFY(form->isLoaded());
    const ThrownError connection = errorOf([&] { form->setConnection(m_db->connection()); });
    QCOMPARE(connection.number, 220);
    QCOMPARE(connection.text, QStringLiteral("Connection property is read only after recordset is openned."));
    QCOMPARE(errorOf([&] { form->setPanelType(15); }).text,
        QStringLiteral("PanelType property is read only after recordset is openned."));
    QCOMPARE(form->panelType(), 13);
}

// Each row breaks loading in its own way: panel type 99 has no row in an intact table, while 13
// would have one if the table had not been dropped.
void tst_frmJobDefaults::loadRefusals_data()
{
    QTest::addColumn<bool>("dropTable");
    QTest::addColumn<int>("panelType");
    QTest::addColumn<QString>("message");
    QTest::newRow("no row") << false << 99
                            << "Error # 222:  Job default record does not exist for this panel.";
    QTest::newRow("no table") << true << 13 << "Error # 221:  Error openning job defaults table.";
}

void tst_frmJobDefaults::loadRefusals()
{
    QFETCH(bool, dropTable);
    QFETCH(int, panelType);
    QFETCH(QString, message);
    // The table has to go before exec, which does the loading; the properties alone do not report
    // an error.
    if (dropTable)
        m_db->connection().exec(QStringLiteral("DROP TABLE \"tblJobDefaults\""));
    frmJobDefaults form;
    form.setConnection(m_db->connection());
    form.setPanelType(panelType);
    // A refused load ends exec at once with Rejected, so the test does not hang in a modal loop.
    QCOMPARE(form.exec(), int(QDialog::Rejected));
    QCOMPARE(m_boxes->texts(), QStringList { message });
    QCOMPARE(m_boxes->last().style, 48);
}

// Choosing the download type puts all 17 items in the Download list, but the history buffer cannot
// be downloaded. OK tells the user so, stores mode 2 for it and mode 1 for the others checked
// here, and still accepts.
void tst_frmJobDefaults::downloadStoresHistoryAsNotTransferred()
{
    {
        // The inner block destroys the first dialog before the row is read, so the checks and the
        // second dialog depend on what was stored and not on state left on screen.
        auto form = openForm();
        form->loadTypeOption(JobTable::DownloadToPanel)->click();
        QCOMPARE(form->transferLists()->items(JobTable::Download).size(), 17);
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
        QCOMPARE(m_boxes->texts(), QStringList { HistoryMessage });
        QCOMPARE(m_boxes->last().style, 64);
        QCOMPARE(form->result(), int(QDialog::Accepted));
    }
    QCOMPARE(stored(QStringLiteral("LoadType")).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("HistoryTransferMode")).toInt(), 2);
    QCOMPARE(stored(QStringLiteral("PanelTransferMode")).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("LEDTransferMode")).toInt(), 1);
    // Other panel types' rows are untouched.
    QCOMPARE(stored(QStringLiteral("PanelTransferMode"), 15).toInt(), 0);
    // Reopening proves the round trip: the stored 2 brings the history buffer back under
    // DontTransfer.
    auto again = openForm();
    QCOMPARE(again->transferLists()->items(JobTable::DontTransfer),
        QStringList { QStringLiteral("History Buffer") });
}

// Covers a failed save followed by a good one from the same dialog. The correction of the history
// buffer belongs to the stored row, so the list on screen must still hold the user's choice after
// the failure.
void tst_frmJobDefaults::userSpecifiedSavesEachList()
{
    auto form = openForm();
    form->loadTypeOption(JobTable::UserSpecified)->click();
    TransferModeLists *lists = form->transferLists();
    lists->moveItem(QStringLiteral("History Buffer"), JobTable::Upload, JobTable::Download);
    lists->moveItem(QStringLiteral("Phones"), JobTable::Upload, JobTable::DontTransfer);
    lists->moveItem(QStringLiteral("Schedule"), JobTable::Upload, JobTable::Download);
    // The row is away while the first OK runs: the save fails, the list
    // keeps "History Buffer", so the message comes again at the next OK.
    DbConnection other = m_db->openConnection();
    // Renaming the key to 99 makes the dialog's row unfindable without losing its contents, so it
    // can be put back for the second OK.
    other.exec(QStringLiteral("UPDATE \"tblJobDefaults\" SET \"PanelType\" = 99 WHERE \"PanelType\" = 13"));
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(),
        (QStringList { HistoryMessage,
            QStringLiteral("Error # 174:  Error updating the database.\nAll changes will be lost.") }));
    QVERIFY(form->isVisible());
    QVERIFY(lists->items(JobTable::Download).contains(QStringLiteral("History Buffer")));

    other.exec(QStringLiteral("UPDATE \"tblJobDefaults\" SET \"PanelType\" = 13 WHERE \"PanelType\" = 99"));
    // Without this the messages of the failed attempt would still be in the record and the next
    // comparison would fail.
    m_boxes->clear();
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList { HistoryMessage });
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QCOMPARE(stored(QStringLiteral("LoadType")).toInt(), 2);
    // Phones was moved to DontTransfer and gives 2, Schedule to Download gives 1, and the
    // untouched Sensor stays 0. History gives 2 although its list was Download.
    QCOMPARE(stored(QStringLiteral("HistoryTransferMode")).toInt(), 2);
    QCOMPARE(stored(QStringLiteral("PhoneTransferMode")).toInt(), 2);
    QCOMPARE(stored(QStringLiteral("ScheduleTransferMode")).toInt(), 1);
    QCOMPARE(stored(QStringLiteral("SensorTransferMode")).toInt(), 0);
}

// Stop time option 1 enables the days box and option 0 disables it. Disabling must not drop the
// number: 7 is entered while the box is enabled, option 0 is chosen, and 7 is still stored beside
// a StopTimeUnits of 0.
void tst_frmJobDefaults::daysFromNowFollowsTheStopTimeOption()
{
    auto form = openForm();
    QTest::mouseClick(form->advancedButton(), Qt::LeftButton);
    QVERIFY(form->stopTimeFrame()->isEnabled());
    QCOMPARE(form->stopTimeFrame()->value(), 1);
    QVERIFY(form->daysFromNowBox()->isEnabled());
    form->stopTimeOption(0)->click();
    QVERIFY(!form->daysFromNowBox()->isEnabled());
    form->stopTimeOption(1)->click();
    QVERIFY(form->daysFromNowBox()->isEnabled());
    form->daysFromNowBox()->setValue(7);
    form->stopTimeOption(0)->click();
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList());
    QCOMPARE(stored(QStringLiteral("StopTimeUnits")).toInt(), 0);
    QCOMPARE(stored(QStringLiteral("DaysTilStop")).toInt(), 7);
}

// The box does not show the stored 0 but 1, and it accepts at most 255.
void tst_frmJobDefaults::storedZeroDaysShowsAsOne()
{
    m_db->connection().exec(
        QStringLiteral("UPDATE \"tblJobDefaults\" SET \"DaysTilStop\" = 0 WHERE \"PanelType\" = 13"));
    auto form = openForm();
    QCOMPARE(form->daysFromNowBox()->value(), 1);
    QCOMPARE(form->daysFromNowBox()->max(), 255);
}

void tst_frmJobDefaults::rowDeletedMeanwhileIs174()
{
    auto form = openForm();
    QVERIFY(form->isLoaded());
    DbConnection other = m_db->openConnection();
    other.exec(QStringLiteral("DELETE FROM \"tblJobDefaults\" WHERE \"PanelType\" = 13"));
    // Nothing changed on screen: the save must notice the row is gone all the same.
    QTest::mouseClick(form->okButton(), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral("Error # 174:  Error updating the database.\n"
                                     "All changes will be lost.") });
    QVERIFY(form->isVisible());
    // A failed save must also end its transaction, or later work on the shared connection would
    // run inside it.
    QVERIFY(!m_db->connection().inTransaction());
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(tst_frmJobDefaults)
#include "tst_frmJobDefaults.moc"
