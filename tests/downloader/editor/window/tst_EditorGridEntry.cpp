#include "controls/pages/ProgrammingPage.h"
#include "downloader/editor/EditorFixture.h"
#include "downloader/shell/frmDLMain.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/NullableTimeEdit.h"
#include "platform/ui/RecordSetGridView.h"
#include "support/HeaderCaption.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

namespace
{

// With KORVEL_SCREENSHOT_DIR set, the whole screen as the operator sees it
// (message boxes and pickers included) is saved there as name.png.
void saveScreen(const QString &name)
{
    const QString folder = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // What the screen shows is what the windows last painted: paint them now.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && QTest::qWaitForWindowExposed(window))
            window->repaint();
    }
    QCoreApplication::processEvents();
    QString file = name;
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QDir(folder).filePath(file + QStringLiteral(".png")));
}

// Answers the real message boxes with Enter, as an operator does, and
// remembers what they said and which window they belonged to.
class BoxAnswerer
{
public:
    BoxAnswerer()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text();
            parents << box->parentWidget();
            saveScreen(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(" message"));
            QTest::keyClick(box, Qt::Key_Enter);
        });
        m_timer.start();
    }

    QStringList texts;
    QList<QPointer<QWidget>> parents;

private:
    QTimer m_timer;
};

// Real boxes while one lives; the fixture's scripted ones again afterwards.
class RealBoxes
{
public:
    explicit RealBoxes(MessageBoxService *scripted)
        : m_scripted(scripted)
    {
        MessageBoxService::install(nullptr);
    }
    ~RealBoxes() { MessageBoxService::install(m_scripted); }

private:
    MessageBoxService *m_scripted;
};

// Qt's word that a cell editor was committed by a view it does not belong
// to: the trace of a commit that outlived its editor. Counted over the whole
// run, tests and fixtures alike.
int foreignCommits = 0;
QtMessageHandler previousHandler = nullptr;

void watchForForeignCommits(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("commitData called with an editor that does not belong to this view"))
        || message.contains(
            QLatin1String("closeEditor called with an editor that does not belong to this view")))
        ++foreignCommits;
    if (previousHandler)
        previousHandler(type, context, message);
}

// A window manager decides which window is active: under one (X with a
// window manager) the main window must get the activation back by itself
// when the box closes; offscreen nothing hands it back.
bool windowManagerActivates()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

// Typing into the grid cells (and the fields beside them) of the account
// editor in KorvelDL's main window, the account manager open beside it, as
// the operator opened the editor from it: a refused entry is told once, in a
// box of the main window;
// afterwards the editor is still the active child window, its grid holds the
// focus, the refused cell is open with the typed text selected, and the page
// cannot be left while the cell holds it.
class tst_EditorGridEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void refusedCellKeepsTheOperator_data();
    void refusedCellKeepsTheOperator();
    void pickedTimeKeepsTheOperator();
    void refusedFieldToldOnce_data();
    void refusedFieldToldOnce();
};

void tst_EditorGridEntry::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    previousHandler = qInstallMessageHandler(watchForForeignCommits);
}

void tst_EditorGridEntry::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("commitData called with an editor")));
    QTest::failOnWarning(QRegularExpression(QStringLiteral("closeEditor called with an editor")));
}

void tst_EditorGridEntry::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
    QCOMPARE(foreignCommits, 0);
}

