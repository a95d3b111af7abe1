/*
 * Drives the operator grid form against a real database and compares three things: what the grid
 * shows, what the table holds and which message boxes came up. Before each test, init() builds a
 * fresh home, database and message box recorder with three operators: alice (255), bob (85) and
 * mary (170). A test then logs one of them in with loggedIn(), opens the form with openForm(),
 * changes cells through edit() and saves with ok() or apply(). Results are read back with stored()
 * and storedNames(), which query the table directly, so an edit held only in the form cannot pass
 * for a saved one.
 */
#include "common/KorvelError.h"
#include "common/Operator.h"
#include "downloader/shell/frmOperator.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/ui/RecordSetGridView.h"
#include "platform/ui/RecordSetModel.h"
#include "schema/Schema.h"
#include "support/OperatorRow.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace
{

// Positions in the form's model, not in the query of stored(), which selects its own columns in
// its own order.
constexpr int LoginColumn = 0;
constexpr int PasswordColumn = 1;
constexpr int NameColumn = 2;
constexpr int AuthorityColumn = 3;

// One row as the table holds it. A default-constructed value, with empty strings and authority 0,
// stands for a login name that has no row.
struct StoredOperator {
    QString password;
    QString userName;
    int authority = 0;
};

} // namespace

// Operator maintenance over a real database: what each authority sees, the
// checks before a save, hashing, and a save that meets another computer's change.
class tst_frmOperator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rowsFollowAuthority_data();
    void rowsFollowAuthority();
    void operatorChangesOwnLoginAndPassword();
    void refusedSaveWritesNothing_data();
    void refusedSaveWritesNothing();
    void addedRowGetsDefaultsAndHash();
    void textStillInCellIsSaved();
    void passwordIsTypedUnseen();
    void clearTextPasswordIsHashedOnSave();
    void concurrentDeleteIsReportedAndRowsReadAgain();
    void databaseRefusesDuplicateName();
    void administratorDeletesOwnRow();
    void cancelWritesNothing();
    void propertiesAreFixedOnceLoaded();

private:
    // Passing hashed = false stores the password as plain text, which
    // clearTextPasswordIsHashedOnSave() needs.
    void addOperator(const QString &login, const QString &password, int authority, bool hashed = true);
    // Only fills in the name and password. Whether they match a row shows when the caller asks
    // valid() or hasAuthority().
    std::shared_ptr<Operator> loggedIn(const QString &login, const QString &password);
    std::unique_ptr<frmOperator> openForm(const std::shared_ptr<Operator> &op);
    // Returns -1 when no row has that login. Row numbers shift after a sort, a delete or a reload,
    // so look the row up again instead of keeping the number.
    int rowOf(frmOperator &form, const QString &login) const;
    void edit(frmOperator &form, int row, int column, const QVariant &value);
    QStringList storedNames();
    StoredOperator stored(const QString &login);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
};

// Runs once, ahead of the first init(), so the need for a test database is dealt with before one
// is opened.
void tst_frmOperator::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

// Qt Test calls this before every test function and every data row, so no test sees rows that
// another has changed.
void tst_frmOperator::init()
{
    m_home = std::make_unique<TestHome>();
    m_database = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    // Empties the table so that the three operators below are its whole content. The exact lists
    // compared with storedNames() depend on this.
    m_database->connection().exec(QStringLiteral("DELETE FROM \"tblOperator\""));
    addOperator(QStringLiteral("alice"), QStringLiteral("wonder"), 255);
    addOperator(QStringLiteral("bob"), QStringLiteral("builder"), 85);
    addOperator(QStringLiteral("mary"), QStringLiteral("lamb"), 170);
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
}

// Releases in reverse order of creation: the database was built on the home, so it goes first.
void tst_frmOperator::cleanup()
{
    m_boxes.reset();
    m_database.reset();
    m_home.reset();
}

