/*
 * Runs the log viewer against a database with six seeded log rows and checks what it shows,
 * filters, sorts and deletes. A test opens the viewer with openViewer, sets the filter fields and
 * then calls applyFilter directly or waits for the filter timer. Results are read from two sides:
 * shownDescriptions goes through the viewer's model, storedDescriptions asks the table itself, so
 * a difference between grid and database becomes visible. The deletion dialog is modal, so its
 * answer must be queued with answerDeletion before deleteEvents is called.
 */
#include "downloader/shell/frmLogDeletionConfirmation.h"
#include "downloader/shell/frmLogViewer.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/RecordSetModel.h"
#include "support/ModalDialogs.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace
{

// Positions in the viewer's grid, to be kept in step with its column order. Column 1 has no
// constant because the tests do not address it.
constexpr int DateColumn = 0;
constexpr int ProcessColumn = 2;
constexpr int DescriptionColumn = 3;

struct LogRow {
    QString account;
    QDateTime when;
    QString description;
};

// The rows sit on the edges the tests need: one second before midnight and midnight itself for the
// day limits, and quotes, percent signs, underscores and asterisks for the filter. They are not
// listed in order of time, so a sorted grid cannot come from the order of insertion.
const QList<LogRow> SeedRows = {
    { QStringLiteral("00001234"), QDateTime(QDate(2026, 3, 2), QTime(9, 15)), QStringLiteral("Dialing") },
    { QStringLiteral("00001234"), QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)),
        QStringLiteral("O'Brien called") },
    { QStringLiteral("00005678"), QDateTime(QDate(2026, 3, 2), QTime(0, 0)),
        QStringLiteral("Dial_tone missing") },
    { QStringLiteral("00005678"), QDateTime(QDate(2026, 3, 5), QTime(14, 30)),
        QStringLiteral("%d groups done") },
    { QStringLiteral("10005678"), QDateTime(QDate(2026, 3, 5), QTime(15, 0)), QStringLiteral("100% done") },
    { QStringLiteral(" "), QDateTime(QDate(2026, 3, 6), QTime(8, 0)), QStringLiteral("*** Error") },
};

// Presses a button of the deletion dialog once it is up (it runs modally).
void answerDeletion(const QString &button)
{
    // The button name is captured by value, since the handler runs after this function has
    // returned and its parameter is gone.
    onNextModal<frmLogDeletionConfirmation>(
        [button](frmLogDeletionConfirmation *dialog) { dialog->findChild<QPushButton *>(button)->click(); });
}

} // namespace

// The log viewer over a real tblLog: filters taken literally, the delay
// before a filter applies, sorting, and the two ways of deleting.
class tst_frmLogViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void loadShowsOldestFirst();
    void prefixFilterIsLiteral_data();
    void prefixFilterIsLiteral();
    void dateSide_data();
    void dateSide();
    void filterAppliesOnceAfterLastKey();
    void closingTheDateDropDownRestartsTheTimer();
    void processColumnIsNotSorted();
    void deleteDisplayedKeepsTheRest();
    void deleteDisplayedOffersUnrefreshedRows_data();
    void deleteDisplayedOffersUnrefreshedRows();
    void deleteAllIgnoresTheFilter();
    void deleteAllOnEmptyLog();
    void failedDeleteWritesNothing();
    void withoutConnection();

private:
    void insertLog(const LogRow &row);
    std::unique_ptr<frmLogViewer> openViewer();
    void setFilter(frmLogViewer &viewer, const QString &account, const QString &description);
    QStringList shownDescriptions(frmLogViewer &viewer) const;
    QStringList storedDescriptions();

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
};

void tst_frmLogViewer::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_frmLogViewer::init()
{
    m_home = std::make_unique<TestHome>();
    m_database = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    // This row must exist before the log rows go in, because insertLog takes its id for each of
    // them.
    m_database->connection().exec(
        QStringLiteral("INSERT INTO \"tblProcessId\" (\"ComputerName\", \"ProcessType\") VALUES (?, ?)"),
        { QStringLiteral("SERVERPC"), 1 });
    for (const LogRow &row : SeedRows)
        insertLog(row);
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
}

void tst_frmLogViewer::cleanup()
{
    m_boxes.reset();
    m_database.reset();
    m_home.reset();
}

