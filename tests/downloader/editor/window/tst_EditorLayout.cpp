#include "controls/pages/ProgrammingPage.h"
#include "downloader/editor/EditorFixture.h"
#include "downloader/editor/EditorPageTable.h"
#include "downloader/shell/frmDLMain.h"
#include "platform/ui/RecordSetGridView.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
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
        // The parts of a grid, a list or a number box belong to it.
        bool part = false;
        for (QWidget *up = w->parentWidget(); up && up != page; up = up->parentWidget())
            part = part || qobject_cast<RecordSetGridView *>(up) || qobject_cast<QComboBox *>(up)
                || qobject_cast<QAbstractSpinBox *>(up);
        if (!part)
            stops << w;
    }
    return stops;
}

QString nameOf(QWidget *w);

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

struct TabWalk {
    QList<QWidget *> order; // the stops in the order Tab first reached them
    QStringList missed;
    int timesLeft = 0; // how often Tab went from a stop of the page to a widget outside it

    QString report() const
    {
        QStringList walked;
        for (QWidget *stop : order)
            walked << nameOf(stop);
        return QStringLiteral("reached: %1; not reached: %2")
            .arg(walked.join(QStringLiteral(" > ")), missed.join(QStringLiteral(", ")));
    }
};

// Presses Tab from the start (on whatever holds the focus) until the focus
// is back on the start after going round, or every stop has been reached
// and Tab has left the page.
TabWalk walkTab(QWidget *start, const QList<QWidget *> &stops)
{
    TabWalk walk;
    start->setFocus(Qt::TabFocusReason);
    if (auto *grid = qobject_cast<QAbstractItemView *>(start); grid && grid->model()->rowCount() > 0)
        grid->setCurrentIndex(grid->model()->index(0, 0));
    QWidget *previous = start;
    // A grid walked cell by cell takes a key per cell.
    for (int key = 0; key < 20000; ++key) {
        QWidget *focused = QApplication::focusWidget();
        if (!focused)
            break;
        QWidget *stop = stopOf(stops, focused);
        if (stop && !walk.order.contains(stop))
            walk.order << stop;
        if (!stop && previous)
            ++walk.timesLeft;
        previous = stop;
        if (stop == start && walk.order.size() > 1)
            break;
        if (walk.order.size() == stops.size() && walk.timesLeft > 0)
            break;
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    for (QWidget *stop : stops) {
        if (!walk.order.contains(stop))
            walk.missed << nameOf(stop);
    }
    return walk;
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

    // On a grid page, Tab from the first grid goes round every field,
    // button and grid of the page.
    const QList<RecordSetGridView *> grids = page->findChildren<RecordSetGridView *>();
    RecordSetGridView *firstGrid = nullptr;
    for (RecordSetGridView *grid : grids) {
        if (!grid->isVisible() || !grid->isEnabled())
            continue;
        if (!firstGrid)
            firstGrid = grid;
    }
    if (firstGrid) {
        const QList<QWidget *> stops = tabStops(page);
        m_f->activate();
        TabWalk walk = walkTab(firstGrid, stops);
        QVERIFY2(walk.missed.isEmpty(), qPrintable(walk.report()));
        // The page's stops come one after the other: Tab does not wander
        // out of the page and back in before it has been round the page.
        QVERIFY2(walk.timesLeft <= 1, qPrintable(walk.report()));
        qInfo("%s: %s", qPrintable(key), qPrintable(walk.report()));
    }

    const QString folder = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        QVERIFY(m_f->mainWindow()->grab().save(QDir(folder).filePath(key + QStringLiteral(".png"))));
    }
}

QTEST_MAIN(tst_EditorLayout)
#include "tst_EditorLayout.moc"
