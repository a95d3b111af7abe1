/*
 * Exercises the account manager window over ten known accounts, two of them with jobs, in a
 * database built anew for every test row. The tests set filter boxes, sort columns or change the
 * tables directly, then compare the window's record set, its table model and the selected row.
 * Filters run either at once through applyFilter() or refresh(), or after a delay when text is
 * typed, so several tests clear or check the pending state before they go on. Message boxes are
 * scripted, which lets a test read the exact texts without anyone closing a dialog.
 */
#include "downloader/DownloaderTestSupport.h"
#include "downloader/accounts/AccountListModel.h"
#include "downloader/accounts/frmAccountManager.h"
#include "platform/db/RecordSet.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

// The account manager window: list, filters, sort, refresh and Busy.
class tst_frmAccountManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void listShowsAccountsWithTheirJobs();
    void filtersMatchTypedTextLiterally_data();
    void filtersMatchTypedTextLiterally();
    void filterKeepsTheSelectedAccount();
    void emptyResultIsReported();
    void typingPostponesTheFilter();
    void headerClicksSort();
    void refreshKeepsSelectionSortAndFilter();
    void refreshAppliesATypedFilter();
    void busyWindowRefusesToClose();
    void loadWithoutConnection();

private:
    // The default panel type and revision are a pair the list can name: 13 and 5 appear as "Korvel
    // Fire" and "1.5".
    void addAccount(const QString &number, const QString &folder, int panelType = 13, int panelRevision = 5);
    void addJob(const QString &number, int connectionType, int loadType);
    QString currentNumber() const;
    QStringList visibleNumbers() const;
    void select(const QString &number);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
    std::unique_ptr<frmAccountManager> m_window;
    // Number of accounts a new schema already contains. The list shows them too, so expected
    // totals start from this count.
    int m_factoryDefaults = 0;
};

void tst_frmAccountManager::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    // Counted before the test accounts are added, or they would be included.
    m_factoryDefaults
        = m_db->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomer\"")).toInt();
    // Most folders come in near pairs that differ where a pattern match would go wrong: "100%
    // Alarm" and "1000 Main" for the percent sign, "A*B" and "AXB" for the star, "ABC" and "abcd"
    // for letter case. The last account has no folder at all.
    const QList<std::pair<QString, QString>> accounts = {
        { "12000001", "O'Brien" },
        { "12000002", "O'Bryan" },
        { "13000001", "100% Alarm" },
        { "13000002", "1000 Main" },
        { "14000001", "A*B" },
        { "14000002", "AXB" },
        { "15000001", "ABC" },
        { "15000002", "abcd" },
        { "12000003", "Smith" },
        { "16000001", QString() },
    };
    for (const auto &[number, folder] : accounts)
        addAccount(number, folder);
    // The numbers show up as words in the list: connection 1 with load 1 reads "Callout" and
    // "Download", 0 with 2 reads "Callin" and "User Specified".
    addJob(QStringLiteral("12000001"), 1, 1);
    addJob(QStringLiteral("15000001"), 0, 2);
    m_window = std::make_unique<frmAccountManager>();
    m_window->setConnection(m_db->connection());
    QVERIFY(m_window->load());
}

void tst_frmAccountManager::cleanup()
{
    // A busy window refuses to close, so a test that stopped while it was busy would otherwise
    // pass that state on to the teardown. The pointer is null if init() ended before making the
    // window.
    if (m_window)
        m_window->setBusy(false);
    m_window.reset();
    m_boxes.reset();
    m_db.reset();
    m_home.reset();
}

void tst_frmAccountManager::addAccount(
    const QString &number, const QString &folder, int panelType, int panelRevision)
{
    // Writes to the table directly, so a window that is already loaded shows the account only
    // after a refresh. A null folder is stored as NULL and not as empty text, which the sort test
    // relies on.
    m_db->connection().exec(
        QStringLiteral("INSERT INTO \"tblCustomer\" (\"DownloaderAccountNumber\", \"Folder\", "
                       "\"PanelType\", \"PanelRevision\", \"BusinessName\") VALUES (?, ?, ?, ?, ?)"),
        { number, folder.isNull() ? QVariant() : QVariant(folder), panelType, panelRevision,
            QStringLiteral("Business ") + number });
}

