#include "controls/pages/ProgrammingPage.h"
#include "downloader/editor/EditorFixture.h"
#include "downloader/editor/EditorPageTable.h"
#include "downloader/shell/frmDLMain.h"
#include "platform/ui/RecordSetGridView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QTest>

namespace
{

// The widgets of a page that Tab must reach: every field, button and grid
// the operator can use now. The parts of a grid (its fixed columns, cell
// editors, headers) count as the grid.
QList<QWidget *> tabStops(QWidget *page)
{
    QList<QWidget *> stops;
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        bool inGrid = false;
        for (QWidget *up = w->parentWidget(); up && up != page; up = up->parentWidget())
            inGrid = inGrid || qobject_cast<RecordSetGridView *>(up);
        if (!inGrid)
            stops << w;
    }
    return stops;
}

// The tab stop that holds the focused widget (itself, or the grid around it).
QWidget *stopOf(const QList<QWidget *> &stops, QWidget *focused)
{
    for (QWidget *stop : stops) {
        if (focused && (focused == stop || stop->isAncestorOf(focused)))
            return stop;
    }
    return nullptr;
}

QString nameOf(QWidget *w)
{
    if (!w)
        return QStringLiteral("(none)");
    QString name = w->objectName();
    if (name.isEmpty())
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            name = button->text();
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), name);
}

} // namespace

// Every page of the editor, opened in KorvelDL's main window with the
// account manager beside it, fits a 1024 x 768 screen, shows each field at
// least at its size hint, and Tab reaches every field; on a page with grids,
// Tab from the first grid reaches every field, button and grid of the page
// in one run, before it leaves the page. With KORVEL_SCREENSHOT_DIR set,
// each page's window is also saved there as a PNG.
class tst_EditorLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void pages_data();
    void pages();

private:
    std::unique_ptr<EditorFixture> m_f;
};

void tst_EditorLayout::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_f = std::make_unique<EditorFixture>(AccountFixture::typical(), EditorFixture::Place::MainWindow);
    // Every page must let the walk move on: values each page accepts as they are.
    m_f->settleBoundColumns();
    QVERIFY(m_f->open());
}

void tst_EditorLayout::cleanupTestCase()
{
    m_f.reset();
}

void tst_EditorLayout::pages_data()
{
    QTest::addColumn<QString>("key");
    for (const EditorPage &p : EditorPageTable::pages()) {
        if (!p.tabHidden && EditorPageTable::isAvailable(p))
            QTest::newRow(qPrintable(p.key)) << p.key;
    }
}

void tst_EditorLayout::pages()
{
    QFETCH(QString, key);
    ProgrammingPage *page = m_f->choose(key);
    QVERIFY(page);
    QCOMPARE(page->objectName(), key);
    QWidget *window = m_f->editor()->parentWidget();
    QVERIFY(window->width() <= 1024 && window->height() <= 768);
    QVERIFY(m_f->mainWindow()->width() <= 1024 && m_f->mainWindow()->height() <= 768);
    QApplication::processEvents();

    // Nothing cut: each field inside the page and at least its hinted height.
    const QRect area = page->rect();
    for (const PageField &f : page->fields()) {
        QWidget *control = f.control;
        if (!control || !control->isVisibleTo(page))
            continue;
        const QRect place(control->mapTo(page, QPoint(0, 0)), control->size());
        QVERIFY2(area.contains(place),
            qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 outside %6x%7")
                           .arg(f.property)
                           .arg(place.x())
                           .arg(place.y())
                           .arg(place.width())
                           .arg(place.height())
                           .arg(area.width())
                           .arg(area.height())));
        QVERIFY2(control->height() >= control->minimumSizeHint().height(), qPrintable(f.property));
    }

    // Tab from the first field reaches every enabled field.
    QList<QWidget *> fields;
    for (const PageField &f : page->fields()) {
        if (f.control && f.control->isVisible() && f.control->isEnabled() && !fields.contains(f.control))
            fields << f.control;
    }
    if (!fields.isEmpty()) {
        QWidget *first = fields.first()->focusProxy() ? fields.first()->focusProxy() : fields.first();
        m_f->activate();
        first->setFocus(Qt::TabFocusReason);
        QList<QWidget *> reached;
        for (int i = 0; i < 4 * int(fields.size()) + 20; ++i) {
            QWidget *focused = QApplication::focusWidget();
            for (QWidget *control : fields) {
                if (focused && (focused == control || control->isAncestorOf(focused))
                    && !reached.contains(control))
                    reached << control;
            }
            if (!focused)
                break;
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QStringList missed;
        for (const PageField &f : page->fields()) {
            if (fields.contains(f.control) && !reached.contains(f.control))
                missed << f.property;
        }
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(u' ')));
    }
    m_f->boxes().clear();

    // On a grid page, Tab from the first grid: a grid that moves between
    // its cells with Tab is walked cell by cell until Tab leaves it at its
    // last cell.
    const QList<RecordSetGridView *> grids = page->findChildren<RecordSetGridView *>();
    RecordSetGridView *firstGrid = nullptr;
    for (RecordSetGridView *grid : grids) {
        if (grid->isVisible() && grid->isEnabled()) {
            firstGrid = grid;
            break;
        }
    }
    if (firstGrid) {
        const QList<QWidget *> stops = tabStops(page);
        m_f->activate();
        firstGrid->setFocus(Qt::TabFocusReason);
        if (firstGrid->model()->rowCount() > 0)
            firstGrid->setCurrentIndex(firstGrid->model()->index(0, 0));
        QList<QWidget *> order;
        int leftPage = 0;
        QWidget *previous = firstGrid;
        for (int key = 0; key < 20000; ++key) {
            QWidget *focused = QApplication::focusWidget();
            QVERIFY2(focused, "Tab lost the focus");
            QWidget *stop = stopOf(stops, focused);
            if (stop && !order.contains(stop))
                order << stop;
            if (!stop && previous)
                ++leftPage;
            previous = stop;
            if (stop == firstGrid && order.size() > 1 && !order.endsWith(firstGrid))
                break;
            if (order.size() == stops.size() && leftPage > 0)
                break;
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QStringList missed;
        for (QWidget *stop : stops) {
            if (!order.contains(stop))
                missed << nameOf(stop);
        }
        QStringList walked;
        for (QWidget *stop : std::as_const(order))
            walked << nameOf(stop);
        QVERIFY2(missed.isEmpty(),
            qPrintable(
                QStringLiteral("not reached: %1; reached: %2").arg(missed.join(u','), walked.join(u','))));
        // The page's stops come one after the other: Tab does not wander
        // out of the page and back in before it has been round the page.
        QVERIFY2(leftPage <= 1, qPrintable(walked.join(u',')));
        qInfo("%s", qPrintable(key + QStringLiteral(": ") + walked.join(QStringLiteral(" > "))));
    }

    const QString folder = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        QVERIFY(m_f->mainWindow()->grab().save(QDir(folder).filePath(key + QStringLiteral(".png"))));
    }
}

QTEST_MAIN(tst_EditorLayout)
#include "tst_EditorLayout.moc"