// The user name is the login in upper case, so "mary" gets "MARY". Tests use that value to tell an
// untouched row from an edited one.
void tst_frmOperator::addOperator(const QString &login, const QString &password, int authority, bool hashed)
{
    insertOperator(m_database->connection(), login, hashed ? PasswordHash::hashPassword(password) : password,
        login.toUpper(), authority);
}

std::shared_ptr<Operator> tst_frmOperator::loggedIn(const QString &login, const QString &password)
{
    auto op = std::make_shared<Operator>();
    op->setConnection(m_database->connection());
    op->setLoginName(login);
    op->setPassword(password);
    return op;
}

// The connection and the operator must be set before show(), because the form loads its rows when
// shown and from then on refuses both properties with error 190.
std::unique_ptr<frmOperator> tst_frmOperator::openForm(const std::shared_ptr<Operator> &op)
{
    auto form = std::make_unique<frmOperator>();
    form->setConnection(m_database->connection());
    form->setCurrentOperator(op);
    form->show();
    return form;
}

// Compares the displayed text exactly, case included, and returns the first match. An empty login
// finds a newly added row that has no name yet.
int tst_frmOperator::rowOf(frmOperator &form, const QString &login) const
{
    RecordSetModel *model = form.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->data(model->index(row, LoginColumn)).toString() == login)
            return row;
    }
    return -1;
}

// A failed QVERIFY here returns only from this helper. The test is marked as failed, but its
// remaining lines still run.
void tst_frmOperator::edit(frmOperator &form, int row, int column, const QVariant &value)
{
    // Stops a -1 from rowOf() before it is used as a row number.
    QVERIFY(row >= 0);
    RecordSetModel *model = form.model();
    model->setCurrentRow(row);
    QVERIFY(model->setData(model->index(row, column), value, Qt::EditRole));
}

// Sorted by the query, so callers can compare with a fixed list whatever order the rows were
// written in.
QStringList tst_frmOperator::storedNames()
{
    QStringList names;
    QSqlQuery query = m_database->connection().exec(
        QStringLiteral("SELECT \"LoginName\" FROM \"tblOperator\" ORDER BY \"LoginName\""));
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

StoredOperator tst_frmOperator::stored(const QString &login)
{
    QSqlQuery query = m_database->connection().exec(
        QStringLiteral(
            "SELECT \"Password\", \"UserName\", \"Authority\" FROM \"tblOperator\" WHERE \"LoginName\" = ?"),
        { login });
    if (!query.next())
        return {};
    return { query.value(0).toString(), query.value(1).toString(), query.value(2).toInt() };
}

// Of the three, only alice with 255 sees every row and may add, delete and change authority. Mary
// with 170 and bob with 85 each get just their own row.
void tst_frmOperator::rowsFollowAuthority_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("maintains");

    QTest::newRow("administrator") << "alice"
                                   << "wonder" << QStringList { "alice", "bob", "mary" } << true;
    QTest::newRow("master") << "mary"
                            << "lamb" << QStringList { "mary" } << false;
    // The row is stored as "bob", so this one passes only if the login is matched without regard
    // to case.
    QTest::newRow("operator, name typed in other case") << "BOB"
                                                        << "builder" << QStringList { "bob" } << false;
}

void tst_frmOperator::rowsFollowAuthority()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QStringList, rows);
    QFETCH(bool, maintains);

    auto form = openForm(loggedIn(login, password));
    QStringList shown;
    for (int row = 0; row < form->model()->rowCount(); ++row)
        shown.append(form->model()->data(form->model()->index(row, LoginColumn)).toString());
    // The expected lists are alphabetical. Sorting here keeps the test independent of the grid's
    // own row order.
    shown.sort();
    QCOMPARE(shown, rows);
    QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("cmdAdd"))->isEnabled(), maintains);
    QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("cmdDelete"))->isEnabled(), maintains);
    // The authority cell follows the same right as the two buttons: a person who cannot maintain
    // operators cannot raise their own level either.
    const QModelIndex authority = form->model()->index(0, AuthorityColumn);
    QCOMPARE(bool(form->model()->flags(authority) & Qt::ItemIsEditable), maintains);
    // No stored password is ever shown.
    QCOMPARE(form->model()->data(form->model()->index(0, PasswordColumn)).toString(), QString());
    // The edit role is checked as well as the display role, because a cell editor takes its
    // starting text from it.
    QCOMPARE(
        form->model()->data(form->model()->index(0, PasswordColumn), Qt::EditRole).toString(), QString());

    // A refused OK leaves the authority where it was.
    if (!maintains) {
        // An empty login name makes OK fail and keeps the form open, which gives the buttons a
        // chance to be wrongly enabled again.
        edit(*form, 0, LoginColumn, QString());
        form->ok();
        QVERIFY(form->isVisible());
        QVERIFY(!form->findChild<QPushButton *>(QStringLiteral("cmdAdd"))->isEnabled());
        QVERIFY(!form->findChild<QPushButton *>(QStringLiteral("cmdDelete"))->isEnabled());
    }
}

