#include "controls/pages/ProgrammingPage.h"
#include "downloader/editor/EditorFixture.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/RecordSetGridView.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

namespace
{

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

int columnOfCaption(const QAbstractItemModel *model, const QString &caption)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    }
    return -1;
}

} // namespace

// Typing into the grid cells of the account editor, in its workspace with
// the account manager open beside it: a refused entry is told once, in a box
// of the workspace's window; afterwards the editor is still the active child
// window, the refused cell is open with the typed text selected, and the
// page cannot be left while the cell holds it.
class tst_EditorGridEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void refusedCellKeepsTheOperator_data();
    void refusedCellKeepsTheOperator();
};

void tst_EditorGridEntry::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_EditorGridEntry::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("commitData called with an editor")));
    QTest::failOnWarning(QRegularExpression(QStringLiteral("closeEditor called with an editor")));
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
    QTest::newRow("phones: number to dial") << "phone"
                                            << "grdPhones"
                                            << "Num to dial" << 0 << "12-34"
                                            << "Error # 160:"
                                            << "customer";
    QTest::newRow("partition table: account number") << "PartGeneralInfo"
                                                     << "grdPartitionGeneral"
                                                     << "Account number 2" << 1 << "7G"
                                                     << "Error # 160:"
                                                     << "PartitionAlarms";
    QTest::newRow("menu outputs: text") << "PartitionMisc"
                                        << "grdMenuOutput"
                                        << "Text" << 2 << "back door"
                                        << "Error # 262:"
                                        << "PartitionAlarms";
    QTest::newRow("zones: text") << "sensors"
                                 << "grdSensor"
                                 << "Text" << 0 << "back door"
                                 << "Error # 262:"
                                 << "customer";
    QTest::newRow("access codes: user text") << "AccessCode"
                                             << "grdAccessCode"
                                             << "User text" << 0 << "back %x%"
                                             << "special tokens"
                                             << "customer";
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

    EditorFixture f;
    // The partition's account numbers are its own (not the system's).
    f.setColumn(QStringLiteral("tblSystem"), QStringLiteral("GlobalAccount"), 0);
    QMdiSubWindow *managerWindow = f.workspace().addSubWindow(&f.manager());
    managerWindow->show();
    frmKorvelAccountEdit *editor = f.open();
    QVERIFY(editor);
    auto *editorWindow = qobject_cast<QMdiSubWindow *>(editor->parentWidget());
    QVERIFY(editorWindow);
    ProgrammingPage *shown = f.choose(page);
    QVERIFY(shown);
    auto *view = shown->findChild<RecordSetGridView *>(grid);
    QVERIFY(view);
    const int column = columnOfCaption(view->model(), caption);
    QVERIFY2(column >= 0, qPrintable(caption));
    const QModelIndex cell = view->model()->index(row, column);
    QVERIFY(cell.isValid());
    f.workspace().setActiveSubWindow(editorWindow);
    view->setFocus();
    view->setCurrentIndex(cell);
    view->edit(cell);
    QLineEdit *line = nullptr;
    QTRY_VERIFY(line = qobject_cast<QLineEdit *>(view->openEditor()));
    line->selectAll();
    QTest::keyClicks(line, typed);

    // Enter commits the cell; the box is answered with Enter.
    {
        const RealBoxes real(&f.boxes());
        BoxAnswerer answerer;
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_COMPARE(answerer.texts.size(), 1);
        QVERIFY2(answerer.texts.first().contains(message), qPrintable(answerer.texts.first()));
        QVERIFY(answerer.parents.first());
        QCOMPARE(answerer.parents.first()->window(), f.workspace().window());
    }
    QTRY_COMPARE(f.workspace().activeSubWindow(), editorWindow);
    QCOMPARE(view->openEditor(), line);
    QCOMPARE(line->text(), typed);
    QCOMPARE(line->selectedText(), typed);
    // The window's focus stays in the cell: it is where the focus lands when
    // the window is active again (the window manager's part; offscreen,
    // nothing activates the box's parent by itself).
    QCOMPARE(f.workspace().window()->focusWidget(), line);
    f.activate();
    QTRY_COMPARE(QApplication::focusWidget(), line);
    QVERIFY(view->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(view->currentIndex(), cell);

    // A tab click while the cell holds the refused text keeps the page, and
    // the operator is not told again.
    f.boxes().clear();
    QCOMPARE(f.choose(otherPage), shown);
    QVERIFY2(f.boxes().texts().isEmpty(), qPrintable(f.boxes().texts().join(u'\n')));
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
}

QTEST_MAIN(tst_EditorGridEntry)
#include "tst_EditorGridEntry.moc"
