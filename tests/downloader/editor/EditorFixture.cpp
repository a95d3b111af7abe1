/*
 * Sets up one account in a new database, opens it in the account editor through the account
 * manager, works the editor's tabs and controls as an operator does, and reads back what was
 * stored. The constructor takes one of two routes, a bare MDI workspace or the whole main window
 * after a login. Both set m_workspace and m_manager and install an opener that puts the new editor
 * into m_editor, which open() returns and choose() and close() act on. Direct column writes go
 * around the editor, so they belong before open().
 */
#include "EditorFixture.h"

#include "common/frmLogin.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/NumToTextCombo.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/OptionFrame.h"
#include "controls/inputs/TFCheckbox.h"
#include "controls/pages/ProgrammingPage.h"
#include "downloader/DownloaderTestSupport.h"
#include "downloader/accounts/AccountManagerCommands.h"
#include "downloader/accounts/Customer.h"
#include "downloader/editor/EditorPageTable.h"
#include "downloader/editor/PageStrip.h"
#include "downloader/shell/frmDLMain.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/db/RecordSet.h"
#include "platform/objects/ObjectRegistry.h"
#include "schema/TableCatalog.h"
#include "support/AccountHost.h"
#include "support/ModalDialogs.h"
#include "support/OperatorRow.h"
#include "support/PanelVocabulary.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <stdexcept>

namespace
{

// The main tab that holds a sub-strip.
int mainTabOf(const QString &strip)
{
    // Keys are in lower case because the lookup lowers the strip's name: "tabPartition" gives 1. A
    // strip that is not listed, such as "tabMain", gives -1, which choose() takes to mean that the
    // page sits directly on the main tabs.
    static const QHash<QString, int> tabs { { QStringLiteral("tabpartition"), 1 },
        { QStringLiteral("tabcodes"), 2 }, { QStringLiteral("tabprogrammableoutput"), 9 },
        { QStringLiteral("tabschedule"), 10 } };
    return tabs.value(strip.toLower(), -1);
}

} // namespace

EditorFixture::EditorFixture(const AccountFixture::Limits &limits, Place place)
    : m_home(std::make_unique<TestHome>())
    , m_db(std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema))
    , m_boxes(std::make_unique<ScriptedMessageBoxService>())
{
    // The account's rows are written before either route loads an account manager, because open()
    // later looks the account up by number in the manager's list.
    AccountFixture::create(m_db->connection(), Number, limits);
    PanelVocabulary::load(m_db->connection());
    // On this route m_ownWorkspace and m_ownManager stay empty; m_workspace and m_manager then
    // only point at what the main window holds.
    if (place == Place::MainWindow) {
        openMainWindow();
        return;
    }
    registerEditor(m_db->connection());
    m_ownWorkspace = std::make_unique<QMdiArea>();
    m_workspace = m_ownWorkspace.get();
    m_workspace->resize(1024, 768);
    m_workspace->show();
    m_workspace->activateWindow();
    // The wait processes events until the window system has made the window active. typeInto() and
    // leave() depend on focus events, which an inactive window does not deliver.
    if (!QTest::qWaitForWindowActive(m_workspace))
        throw std::runtime_error("the workspace was not shown");
    m_ownManager = std::make_unique<frmAccountManager>();
    m_manager = m_ownManager.get();
    m_manager->setConnection(m_db->connection());
    // The request takes over the account, hence the move. The last argument is null because nobody
    // logs in on this route; the main window's opener passes its current operator there.
    m_manager->commands()->setEditorOpener([this](std::unique_ptr<Customer> account, bool viewOnly) {
        m_editor = frmKorvelAccountEdit::open(
            m_workspace, EditorRequest::forAccount(std::move(account), viewOnly), nullptr);
    });
    if (!m_manager->load())
        throw std::runtime_error("the account manager did not load");
}