// Changes the very name and password that the session logged in with, so the form has to supply a
// new identity along with the new row.
void tst_frmOperator::operatorChangesOwnLoginAndPassword()
{
    auto before = loggedIn(QStringLiteral("mary"), QStringLiteral("lamb"));
    auto form = openForm(before);
    edit(*form, 0, LoginColumn, QStringLiteral("maria"));
    edit(*form, 0, PasswordColumn, QStringLiteral("Fleece"));
    edit(*form, 0, NameColumn, QStringLiteral("Mary Lamb"));
    form->ok();
    QVERIFY(!form->isVisible());
    QVERIFY(m_boxes->texts().isEmpty());

    const StoredOperator row = stored(QStringLiteral("maria"));
    QVERIFY(PasswordHash::isHashed(row.password));
    // Typed as "Fleece" and verified as "FLEECE": passwords are compared without regard to case,
    // even when hashed.
    QVERIFY(PasswordHash::verifyPassword(row.password, QStringLiteral("FLEECE")));
    QCOMPARE(row.userName, QStringLiteral("Mary Lamb"));
    QCOMPARE(row.authority, 170);
    QVERIFY(!storedNames().contains(QStringLiteral("mary")));

    // The form hands back an operator the new row recognises, with the same
    // authority; the old identity no longer has any.
    const std::shared_ptr<Operator> after = form->currentOperator();
    // The operator object passed in is left alone and still holds "mary" and "lamb", which match
    // no row now. Callers must take currentOperator() after a save.
    QVERIFY(after != before);
    QCOMPARE(after->loginName(), QStringLiteral("maria"));
    // Authority 170 is enough for dealer access codes but not for operator maintenance, and the
    // rename changes neither.
    QVERIFY(after->hasAuthority(Operator::DealerAccessCode));
    QVERIFY(!after->hasAuthority(Operator::OperatorMaintenance));
    QVERIFY(!before->hasAuthority(Operator::DealerAccessCode));
    QVERIFY(loggedIn(QStringLiteral("MARIA"), QStringLiteral("fleece"))->valid());
}

// The change column is not just a label: refusedSaveWritesNothing() compares its text to choose
// the edit. A text it does not know falls through to adding a row.
void tst_frmOperator::refusedSaveWritesNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("style");

    QTest::newRow("names differ only in case")
        << "rename bob to Alice"
        << "Error # 192:  Alice is used for more than one login name." << 49;
    QTest::newRow("no administrator left")
        << "demote alice"
        << "Error # 194:  At least one operator must exist with Admimistrator authority" << 48;
    QTest::newRow("row without login name")
        << "add a row"
        << "Error # 195:  Login name must contain 1 or more characters." << 49;
}