void tst_frmLogViewer::insertLog(const LogRow &row)
{
    DbConnection &db = m_database->connection();
    // Has no condition, and so relies on the single process row that init inserted.
    const QVariant serverId = db.scalar(QStringLiteral("SELECT \"id\" FROM \"tblProcessId\""));
    db.exec(
        QStringLiteral("INSERT INTO \"tblLog\" (\"DownloaderAccountNumber\", \"DateTime\", \"ProcessId\", "
                       "\"Description\") VALUES (?, ?, ?, ?)"),
        { row.account, row.when, serverId, row.description });
}

std::unique_ptr<frmLogViewer> tst_frmLogViewer::openViewer()
{
    auto viewer = std::make_unique<frmLogViewer>();
    // The connection has to be there before show, because showing the window is what loads the
    // log.
    viewer->setConnection(m_database->connection());
    viewer->show();
    return viewer;
}

// Only changes the fields. The rows stay as they are until the timer runs out or applyFilter is
// called.
void tst_frmLogViewer::setFilter(frmLogViewer &viewer, const QString &account, const QString &description)
{
    viewer.findChild<QLineEdit *>(QStringLiteral("txtAccountNumber"))->setText(account);
    viewer.findChild<QLineEdit *>(QStringLiteral("txtDescription"))->setText(description);
}

QStringList tst_frmLogViewer::shownDescriptions(frmLogViewer &viewer) const
{
    QStringList shown;
    RecordSetModel *model = viewer.model();
    // Read through the model, so the result follows the current filter and sort order.
    for (int row = 0; row < model->rowCount(); ++row)
        shown.append(model->data(model->index(row, DescriptionColumn)).toString());
    return shown;
}

QStringList tst_frmLogViewer::storedDescriptions()
{
    QStringList stored;
    // Reads the table past the viewer, in order of time, so the lists can be compared whatever the
    // grid is filtered or sorted by.
    QSqlQuery query = m_database->connection().exec(
        QStringLiteral("SELECT \"Description\" FROM \"tblLog\" ORDER BY \"DateTime\""));
    while (query.next())
        stored.append(query.value(0).toString());
    return stored;
}

void tst_frmLogViewer::loadShowsOldestFirst()
{
    auto viewer = openViewer();
    QVERIFY(viewer->isLoaded());
    // The date starts at the day of the oldest event. Together with the "after" side this lets the
    // first filter keep every row.
    QCOMPARE(viewer->findChild<QDateEdit *>()->date(), QDate(2026, 3, 1));
    QVERIFY(viewer->findChild<QRadioButton *>(QStringLiteral("optAfter"))->isChecked());
    QCOMPARE(shownDescriptions(*viewer),
        (QStringList {
            "O'Brien called", "Dial_tone missing", "Dialing", "%d groups done", "100% done", "*** Error" }));
    RecordSetModel *model = viewer->model();
    // Seconds are dropped and not rounded: 23:59:59 shows as 11:59 PM.
    QCOMPARE(model->data(model->index(0, DateColumn)).toString(), QStringLiteral("03/01/2026 11:59 PM"));
    QCOMPARE(model->data(model->index(0, ProcessColumn)).toString(),
        QStringLiteral("Computer: SERVERPC loading system"));
    // The first filter waits for its delay like any other.
    auto *timer = viewer->findChild<QTimer *>(QStringLiteral("tmrFilter"));
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), frmLogViewer::FilterDelayMilliseconds);
}

void tst_frmLogViewer::prefixFilterIsLiteral_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("apostrophe") << ""
                                << "O'Brien" << QStringList { "O'Brien called" };
    // As a wildcard this would match all six rows. Taken literally and as a prefix it finds "%d
    // groups done" but not "100% done", where the sign stands further in.
    QTest::newRow("percent") << ""
                             << "%" << QStringList { "%d groups done" };
    QTest::newRow("asterisk") << ""
                              << "*" << QStringList { "*** Error" };
    // If the underscore stood for any one character, "Dialing" would match as well.
    QTest::newRow("underscore") << ""
                                << "Dial_" << QStringList { "Dial_tone missing" };
    QTest::newRow("question mark") << ""
                                   << "Dial?ng" << QStringList {};
    QTest::newRow("bracket") << ""
                             << "[D]" << QStringList {};
    QTest::newRow("letter case ignored") << ""
                                         << "dial" << QStringList { "Dial_tone missing", "Dialing" };
    // Matches 00001234 and 00005678 with two rows each. 10005678 contains the same digits but does
    // not begin with them.
    QTest::newRow("account prefix") << "0000"
                                    << ""
                                    << QStringList { "O'Brien called", "Dial_tone missing", "Dialing",
                                           "%d groups done" };
    // Both conditions must hold: account 00005678 has two rows, and one of them begins with
    // "Dial".
    QTest::newRow("account and description") << "00005"
                                             << "Dial" << QStringList { "Dial_tone missing" };
    QTest::newRow("account with quote") << "12'"
                                        << "" << QStringList {};
    QTest::newRow("account wildcard") << "*"
                                      << "" << QStringList {};
}