// Looks up the account's id by its number, so the account has to be added first.
void tst_frmAccountManager::addJob(const QString &number, int connectionType, int loadType)
{
    m_db->connection().exec(
        QStringLiteral("INSERT INTO \"tblJob\" (\"AccountId\", \"ConnectionType\", \"LoadType\") "
                       "VALUES (?, ?, ?)"),
        { accountIdOf(m_db->connection(), number), connectionType, loadType });
}

QString tst_frmAccountManager::currentNumber() const
{
    RecordSet *list = m_window->accountList();
    // With no current row there is no value to read; the empty string then matches none of the
    // expected numbers.
    if (list->isBOF() || list->isEOF())
        return {};
    return list->value(QStringLiteral("DownloaderAccountNumber")).toString();
}

// Collects the rows that pass the current filter. They are sorted here so that expected lists hold
// whatever order the window shows; as all test numbers have eight digits, text order equals
// numeric order.
QStringList tst_frmAccountManager::visibleNumbers() const
{
    QStringList numbers;
    RecordSet *list = m_window->accountList();
    for (int i = 0; i < list->recordCount(); ++i)
        numbers.append(list->row(i).value(QStringLiteral("DownloaderAccountNumber")).toString());
    numbers.sort();
    return numbers;
}

// Makes the account the current row of the window's record set. A miss marks the test as failed
// but, by default, returns only from this helper.
void tst_frmAccountManager::select(const QString &number)
{
    RecordSet *list = m_window->accountList();
    QVERIFY(list->find(
        [number](const RecordSet::Row &row) {
            return row.value(QStringLiteral("DownloaderAccountNumber")).toString() == number;
        },
        true));
}

void tst_frmAccountManager::listShowsAccountsWithTheirJobs()
{
    RecordSet *list = m_window->accountList();
    QCOMPARE(list->recordCount(), m_factoryDefaults + 10);
    QCOMPARE(m_window->sortText(), QStringLiteral("Folder ASC"));
    // Sorted by folder without regard to letter case, no folder first.
    QVERIFY(list->row(0).value(QStringLiteral("Folder")).isNull());
    for (int i = 1; i < list->recordCount(); ++i) {
        // A missing folder reads as empty text, which compares lower than any name, so the first
        // pair needs no special case.
        const QString before = list->row(i - 1).value(QStringLiteral("Folder")).toString();
        const QString after = list->row(i).value(QStringLiteral("Folder")).toString();
        QVERIFY2(
            QString::compare(before, after, Qt::CaseInsensitive) <= 0, qPrintable(before + " > " + after));
    }
    AccountListModel *model = m_window->model();
    QCOMPARE(model->columnCount(), 12);
    // The column positions used further down follow this order: 5 to 8 are panel, revision,
    // connection and load.
    const QStringList captions = { "Folder", "Account #", "Business Name", "Last Name", "First Name", "Panel",
        "Panel Rev.", "Connection", "Load", "Notes", "User1", "User2" };
    for (int c = 0; c < captions.size(); ++c)
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), captions.at(c));

    // Finds the row by the account number in column 1 and returns its displayed texts. An account
    // that is not listed gives an empty list, so the comparison that follows fails instead of
    // reading a wrong row.
    auto cells = [&](const QString &number) {
        QStringList texts;
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, 1).data().toString() != number)
                continue;
            for (int c = 0; c < model->columnCount(); ++c)
                texts.append(model->index(r, c).data().toString());
        }
        return texts;
    };
    const QStringList withJob = cells(QStringLiteral("12000001"));
    QCOMPARE(withJob.mid(5, 4), (QStringList { "Korvel Fire", "1.5", "Callout", "Download" }));
    QCOMPARE(cells(QStringLiteral("15000001")).mid(7, 2), (QStringList { "Callin", "User Specified" }));
    // An account without a job is still listed, with both job columns blank.
    QCOMPARE(cells(QStringLiteral("12000002")).mid(7, 2), (QStringList { QString(), QString() }));

    // Panel type 99 has no name, so its cell stays blank. Revision 5 then reads "Unknown" instead
    // of "1.5": the revision's text depends on the panel type.
    addAccount(QStringLiteral("17000001"), QStringLiteral("Odd"), 99, 5);
    m_window->refresh();
    QCOMPARE(
        cells(QStringLiteral("17000001")).mid(5, 2), (QStringList { QString(), QStringLiteral("Unknown") }));
}

