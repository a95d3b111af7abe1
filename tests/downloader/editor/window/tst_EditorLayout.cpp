#include "controls/pages/ProgrammingPage.h"
#include "downloader/editor/EditorFixture.h"
#include "downloader/editor/EditorPageTable.h"

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QTest>

// Every page of the editor fits a 1024 x 768 screen, shows each field at
// least at its size hint, and Tab reaches every field. With
// KORVEL_SCREENSHOT_DIR set, each page's window is also saved there as a PNG.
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
    m_f = std::make_unique<EditorFixture>();
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine1"), QString());
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine2"), QString());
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

    const QString folder = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        QVERIFY(m_f->workspace().grab().save(QDir(folder).filePath(key + QStringLiteral(".png"))));
    }
}

QTEST_MAIN(tst_EditorLayout)
#include "tst_EditorLayout.moc"