void tst_frmLogViewer::prefixFilterIsLiteral()
{
    QFETCH(QString, account);
    QFETCH(QString, description);
    QFETCH(QStringList, shown);

    auto viewer = openViewer();
    setFilter(*viewer, account, description);
    // Called directly, so the test need not wait for the delay.
    viewer->applyFilter();
    QCOMPARE(shownDescriptions(*viewer), shown);
    // An empty result is announced along with the criteria. The description fills the first place
    // and the account the second, the reverse of the order in which setFilter takes them.
    if (shown.isEmpty()) {
        QCOMPARE(m_boxes->texts(),
            QStringList { QStringLiteral("No records found with the current filter criteria.\n"
                                         "Description starting with '%1'\n"
                                         "Account # starting with '%2'\n"
                                         "Date starting before/after '03/01/2026'")
                              .arg(description, account) });
    } else {
        QVERIFY(m_boxes->texts().isEmpty());
    }
    // Delete stays available even when no row is shown, since the rows hidden by the filter can
    // still be deleted.
    QVERIFY(viewer->findChild<QPushButton *>(QStringLiteral("cmdDelete"))->isEnabled());
}

void tst_frmLogViewer::dateSide_data()
{
    QTest::addColumn<QString>("side");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("shown");

    // "After" includes the chosen day and "before" leaves it out, so on any date the two sides
    // share no row and together cover the whole log.
    QTest::newRow("after the day of an event")
        << "optAfter" << QDate(2026, 3, 5) << QStringList { "%d groups done", "100% done", "*** Error" };
    QTest::newRow("before the same day") << "optBefore" << QDate(2026, 3, 5)
                                         << QStringList { "O'Brien called", "Dial_tone missing", "Dialing" };
    QTest::newRow("midnight belongs to its day")
        << "optAfter" << QDate(2026, 3, 2)
        << QStringList { "Dial_tone missing", "Dialing", "%d groups done", "100% done", "*** Error" };
    // 23:59:59 on March 1 still counts as before March 2, while the event at 0:00 on March 2 does
    // not.
    QTest::newRow("last second belongs to its day")
        << "optBefore" << QDate(2026, 3, 2) << QStringList { "O'Brien called" };
}

void tst_frmLogViewer::dateSide()
{
    QFETCH(QString, side);
    QFETCH(QDate, date);
    QFETCH(QStringList, shown);

    auto viewer = openViewer();
    viewer->findChild<QDateEdit *>()->setDate(date);
    viewer->findChild<QRadioButton *>(side)->click();
    viewer->applyFilter();
    QCOMPARE(shownDescriptions(*viewer), shown);
}

void tst_frmLogViewer::filterAppliesOnceAfterLastKey()
{
    auto viewer = openViewer();
    auto *timer = viewer->findChild<QTimer *>(QStringLiteral("tmrFilter"));
    // Attached once the viewer has loaded, so the first reading is not counted.
    QSignalSpy applied(viewer->logSet(), &RecordSet::rowsChanged);
    auto *account = viewer->findChild<QLineEdit *>(QStringLiteral("txtAccountNumber"));
    // Four keys are typed, but the filter may run just once, after the last of them.
    QTest::keyClicks(account, QStringLiteral("1000"));
    QVERIFY(timer->isActive());
    // Nearly the full delay must still be left after the last key.
    QVERIFY(timer->remainingTime() > frmLogViewer::FilterDelayMilliseconds - 1000);
    QCOMPARE(applied.count(), 0);
    QCOMPARE(viewer->model()->rowCount(), SeedRows.size());

    // Allows twice the delay, so a slow machine does not fail the test.
    QVERIFY(QTest::qWaitFor([&] { return !timer->isActive(); }, 2 * frmLogViewer::FilterDelayMilliseconds));
    QCOMPARE(applied.count(), 1);
    QCOMPARE(shownDescriptions(*viewer), QStringList { "100% done" });
    // At most 8 characters fit an account number.
    QTest::keyClicks(account, QStringLiteral("56789"));
    // "1000" and "56789" make nine characters; the ninth is not accepted, which leaves 10005678.
    QCOMPARE(account->text(), QStringLiteral("10005678"));
}