// Both boxes match the start of the value, and each character typed stands for itself.
void tst_frmAccountManager::filtersMatchTypedTextLiterally_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("scheduled");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("quote") << "O'Br"
                           << "" << false << QStringList { "12000001", "12000002" };
    QTest::newRow("whole name with quote") << "O'Brien"
                                           << "" << false << QStringList { "12000001" };
    QTest::newRow("percent is a character") << "100%"
                                            << "" << false << QStringList { "13000001" };
    // As a wildcard this would find "100% Alarm" and "1000 Main"; taken literally it finds
    // neither.
    QTest::newRow("percent is no wildcard") << "10%"
                                            << "" << false << QStringList {};
    // As a wildcard this would also find "AXB", "ABC" and "abcd".
    QTest::newRow("star is a character") << "A*"
                                         << "" << false << QStringList { "14000001" };
    QTest::newRow("lone star") << "*"
                               << "" << false << QStringList {};
    QTest::newRow("lone percent") << "%"
                                  << "" << false << QStringList {};
    QTest::newRow("letter case ignored") << "abc"
                                         << "" << false << QStringList { "15000001", "15000002" };
    QTest::newRow("account prefix") << ""
                                    << "1300" << false << QStringList { "13000001", "13000002" };
    // Both texts must match: 12000003 starts with 12 as well, but its folder is "Smith".
    QTest::newRow("both") << "O"
                          << "12" << false << QStringList { "12000001", "12000002" };
    // Scheduled means that the account has a row in tblJob.
    QTest::newRow("scheduled only") << ""
                                    << "" << true << QStringList { "12000001", "15000001" };
    QTest::newRow("scheduled with texts") << "O"
                                          << "12" << true << QStringList { "12000001" };
    // A quote in the number must be handled as text too and must not break the filter expression.
    QTest::newRow("account quote") << ""
                                   << "'" << false << QStringList {};
}

void tst_frmAccountManager::filtersMatchTypedTextLiterally()
{
    QFETCH(QString, folder);
    QFETCH(QString, number);
    QFETCH(bool, scheduled);
    QFETCH(QStringList, expected);
    m_window->folderFilterBox()->setText(folder);
    m_window->accountNumberFilterBox()->setText(number);
    m_window->jobFilterList()->setCurrentIndex(scheduled ? 1 : 0);
    // Evaluates the filter at once, so the test does not wait for the timer.
    m_window->applyFilter();
    QCOMPARE(visibleNumbers(), expected);
    // Three controls were changed, but an empty result is reported once, for the evaluation and
    // not for each change.
    if (expected.isEmpty())
        QCOMPARE(m_boxes->messageBoxes().size(), 1);
    else
        QVERIFY(m_boxes->texts().isEmpty());
}

void tst_frmAccountManager::filterKeepsTheSelectedAccount()
{
    select(QStringLiteral("15000002"));
    // Leaves "ABC" and "abcd", so the selected account passes but its row number changes.
    m_window->folderFilterBox()->setText(QStringLiteral("ab"));
    m_window->applyFilter();
    QCOMPARE(currentNumber(), QStringLiteral("15000002"));
    // The grid and the record set each keep a current row, and the two have to agree.
    QCOMPARE(m_window->grid()->currentIndex().row(), m_window->accountList()->absolutePosition());

    // A filter that hides the selected account selects the first row.
    m_window->folderFilterBox()->setText(QStringLiteral("O'"));
    m_window->applyFilter();
    QCOMPARE(m_window->accountList()->absolutePosition(), 0);
    // "O'Brien" sorts before "O'Bryan", so this is the first of the two rows left.
    QCOMPARE(currentNumber(), QStringLiteral("12000001"));
}

void tst_frmAccountManager::emptyResultIsReported()
{
    m_window->folderFilterBox()->setText(QStringLiteral("zz'z"));
    m_window->accountNumberFilterBox()->setText(QStringLiteral("9"));
    m_window->applyFilter();
    QCOMPARE(m_window->accountList()->recordCount(), 0);
    // The message repeats the typed texts as they are; the quote inside zz'z is not doubled,
    // although the filter itself has to cope with it.
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral("No records found with the current filter criteria.\n"
                                     "Folder starting with 'zz'z' and Account# starting with '9'") });
    QCOMPARE(m_boxes->last().style, int(MessageBoxService::OkOnly));
}

