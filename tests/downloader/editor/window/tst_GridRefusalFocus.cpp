#include "controls/pages/ProgrammingPage.h"
#include "downloader/editor/EditorFixture.h"
#include "downloader/editor/EditorPageTable.h"
#include "downloader/editor/PageStrip.h"
#include "downloader/shell/frmDLMain.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/RecordSetGridView.h"
#include "support/HeaderCaption.h"
#include "support/KeyboardInput.h"
#include "support/OperatorHands.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabBar>
#include <QTimer>
#include <QtTest>

using namespace KeyboardInput;

namespace
{

// Answers every modal window while it lives, as the operator does: a
// message box by Enter or by a click on its OK button, the closing dialog by
// a click on the button of the disposition asked for. Remembers what was
// shown, and whether the box had the keyboard focus for its Enter.
class ModalAnswerer
{
public:
    enum class CloseBy { Enter, Ok };

    ModalAnswerer(const OperatorHands &hands, CloseBy closeBy)
        : m_hands(hands)
        , m_closeBy(closeBy)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start();
    }

    QStringList texts; // message boxes
    QStringList questions; // Yes/No boxes
    int dispositions = 0; // closing dialogs
    int disposition = frmEditDisposition::ContinueWithoutSaving;
    QStringList faults;

private:
    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // A window manager places a window after it is shown: the click
        // goes where the window stands once it is exposed, and again while
        // it is still up (a click that came before it stood there).
        if (!QTest::qWaitForWindowExposed(modal))
            return;
        if (modal == m_answered) {
            if (m_clicked && m_sinceClick.elapsed() > 2000) {
                m_sinceClick.restart();
                m_hands.click(m_clicked->mapToGlobal(m_clicked->rect().center()));
            }
            return;
        }
        m_clicked = nullptr;
        if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->button(QMessageBox::Yes)) {
            // A question (the main window's "Are you sure you want to exit?"): Yes.
            m_answered = box;
            questions << box->text();
            clickOn(box->button(QMessageBox::Yes));
            return;
        }
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            m_answered = box;
            texts << box->text();
            if (m_closeBy == CloseBy::Ok) {
                clickOn(box->button(QMessageBox::Ok));
                return;
            }
            // The box must hold the keyboard focus for the operator's Enter.
            if (!QTest::qWaitFor([box] { return box->isAncestorOf(QApplication::focusWidget()); }, 10000)) {
                faults << QStringLiteral("the box \"%1\" had no keyboard focus").arg(box->text());
                box->button(QMessageBox::Ok)->click();
                return;
            }
            m_hands.press(Qt::Key_Return);
            return;
        }
        if (auto *dialog = qobject_cast<frmEditDisposition *>(modal)) {
            m_answered = dialog;
            ++dispositions;
            clickOn(dialog->button(disposition));
        }
    }

    void clickOn(QWidget *button)
    {
        m_clicked = button;
        m_sinceClick.start();
        m_hands.click(onScreen(button));
    }

    OperatorHands m_hands;
    QPointer<QWidget> m_clicked;
    QElapsedTimer m_sinceClick;
    CloseBy m_closeBy;
    QPointer<QWidget> m_answered;
    QTimer m_timer;
};

// Where the tab of a page stands on screen: its main tab, or its sub-tab
// when its strip is the one shown.
QPoint tabOnScreen(frmKorvelAccountEdit *editor, const QString &key)
{
    if (key == QLatin1String("main")) {
        // Another main tab in sight.
        QTabBar *bar = editor->tabMain();
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            if (i != bar->currentIndex() && bar->isTabVisible(i) && bar->rect().contains(tab))
                return bar->mapToGlobal(tab.center());
        }
        return {};
    }
    const EditorPage *entry = EditorPageTable::page(key);
    if (!entry)
        return {};
    QTabBar *bar = editor->strip(entry->strip)->tabBar();
    const QRect tab = bar->tabRect(entry->tab);
    // A tab scrolled out of the bar cannot be clicked.
    if (!bar->isVisible() || !bar->rect().contains(tab))
        return {};
    return bar->mapToGlobal(tab.center());
}

