#include "controls/pages/ProgrammingPage.h"
#include "downloader/editor/EditorFixture.h"
#include "downloader/editor/PageStrip.h"
#include "platform/ui/RecordSetGridView.h"
#include "support/HeaderCaption.h"
#include "support/KeyboardInput.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace
{

QScrollArea *scrollerOf(QWidget *widget)
{
    for (QWidget *p = widget; p; p = p->parentWidget()) {
        if (auto *scroller = qobject_cast<QScrollArea *>(p))
            return scroller;
    }
    return nullptr;
}

} // namespace

// The editor's tabs in a window smaller than their pages, restored in
// KorvelDL's main window: a page scrolled sideways in its tab comes back
// where the operator left it, so that a click aimed at what it showed lands
// there; a field the keyboard moves to is still brought into sight.
class tst_PageStrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pageKeepsItsScrollAcrossTabs_data();
    void pageKeepsItsScrollAcrossTabs();
    void tabBringsAFieldIntoSight();
};

void tst_PageStrip::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_PageStrip::pageKeepsItsScrollAcrossTabs_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<bool>("scrolledRight"); // the operator took the page to its right end
    QTest::addColumn<QString>("otherPage");

    QTest::newRow("phones, as shown") << "grdPhones" << false << "customer";
    QTest::newRow("phones, scrolled right") << "grdPhones" << true << "customer";
    QTest::newRow("pagers, as shown") << "grdPagers" << false << "PartGeneralInfo";
}

void tst_PageStrip::pageKeepsItsScrollAcrossTabs()
{
    QFETCH(QString, grid);
    QFETCH(bool, scrolledRight);
    QFETCH(QString, otherPage);

    EditorFixture f(AccountFixture::typical(), EditorFixture::Place::MainWindow);
    frmKorvelAccountEdit *editor = f.open();
    QVERIFY(editor);
    auto *window = qobject_cast<QMdiSubWindow *>(editor->parentWidget());
    QVERIFY(window);
    window->showNormal(); // restored: smaller than the phones page
    ProgrammingPage *page = f.choose(QStringLiteral("phone"));
    QVERIFY(page);
    auto *view = page->findChild<RecordSetGridView *>(grid);
    QVERIFY(view);
    QScrollArea *scroller = scrollerOf(page);
    QVERIFY(scroller);
    QScrollBar *sideways = scroller->horizontalScrollBar();
    // The restored window is narrower than the page once its layout is done.
    QTRY_VERIFY_WITH_TIMEOUT(sideways->maximum() > 0, 30000);
    if (scrolledRight)
        sideways->setValue(sideways->maximum());
    const int scrolled = sideways->value();
    const int vertical = scroller->verticalScrollBar()->value();

    const int dial = columnOfCaption(view->model(), QStringLiteral("Num to dial"));
    QVERIFY(dial >= 0);
    const QModelIndex cell = view->model()->index(0, dial);
    QVERIFY2(cell.isValid(), "the fixture account has no such row");
    // Where the operator sees the cell before going to another tab.
    const QPoint aimed = KeyboardInput::onScreen(view->viewport(), view->visualRect(cell).center());

    QVERIFY(f.choose(otherPage));
    QCOMPARE(f.choose(QStringLiteral("phone")), page);

    QCOMPARE(sideways->value(), scrolled);
    QCOMPARE(scroller->verticalScrollBar()->value(), vertical);
    QVERIFY(KeyboardInput::clickAt(aimed));
    QCOMPARE(view->currentIndex().column(), dial);
    QCOMPARE(view->currentIndex().row(), 0);
}

// The keyboard still finds every field: Tab into a field beyond the view's
// right edge scrolls it into sight.
void tst_PageStrip::tabBringsAFieldIntoSight()
{
    PageStrip strip(QStringLiteral("tabTest"), { QStringLiteral("Near"), QStringLiteral("Far") });
    auto *page = new QWidget;
    page->setMinimumSize(1200, 200);
    auto *near = new QLineEdit(page);
    near->setGeometry(10, 10, 100, 24);
    auto *far = new QLineEdit(page);
    far->setGeometry(1080, 10, 100, 24);
    strip.holder(0)->layout()->addWidget(page);
    strip.resize(400, 300);
    strip.show();
    strip.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&strip));
    QScrollArea *scroller = scrollerOf(page);
    QVERIFY(scroller);
    QTRY_VERIFY_WITH_TIMEOUT(scroller->horizontalScrollBar()->maximum() > 0, 30000);

    near->setFocus(Qt::OtherFocusReason);
    QCOMPARE(scroller->horizontalScrollBar()->value(), 0);
    QVERIFY(KeyboardInput::pressAsKeyboard(Qt::Key_Tab));
    QCOMPARE(QApplication::focusWidget(), far);
    // Where the typing goes, the field's start, is in sight.
    QVERIFY(scroller->viewport()->rect().contains(far->mapTo(scroller->viewport(), QPoint(0, 0))));
}

QTEST_MAIN(tst_PageStrip)
#include "tst_PageStrip.moc"
