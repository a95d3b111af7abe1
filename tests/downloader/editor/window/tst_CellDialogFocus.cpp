#include "controls/pages/ProgrammingPage.h"
#include "downloader/editor/EditorFixture.h"
#include "downloader/shell/frmDLMain.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/RecordSetGridDelegate.h"
#include "platform/ui/RecordSetGridView.h"
#include "support/HeaderCaption.h"
#include "support/KeyboardInput.h"
#include "support/OperatorHands.h"
#include "support/TestDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

namespace
{

bool onX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// What the operator does to the window a cell raised, step by step: each
// step waits for its window (a class name) to be up and active, then acts.
struct Step {
    Step() = default;
    Step(const QByteArray &up, const QString &text = {}, const QString &caption = {},
        Qt::Key pressed = Qt::Key_Return)
        : window(up)
        , typed(text)
        , button(caption)
        , key(pressed)
    {
    }

    QByteArray window;
    QString typed; // typed first, when not empty
    QString button; // clicked by its caption; empty: key pressed
    Qt::Key key = Qt::Key_Return;
};

class Script
{
public:
    Script(const OperatorHands &hands, const QList<Step> &steps)
        : m_hands(hands)
        , m_steps(steps)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }

    bool done() const { return m_next >= m_steps.size(); }
    QStringList seen;

private:
    void tick()
    {
        QWidget *up = QApplication::activePopupWidget();
        if (!up)
            up = QApplication::activeModalWidget();
        // A window the operator's input did not close is closed here, and
        // said so, rather than holding the test inside it.
        if (m_acted && m_acted == up && m_since.elapsed() > StaysUpLimitMs) {
            seen << QStringLiteral("stayed up: ") + QString::fromLatin1(up->metaObject()->className());
            m_acted = nullptr;
            up->close();
            return;
        }
        if (done())
            return;
        const Step &step = m_steps.at(m_next);
        if (!up || !up->isVisible() || !up->inherits(step.window.constData()))
            return;
        if (!up->isActiveWindow()) {
            // Without a window manager (offscreen) nothing gives the dialog
            // the activation back when a box over it closes.
            if (!onX())
                up->activateWindow();
            return;
        }
        // The step is taken before it acts: a window its input raises (a box
        // over the dialog) is the next step's, met while this one's input runs.
        ++m_next;
        m_acted = up;
        m_since.start();
        seen << QString::fromLatin1(up->metaObject()->className());
        // The input goes from a timer of its own: a window it raises (a box
        // over the dialog) runs its own loop, where this polling timer must
        // tick again (Qt does not run a timer inside its own timeout).
        QTimer::singleShot(0, up, [this, step, up] { act(step, up); });
    }

    void act(const Step &step, QWidget *up)
    {
        if (!step.typed.isEmpty())
            m_hands.type(step.typed);
        if (step.button.isEmpty()) {
            m_hands.press(step.key);
            return;
        }
        QAbstractButton *found = nullptr;
        for (QAbstractButton *button : up->findChildren<QAbstractButton *>()) {
            if (button->isVisible() && button->text().remove(QLatin1Char('&')) == step.button)
                found = button;
        }
        if (found)
            m_hands.click(KeyboardInput::onScreen(found));
        else
            seen << QStringLiteral("no button ") + step.button;
    }

    const OperatorHands &m_hands;
    QList<Step> m_steps;
    qsizetype m_next = 0;
    QPointer<QWidget> m_acted;
    QElapsedTimer m_since;
    static constexpr qint64 StaysUpLimitMs = 30000;
    QTimer m_timer;
};

// How the cell raises its window.
enum class Raise {
    TypeAndEnter, // the text typed into the cell, then Enter
    PickFromList, // the text typed over the closed list (its keyboard search), then Enter
    Click, // a click on the cell
    F2, // the cell opened with F2 (a cell edited in a dialog)
    Space, // Space on the cell (a tick toggled)
    Picker, // the cell opened with F2, then its picker with F4
};

using Setup = QList<std::tuple<QString, QString, QVariant>>;

} // namespace

Q_DECLARE_METATYPE(Raise)
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(QList<Step>)