void tst_frmOperator::refusedSaveWritesNothing()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(int, style);

    auto form = openForm(loggedIn(QStringLiteral("alice"), QStringLiteral("wonder")));
    if (change == QLatin1String("rename bob to Alice")) {
        // Differs from alice's name only in case, so the message shows which of the two rows was
        // reported: "Alice" is bob's, "alice" would be hers.
        edit(*form, rowOf(*form, QStringLiteral("bob")), LoginColumn, QStringLiteral("Alice"));
        // The first of the two in the grid's order is named: sorted by name
        // descending, bob's row (now "Alice") comes before alice's.
        form->model()->toggleSort(NameColumn);
        // The second toggle turns the order round. The user names then run MARY, BOB, ALICE, so
        // bob's row is at index 1 and alice's at index 2.
        form->model()->toggleSort(NameColumn);
        QCOMPARE(
            form->model()->data(form->model()->index(1, LoginColumn)).toString(), QStringLiteral("Alice"));
    } else if (change == QLatin1String("demote alice")) {
        // Alice is the only one with 255. At 170 the levels would be 170, 85 and 170, with no
        // administrator among them.
        edit(*form, rowOf(*form, QStringLiteral("alice")), AuthorityColumn, 170);
    } else {
        form->add();
    }
    // Counted after the change, so an added row is included: 4 in that case and 3 in the others.
    const int rowsBefore = form->model()->rowCount();
    form->ok();
    QVERIFY(form->isVisible());
    QCOMPARE(m_boxes->texts(), QStringList { message });
    QCOMPARE(m_boxes->last().style, style);
    QCOMPARE(storedNames(), (QStringList { "alice", "bob", "mary" }));
    QCOMPARE(stored(QStringLiteral("alice")).authority, 255);
    // The edits stay for the operator to put right.
    QCOMPARE(form->model()->rowCount(), rowsBefore);
    QVERIFY(form->recordSet()->hasPendingChanges());
}

// Saves the same new row twice: first without a login name, which is refused, then with one. The
// refusal must leave the row in the grid for the second try.
void tst_frmOperator::addedRowGetsDefaultsAndHash()
{
    auto form = openForm(loggedIn(QStringLiteral("alice"), QStringLiteral("wonder")));
    form->add();
    // add() makes the new row the current one, which is how the test finds it.
    const int row = form->model()->currentRow();
    QCOMPARE(form->model()->data(form->model()->index(row, AuthorityColumn)).toString(),
        QStringLiteral("Operator"));
    form->apply();
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral("Error # 195:  Login name must contain 1 or more characters.") });
    m_boxes->clear();

    // The row is found by its still empty login name.
    edit(*form, rowOf(*form, QString()), LoginColumn, QStringLiteral("newbie"));
    form->apply();
    QVERIFY(m_boxes->texts().isEmpty());
    QVERIFY(form->isVisible()); // Apply keeps the form open
    const StoredOperator newbie = stored(QStringLiteral("newbie"));
    // 85 is the stored form of the "Operator" text that the grid showed for the new row.
    QCOMPARE(newbie.authority, 85);
    QVERIFY(PasswordHash::isHashed(newbie.password));
    // No password was typed, so the row gets the schema's default password, and that too is stored
    // as a hash.
    QVERIFY(PasswordHash::verifyPassword(newbie.password, Schema::defaultPassword()));
}

// The operator types into a cell and presses OK without leaving it.
void tst_frmOperator::textStillInCellIsSaved()
{
    auto form = openForm(loggedIn(QStringLiteral("mary"), QStringLiteral("lamb")));
    // The window has to be on the screen before a cell editor is opened and typed into.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    RecordSetGridView *grid = form->grid();
    const QModelIndex name = form->model()->index(0, NameColumn);
    grid->setCurrentIndex(name);
    grid->edit(name);
    // Item views create their cell editors as children of the viewport, so the open editor is
    // found there.
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    // The cell already holds "MARY". With the text selected, typing replaces it instead of adding
    // to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Mary Lamb"));
    // click() does not move the focus, so the editor is still open when OK runs. The form itself
    // has to commit the text before it saves.
    form->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    QVERIFY(!form->isVisible());
    QCOMPARE(stored(QStringLiteral("mary")).userName, QStringLiteral("Mary Lamb"));
}