void tst_EditorGridEntry::refusedCellKeepsTheOperator_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("otherPage");
    const auto row = [](const char *name, const char *page, const char *grid, const char *caption, int line,
                         const char *typed, const char *message, const char *otherPage) {
        QTest::newRow(name) << QString::fromLatin1(page) << QString::fromLatin1(grid)
                            << QString::fromLatin1(caption) << line << QString::fromLatin1(typed)
                            << QString::fromLatin1(message) << QString::fromLatin1(otherPage);
    };
    row("phones: number to dial", "phone", "grdPhones", "Num to dial", 0, "12-34",
        "Error # 160:", "customer");
    row("pagers: number to dial", "phone", "grdPagers", "Num to dial", 0, "12-34",
        "Error # 160:", "customer");
    row("partition table: account number", "PartGeneralInfo", "grdPartitionGeneral", "Account number 2", 1,
        "7G", "Error # 160:", "PartitionAlarms");
    row("menu outputs: text", "PartitionMisc", "grdMenuOutput", "Text", 2, "back door",
        "Error # 262:", "PartitionAlarms");
    row("zones: text", "sensors", "grdSensor", "Text", 0, "back door", "Error # 262:", "customer");
    row("access codes: user text", "AccessCode", "grdAccessCode", "User text", 0, "back %x%",
        "special tokens", "customer");
    row("accessory texts: device id", "Accessories", "grdBusText", "Device ID", 0, "12x",
        "Error # 160:", "customer");
    row("accessory texts: text", "Accessories", "grdBusText", "Text", 0, "back door",
        "Error # 262:", "customer");
    // A typed text that is no time is told as every grid tells a refused
    // conversion, and the cell stays open.
    row("schedules: on time", "schedules", "grdSchedule", "On time", 0, "25:99", "'25:99' is not a time.",
        "Holiday");
    row("holidays: day", "Holiday", "grdHolidayList", "Day", 0, "32",
        "The day must be a number from 1 to 31.", "schedules");
    // No cell of these grids can be refused: the bus modules and event masks
    // (ticks, lists and free notes), the programmable groups and authority
    // levels (ticks, lists, notes), the programmable outputs (conditions are
    // chosen in their own dialog; notes and ticks), the fixed outputs (keys
    // only), the schedules' actions (ticks), the cards and the history
    // (read only). The LED page's Data cell takes any typed number and
    // applies its rule: it replaces, never refuses.
}