// The drop-down closed without picking a day restarts the count as well.
void tst_frmLogViewer::closingTheDateDropDownRestartsTheTimer()
{
    auto viewer = openViewer();
    auto *timer = viewer->findChild<QTimer *>(QStringLiteral("tmrFilter"));
    auto *picker = viewer->findChild<QDateEdit *>();
    // Loading has already started the timer. It is stopped here so that a running timer at the end
    // can only come from the drop-down.
    timer->stop();
    const QDate before = picker->date();
    QWidget *dropDown = picker->calendarWidget()->window();
    // Makes sure the calendar has a window of its own; otherwise show and hide below would act on
    // the viewer itself.
    QVERIFY(dropDown != viewer.get());
    dropDown->show();
    QVERIFY(QTest::qWaitForWindowExposed(dropDown));
    // Opening the drop-down must not start the count; closing it does.
    QVERIFY(!timer->isActive());
    dropDown->hide();
    QCOMPARE(picker->date(), before);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), frmLogViewer::FilterDelayMilliseconds);
}

void tst_frmLogViewer::processColumnIsNotSorted()
{
    auto viewer = openViewer();
    QHeaderView *header = viewer->grid()->horizontalHeader();
    // Clicks 5 pixels inside the section, at half the header's height. The refused click has to
    // leave the sort order as it was.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(ProcessColumn) + 5, header->height() / 2));
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral("Error # 252:  The process column can't be sorted on.") });
    QCOMPARE(m_boxes->last().icon(), MessageBoxService::Exclamation);
    QCOMPARE(viewer->logSet()->sort(), QStringLiteral("DateTime ASC"));

    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(DateColumn) + 5, header->height() / 2));
    // The log was already sorted by date ascending, so a click on the same column turns the order
    // round and the newest row comes first.
    QCOMPARE(viewer->logSet()->sort(), QStringLiteral("DateTime DESC"));
    QCOMPARE(shownDescriptions(*viewer).first(), QStringLiteral("*** Error"));
}

void tst_frmLogViewer::deleteDisplayedKeepsTheRest()
{
    auto viewer = openViewer();
    setFilter(*viewer, QString(), QStringLiteral("Dial"));
    viewer->applyFilter();
    // "Dial" shows two of the six rows, "Dialing" and "Dial_tone missing", so deleting the
    // displayed ones must leave the other four.
    answerDeletion(QStringLiteral("cmdDisplayed"));
    viewer->deleteEvents();
    QVERIFY(m_boxes->texts().isEmpty());
    QCOMPARE(
        storedDescriptions(), (QStringList { "O'Brien called", "%d groups done", "100% done", "*** Error" }));
    // The filter is still in force, so the grid is empty although four rows remain in the table.
    QCOMPARE(viewer->model()->rowCount(), 0);

    answerDeletion(QStringLiteral("cmdCancel"));
    viewer->deleteEvents();
    QCOMPARE(storedDescriptions().size(), 4);
}

void tst_frmLogViewer::deleteDisplayedOffersUnrefreshedRows_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");

    QTest::newRow("yes: delete them too")
        << int(MessageBoxService::Yes)
        << QStringList { "O'Brien called", "%d groups done", "100% done", "*** Error" };
    // The late row "Dialing again" begins with "Dial" too, but is not in the grid yet. With No it
    // survives as the fifth row, with Yes it goes along with the two displayed.
    QTest::newRow("no: only those displayed")
        << int(MessageBoxService::No)
        << QStringList { "O'Brien called", "%d groups done", "100% done", "*** Error", "Dialing again" };
}

void tst_frmLogViewer::deleteDisplayedOffersUnrefreshedRows()
{
    QFETCH(int, answer);
    QFETCH(QStringList, left);

    auto viewer = openViewer();
    setFilter(*viewer, QString(), QStringLiteral("Dial"));
    viewer->applyFilter();
    // The server writes on while the window is open.
    insertLog({ QStringLiteral("00001234"), QDateTime(QDate(2026, 3, 7), QTime(10, 0)),
        QStringLiteral("Dialing again") });
    // Two answers are needed here: this one for the message box about unrefreshed data, the next
    // for the deletion dialog. Both must be in place before deleteEvents.
    m_boxes->queueAnswer(answer);
    answerDeletion(QStringLiteral("cmdDisplayed"));
    viewer->deleteEvents();
    QCOMPARE(m_boxes->texts(),
        QStringList {
            QStringLiteral("Unrefreshed data is similar to the displayed data, do you want to delete "
                           "it also?") });
    QCOMPARE(m_boxes->last().title, QStringLiteral("Unrefreshed data"));
    QCOMPARE(m_boxes->last().buttons(), MessageBoxService::YesNo);
    QCOMPARE(storedDescriptions(), left);
}