// Logs in through the real login form and leaves the account manager open. The order matters: the
// operator's row must exist before the login, the factory must be set before showAccountManager()
// asks for a manager, and the answer to the login must be waiting before the window is shown.
void EditorFixture::openMainWindow()
{
    const QString login = QStringLiteral("installer");
    const QString password = QStringLiteral("panel-1234");
    // The row holds the hash, while the login form further down is given the password itself.
    insertOperator(m_db->connection(), login, PasswordHash::hashPassword(password),
        QStringLiteral("Installer"), MainWindowAuthority);
    m_main = std::make_unique<frmDLMain>();
    m_main->setConnection(m_db->connection());
    // The account manager as KorvelDL makes it: the main window's connection
    // and operator, editors opened in the main window's workspace.
    m_main->setAccountManagerFactory([this](frmDLMain *mainWindow) -> QWidget * {
        auto *manager = new frmAccountManager;
        manager->setConnection(mainWindow->connection());
        manager->setCurrentOperator(mainWindow->currentOperator());
        // The call before this passes on the operator known now, and the signal passes on later
        // changes. With the manager as receiver, Qt drops the connection when the manager is
        // destroyed.
        QObject::connect(
            mainWindow, &frmDLMain::currentOperatorChanged, manager, &frmAccountManager::setCurrentOperator);
        manager->commands()->setEditorOpener(
            [this, mainWindow](std::unique_ptr<Customer> account, bool viewOnly) {
                // Workspace and operator are asked for when an editor opens, not when the factory
                // runs, so the editor gets whoever is logged in at that moment.
                m_editor = frmKorvelAccountEdit::open(mainWindow->workspace(),
                    EditorRequest::forAccount(std::move(account), viewOnly), mainWindow->currentOperator());
            });
        return manager;
    });
    if (!m_main->load())
        throw std::runtime_error("the main window did not load");
    // Registered before show() because a modal form holds up its caller: once the form is waiting
    // for input, the code below could no longer fill it in.
    onNextModal<frmLogin>([login, password](frmLogin *form) {
        form->findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(login);
        form->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(password);
        form->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    });
    m_main->show();
    // A current operator is the sign that the login went through; a refused login leaves it null
    // until the wait runs out, and the constructor throws.
    if (!QTest::qWaitFor([this] { return m_main->currentOperator() != nullptr; }))
        throw std::runtime_error("the operator was not logged in");
    m_workspace = m_main->workspace();
    m_main->showAccountManager();
    m_manager = qobject_cast<frmAccountManager *>(m_main->accountManager());
    if (!m_manager)
        throw std::runtime_error("the account manager did not open");
    activate();
}

EditorFixture::~EditorFixture()
{
    // Editors go first: they release their accounts on the database's connection.
    if (m_main) {
        // subWindowList() returns a list of its own, so deleting windows inside the loop does not
        // disturb the iteration. Deleting a sub-window takes the editor inside it along; the
        // account manager's window is passed over and goes with the main window.
        for (QMdiSubWindow *window : m_workspace->subWindowList()) {
            if (qobject_cast<frmKorvelAccountEdit *>(window->widget()))
                delete window;
        }
    }
    // Both routes come through here, since resetting an empty pointer does nothing. On the
    // workspace route the editors go with m_ownWorkspace. m_db is destroyed only after this body
    // ends, so its connection outlives all of them.
    m_main.reset();
    m_ownManager.reset();
    m_ownWorkspace.reset();
    if (m_hasReadConnection)
        m_readConnection.close();
}

// Names cannot be bound as SQL parameters, so they are quoted into the text while the values are
// bound. For "tblPartition", "SirenTimeOut", 5 and partition 2 the bound values are 5, the
// account's id and 2. Rows of tblCustomer are found by account number instead, and the partition
// is ignored for them.
void EditorFixture::setColumn(
    const QString &table, const QString &column, const QVariant &value, int partition)
{
    QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE \"AccountId\" = ?")
                      .arg(TableCatalog::quoted(table), TableCatalog::quoted(column));
    QVariantList params { value, accountIdOf(connection(), Number) };
    if (table == QLatin1String("tblCustomer")) {
        sql = QStringLiteral("UPDATE \"tblCustomer\" SET %1 = ? WHERE \"DownloaderAccountNumber\" = ?")
                  .arg(TableCatalog::quoted(column));
        params = { value, Number };
    } else if (partition > 0) {
        sql += QStringLiteral(" AND \"PartitionNumber\" = ?");
        params << partition;
    }
    connection().exec(sql, params);
}

// Nothing orders the rows here, so for a table with several rows per account pass a partition when
// a particular row is meant.
QVariant EditorFixture::column(const QString &table, const QString &column, int partition)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE \"AccountId\" = ?")
                      .arg(TableCatalog::quoted(column), TableCatalog::quoted(table));
    QVariantList params { accountIdOf(connection(), Number) };
    if (partition > 0) {
        sql += QStringLiteral(" AND \"PartitionNumber\" = ?");
        params << partition;
    }
    return connection().scalar(sql, params);
}