void tst_frmAccountManager::typingPostponesTheFilter()
{
    // The load itself schedules the first evaluation.
    QVERIFY(m_window->isFilterPending());
    // Besides evaluating the filter this cancels the pending one, so a pending state seen later
    // comes from the typing.
    m_window->applyFilter();
    QVERIFY(!m_window->isFilterPending());
    const int all = m_window->accountList()->recordCount();
    QTest::keyClicks(m_window->folderFilterBox(), QStringLiteral("AB"));
    QVERIFY(m_window->isFilterPending());
    // While the evaluation is pending, the list still has all its rows.
    QCOMPARE(m_window->accountList()->recordCount(), all);
    QTest::keyClicks(m_window->folderFilterBox(), QStringLiteral("C"));
    QVERIFY(m_window->isFilterPending());
    // Runs the event loop so that the timer can fire, with two seconds beyond the delay for a slow
    // machine.
    QVERIFY(QTest::qWaitFor(
        [this] { return !m_window->isFilterPending(); }, frmAccountManager::FilterDelayMilliseconds + 2000));
    QCOMPARE(visibleNumbers(), (QStringList { "15000001", "15000002" }));
}

void tst_frmAccountManager::headerClicksSort()
{
    RecordSet *list = m_window->accountList();
    // The list starts sorted by folder ascending, so the first click on that column already
    // reverses it. A different column starts ascending, and each further click on it toggles the
    // direction.
    m_window->sortByColumn(AccountListModel::FolderColumn);
    QCOMPARE(m_window->sortText(), QStringLiteral("Folder DESC"));
    m_window->sortByColumn(AccountListModel::AccountNumberColumn);
    QCOMPARE(m_window->sortText(), QStringLiteral("DownloaderAccountNumber ASC"));
    m_window->sortByColumn(AccountListModel::AccountNumberColumn);
    QCOMPARE(m_window->sortText(), QStringLiteral("DownloaderAccountNumber DESC"));
    QCOMPARE(list->sort(), m_window->sortText());
    // Checks that the rows really moved and not only the sort text. The comparison can be strict
    // because the account numbers differ.
    QVERIFY(list->row(0).value(QStringLiteral("DownloaderAccountNumber")).toString()
        > list->row(1).value(QStringLiteral("DownloaderAccountNumber")).toString());
    m_window->sortByColumn(AccountListModel::AccountNumberColumn);
    QCOMPARE(m_window->sortText(), QStringLiteral("DownloaderAccountNumber ASC"));
    // The notes column cannot be sorted by, so a click on it leaves the previous sort in place.
    m_window->sortByColumn(AccountListModel::NotesColumn);
    QCOMPARE(m_window->sortText(), QStringLiteral("DownloaderAccountNumber ASC"));
    m_window->sortByColumn(AccountListModel::PanelColumn);
    QCOMPARE(m_window->sortText(), QStringLiteral("PanelType ASC"));
    m_window->sortByColumn(AccountListModel::PanelRevisionColumn);
    QCOMPARE(m_window->sortText(), QStringLiteral("PanelRevision ASC"));
}

