/*
 * Tests the dialog that picks the revision an account is upgraded to, through its list, its
 * buttons and the version number it hands back. Each dialog test sets the current revision first,
 * since the preselected entry and the verdict on OK both depend on it. An older choice is refused,
 * an equal one needs a confirmation and a later one is accepted. version() stays 0 until a choice
 * is accepted, and after that it is the digit behind the point, 5 for "1.5".
 */
#include "downloader/accounts/UpgradeAccount.h"
#include "support/ScriptedMessageBoxService.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

// The upgrade dialog: the choice of target revision.
class tst_UpgradeAccount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numericValue_data();
    void numericValue();
    void startsOnTheCurrentOrNextRevision_data();
    void startsOnTheCurrentOrNextRevision();
    void olderRevisionIsRefused();
    void sameRevisionAsks_data();
    void sameRevisionAsks();
    void laterRevisionIsReturned();
    void cancelReturnsZero();
};

// Text that is not a number counts as 0.0, which places "Beta" below every numbered revision.
void tst_UpgradeAccount::numericValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("beta") << "Beta" << 0.0;
    QTest::newRow("1.1") << "1.1" << 1.1;
    QTest::newRow("1.6") << "1.6" << 1.6;
    QTest::newRow("unknown") << "Unknown" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void tst_UpgradeAccount::numericValue()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE allows doubles a relative tolerance, which shrinks to nothing at 0.0, so those rows
    // must match exactly.
    QCOMPARE(UpgradeAccount::numericValue(text), value);
}

// The list offers 1.3, 1.5 and 1.6. A current revision missing from it selects the next higher
// entry: "Beta" counts as 0.0 and gives 1.3, while 1.4 gives 1.5.
void tst_UpgradeAccount::startsOnTheCurrentOrNextRevision_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("selected");
    QTest::newRow("1.5") << "1.5"
                         << "1.5";
    QTest::newRow("1.3") << "1.3"
                         << "1.3";
    QTest::newRow("beta") << "Beta"
                          << "1.3";
    QTest::newRow("1.4") << "1.4"
                         << "1.5";
    QTest::newRow("1.6") << "1.6"
                         << "1.6";
}

void tst_UpgradeAccount::startsOnTheCurrentOrNextRevision()
{
    QFETCH(QString, current);
    QFETCH(QString, selected);
    UpgradeAccount dialog;
    dialog.setVersionString(current);
    QCOMPARE(dialog.newVersionList()->currentText(), selected);
    QCOMPARE(dialog.newVersionList()->count(), 3);
}

void tst_UpgradeAccount::olderRevisionIsRefused()
{
    ScriptedMessageBoxService boxes;
    UpgradeAccount dialog;
    dialog.setVersionString(QStringLiteral("1.5"));
    dialog.show();
    // Looked up by text, so the test does not depend on the entry's position.
    dialog.newVersionList()->setCurrentIndex(dialog.newVersionList()->findText(QStringLiteral("1.3")));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(boxes.texts(),
        QStringList {
            QStringLiteral("An older version was selected. Downgrading of accounts is not allowed.") });
    QCOMPARE(boxes.last().style, int(MessageBoxService::OkOnly) | int(MessageBoxService::Exclamation));
    // A refusal keeps the dialog open for another choice.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.version(), 0);
}

void tst_UpgradeAccount::sameRevisionAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("open");
    // Yes closes the dialog and returns 5; no leaves it open with the version still 0.
    QTest::newRow("yes") << int(MessageBoxService::Yes) << 5 << false;
    QTest::newRow("no") << int(MessageBoxService::No) << 0 << true;
}

void tst_UpgradeAccount::sameRevisionAsks()
{
    QFETCH(int, answer);
    QFETCH(int, version);
    QFETCH(bool, open);
    ScriptedMessageBoxService boxes;
    // Queued before the click, because the question is asked and answered while the click is being
    // handled.
    boxes.queueAnswer(answer);
    UpgradeAccount dialog;
    dialog.setVersionString(QStringLiteral("1.5"));
    dialog.show();
    // Nothing needs selecting: the list already starts on 1.5, the current revision.
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(boxes.texts(),
        QStringList { QStringLiteral("The same version was selected. Do you wish to continue?") });
    QCOMPARE(dialog.version(), version);
    QCOMPARE(dialog.isVisible(), open);
}

void tst_UpgradeAccount::laterRevisionIsReturned()
{
    ScriptedMessageBoxService boxes;
    UpgradeAccount dialog;
    dialog.setVersionString(QStringLiteral("Beta"));
    dialog.show();
    // The third entry, 1.6, is later than "Beta", so OK accepts it without a message and returns
    // 6.
    dialog.newVersionList()->setCurrentIndex(2);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(dialog.version(), 6);
    QVERIFY(boxes.texts().isEmpty());
}

void tst_UpgradeAccount::cancelReturnsZero()
{
    UpgradeAccount dialog;
    dialog.setVersionString(QStringLiteral("1.3"));
    dialog.show();
    // The choice is moved to 1.6 first, so a version of 0 shows that Cancel discards it.
    dialog.newVersionList()->setCurrentIndex(2);
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    QCOMPARE(dialog.version(), 0);
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(tst_UpgradeAccount)
#include "tst_UpgradeAccount.moc"