frmKorvelAccountEdit *EditorFixture::open(Mode mode, const QString &number)
{
    // Forgets an earlier editor without closing it. If the command opens nothing, the caller then
    // gets nullptr and not the previous editor.
    m_editor = nullptr;
    m_manager->applyFilter();
    const bool found = m_manager->accountList()->find(
        [number](const RecordSet::Row &row) {
            return row.value(QStringLiteral("DownloaderAccountNumber")).toString() == number;
        },
        true);
    if (!found)
        return nullptr;
    // m_editor is read right after this call, so the opener has to run inside dispatch(). An
    // account number missing from the list never gets this far.
    m_manager->commands()->dispatch(
        mode == Mode::Edit ? QStringLiteral("btnEditAccount") : QStringLiteral("btnViewAccount"));
    activate();
    return m_editor;
}

// window() is the workspace itself on the bare route and the main window otherwise. A window that
// fails to become active only brings a warning, and the test goes on.
void EditorFixture::activate()
{
    // The validation form of a page, shown while a tab was left, took the
    // activation with it: without an active window no focus moves.
    QWidget *window = m_workspace->window();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            qWarning("the workspace did not become active");
    }
}

// "PartitionAlarms" lies on strip tabPartition at tab 1, so main tab 1 is selected first and then
// tab 1 of that strip. "sensors" lies on tabMain at tab 6 and needs one step. An unknown key or a
// missing editor gives nullptr.
ProgrammingPage *EditorFixture::choose(const QString &key)
{
    const EditorPage *entry = EditorPageTable::page(key);
    if (!entry || !m_editor)
        return nullptr;
    const int mainTab = mainTabOf(entry->strip);
    if (mainTab < 0) {
        m_editor->tabMain()->setCurrentIndex(entry->tab);
    } else {
        m_editor->tabMain()->setCurrentIndex(mainTab);
        // When the current page refuses to be left, the main tab does not stay at the wanted
        // index. The sub-strip must not be touched then, and the caller gets the page that
        // refused.
        if (m_editor->currentPage() && m_editor->tabMain()->currentIndex() != mainTab)
            return m_editor->currentPage(); // the page left behind refused
        m_editor->strip(entry->strip)->tabBar()->setCurrentIndex(entry->tab);
    }
    activate();
    return m_editor->currentPage();
}

// The question is modal and runs inside window->close(), so nothing after that call can answer it.
// A timer, served by the dialog's own event loop, looks every 5 ms for the dialog and answers it.
// With no editor left the result is true and *asked keeps its value.
bool EditorFixture::close(int disposition, bool *asked)
{
    QPointer<frmKorvelAccountEdit> editor = m_editor;
    if (!editor)
        return true;
    bool seen = false;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<frmEditDisposition *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        // Stopped before the answer is given, so that no further tick answers the same dialog
        // again while the click is still being handled.
        answer.stop();
        if (disposition < 0)
            dialog->close();
        else
            dialog->button(disposition)->click();
    });
    answer.start();
    QWidget *window = editor.data();
    // Inside an MDI area the editor's parent is its sub-window, and that frame is what has to be
    // closed.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(editor->parentWidget()))
        window = sub;
    const bool closed = window->close();
    // If no question came up the timer is still running; stopping it keeps it from answering a
    // dialog during the wait below.
    answer.stop();
    if (asked)
        *asked = seen;
    // The editor may outlive close() until events are processed. The QPointer turns null when it
    // is really gone, and only then may the caller count on its being destroyed.
    if (closed && !QTest::qWaitFor([&editor] { return editor.isNull(); }))
        throw std::runtime_error("the closed editor was not destroyed");
    return closed;
}

std::unique_ptr<KorvelDataSource> EditorFixture::reread(const QString &number)
{
    // Opened at the first call, kept for later ones and closed by the destructor.
    if (!m_hasReadConnection) {
        m_readConnection = m_db->openConnection();
        m_hasReadConnection = true;
    }
    return AccountHost::openSource(m_readConnection, number);
}

// Counts for the account Number, even if open() was given another one.
int EditorFixture::lockRows()
{
    return connection()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM \"tblCustomerLock\" WHERE \"AccountId\" = ?"),
            { accountIdOf(connection(), Number) })
        .toInt();
}