// The close button of the editor's child window: in its title bar, or,
// maximized, among the window buttons at the right of the menu bar.
QPoint closeButtonOf(QMdiSubWindow *window)
{
    if (window->isMaximized()) {
        auto *main = qobject_cast<QMainWindow *>(window->window());
        QWidget *corner
            = main && main->menuBar() ? main->menuBar()->cornerWidget(Qt::TopRightCorner) : nullptr;
        if (!corner)
            return {};
        QStyleOptionComplex option;
        option.initFrom(corner);
        option.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
        const QRect button = corner->style()->subControlRect(
            QStyle::CC_MdiControls, &option, QStyle::SC_MdiCloseButton, corner);
        return corner->mapToGlobal(button.center());
    }
    QStyleOptionTitleBar option;
    option.initFrom(window);
    option.subControls = QStyle::SC_TitleBarCloseButton;
    option.titleBarFlags = window->windowFlags();
    option.titleBarState = int(window->windowState());
    const QRect button = window->style()->subControlRect(
        QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, window);
    return window->mapToGlobal(button.center());
}

QPoint cellOnScreen(RecordSetGridView *view, const QModelIndex &cell)
{
    // A page just shown may still have its layout to do (the access code
    // page moves its grid when it does): the position is read once it has.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    view->scrollTo(cell);
    QAbstractItemView *shown = view;
    if (view->frozenView() && cell.column() < view->frozenColumnCount())
        shown = view->frozenView();
    // The page scrolls too when the grid is wider than the window shows.
    const QRect rect = shown->visualRect(cell);
    for (QWidget *w = shown->parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (area && area->widget() && area->widget()->isAncestorOf(shown)) {
            const QPoint inArea = shown->viewport()->mapTo(area->widget(), rect.center());
            area->ensureVisible(inArea.x(), inArea.y(), rect.width() / 2, rect.height() / 2);
        }
    }
    QCoreApplication::processEvents();
    return shown->viewport()->mapToGlobal(shown->visualRect(cell).center());
}

} // namespace

// A refused grid entry in the account editor of KorvelDL's main window, the
// account manager open beside it: once the operator has closed the message
// (by Enter or a click on OK), the next typed key edits the refused cell; the
// grid never moves away from a cell that holds a refused entry; every
// attempt to leave it tells once; a refusal that tells nothing takes the cell
// back; and closing the editor meanwhile asks what to do, once.
class tst_GridRefusalFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void nextKeyEditsRefusedCell_data();
    void nextKeyEditsRefusedCell();
    void silentRefusalTakesCellBack_data();
    void silentRefusalTakesCellBack();
    void closingWithEntryPending_data();
    void closingWithEntryPending();
    void saveChecksEveryEntryOnScreen_data();
    void saveChecksEveryEntryOnScreen();

private:
    struct Opened {
        std::unique_ptr<EditorFixture> fixture;
        frmKorvelAccountEdit *editor = nullptr;
        RecordSetGridView *view = nullptr;
        QModelIndex cell;
    };
    static bool open(
        Opened &opened, const QString &page, const QString &grid, const QString &caption, int row);
    // The window manager hands the activation back under X; offscreen nothing does.
    static void activated(EditorFixture &f);
};

void tst_GridRefusalFocus::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

bool tst_GridRefusalFocus::open(
    Opened &opened, const QString &page, const QString &grid, const QString &caption, int row)
{
    opened.fixture
        = std::make_unique<EditorFixture>(AccountFixture::typical(), EditorFixture::Place::MainWindow);
    EditorFixture &f = *opened.fixture;
    // The partition's account numbers are its own (not the system's).
    f.setColumn(QStringLiteral("tblSystem"), QStringLiteral("GlobalAccount"), 0);
    if (!f.mainWindow())
        return false;
    opened.editor = f.open();
    if (!opened.editor)
        return false;
    ProgrammingPage *shown = f.choose(page);
    if (!shown || shown->objectName() != page)
        return false;
    opened.view = shown->findChild<RecordSetGridView *>(grid);
    if (!opened.view)
        return false;
    const int column = columnOfCaption(opened.view->model(), caption);
    opened.cell = opened.view->model()->index(row, column);
    return opened.cell.isValid();
}

