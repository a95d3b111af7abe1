/*
 * Checks how BusyCheck asks arbitrary QObjects whether they are busy and collects the ones that
 * are. It is given properties set at run time on plain objects as well as properties declared with
 * Q_PROPERTY, and both have to give the same kind of answer. isBusy() judges one object and can
 * pass its message back; busyWindows() does so for a list and returns the busy ones with their
 * messages.
 */
#include "downloader/shell/BusyCheck.h"

#include <QTest>

namespace
{

// A window that declares the two properties, as the account editor does.
class DeclaredBusy : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Busy READ isBusy)
    Q_PROPERTY(QString BusyMessage READ busyMessage)

public:
    explicit DeclaredBusy(bool busy)
        : m_busy(busy)
    {
    }
    bool isBusy() const { return m_busy; }
    QString busyMessage() const
    {
        // The text for the idle state is a marker that would stand out if it were reported as a
        // reason.
        return m_busy ? QStringLiteral("panel data is being edited") : QStringLiteral("error - not busy");
    }

private:
    bool m_busy;
};

} // namespace

// Busy and BusyMessage are read by name; whatever cannot be read is not busy.
class tst_BusyCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsByName_data();
    void readsByName();
    void declaredProperties();
    void keepsOrder();
};

void tst_BusyCheck::readsByName_data()
{
    QTest::addColumn<QByteArray>("busyName");
    QTest::addColumn<QVariant>("busyValue");
    QTest::addColumn<bool>("busy");

    QTest::newRow("busy") << QByteArray("Busy") << QVariant(true) << true;
    QTest::newRow("not busy") << QByteArray("Busy") << QVariant(false) << false;
    // Property names in Qt are case-sensitive, so a plain property("Busy") would miss this one.
    // The lookup has to compare names without regard to case.
    QTest::newRow("name in other case") << QByteArray("busy") << QVariant(true) << true;
    QTest::newRow("no such property") << QByteArray("Idle") << QVariant(true) << false;
    // A QSize cannot be converted to bool, so the property exists but counts as not busy.
    QTest::newRow("value without meaning") << QByteArray("Busy") << QVariant::fromValue(QSize(1, 1)) << false;
}

void tst_BusyCheck::readsByName()
{
    QFETCH(QByteArray, busyName);
    QFETCH(QVariant, busyValue);
    QFETCH(bool, busy);

    QObject window;
    // A QObject that does not declare the name stores it as a dynamic property, so no special
    // class is needed for these rows.
    window.setProperty(busyName.constData(), busyValue);
    window.setProperty("BUSYMESSAGE", QStringLiteral("a copy is running"));
    QString message;
    QCOMPARE(BusyCheck::isBusy(&window, &message), busy);
    if (busy)
        QCOMPARE(message, QStringLiteral("a copy is running"));
}

void tst_BusyCheck::declaredProperties()
{
    DeclaredBusy editing(true);
    DeclaredBusy viewing(false);
    QString message;
    QVERIFY(BusyCheck::isBusy(&editing, &message));
    QCOMPARE(message, QStringLiteral("panel data is being edited"));
    // The message pointer may be left out, and a null window counts as not busy.
    QVERIFY(!BusyCheck::isBusy(&viewing));
    QVERIFY(!BusyCheck::isBusy(nullptr));
}

void tst_BusyCheck::keepsOrder()
{
    DeclaredBusy first(true);
    QObject plain;
    QObject second;
    second.setProperty("Busy", true);
    second.setProperty("BusyMessage", QStringLiteral("an account is being deleted"));
    // The idle object stands between the two busy ones, so the result must close the gap: index 1
    // is the third object passed in, not the second.
    const QList<BusyCheck::BusyWindow> busy = BusyCheck::busyWindows({ &first, &plain, &second });
    QCOMPARE(busy.size(), 2);
    QCOMPARE(busy.at(0).window, &first);
    QCOMPARE(busy.at(1).message, QStringLiteral("an account is being deleted"));
}

QTEST_GUILESS_MAIN(tst_BusyCheck)
#include "tst_BusyCheck.moc"