// A new password is not shown while it is typed, and still reaches the row.
void tst_frmOperator::passwordIsTypedUnseen()
{
    auto form = openForm(loggedIn(QStringLiteral("mary"), QStringLiteral("lamb")));
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    RecordSetGridView *grid = form->grid();
    const QModelIndex password = form->model()->index(0, PasswordColumn);
    grid->setCurrentIndex(password);
    grid->edit(password);
    auto *editor = grid->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->echoMode(), QLineEdit::Password);
    // Nothing needs selecting first, since a password cell starts out empty whatever is stored.
    QTest::keyClicks(editor, QStringLiteral("Fleece"));
    form->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    QVERIFY(!form->isVisible());
    QVERIFY(PasswordHash::verifyPassword(stored(QStringLiteral("mary")).password, QStringLiteral("FLEECE")));
}

// A plain-text password still logs in, without regard to case, and becomes a hash the next time an
// administrator saves. The same login works before and after.
void tst_frmOperator::clearTextPasswordIsHashedOnSave()
{
    addOperator(QStringLiteral("oldtimer"), QStringLiteral("Secret"), 85, false);
    QVERIFY(loggedIn(QStringLiteral("oldtimer"), QStringLiteral("SECRET"))->valid());
    auto form = openForm(loggedIn(QStringLiteral("alice"), QStringLiteral("wonder")));
    // No cell has been edited, so the hashing cannot depend on the row being changed by hand.
    form->apply();
    QVERIFY(m_boxes->texts().isEmpty());
    const QString password = stored(QStringLiteral("oldtimer")).password;
    QVERIFY(PasswordHash::isHashed(password));
    QVERIFY(loggedIn(QStringLiteral("oldtimer"), QStringLiteral("secret"))->valid());
}

// Two rows are edited and only bob's collides with the delete. Mary's edit is there to show that
// the save is all or nothing.
void tst_frmOperator::concurrentDeleteIsReportedAndRowsReadAgain()
{
    auto form = openForm(loggedIn(QStringLiteral("alice"), QStringLiteral("wonder")));
    edit(*form, rowOf(*form, QStringLiteral("mary")), NameColumn, QStringLiteral("Mary Lamb"));
    edit(*form, rowOf(*form, QStringLiteral("bob")), NameColumn, QStringLiteral("Bob the Builder"));
    // Another computer deletes bob meanwhile.
    DbConnection other = m_database->openConnection();
    other.exec(
        QStringLiteral("DELETE FROM \"tblOperator\" WHERE \"LoginName\" = ?"), { QStringLiteral("bob") });

    form->ok();
    QVERIFY(form->isVisible());
    QCOMPARE(m_boxes->texts(),
        QStringList {
            QStringLiteral("Error # 193:  The operator database has been changed by another process.\n"
                           "All changes will be lost.") });
    // Nothing was written and the rows were read again.
    QCOMPARE(stored(QStringLiteral("mary")).userName, QStringLiteral("MARY"));
    // Alice and mary remain; bob's row is gone after the reload.
    QCOMPARE(form->model()->rowCount(), 2);
    QCOMPARE(rowOf(*form, QStringLiteral("bob")), -1);
    QVERIFY(!form->recordSet()->hasPendingChanges());
    QCOMPARE(form->model()
                 ->data(form->model()->index(rowOf(*form, QStringLiteral("mary")), NameColumn))
                 .toString(),
        QStringLiteral("MARY"));

    // The next save goes through, and still follows the logged-in row.
    m_boxes->clear();
    // Alice changes her own password, so the operator she logged in with no longer matches. The
    // authority check below passes only if the form supplies one that holds "rabbit".
    edit(*form, rowOf(*form, QStringLiteral("alice")), PasswordColumn, QStringLiteral("rabbit"));
    form->ok();
    QVERIFY(m_boxes->texts().isEmpty());
    QVERIFY(form->currentOperator()->hasAuthority(Operator::OperatorMaintenance));
}