void tst_GridRefusalFocus::activated(EditorFixture &f)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // A window manager may keep a new window behind the one the last
        // row's real input went to (focus-stealing prevention): the operator
        // then brings it to the front, as a click on it would.
        if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == f.mainWindow(); }, 5000)
            && OperatorHands::xAvailable())
            QVERIFY(OperatorHands::xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                QString::number(f.mainWindow()->winId()) }));
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == f.mainWindow(), 20000);
    } else {
        f.activate();
    }
}

// The grid pages and the entries their cells refuse, each refused by a tab
// click, a sub-tab click, Enter or the closing dialog's Save, its message
// closed by Enter or a click on OK.
void tst_GridRefusalFocus::nextKeyEditsRefusedCell_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("trigger"); // a page key (its tab clicked), "enter" or "save"
    QTest::addColumn<int>("closeBy");
    QTest::addColumn<int>("hands");

    struct Cell {
        const char *name;
        const char *page;
        const char *grid;
        const char *caption;
        int row;
        const char *typed;
        const char *message;
        const char *tab; // another main tab
        const char *subTab; // another tab of the page's own strip, if any
    };
    const QList<Cell> cells {
        { "phones", "phone", "grdPhones", "Num to dial", 0, "12-34", "Error # 160:", "customer", nullptr },
        { "pagers", "phone", "grdPagers", "Num to dial", 0, "12-34", "Error # 160:", "customer", nullptr },
        { "partition table 1g", "PartGeneralInfo", "grdPartitionGeneral", "Account number 2", 1, "1g",
            "Error # 160:", "customer", "PartitionAlarms" },
        { "partition table 7G", "PartGeneralInfo", "grdPartitionGeneral", "Account number 2", 1, "7G",
            "Error # 160:", "customer", nullptr },
        { "menu outputs", "PartitionMisc", "grdMenuOutput", "Text", 2, "back door",
            "Error # 262:", "customer", "PartitionAlarms" },
        { "zones", "sensors", "grdSensor", "Text", 0, "back door", "Error # 262:", "customer", nullptr },
        { "access codes", "AccessCode", "grdAccessCode", "User text", 0, "back %x%", "special tokens",
            "customer", "ProgAuthorityLevel" },
        { "accessory device id", "Accessories", "grdBusText", "Device ID", 0, "12x",
            "Error # 160:", "customer", nullptr },
        { "accessory text", "Accessories", "grdBusText", "Text", 0, "back door", "Error # 262:", "customer",
            nullptr },
        { "schedules", "schedules", "grdSchedule", "On time", 0, "25:99", "'25:99' is not a time.",
            "SystemSettings", "Holiday" },
        { "holidays", "Holiday", "grdHolidayList", "Day", 0, "32", "The day must be a number from 1 to 31.",
            "SystemSettings", "schedules" },
    };
    const auto add = [](const Cell &c, const QString &how, const QString &trigger, int closeBy,
                         OperatorHands::Through hands) {
        QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(c.name), how)))
            << QString::fromLatin1(c.page) << QString::fromLatin1(c.grid) << QString::fromLatin1(c.caption)
            << c.row << QString::fromLatin1(c.typed) << QString::fromLatin1(c.message) << trigger << closeBy
            << int(hands);
    };
    const int enter = int(ModalAnswerer::CloseBy::Enter);
    const int ok = int(ModalAnswerer::CloseBy::Ok);
    for (const Cell &c : cells) {
        const QString tab = QStringLiteral("main");
        add(c, QStringLiteral("tab, Enter"), tab, enter, OperatorHands::Through::Qt);
        add(c, QStringLiteral("tab, OK"), tab, ok, OperatorHands::Through::Qt);
        if (c.subTab)
            add(c, QStringLiteral("sub-tab, Enter"), QString::fromLatin1(c.subTab), enter,
                OperatorHands::Through::Qt);
        add(c, QStringLiteral("Enter key, OK"), QStringLiteral("enter"), ok, OperatorHands::Through::Qt);
        add(c, QStringLiteral("tab, Enter, xdotool"), tab, enter, OperatorHands::Through::X);
    }
    add(cells.at(0), QStringLiteral("Save, Enter"), QStringLiteral("save"), enter,
        OperatorHands::Through::Qt);
    add(cells.at(5), QStringLiteral("Save, OK"), QStringLiteral("save"), ok, OperatorHands::Through::Qt);
    add(cells.at(0), QStringLiteral("Save, Enter, xdotool"), QStringLiteral("save"), enter,
        OperatorHands::Through::X);
}