void tst_frmAccountManager::refreshKeepsSelectionSortAndFilter()
{
    m_window->sortByColumn(AccountListModel::AccountNumberColumn);
    m_window->folderFilterBox()->setText(QStringLiteral("O"));
    m_window->applyFilter();
    select(QStringLiteral("12000002"));

    // Another program adds an account that passes the filter.
    DbConnection other = m_db->openConnection();
    // "Oak" passes the filter "O", and 12000000 sorts ahead of the others. This moves the selected
    // account from position 1 to 2, so the selection survives only if it is restored by account
    // and not by row number.
    other.exec(
        QStringLiteral("INSERT INTO \"tblCustomer\" (\"DownloaderAccountNumber\", \"Folder\", \"PanelType\", "
                       "\"PanelRevision\") VALUES ('12000000', 'Oak', 13, 6)"));
    m_window->refresh();
    QCOMPARE(currentNumber(), QStringLiteral("12000002"));
    QCOMPARE(m_window->sortText(), QStringLiteral("DownloaderAccountNumber ASC"));
    QCOMPARE(visibleNumbers(), (QStringList { "12000000", "12000001", "12000002" }));
    QCOMPARE(m_window->accountList()->row(0).value(QStringLiteral("DownloaderAccountNumber")).toString(),
        QStringLiteral("12000000"));

    // The selected account deleted elsewhere: the first row is selected.
    other.exec(QStringLiteral("DELETE FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" = '12000002'"));
    // With its account gone the selection cannot be restored, and 12000000 is now the first row.
    m_window->refresh();
    QCOMPARE(currentNumber(), QStringLiteral("12000000"));
}

// The filter boxes changed, Refresh clicked once: the list shows what they
// say at once, the selected account stays when it passes, and the filter
// timer no longer changes the list a moment later.
void tst_frmAccountManager::refreshAppliesATypedFilter()
{
    // Clears the evaluation scheduled by the load, so the pending state below is due to the typed
    // text.
    m_window->applyFilter();
    select(QStringLiteral("15000002"));
    // Sends real key presses, which start the delay just as a user's typing does.
    QTest::keyClicks(m_window->folderFilterBox(), QStringLiteral("ab"));
    QVERIFY(m_window->isFilterPending());
    m_window->refresh();
    QVERIFY(!m_window->isFilterPending());
    QCOMPARE(visibleNumbers(), (QStringList { "15000001", "15000002" }));
    QCOMPARE(currentNumber(), QStringLiteral("15000002"));
    // The row shown as selected is compared with the record set's position, since a refresh has to
    // bring both back together.
    QCOMPARE(m_window->shownRow(), m_window->accountList()->absolutePosition());

    // The selected account filtered out: the first row, shown selected.
    m_window->folderFilterBox()->setText(QStringLiteral("O'"));
    m_window->refresh();
    QCOMPARE(visibleNumbers(), (QStringList { "12000001", "12000002" }));
    QCOMPARE(m_window->accountList()->absolutePosition(), 0);
    QCOMPARE(m_window->shownRow(), 0);

    // Nothing passes: the message once, and no row is shown selected.
    m_window->folderFilterBox()->setText(QStringLiteral("zz"));
    m_window->refresh();
    QCOMPARE(m_window->accountList()->recordCount(), 0);
    // The refresh both rereads the list and applies the filter, yet the empty result is reported
    // only once.
    QCOMPARE(m_boxes->messageBoxes().size(), 1);
    QCOMPARE(m_window->shownRow(), -1);
}

void tst_frmAccountManager::busyWindowRefusesToClose()
{
    m_window->show();
    QCOMPARE(m_window->property("Busy").toBool(), false);
    QCOMPARE(m_window->property("BusyMessage").toString(), QStringLiteral("error - not busy."));
    // The text is inserted into the refusal message, between "while" and the full stop, so it has
    // to read as part of that sentence.
    m_window->setBusy(true, QStringLiteral("an account is being copied"));
    QCOMPARE(m_window->property("Busy").toBool(), true);
    // close() returns false when the window ignores the close event, and the window then stays
    // visible.
    QVERIFY(!m_window->close());
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral("Error # 114:  Cannot close account manager while an "
                                     "account is being copied.") });
    QVERIFY(m_window->isVisible());
    m_window->setBusy(false);
    QCOMPARE(m_window->property("BusyMessage").toString(), QStringLiteral("error - not busy."));
    QVERIFY(m_window->close());
    // A close that goes through also unloads the window.
    QVERIFY(!m_window->isLoaded());
}

void tst_frmAccountManager::loadWithoutConnection()
{
    // A second window that never gets a connection; the one from init() takes no part. Its message
    // still reaches the scripted boxes made there.
    frmAccountManager window;
    QVERIFY(!window.load());
    QCOMPARE(m_boxes->texts(), QStringList { QStringLiteral("Error # 101:  Connection does not exist.") });
    QCOMPARE(m_boxes->last().style, int(MessageBoxService::Exclamation));
}

QTEST_MAIN(tst_frmAccountManager)
#include "tst_frmAccountManager.moc"