// Tries the control itself, then the text box a NumberTranslator names, then the first line edit
// found among the children. A null control gives nullptr, which typeInto() turns into an
// exception.
QLineEdit *EditorFixture::lineEditOf(QWidget *control)
{
    if (auto *line = qobject_cast<QLineEdit *>(control))
        return line;
    if (auto *number = qobject_cast<NumberTranslator *>(control))
        return number->textBox();
    return control ? control->findChild<QLineEdit *>() : nullptr;
}

void EditorFixture::typeInto(QWidget *control, const QString &text)
{
    QLineEdit *line = lineEditOf(control);
    if (!line)
        throw std::invalid_argument("no text box to type into");
    line->setFocus(Qt::MouseFocusReason);
    // With everything selected the first key replaces the old text. Empty text sends no keys at
    // all, so the Delete key has to clear the selection instead.
    line->selectAll();
    if (text.isEmpty())
        QTest::keyClick(line, Qt::Key_Delete);
    else
        QTest::keyClicks(line, text);
}

void EditorFixture::leave(QWidget *control)
{
    // The focus chain is a ring, so the walk ends at the latest when it is back at the control.
    // Hidden and disabled widgets, those that take no focus and the control's own inner widgets
    // are skipped; going to an inner widget would not leave the control. If nothing else
    // qualifies, the focus is simply taken away.
    QWidget *next = control->nextInFocusChain();
    while (next && next != control
        && (!next->isVisible() || !next->isEnabled() || next->focusPolicy() == Qt::NoFocus
            || control->isAncestorOf(next)))
        next = next->nextInFocusChain();
    if (next && next != control)
        next->setFocus(Qt::TabFocusReason);
    else
        control->clearFocus();
}

void EditorFixture::pick(QWidget *control, int value)
{
    if (auto *list = qobject_cast<NumToTextCombo *>(control)) {
        QComboBox *box = list->comboBox();
        // Searches the numbers stored with the entries, not their positions: value 5 picks the
        // entry carrying 5, wherever it stands.
        const int index = box->findData(value);
        if (index < 0)
            throw std::invalid_argument("the list offers no such number");
        box->setFocus(Qt::MouseFocusReason);
        box->setCurrentIndex(index);
        // QComboBox emits activated() only for a choice made by the user, never for
        // setCurrentIndex(), so it is emitted by hand. This happens even when the entry was
        // already current.
        Q_EMIT box->activated(index);
        return;
    }
    if (auto *frame = qobject_cast<OptionFrame *>(control)) {
        for (QRadioButton *option : frame->options()) {
            if (frame->optionIndex(option) == value) {
                option->click();
                return;
            }
        }
        throw std::invalid_argument("the option group has no such index");
    }
    if (auto *box = qobject_cast<TFCheckbox *>(control)) {
        // A click toggles, so it is made only when the state differs. Any value other than 0 asks
        // for a checked box.
        if (box->value() != (value != 0))
            box->checkBox()->click();
        return;
    }
    throw std::invalid_argument("nothing to pick from");
}

EditorFixture::Snapshot EditorFixture::snapshot()
{
    Snapshot rows;
    const qint32 account = accountIdOf(connection(), Number);
    QList<const TableDef *> tables = TableCatalog::perAccountTables();
    tables.prepend(TableCatalog::table(QStringLiteral("tblCustomer")));
    for (const TableDef *table : tables) {
        QStringList order;
        // Sorts by every column through its position ("1, 2, 3"), so that rows come in the same
        // order each time, whatever order the database stores them in.
        for (int i = 1; i <= table->columns.size(); ++i)
            order << QString::number(i);
        QSqlQuery query(connection().database());
        query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE \"AccountId\" = ? ORDER BY %3")
                          .arg(TableCatalog::quotedList(table->columnNames()),
                              TableCatalog::quoted(table->name), order.join(QStringLiteral(", "))));
        query.addBindValue(account);
        if (!query.exec())
            throw std::runtime_error(query.lastError().text().toStdString());
        int row = 0;
        while (query.next()) {
            QVariantMap values;
            for (int c = 0; c < table->columns.size(); ++c)
                values.insert(table->columns.at(c).name, query.value(c));
            // Partitions by number, so that a partition's row is found again.
            const QString key = values.contains(QStringLiteral("PartitionNumber"))
                    && table->name == QLatin1String("tblPartition")
                ? values.value(QStringLiteral("PartitionNumber")).toString()
                : QString::number(row);
            rows.insert(table->name + u' ' + key, values);
            ++row;
        }
    }
    return rows;
}