void tst_GridRefusalFocus::nextKeyEditsRefusedCell()
{
    QFETCH(QString, page);
    QFETCH(QString, grid);
    QFETCH(QString, caption);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, trigger);
    QFETCH(int, closeBy);
    QFETCH(int, hands);
    const OperatorHands operatorsHands { OperatorHands::Through(hands) };
    if (operatorsHands.throughX() && !OperatorHands::xAvailable())
        QSKIP("xdotool needs an X display with a window manager (the _xvfb run)");

    Opened opened;
    QVERIFY(open(opened, page, grid, caption, row));
    EditorFixture &f = *opened.fixture;
    RecordSetGridView *view = opened.view;
    const QModelIndex cell = opened.cell;
    auto *editorWindow = qobject_cast<QMdiSubWindow *>(opened.editor->parentWidget());
    QVERIFY(editorWindow);
    const QString held = cell.data().toString();

    // The operator clicks the cell and types over it.
    QVERIFY(operatorsHands.click(cellOnScreen(view, cell)));
    QTRY_COMPARE(view->currentIndex(), cell);
    QVERIFY(operatorsHands.type(typed));
    QLineEdit *line = nullptr;
    QTRY_VERIFY(line = qobject_cast<QLineEdit *>(view->openEditor()));
    QTRY_COMPARE(line->text(), typed);

    const RealMessageBoxes real(&f.boxes());
    ModalAnswerer answerer(operatorsHands, ModalAnswerer::CloseBy(closeBy));
    answerer.disposition = frmEditDisposition::SaveAndContinue;
    const auto refuse = [&] {
        if (trigger == QLatin1String("enter"))
            return operatorsHands.press(Qt::Key_Return);
        if (trigger == QLatin1String("save")) {
            // The subwindow's own close button: the closing dialog's Save.
            return operatorsHands.click(closeButtonOf(editorWindow), OperatorHands::Approach::PointFirst);
        }
        const QPoint tab = tabOnScreen(opened.editor, trigger);
        if (tab.isNull())
            return false;
        return operatorsHands.click(tab);
    };
    // The operator is told once, then the next key edits the cell.
    const auto toldAndBackInCell = [&](qsizetype told) {
        QTRY_COMPARE_WITH_TIMEOUT(answerer.texts.size(), told, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
        QCoreApplication::processEvents();
        QCOMPARE(answerer.texts.size(), told);
        QVERIFY2(answerer.faults.isEmpty(), qPrintable(answerer.faults.join(u'\n')));
        QVERIFY2(answerer.texts.last().contains(message), qPrintable(answerer.texts.last()));
        QCOMPARE(f.workspace().currentSubWindow(), editorWindow);
        activated(f);
        QCOMPARE(f.workspace().activeSubWindow(), editorWindow);
        QCOMPARE(view->openEditor(), line);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(line), 20000);
        QCOMPARE(line->text(), typed);
        QCOMPARE(line->selectedText(), typed);
        QCOMPARE(view->currentIndex(), cell);
        const QModelIndexList selected = view->selectionModel()->selectedIndexes();
        QVERIFY(!selected.isEmpty());
        for (const QModelIndex &index : selected)
            QCOMPARE(index.row(), cell.row());
    };

    QVERIFY(refuse());
    toldAndBackInCell(1);
    if (QTest::currentTestFailed())
        return;
    if (trigger == QLatin1String("save"))
        QCOMPARE(answerer.dispositions, 1);

    // The same click again, the same entry: told again, once.
    QVERIFY(refuse());
    toldAndBackInCell(2);
    if (QTest::currentTestFailed())
        return;

    // An arrow key leaves no half-open cell behind: the grid stays on it.
    const int other = cell.row() + 1 < view->model()->rowCount() ? cell.row() + 1 : cell.row() - 1;
    QVERIFY(other >= 0);
    const Qt::Key towards = other > cell.row() ? Qt::Key_Down : Qt::Key_Up;
    QVERIFY(operatorsHands.press(towards));
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
    QTRY_VERIFY(answerer.texts.size() <= 3);
    if (answerer.texts.size() == 3)
        toldAndBackInCell(3);
    if (QTest::currentTestFailed())
        return;
    const qsizetype told = answerer.texts.size();
    activated(f);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(line));
    QCOMPARE(view->currentIndex(), cell);

    // The next key edits the refused cell.
    QVERIFY(operatorsHands.type(QStringLiteral("5")));
    QTRY_COMPARE(line->text(), QStringLiteral("5"));
    QCOMPARE(view->openEditor(), line);

    // Escape takes the entry back; the arrow key then moves, and the next key
    // opens the cell it moved to.
    QVERIFY(operatorsHands.press(Qt::Key_Escape));
    QTRY_VERIFY(!view->openEditor());
    QCOMPARE(cell.data().toString(), held);
    QTRY_VERIFY(QApplication::focusWidget() == view);
    QVERIFY(operatorsHands.press(towards));
    QTRY_COMPARE(view->currentIndex().row(), other);
    QVERIFY(operatorsHands.type(QStringLiteral("4")));
    QLineEdit *next = nullptr;
    QTRY_VERIFY(next = qobject_cast<QLineEdit *>(view->openEditor()));
    QTRY_COMPARE(next->text(), QStringLiteral("4"));
    QCOMPARE(view->currentIndex().row(), other);
    QVERIFY(operatorsHands.press(Qt::Key_Escape));
    QTRY_VERIFY(!view->openEditor());
    QCOMPARE(answerer.texts.size(), told);
}