void tst_EditorGridEntry::refusedCellKeepsTheOperator()
{
    QFETCH(QString, page);
    QFETCH(QString, grid);
    QFETCH(QString, caption);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, otherPage);

    EditorFixture f(AccountFixture::typical(), EditorFixture::Place::MainWindow);
    // The partition's account numbers are its own (not the system's).
    f.setColumn(QStringLiteral("tblSystem"), QStringLiteral("GlobalAccount"), 0);
    frmDLMain *main = f.mainWindow();
    QVERIFY(main);
    auto *managerWindow = qobject_cast<QMdiSubWindow *>(f.manager().parentWidget());
    QVERIFY(managerWindow);
    frmKorvelAccountEdit *editor = f.open();
    QVERIFY(editor);
    auto *editorWindow = qobject_cast<QMdiSubWindow *>(editor->parentWidget());
    QVERIFY(editorWindow);
    QCOMPARE(f.workspace().subWindowList(), (QList<QMdiSubWindow *> { managerWindow, editorWindow }));
    QVERIFY(managerWindow->isVisible());
    QCOMPARE(f.workspace().activeSubWindow(), editorWindow);
    ProgrammingPage *shown = f.choose(page);
    QVERIFY(shown);
    QCOMPARE(shown->objectName(), page);
    auto *view = shown->findChild<RecordSetGridView *>(grid);
    QVERIFY(view);
    const int column = columnOfCaption(view->model(), caption);
    QVERIFY2(column >= 0, qPrintable(caption));
    const QModelIndex cell = view->model()->index(row, column);
    QVERIFY2(cell.isValid(), "the fixture account has no such row");
    QCOMPARE(f.workspace().activeSubWindow(), editorWindow);
    view->setFocus();
    view->setCurrentIndex(cell);
    view->edit(cell);
    QLineEdit *line = nullptr;
    QTRY_VERIFY(line = qobject_cast<QLineEdit *>(view->openEditor()));
    line->selectAll();
    QTest::keyClicks(line, typed);
    QCOMPARE(line->text(), typed);

    // Enter commits the cell; the box is answered with Enter.
    const RealBoxes real(&f.boxes());
    BoxAnswerer answerer;
    QTest::keyClick(line, Qt::Key_Return);
    const qsizetype told = message.isEmpty() ? 0 : 1;
    QTRY_COMPARE(answerer.texts.size(), told);
    if (told > 0) {
        QVERIFY2(answerer.texts.first().contains(message), qPrintable(answerer.texts.first()));
        QVERIFY(answerer.parents.first());
        QCOMPARE(answerer.parents.first()->window(), static_cast<QWidget *>(main));
    }

    QTRY_VERIFY(view->holdsRefusedEntry());
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // The editor is still the workspace's current window (its active one
    // once the main window is active again, below).
    QCOMPARE(f.workspace().currentSubWindow(), editorWindow);
    QCOMPARE(view->openEditor(), line);
    QCOMPARE(line->text(), typed);
    QCOMPARE(line->selectedText(), typed);
    QCOMPARE(view->currentIndex(), cell);
    // The window's focus stays in the cell: it is where the focus lands when
    // the main window is active again.
    QCOMPARE(main->focusWidget(), line);
    if (windowManagerActivates())
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(main));
    else
        f.activate();
    QTRY_COMPARE(QApplication::focusWidget(), line);
    QVERIFY(view->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(f.workspace().activeSubWindow(), editorWindow);

    // A tab click while the cell holds the refused text keeps the page, and
    // tells the operator again, once: each attempt to leave is an action of
    // its own.
    QCOMPARE(f.choose(otherPage), shown);
    const qsizetype toldAgain = told > 0 ? told + 1 : 0;
    QTRY_COMPARE(answerer.texts.size(), toldAgain);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCoreApplication::processEvents();
    QCOMPARE(answerer.texts.size(), toldAgain);
    QCOMPARE(view->openEditor(), line);
    QCOMPARE(line->text(), typed);
    QCOMPARE(f.workspace().activeSubWindow(), editorWindow);

    // Escape takes the entry back: the cell shows what it held, and the grid
    // no longer holds the page.
    const QString held = cell.data().toString();
    QTest::keyClick(line, Qt::Key_Escape);
    QTRY_VERIFY(!view->openEditor());
    QVERIFY(!view->holdsRefusedEntry());
    QVERIFY(view->commitPendingEdit());
    QCOMPARE(cell.data().toString(), held);
    QCOMPARE(answerer.texts.size(), toldAgain);
}

// The schedule page's time picker, a window of its own over the cell: when
// it closes with a time, the cell holds that time and the editor, its grid
// and the cell are where the operator left them.
void tst_EditorGridEntry::pickedTimeKeepsTheOperator()
{
    EditorFixture f(AccountFixture::typical(), EditorFixture::Place::MainWindow);
    frmDLMain *main = f.mainWindow();
    QVERIFY(main);
    frmKorvelAccountEdit *editor = f.open();
    QVERIFY(editor);
    auto *editorWindow = qobject_cast<QMdiSubWindow *>(editor->parentWidget());
    ProgrammingPage *shown = f.choose(QStringLiteral("schedules"));
    QVERIFY(shown);
    auto *view = shown->findChild<RecordSetGridView *>(QStringLiteral("grdSchedule"));
    QVERIFY(view);
    const int column = columnOfCaption(view->model(), QStringLiteral("On time"));
    QVERIFY(column >= 0);
    const QModelIndex cell = view->model()->index(0, column);
    QVERIFY(cell.isValid());
    view->setFocus();
    view->setCurrentIndex(cell);
    view->edit(cell);
    NullableTimeEdit *time = nullptr;
    QTRY_VERIFY(time = qobject_cast<NullableTimeEdit *>(view->openEditor()));
    QTest::keyClick(time, Qt::Key_F4);
    QTimeEdit *picker = time->picker();
    QVERIFY(picker);
    QTRY_VERIFY(picker->isVisible());
    // The picker stands over the cell it edits.
    const QRect cellOnScreen(
        view->viewport()->mapToGlobal(view->visualRect(cell).topLeft()), view->visualRect(cell).size());
    QVERIFY(QRect(picker->mapToGlobal(QPoint(0, 0)), picker->size()).intersects(cellOnScreen));
    saveScreen(QStringLiteral("schedules time picker"));
    picker->setTime(QTime(7, 45));
    QTest::keyClick(picker, Qt::Key_Return);
    QTRY_VERIFY(!time->picker());

    QCOMPARE(cell.data().toString(), QStringLiteral("7:45 AM"));
    QCOMPARE(f.workspace().currentSubWindow(), editorWindow);
    if (windowManagerActivates())
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(main));
    else
        f.activate();
    QTRY_VERIFY(view->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == view);
    QCOMPARE(f.workspace().activeSubWindow(), editorWindow);
    QCOMPARE(view->currentIndex(), cell);
    QCOMPARE(f.choose(QStringLiteral("Holiday"))->objectName(), QStringLiteral("Holiday"));
}