// Every message and dialog a grid cell of the account editor raises, in
// KorvelDL's main window with the account manager open beside the editor:
// raised by the operator's keys and clicks, closed by Enter or a click on
// its button, the editor is the active child window again with its grid
// focused, and the operator's next key goes into that grid.
class tst_CellDialogFocus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void nextKeyGoesToTheGrid_data();
    void nextKeyGoesToTheGrid();
};

void tst_CellDialogFocus::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_CellDialogFocus::nextKeyGoesToTheGrid_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Raise>("raise");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<Step>>("steps");
    // A digit typed, "right" for the Right key, or "escape" for Escape on
    // the cell's editor, still open after its picker was closed.
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("throughX");

    const Setup april { { "tblHoliday", "Month", 4 }, { "tblHoliday", "Day", 1 } };
    const Setup led { { "tblLED", "LEDModuleID", QStringLiteral("000000") }, { "tblLED", "LEDFunction", 1 },
        { "tblLED", "LEDData1", 0 }, { "tblLED", "LEDData2", 0 }, { "tblLED", "LEDData3", 0 },
        { "tblLED", "LEDData4", 0 } };
    const Setup hardware { { "tblSensor", "SensorType", 1 },
        { "tblSensor", "SensorId", QStringLiteral("12345") } };
    const Setup unreadable { { "tblSensor", "SensorType", 1 },
        { "tblSensor", "SensorId", QStringLiteral("ZZ#") } };
    const Setup oneTime { { "tblSchedule", "Duration", 0 }, { "tblSchedule", "ActiveSunday", 0 } };
    const QByteArray box("QMessageBox");
    const QByteArray picker("QTimeEdit");

    for (const bool x : { false, true }) {
        const auto row = [x](const QString &name) {
            return &QTest::newRow(qPrintable(name + (x ? QStringLiteral(", xdotool") : QString())));
        };
        *row(QStringLiteral("holidays: day 31 of April noted, Enter"))
            << "Holiday"
            << "grdHolidayList"
            << "Day" << april << Raise::TypeAndEnter << "31" << QList<Step> { { box } } << "5" << x;
        *row(QStringLiteral("holidays: day 31 of April noted, OK clicked"))
            << "Holiday"
            << "grdHolidayList"
            << "Day" << april << Raise::TypeAndEnter << "31"
            << QList<Step> { { box, {}, QStringLiteral("OK") } } << "5" << x;
        *row(QStringLiteral("holidays: month calendar, closed by Escape"))
            << "Holiday"
            << "grdHolidayList"
            << "Month" << april << Raise::F2 << ""
            << QList<Step> { { "HolidayCalendar", {}, {}, Qt::Key_Escape } } << "right" << x;
        *row(QStringLiteral("LED: Add ID, Enter"))
            << "LED"
            << "grdLED"
            << "LED Module ID" << led << Raise::PickFromList << "Add"
            << QList<Step> { { "frmNewBusID", QStringLiteral("4660") } } << "right" << x;
        *row(QStringLiteral("LED: Add ID, Add clicked"))
            << "LED"
            << "grdLED"
            << "LED Module ID" << led << Raise::PickFromList << "Add"
            << QList<Step> { { "frmNewBusID", QStringLiteral("4660"), QStringLiteral("Add") } } << "right"
            << x;
        *row(QStringLiteral("LED: Add ID, Cancel clicked"))
            << "LED"
            << "grdLED"
            << "LED Module ID" << led << Raise::PickFromList << "Add"
            << QList<Step> { { "frmNewBusID", {}, QStringLiteral("Cancel") } } << "right" << x;
        *row(QStringLiteral("LED: Add ID, Cancel clicked after its invalid box"))
            << "LED"
            << "grdLED"
            << "LED Module ID" << led << Raise::PickFromList << "Add"
            << QList<Step> { { "frmNewBusID", QStringLiteral("12"), QStringLiteral("Add") }, { box },
                   { "frmNewBusID", {}, QStringLiteral("Cancel") } }
            << "right" << x;
        *row(QStringLiteral("zones: HW/RF details, Enter"))
            << "sensors"
            << "grdSensor"
            << "HW/RF" << hardware << Raise::Click << "" << QList<Step> { { "frmHWID" } } << "right" << x;
        *row(QStringLiteral("zones: HW/RF details, OK clicked"))
            << "sensors"
            << "grdSensor"
            << "HW/RF" << hardware << Raise::Click << ""
            << QList<Step> { { "frmHWID", {}, QStringLiteral("OK") } } << "right" << x;
        *row(QStringLiteral("zones: HW/RF details, Cancel clicked"))
            << "sensors"
            << "grdSensor"
            << "HW/RF" << hardware << Raise::Click << ""
            << QList<Step> { { "frmHWID", {}, QStringLiteral("Cancel") } } << "right" << x;
        *row(QStringLiteral("zones: HW/RF id unreadable, Enter"))
            << "sensors"
            << "grdSensor"
            << "HW/RF" << unreadable << Raise::Click << "" << QList<Step> { { box } } << "right" << x;
        *row(QStringLiteral("zones: HW/RF id unreadable, OK clicked"))
            << "sensors"
            << "grdSensor"
            << "HW/RF" << unreadable << Raise::Click << ""
            << QList<Step> { { box, {}, QStringLiteral("OK") } } << "right" << x;
        *row(QStringLiteral("schedules: weekday of a one-time schedule noted, Enter"))
            << "schedules"
            << "grdSchedule"
            << "Sunday" << oneTime << Raise::Space << "" << QList<Step> { { box } } << "right" << x;
        *row(QStringLiteral("schedules: weekday of a one-time schedule noted, OK clicked"))
            << "schedules"
            << "grdSchedule"
            << "Sunday" << oneTime << Raise::Space << "" << QList<Step> { { box, {}, QStringLiteral("OK") } }
            << "right" << x;
        *row(QStringLiteral("schedules: time picker, taken by Enter"))
            << "schedules"
            << "grdSchedule"
            << "On time" << Setup {} << Raise::Picker << "" << QList<Step> { { picker } } << "right" << x;
        *row(QStringLiteral("schedules: time picker, left by Escape"))
            << "schedules"
            << "grdSchedule"
            << "On time" << Setup {} << Raise::Picker << ""
            << QList<Step> { { picker, {}, {}, Qt::Key_Escape } } << "escape" << x;
    }
}

