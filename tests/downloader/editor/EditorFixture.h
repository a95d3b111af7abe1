#pragma once

#include "controls/datasource/AccountFixture.h"
#include "downloader/accounts/frmAccountManager.h"
#include "downloader/editor/frmEditDisposition.h"
#include "downloader/editor/frmKorvelAccountEdit.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QLineEdit>
#include <QMap>
#include <QMdiArea>
#include <QPointer>
#include <memory>

class KorvelDataSource;
class ProgrammingPage;
class frmDLMain;

// A fixture account (AccountFixture) in a fresh database with a small panel
// vocabulary (PanelVocabulary; PanelVocabulary::clear leaves none, as in a
// new database), opened in the account editor through the account manager's
// real Edit or View command, inside a shown MDI workspace, with every message
// box answered by a ScriptedMessageBoxService (boxes()).
//
// With Place::MainWindow the workspace is KorvelDL's own main window: an
// operator has logged in, the account manager is open in it (maximized, as
// its command shows it) and the editor opens beside it, as the program does.
//
//   EditorFixture f;                         // the account EditorFixture::Number
//   f.setColumn("tblPartition", "SirenTimeOut", 5, 2);   // before open()
//   frmKorvelAccountEdit *editor = f.open();
//   auto *page = f.choose("PartitionAlarms");  // the tabs clicked, the page current
//   ... edit the page's controls ...
//   QVERIFY(f.close(frmEditDisposition::SaveAndExit));
//   auto rows = f.reread();                  // what the database holds now
class EditorFixture
{
public:
    static inline const QString Number = QStringLiteral("00001234");
    enum class Mode { Edit, View };
    enum class Place { Workspace, MainWindow };

    explicit EditorFixture(
        const AccountFixture::Limits &limits = AccountFixture::typical(), Place place = Place::Workspace);
    ~EditorFixture();

    TestDatabase &database() { return *m_db; }
    DbConnection &connection() { return m_db->connection(); }
    ScriptedMessageBoxService &boxes() { return *m_boxes; }
    frmAccountManager &manager() { return *m_manager; }
    QMdiArea &workspace() { return *m_workspace; }
    // KorvelDL's main window (Place::MainWindow), else nullptr.
    frmDLMain *mainWindow() const { return m_main.get(); }

    // Writes a column of the account's rows straight into the database (all
    // partitions when partition is 0); for setting up before open().
    void setColumn(const QString &table, const QString &column, const QVariant &value, int partition = 0);
    // The column as the database holds it (the account's first row, or the partition's).
    QVariant column(const QString &table, const QString &column, int partition = 0);

    // Opens the account through the account manager's command; the editor,
    // or nullptr when none opened (the manager's message is in boxes()).
    frmKorvelAccountEdit *open(Mode mode = Mode::Edit, const QString &number = Number);
    // The editor last opened; nullptr once it is gone.
    frmKorvelAccountEdit *editor() const { return m_editor; }

    // Clicks the page's tabs as the operator would (the main tab, then the
    // sub-tab); returns the editor's current page afterwards (the page asked
    // for, or the one that refused to be left).
    ProgrammingPage *choose(const QString &key);
    template<typename Page> Page *choose(const QString &key) { return qobject_cast<Page *>(choose(key)); }

    // Asks the editor window to close. When "What to do?" comes up it is
    // answered with disposition (-1: the dialog is closed without a button).
    // True when the window closed; it is then destroyed before this returns.
    bool close(int disposition = frmEditDisposition::ExitWithoutSaving, bool *asked = nullptr);

    // A data source of the account on a connection of its own: what the
    // database holds.
    std::unique_ptr<KorvelDataSource> reread(const QString &number = Number);

    // The lock rows of the account.
    int lockRows();

    // Every row of every per-account table of the account (and its
    // tblCustomer row), as text, keyed "table key": what a save changed is
    // the difference of two snapshots.
    using Snapshot = QMap<QString, QVariantMap>;
    Snapshot snapshot();
    // "table row column" -> {before, after} of the cells that differ.
    static QMap<QString, QPair<QVariant, QVariant>> difference(const Snapshot &before, const Snapshot &after);
    // Sets every column a registered page binds to a value the page shows
    // as it is (lowest of a range, first entry of a list, no dial text), so
    // that showing the pages corrects nothing. Before open().
    void settleBoundColumns();

    // The operator's hand on a page's controls (PageField controls or their
    // inner widgets): typing replaces the text (keys, not setText); leaving
    // moves the focus to the next widget of the tab chain, which runs the
    // field's check; picking chooses a list entry by its number, or an
    // option button by its index, as a click does.
    static void typeInto(QWidget *control, const QString &text);
    static void leave(QWidget *control);
    static void pick(QWidget *control, int value);
    // The line edit a text, time or number control types into.
    static QLineEdit *lineEditOf(QWidget *control);

    // Makes the workspace's window the active window again (focus moves need one).
    void activate();

private:
    // Every command of the editor is open to the main window's operator.
    static constexpr int MainWindowAuthority = 255;
    void openMainWindow();

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
    std::unique_ptr<frmDLMain> m_main;
    // The workspace and the account manager belong to the main window when
    // there is one.
    std::unique_ptr<QMdiArea> m_ownWorkspace;
    std::unique_ptr<frmAccountManager> m_ownManager;
    QMdiArea *m_workspace = nullptr;
    QPointer<frmAccountManager> m_manager;
    DbConnection m_readConnection;
    bool m_hasReadConnection = false;
    QPointer<frmKorvelAccountEdit> m_editor;
};
