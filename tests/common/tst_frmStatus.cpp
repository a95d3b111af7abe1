/*
 * Drives the progress form through clicks, keys and setters, then reads its state back. Each test
 * builds its own form, so no state carries over between them. Cancel starts out disabled, works
 * once after it is enabled, and closing and showing the form again clears the request.
 */
#include "common/frmStatus.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class tst_frmStatus : public QObject
{
    Q_OBJECT

private:
    // Looks the button up by object name, so the form must keep the name cmdCancel; findChild
    // gives null for a name it does not know.
    static QPushButton *cancelButton(frmStatus &form)
    {
        return form.findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    }

private Q_SLOTS:
    void loadsWithCancelDisabled()
    {
        frmStatus form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Database operation in progress"));
        QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!form.enableCancelButton());
        QVERIFY(!form.userCanceledOperation());
        form.show();
        QVERIFY(!cancelButton(form)->isEnabled());
        QCOMPARE(cancelButton(form)->text(), QStringLiteral("Cancel"));
    }

    // The click records the request, emits operationCanceled and turns the button off again, so
    // one operation is cancelled only once.
    void cancelOnceThenDisabled()
    {
        frmStatus form;
        QSignalSpy canceled(&form, &frmStatus::operationCanceled);
        form.show();
        form.setEnableCancelButton(true);
        QTest::mouseClick(cancelButton(form), Qt::LeftButton);
        QVERIFY(form.userCanceledOperation());
        QCOMPARE(canceled.count(), 1);
        QVERIFY(!form.enableCancelButton());
        QTest::mouseClick(cancelButton(form), Qt::LeftButton); // a disabled button takes no click
        QCOMPARE(canceled.count(), 1);

        // Closed and shown again: a fresh start.
        form.close();
        form.show();
        QVERIFY(!form.userCanceledOperation());
    }

    void escapeDoesNotCloseIt()
    {
        frmStatus form;
        form.show();
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        QVERIFY(!form.userCanceledOperation());
    }

    void progressWithinItsMaximum()
    {
        frmStatus form;
        form.setProgressMaximum(24);
        QCOMPARE(form.progressMaximum(), qint16(24));
        form.setProgress(10);
        QCOMPARE(form.progress(), qint16(10));
        form.setProgress(25); // above the maximum: refused
        QCOMPARE(form.progress(), qint16(10));
        // The maximum itself is still accepted, unlike 25 above.
        form.setProgress(24);
        QCOMPARE(form.progress(), qint16(24));
        // 32767 is the largest qint16, the type the progress values are compared in.
        form.setProgressMaximum(32767);
        QCOMPARE(form.progressMaximum(), qint16(32767));
    }

    void statusMessageShowsWithoutEvents()
    {
        frmStatus form;
        form.show();
        // Waits for the window to be on screen, as a widget not yet exposed may not be painted.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *label = form.findChild<QLabel *>(QStringLiteral("lblMessage"));
        int paints = 0;
        struct PaintCounter : QObject {
            int *count;
            explicit PaintCounter(int *c)
                : count(c)
            {
            }
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Paint)
                    ++*count;
                // False passes the event on, so the label still paints itself.
                return false;
            }
        } counter(&paints);
        label->installEventFilter(&counter);
        // No event loop runs between this call and the check, so a paint merely posted by update()
        // would not be counted.
        form.setStatusMessage(QStringLiteral("Saving zones"));
        // Painted at once, before any event has run.
        QVERIFY(paints > 0);
        QCOMPARE(form.statusMessage(), QStringLiteral("Saving zones"));
        label->removeEventFilter(&counter);
    }
};

QTEST_MAIN(tst_frmStatus)
#include "tst_frmStatus.moc"