// A form field beside the grids, refused: whether the operator left it
// first (its own check) or clicked a tab at once (the page's IsValid), one
// message is shown, the page stays, and the text stays for mending; a
// second tab click tells again, once.
void tst_EditorGridEntry::refusedFieldToldOnce_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("leaveFirst");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("otherPage");
    QTest::addColumn<QString>("mended");
    QTest::newRow("panel phone 2, tab clicked") << "customer"
                                                << "PanelPhone2"
                                                << "12-34" << false << "Error # 160:"
                                                << "phone"
                                                << "1234";
    QTest::newRow("panel phone 2, left, then tab clicked") << "customer"
                                                           << "PanelPhone2"
                                                           << "12-34" << true << "Error # 160:"
                                                           << "phone"
                                                           << "1234";
}

void tst_EditorGridEntry::refusedFieldToldOnce()
{
    QFETCH(QString, page);
    QFETCH(QString, property);
    QFETCH(QString, typed);
    QFETCH(bool, leaveFirst);
    QFETCH(QString, message);
    QFETCH(QString, otherPage);
    QFETCH(QString, mended);

    EditorFixture f(AccountFixture::typical(), EditorFixture::Place::MainWindow);
    f.settleBoundColumns();
    QVERIFY(f.open());
    ProgrammingPage *shown = f.choose(page);
    QVERIFY(shown);
    QWidget *control = shown->fieldControl(property);
    QVERIFY(control);
    QLineEdit *line = EditorFixture::lineEditOf(control);
    QVERIFY(line);

    const RealBoxes real(&f.boxes());
    BoxAnswerer answerer;
    EditorFixture::typeInto(control, typed);
    // Leaving the field is an action of its own: told once.
    const qsizetype left = leaveFirst ? 1 : 0;
    if (leaveFirst) {
        EditorFixture::leave(control);
        QTRY_COMPARE(answerer.texts.size(), 1);
        f.activate();
    }
    QCOMPARE(f.choose(otherPage), shown);
    QTRY_COMPARE(answerer.texts.size(), left + 1);
    QVERIFY2(answerer.texts.last().contains(message), qPrintable(answerer.texts.last()));
    // The box has had its chance to come twice: once more through the event loop.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCoreApplication::processEvents();
    QCOMPARE(answerer.texts.size(), left + 1);
    // The next click with the same entry tells again, once.
    QCOMPARE(f.choose(otherPage), shown);
    QTRY_COMPARE(answerer.texts.size(), left + 2);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCoreApplication::processEvents();
    QCOMPARE(answerer.texts.size(), left + 2);
    QCOMPARE(line->text(), typed);

    // Mended, the page lets the operator go.
    EditorFixture::typeInto(control, mended);
    QCOMPARE(f.choose(otherPage)->objectName(), otherPage);
    QCOMPARE(answerer.texts.size(), left + 2);
}

QTEST_MAIN(tst_EditorGridEntry)
#include "tst_EditorGridEntry.moc"