// Gives entries such as "tblPartition 2 SirenTimeOut" with {5, 10}. A row found in one snapshot
// only is compared with an empty map, so each of its cells that is not null is reported.
QMap<QString, QPair<QVariant, QVariant>> EditorFixture::difference(
    const Snapshot &before, const Snapshot &after)
{
    QMap<QString, QPair<QVariant, QVariant>> changed;
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    for (const QString &key : keys) {
        const QVariantMap a = before.value(key);
        const QVariantMap b = after.value(key);
        QStringList columns = a.keys() + b.keys();
        columns.removeDuplicates();
        for (const QString &column : columns) {
            const QVariant x = a.value(column);
            const QVariant y = b.value(column);
            // Null is compared separately because a null and an empty text both turn into "".
            // Otherwise the text decides, so a number 5 equals a text "5".
            if (x.isNull() != y.isNull() || x.toString() != y.toString())
                changed.insert(key + u' ' + column, { x, y });
        }
    }
    return changed;
}

// Creates each available page without showing it, only to read its field list, and writes one
// fitting value per bound column into all of the account's rows. Fields without a member or a
// column are passed over.
void EditorFixture::settleBoundColumns()
{
    for (const EditorPage &entry : EditorPageTable::pages()) {
        if (!EditorPageTable::isAvailable(entry))
            continue;
        std::unique_ptr<QObject> created(ObjectRegistry::instance().create(entry.progId));
        auto *page = qobject_cast<ProgrammingPage *>(created.get());
        if (!page)
            continue;
        for (const PageField &f : page->fields()) {
            if (f.member.isEmpty() || f.column.isEmpty())
                continue;
            const ColumnDef *column = TableCatalog::table(f.table)->column(f.column);
            // Stays invalid unless a case below chooses something, and an invalid value leaves the
            // column as it is. That holds for check boxes on Flag columns and for texts without a
            // character set.
            QVariant value;
            switch (f.kind) {
            case PageField::Kind::Number:
                value = f.minimum;
                break;
            case PageField::Kind::ValueList:
            case PageField::Kind::PopupList:
            case PageField::Kind::Options:
                value = f.items.isEmpty() ? QVariant(0) : f.items.first().value;
                break;
            case PageField::Kind::CheckBox:
                if (column->kind != ColumnKind::Flag)
                    value = 0;
                break;
            case PageField::Kind::Text:
                if (!f.charSet.isEmpty())
                    value = QString();
                break;
            default:
                break;
            }
            if (value.isValid())
                setColumn(f.table, f.column, value);
        }
    }
    // Access codes of the system's length, each its own, so that the
    // access-code page accepts them as they are.
    DbConnection &c = m_db->connection();
    const QVariant account = c.scalar(
        QStringLiteral("SELECT \"AccountId\" FROM \"tblCustomer\" WHERE \"DownloaderAccountNumber\" = ?"),
        { Number });
    // Read after the loop above, which may itself have written this column.
    const int length
        = c.scalar(QStringLiteral("SELECT \"AccessCodeLength\" FROM \"tblSystem\" WHERE \"AccountId\" = ?"),
               { account })
              .toInt();
    QSqlQuery ids
        = c.exec(QStringLiteral("SELECT \"Id\" FROM \"tblAccess\" WHERE \"AccountId\" = ? ORDER BY \"Id\""),
            { account });
    // The ids are read out completely before the first update, so that tblAccess is not changed
    // while it is still being read.
    QVariantList codes;
    while (ids.next())
        codes << ids.value(0);
    // The running number is padded with zeros to the length: with length 4 the codes are 0001,
    // 0002 and so on. They stay distinct, but arg() does not shorten, so the length has to hold
    // the number of rows.
    for (qsizetype i = 0; i < codes.size(); ++i) {
        c.exec(QStringLiteral(
                   "UPDATE \"tblAccess\" SET \"CodeDigits\" = ? WHERE \"AccountId\" = ? AND \"Id\" = ?"),
            { QStringLiteral("%1").arg(i + 1, length, 10, QLatin1Char('0')), account, codes.at(i) });
    }
}
