/*
 * Checks that an OverrideCursor sets the application's override cursor for its own lifetime.
 * Nested objects stack: the inner shape shows until its scope ends, then the outer one is back.
 */
#include "platform/ui/OverrideCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QtTest>
#include <stdexcept>

class tst_OverrideCursor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hourglassForTheScope()
    {
        QVERIFY(!QGuiApplication::overrideCursor());
        {
            OverrideCursor wait;
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                OverrideCursor inner(Qt::BusyCursor);
                QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
            }
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void restoredOnceAlsoWhenLeftByAnException()
    {
        try {
            OverrideCursor wait;
            wait.restore();
            QVERIFY(!QGuiApplication::overrideCursor());
            // Still set when the exception leaves the block, so its destructor has to take the
            // cursor away while the stack unwinds.
            OverrideCursor again;
            throw std::runtime_error("failed");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

QTEST_MAIN(tst_OverrideCursor)
#include "tst_OverrideCursor.moc"