void tst_CellDialogFocus::nextKeyGoesToTheGrid()
{
    QFETCH(QString, page);
    QFETCH(QString, grid);
    QFETCH(QString, caption);
    QFETCH(Setup, setup);
    QFETCH(Raise, raise);
    QFETCH(QString, typed);
    QFETCH(QList<Step>, steps);
    QFETCH(QString, next);
    QFETCH(bool, throughX);
    if (throughX && !OperatorHands::xAvailable())
        QSKIP("real X input needs an X display and xdotool");
    const OperatorHands hands(throughX ? OperatorHands::Through::X : OperatorHands::Through::Qt);

    EditorFixture f(AccountFixture::typical(), EditorFixture::Place::MainWindow);
    for (const auto &[table, column, value] : setup)
        f.setColumn(table, column, value);
    frmDLMain *main = f.mainWindow();
    QVERIFY(main);
    auto *managerWindow = qobject_cast<QMdiSubWindow *>(f.manager().parentWidget());
    QVERIFY(managerWindow);
    frmKorvelAccountEdit *editor = f.open();
    QVERIFY(editor);
    auto *editorWindow = qobject_cast<QMdiSubWindow *>(editor->parentWidget());
    QVERIFY(editorWindow);
    QVERIFY(managerWindow->isVisible());
    ProgrammingPage *shown = f.choose(page);
    QVERIFY(shown);
    QCOMPARE(shown->objectName(), page);
    auto *view = shown->findChild<RecordSetGridView *>(grid);
    QVERIFY(view);
    const int column = columnOfCaption(view->model(), caption);
    QVERIFY2(column >= 0, qPrintable(caption));
    const QModelIndex cell = view->model()->index(0, column);
    QVERIFY(cell.isValid());
    if (onX()) {
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(main));
    } else {
        // Offscreen, the activation of the validation form shown while the
        // page was chosen may still be queued: taken in here, it would
        // otherwise take the main window's activation at the first click.
        QCoreApplication::processEvents();
        f.activate();
    }
    QCOMPARE(f.workspace().activeSubWindow(), editorWindow);

    const RealMessageBoxes real(&f.boxes());
    const Script script(hands, steps);
    if (raise == Raise::Click) {
        view->scrollTo(cell);
        QVERIFY(hands.click(view->viewport()->mapToGlobal(view->visualRect(cell).center())));
    } else {
        // The cell is made current by a click on its neighbour and an arrow
        // key, as a click on some cells acts at once: the neighbour on the
        // right, else the one on the left.
        const bool right = column + 1 < view->model()->columnCount() && !view->isColumnHidden(column + 1);
        const QModelIndex before = view->model()->index(0, right ? column + 1 : column - 1);
        QVERIFY(before.isValid() && !view->isColumnHidden(before.column())
            && before.column() >= view->frozenColumnCount());
        view->scrollTo(before);
        QVERIFY(hands.click(view->viewport()->mapToGlobal(view->visualRect(before).center())));
        QTRY_COMPARE(view->currentIndex(), before);
        // A click on a list's or a time's cell may open it: Escape closes it.
        if (view->openEditor())
            QVERIFY(hands.press(Qt::Key_Escape));
        QTRY_VERIFY(!view->openEditor());
        QTRY_VERIFY(view->hasFocus());
        QVERIFY(hands.press(right ? Qt::Key_Left : Qt::Key_Right));
        QTRY_COMPARE(view->currentIndex(), cell);
        switch (raise) {
        case Raise::TypeAndEnter:
        case Raise::PickFromList:
            QVERIFY(hands.type(typed));
            QTRY_VERIFY(view->openEditor());
            QVERIFY(hands.press(Qt::Key_Return));
            break;
        case Raise::F2:
            QVERIFY(hands.press(Qt::Key_F2));
            break;
        case Raise::Space:
            QVERIFY(hands.press(Qt::Key_Space));
            break;
        case Raise::Picker:
            QVERIFY(hands.press(Qt::Key_F2));
            QTRY_VERIFY(view->openEditor());
            QTRY_COMPARE(QApplication::focusWidget(), view->openEditor());
            QVERIFY(hands.press(Qt::Key_F4));
            break;
        case Raise::Click:
            break;
        }
    }
    QTRY_VERIFY2(script.done(), qPrintable(script.seen.join(QStringLiteral(", "))));
    QVERIFY2(!script.seen.join(QString()).contains(QStringLiteral("no button"))
            && !script.seen.join(QString()).contains(QStringLiteral("stayed up")),
        qPrintable(script.seen.join(QStringLiteral(", "))));
    QTRY_VERIFY(!QApplication::activeModalWidget() && !QApplication::activePopupWidget());

    // The editor is the active child window, its grid holds the focus.
    if (onX())
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(main));
    else
        f.activate();
    QTRY_COMPARE(f.workspace().activeSubWindow(), editorWindow);
    const auto inGrid = [view] {
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == view || view->isAncestorOf(focus));
    };
    QTRY_VERIFY2(inGrid(),
        qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                               : QStringLiteral("no focus")));
    if (next == QLatin1String("escape")) {
        // The cell's editor is still open, with the keyboard: Escape closes it.
        QTRY_VERIFY(view->openEditor());
        QTRY_COMPARE(QApplication::focusWidget(), view->openEditor());
        QVERIFY(hands.press(Qt::Key_Escape));
        QTRY_VERIFY(!view->openEditor());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
        QCOMPARE(f.workspace().activeSubWindow(), editorWindow);
        return;
    }
    QTRY_VERIFY(!view->openEditor());

    // The next key edits the grid.
    const QModelIndex current = view->currentIndex();
    if (next == QLatin1String("right")) {
        QVERIFY(hands.press(Qt::Key_Right));
        QTRY_VERIFY(view->currentIndex().column() > current.column());
        QCOMPARE(view->currentIndex().row(), current.row());
    } else {
        QVERIFY(hands.type(next));
        QTRY_VERIFY(view->openEditor());
        QTRY_COMPARE(RecordSetGridDelegate::entryText(view->openEditor()), next);
        QVERIFY(hands.press(Qt::Key_Escape));
        QTRY_VERIFY(!view->openEditor());
    }
    QCOMPARE(f.workspace().activeSubWindow(), editorWindow);
    QVERIFY(inGrid());
}

QTEST_MAIN(tst_CellDialogFocus)
#include "tst_CellDialogFocus.moc"
