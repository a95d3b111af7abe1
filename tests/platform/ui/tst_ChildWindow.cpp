/*
 * Checks that ChildWindow::closeLater() leaves the window visible when it returns and closes it
 * once the event loop runs, for a window alone and for one inside an MDI sub window.
 */
#include "platform/ui/ChildWindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QtTest>

class tst_ChildWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aWindowAloneClosesAfterTheEvent()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ChildWindow::closeLater(&window);
        QVERIFY(window.isVisible());
        QTRY_VERIFY(!window.isVisible());
    }

    void aWindowInASubWindowClosesTheSubWindow()
    {
        QMdiArea workspace;
        auto *window = new QWidget;
        QPointer<QMdiSubWindow> subWindow = workspace.addSubWindow(window);
        // addSubWindow() sets delete-on-close; left on, closing would destroy the sub window and
        // its content before the checks below read them.
        subWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        workspace.show();
        QVERIFY(QTest::qWaitForWindowExposed(&workspace));
        QVERIFY(subWindow->isVisible());
        ChildWindow::closeLater(window);
        QVERIFY(subWindow->isVisible());
        QTRY_VERIFY(!subWindow->isVisible());
        QCOMPARE(window->parentWidget(), subWindow.data());
    }
};

QTEST_MAIN(tst_ChildWindow)
#include "tst_ChildWindow.moc"