void tst_frmOperator::databaseRefusesDuplicateName()
{
    // Mary sees only her own row, so only the database knows "bob" is taken.
    auto form = openForm(loggedIn(QStringLiteral("mary"), QStringLiteral("lamb")));
    edit(*form, 0, LoginColumn, QStringLiteral("Bob"));
    form->ok();
    QVERIFY(form->isVisible());
    // The same number as the form's own duplicate check, but another text, which shows that the
    // refusal came from the database. "Bob" collides with "bob", so the database ignores case too.
    QCOMPARE(m_boxes->texts(), QStringList { QStringLiteral("Error # 192:  User names must be unique.") });
    QCOMPARE(m_boxes->last().icon(), MessageBoxService::Information);
    QCOMPARE(storedNames(), (QStringList { "alice", "bob", "mary" }));
}

void tst_frmOperator::administratorDeletesOwnRow()
{
    // A second administrator is needed, or the save would be refused with error 194 once alice is
    // gone.
    addOperator(QStringLiteral("zed"), QStringLiteral("second"), 255);
    auto alice = loggedIn(QStringLiteral("alice"), QStringLiteral("wonder"));
    auto form = openForm(alice);
    form->model()->setCurrentRow(rowOf(*form, QStringLiteral("alice")));
    // The answer has to be queued before the click, because the question is asked and answered
    // within it.
    m_boxes->queueAnswer(MessageBoxService::Yes);
    form->findChild<QPushButton *>(QStringLiteral("cmdDelete"))->click();
    QCOMPARE(m_boxes->texts(), QStringList { QStringLiteral("Do you wish to delete Operator:  alice.") });
    QCOMPARE(int(m_boxes->last().style), int(MessageBoxService::YesNo) | int(MessageBoxService::Question));
    // The row leaves the grid at once, but the table changes only with the ok() that follows.
    QCOMPARE(rowOf(*form, QStringLiteral("alice")), -1);
    form->ok();
    QCOMPARE(storedNames(), (QStringList { "bob", "mary", "zed" }));
    // With her row deleted there is no new identity to give out. The form keeps the same operator
    // object, which simply has no authority any more.
    QCOMPARE(form->currentOperator(), alice);
    QVERIFY(!form->currentOperator()->hasAuthority(Operator::OperatorMaintenance));
}

// Leaves one edit and one delete pending, so that both kinds of change are seen to be dropped.
void tst_frmOperator::cancelWritesNothing()
{
    auto form = openForm(loggedIn(QStringLiteral("alice"), QStringLiteral("wonder")));
    edit(*form, rowOf(*form, QStringLiteral("bob")), AuthorityColumn, 255);
    // Answers the question that deleting mary's row raises.
    m_boxes->queueAnswer(MessageBoxService::Yes);
    form->model()->setCurrentRow(rowOf(*form, QStringLiteral("mary")));
    form->deleteCurrent();
    form->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    QVERIFY(!form->isVisible());
    QCOMPARE(storedNames(), (QStringList { "alice", "bob", "mary" }));
    QCOMPARE(stored(QStringLiteral("bob")).authority, 85);
}

// Replacing the connection or the operator under loaded rows must throw, and both setters use
// error 190 with the property's name in the text.
void tst_frmOperator::propertiesAreFixedOnceLoaded()
{
    auto form = openForm(loggedIn(QStringLiteral("alice"), QStringLiteral("wonder")));
    try {
        form->setConnection(m_database->connection());
        // Reached only when the setter did not throw. Without it the test would pass silently in
        // that case.
        QFAIL("Connection was accepted after load");
    } catch (const KorvelError &error) {
        QCOMPARE(error.number(), 190);
        QCOMPARE(
            error.text(), QStringLiteral("Connection property is read only after recordset is openned."));
    }
    try {
        form->setCurrentOperator(loggedIn(QStringLiteral("bob"), QStringLiteral("builder")));
        QFAIL("CurrentOperator was accepted after load");
    } catch (const KorvelError &error) {
        QCOMPARE(error.number(), 190);
        QCOMPARE(error.text(),
            QStringLiteral("CurrentOperator property is read only after recordset is openned."));
    }
}

QTEST_MAIN(tst_frmOperator)
#include "tst_frmOperator.moc"