// Refusals that tell nothing: the cell shows what it held again, and the
// next key opens it afresh.
void tst_GridRefusalFocus::silentRefusalTakesCellBack_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("trigger");
    QTest::newRow("access code of the wrong length, Enter") << "AccessCode"
                                                            << "grdAccessCode"
                                                            << "Code" << 0 << "12"
                                                            << "enter";
    QTest::newRow("access code of the wrong length, tab") << "AccessCode"
                                                          << "grdAccessCode"
                                                          << "Code" << 0 << "12"
                                                          << "customer";
    QTest::newRow("pager max message length, Enter") << "phone"
                                                     << "grdPagers"
                                                     << "Max message length" << 0 << "abc"
                                                     << "enter";
}

void tst_GridRefusalFocus::silentRefusalTakesCellBack()
{
    QFETCH(QString, page);
    QFETCH(QString, grid);
    QFETCH(QString, caption);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, trigger);
    Opened opened;
    QVERIFY(open(opened, page, grid, caption, row));
    EditorFixture &f = *opened.fixture;
    RecordSetGridView *view = opened.view;
    const QModelIndex cell = opened.cell;
    QVERIFY2(cell.flags() & Qt::ItemIsEditable, "the fixture's cell is locked");
    const QString held = cell.data().toString();
    const OperatorHands hands;

    QVERIFY(hands.click(cellOnScreen(view, cell)));
    QTRY_COMPARE(view->currentIndex(), cell);
    QVERIFY(hands.type(typed));
    QLineEdit *line = nullptr;
    QTRY_VERIFY(line = qobject_cast<QLineEdit *>(view->openEditor()));
    QCOMPARE(line->text(), typed);

    const RealMessageBoxes real(&f.boxes());
    ModalAnswerer answerer(hands, ModalAnswerer::CloseBy::Enter);
    if (trigger == QLatin1String("enter"))
        QVERIFY(hands.press(Qt::Key_Return));
    else
        QVERIFY(hands.click(tabOnScreen(opened.editor, trigger)));
    QTRY_VERIFY(!view->openEditor());
    QCOMPARE(cell.data().toString(), held);
    QVERIFY(!view->holdsRefusedEntry());
    QCOMPARE(answerer.texts, QStringList());
    if (trigger == QLatin1String("enter")) {
        f.activate();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
        QCOMPARE(view->currentIndex(), cell);
        QVERIFY(hands.type(QStringLiteral("9")));
        QTRY_VERIFY(line = qobject_cast<QLineEdit *>(view->openEditor()));
        QCOMPARE(line->text(), QStringLiteral("9"));
        QVERIFY(hands.press(Qt::Key_Escape));
    }
}