void tst_frmLogViewer::deleteAllIgnoresTheFilter()
{
    auto viewer = openViewer();
    setFilter(*viewer, QStringLiteral("0000"), QString());
    viewer->applyFilter();
    // Four of six rows are shown, but the deletion below takes the two hidden ones as well.
    QCOMPARE(viewer->model()->rowCount(), 4);
    // A row written after the last read is not the viewer's to delete.
    insertLog(
        { QStringLiteral("00009999"), QDateTime(QDate(2026, 3, 8), QTime(10, 0)), QStringLiteral("Later") });
    answerDeletion(QStringLiteral("cmdAll"));
    viewer->deleteEvents();
    // In contrast to deleting the displayed rows, no question is asked about the row that came in
    // later; it is simply left in the table.
    QVERIFY(m_boxes->texts().isEmpty());
    QCOMPARE(storedDescriptions(), QStringList { "Later" });
    // Deleting everything also lifts the filter, so the refresh can show the later row although
    // its text or account might not have matched.
    QVERIFY(!viewer->logSet()->isFiltered());

    viewer->refresh();
    QCOMPARE(shownDescriptions(*viewer), QStringList { "Later" });
}

void tst_frmLogViewer::deleteAllOnEmptyLog()
{
    m_database->connection().exec(QStringLiteral("DELETE FROM \"tblLog\""));
    auto viewer = openViewer();
    QCOMPARE(viewer->model()->rowCount(), 0);
    answerDeletion(QStringLiteral("cmdAll"));
    viewer->deleteEvents();
    // With nothing to delete the request ends quietly, without an error.
    QVERIFY(m_boxes->texts().isEmpty());
}

// Another viewer deleted some of the same rows meanwhile: the whole
// deletion is refused, and the rows that are left stay, in the table and in
// the grid, so that a later delete does not carry the refused one along.
void tst_frmLogViewer::failedDeleteWritesNothing()
{
    auto viewer = openViewer();
    // Goes through a second connection and after the viewer has read its rows, so the viewer still
    // holds "Dialing" when it tries to delete it.
    m_database->openConnection().exec(
        QStringLiteral("DELETE FROM \"tblLog\" WHERE \"Description\" = ?"), { QStringLiteral("Dialing") });
    answerDeletion(QStringLiteral("cmdAll"));
    viewer->deleteEvents();
    QCOMPARE(m_boxes->texts(), QStringList { QStringLiteral("Error # 253:  Error deleting events.") });
    QCOMPARE(m_boxes->last().icon(), MessageBoxService::Exclamation);
    // Five rows are left in the table, the missing one being the other viewer's deletion. The grid
    // has not been read again and still shows six.
    QCOMPARE(storedDescriptions().size(), SeedRows.size() - 1);
    QCOMPARE(viewer->model()->rowCount(), SeedRows.size());
    // The refused deletions must be dropped from the record set, or the next attempt would send
    // them again.
    QVERIFY(!viewer->logSet()->hasPendingChanges());
    QVERIFY(viewer->findChild<QPushButton *>(QStringLiteral("cmdDelete"))->isEnabled());

    // After a refresh the deletion goes through.
    m_boxes->clear();
    // Reads the five remaining rows anew, so the viewer's picture matches the table and the
    // deletion can succeed.
    viewer->refresh();
    answerDeletion(QStringLiteral("cmdAll"));
    viewer->deleteEvents();
    QVERIFY(m_boxes->texts().isEmpty());
    QVERIFY(storedDescriptions().isEmpty());
}

void tst_frmLogViewer::withoutConnection()
{
    // Left without setConnection on purpose: showing it must report the error and leave it
    // unloaded.
    frmLogViewer viewer;
    viewer.show();
    QCOMPARE(m_boxes->texts(), QStringList { QStringLiteral("Error # 251:  Connection does not exist.") });
    QCOMPARE(m_boxes->last().icon(), MessageBoxService::Exclamation);
    QVERIFY(!viewer.isLoaded());
    // The window closes itself, but not necessarily before show returns, so the test waits for it
    // to vanish.
    QVERIFY(QTest::qWaitFor([&] { return !viewer.isVisible(); }));
}

// As the class is declared in this source, the moc output has to be included below it.
QTEST_MAIN(tst_frmLogViewer)
#include "tst_frmLogViewer.moc"