// The editor closed while a cell holds an entry that was typed (and not
// yet refused) or refused already: every close request asks "What to do?"
// once and nothing else; going on keeps the operator in the cell with the
// entry; Save tells once and keeps the editor.
void tst_GridRefusalFocus::closingWithEntryPending_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("refusedFirst");
    for (const char *how : { "close button", "Ctrl+F4", "main window" }) {
        QTest::newRow(qPrintable(QStringLiteral("%1, typed").arg(QLatin1String(how))))
            << QString::fromLatin1(how) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, refused").arg(QLatin1String(how))))
            << QString::fromLatin1(how) << true;
    }
}

void tst_GridRefusalFocus::closingWithEntryPending()
{
    QFETCH(QString, how);
    QFETCH(bool, refusedFirst);
    Opened opened;
    QVERIFY(
        open(opened, QStringLiteral("phone"), QStringLiteral("grdPhones"), QStringLiteral("Num to dial"), 0));
    EditorFixture &f = *opened.fixture;
    RecordSetGridView *view = opened.view;
    const QModelIndex cell = opened.cell;
    QPointer<frmKorvelAccountEdit> editor = opened.editor;
    auto *editorWindow = qobject_cast<QMdiSubWindow *>(editor->parentWidget());
    const OperatorHands hands;
    const QString typed = QStringLiteral("12-34");

    QVERIFY(hands.click(cellOnScreen(view, cell)));
    QTRY_COMPARE(view->currentIndex(), cell);
    QVERIFY(hands.type(typed));
    QLineEdit *line = nullptr;
    QTRY_VERIFY(line = qobject_cast<QLineEdit *>(view->openEditor()));

    const RealMessageBoxes real(&f.boxes());
    ModalAnswerer answerer(hands, ModalAnswerer::CloseBy::Enter);
    qsizetype told = 0;
    if (refusedFirst) {
        QVERIFY(hands.press(Qt::Key_Return));
        ++told;
        QTRY_COMPARE(answerer.texts.size(), told);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        f.activate();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(line));
    }
    const auto requestClose = [&] {
        if (how == QLatin1String("Ctrl+F4"))
            return hands.press(Qt::Key_F4, Qt::ControlModifier);
        if (how == QLatin1String("main window"))
            return !f.mainWindow()->close();
        return hands.click(closeButtonOf(editorWindow), OperatorHands::Approach::PointFirst);
    };

    // Closing the program while an account is being edited is refused with
    // error 81, once per attempt; the operator is back in the cell.
    if (how == QLatin1String("main window")) {
        for (int attempt = 1; attempt <= 2; ++attempt) {
            QVERIFY(requestClose());
            ++told;
            QTRY_COMPARE(answerer.texts.size(), told);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QCoreApplication::processEvents();
            QCOMPARE(answerer.texts.size(), told);
            QVERIFY2(answerer.texts.last().contains(QLatin1String("Error # 81:")),
                qPrintable(answerer.texts.last()));
            QCOMPARE(answerer.dispositions, 0);
            QVERIFY(editor);
            f.activate();
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(line));
            QCOMPARE(line->text(), typed);
        }
        return;
    }

    // Going on: asked once, nothing else; the operator is back in the cell.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        answerer.disposition = frmEditDisposition::ContinueWithoutSaving;
        QVERIFY(requestClose());
        QTRY_VERIFY2(answerer.dispositions == attempt,
            qPrintable(QStringLiteral("asked %1 times; told: %2; asked: %3")
                           .arg(answerer.dispositions)
                           .arg(answerer.texts.join(u'|'), answerer.questions.join(u'|'))));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCoreApplication::processEvents();
        QCOMPARE(answerer.texts.size(), told);
        QVERIFY(editor);
        f.activate();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(line));
        QCOMPARE(line->text(), typed);
    }

    // Saving: told once, the editor stays, the next key edits the cell.
    answerer.disposition = frmEditDisposition::SaveAndExit;
    QVERIFY(requestClose());
    QTRY_COMPARE(answerer.dispositions, 3);
    QTRY_COMPARE(answerer.texts.size(), told + 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCoreApplication::processEvents();
    QCOMPARE(answerer.texts.size(), told + 1);
    QVERIFY(answerer.texts.last().contains(QLatin1String("Error # 160:")));
    QVERIFY(editor);
    f.activate();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(line));
    QCOMPARE(line->selectedText(), typed);
    QVERIFY(hands.type(QStringLiteral("1234")));
    QCOMPARE(line->text(), QStringLiteral("1234"));
    QVERIFY(answerer.faults.isEmpty());
}

// An entry the focus left while the editor's window was not active (the
// window's focus handed to another field meanwhile, as a restore of the
// editor does) was never checked: the closing dialog's Save checks it all
// the same, refuses with its message and stores nothing; mended, it is saved.
void tst_GridRefusalFocus::saveChecksEveryEntryOnScreen_data()
{
    QTest::addColumn<int>("disposition");
    QTest::addColumn<int>("hands");
    QTest::newRow("Save and Exit") << int(frmEditDisposition::SaveAndExit) << int(OperatorHands::Through::Qt);
    QTest::newRow("Save and Continue")
        << int(frmEditDisposition::SaveAndContinue) << int(OperatorHands::Through::Qt);
    QTest::newRow("Save and Exit, xdotool")
        << int(frmEditDisposition::SaveAndExit) << int(OperatorHands::Through::X);
}

void tst_GridRefusalFocus::saveChecksEveryEntryOnScreen()
{
    QFETCH(int, disposition);
    QFETCH(int, hands);
    const OperatorHands operatorsHands { OperatorHands::Through(hands) };
    if (operatorsHands.throughX() && !OperatorHands::xAvailable())
        QSKIP("xdotool needs an X display with a window manager (the _xvfb run)");
    const bool underX = QGuiApplication::platformName() == QLatin1String("xcb");

    EditorFixture f(AccountFixture::typical(), EditorFixture::Place::MainWindow);
    f.settleBoundColumns();
    const QString table = QStringLiteral("tblCustomer");
    const QString column = QStringLiteral("PanelPhoneNumberLine2");
    const QString stored = QStringLiteral("5551212");
    f.setColumn(table, column, stored);
    QVERIFY(f.mainWindow());
    QPointer<frmKorvelAccountEdit> editor = f.open();
    QVERIFY(editor);
    auto *editorWindow = qobject_cast<QMdiSubWindow *>(editor->parentWidget());
    QVERIFY(editorWindow);
    ProgrammingPage *page = f.choose(QStringLiteral("customer"));
    QVERIFY(page && page->objectName() == QLatin1String("customer"));
    QLineEdit *phone = EditorFixture::lineEditOf(page->fieldControl(QStringLiteral("PanelPhone2")));
    QLineEdit *other = EditorFixture::lineEditOf(page->fieldControl(QStringLiteral("UserField1")));
    QVERIFY(phone && other);
    QCOMPARE(phone->text(), stored);
    const EditorFixture::Snapshot before = f.snapshot();

    // The operator clicks Panel phone 2 and types a bad entry at its end.
    activated(f);
    QVERIFY(operatorsHands.click(onScreen(phone)));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(phone));
    QVERIFY(operatorsHands.press(Qt::Key_End));
    QVERIFY(operatorsHands.type(QStringLiteral("-34")));
    const QString typed = stored + QStringLiteral("-34");
    QTRY_COMPARE(phone->text(), typed);

    // Another window takes the activation; meanwhile the editor's focus is
    // handed to another field; then the main window is active again.
    QWidget elsewhere;
    elsewhere.setWindowTitle(QStringLiteral("elsewhere"));
    elsewhere.resize(200, 100);
    elsewhere.show();
    QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
    if (underX)
        QVERIFY(OperatorHands::xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"),
            QString::number(elsewhere.winId()) }));
    else
        elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    other->setFocus(Qt::OtherFocusReason);
    elsewhere.hide();
    if (underX)
        QVERIFY(OperatorHands::xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"),
            QString::number(f.mainWindow()->winId()) }));
    else
        f.activate();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget *>(f.mainWindow()), 20000);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(other));
    QCOMPARE(phone->text(), typed);

    // Save from the closing dialog: refused with the field's message, the
    // editor stays with the entry on screen, the database is as it was.
    const RealMessageBoxes real(&f.boxes());
    ModalAnswerer answerer(operatorsHands, ModalAnswerer::CloseBy::Enter);
    answerer.disposition = disposition;
    QVERIFY(operatorsHands.click(closeButtonOf(editorWindow), OperatorHands::Approach::PointFirst));
    QTRY_COMPARE_WITH_TIMEOUT(answerer.dispositions, 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.texts.size(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 20000);
    QCoreApplication::processEvents();
    QVERIFY2(answerer.faults.isEmpty(), qPrintable(answerer.faults.join(u'\n')));
    QCOMPARE(answerer.texts.size(), 1);
    QVERIFY2(
        answerer.texts.last().contains(QLatin1String("Error # 160:")), qPrintable(answerer.texts.last()));
    QVERIFY(editor);
    QCOMPARE(phone->text(), typed);
    QCOMPARE(f.column(table, column).toString(), stored);
    const QStringList changed = EditorFixture::difference(before, f.snapshot()).keys();
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u',')));

    // The operator is in the refused field: mended there, the save goes through.
    activated(f);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(phone), 20000);
    QVERIFY(operatorsHands.press(Qt::Key_End));
    for (int i = 0; i < 3; ++i)
        QVERIFY(operatorsHands.press(Qt::Key_Backspace));
    QVERIFY(operatorsHands.type(QStringLiteral("34")));
    const QString mended = stored + QStringLiteral("34");
    QTRY_COMPARE(phone->text(), mended);
    answerer.disposition = frmEditDisposition::SaveAndExit;
    QVERIFY(operatorsHands.click(closeButtonOf(editorWindow), OperatorHands::Approach::PointFirst));
    QTRY_VERIFY_WITH_TIMEOUT(!editor, 20000);
    QCOMPARE(answerer.dispositions, 2);
    QCOMPARE(answerer.texts.size(), 1);
    QCOMPARE(f.column(table, column).toString(), mended);
}

QTEST_MAIN(tst_GridRefusalFocus)
#include "tst_GridRefusalFocus.moc"
