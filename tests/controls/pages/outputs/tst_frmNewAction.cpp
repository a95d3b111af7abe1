/*
 * Checks which kind, partition and number the new-action dialog settles on for a given set of
 * stored actions, and how it reacts to a slot that is already taken. Before each test, init()
 * builds a new host and a scripted message box service; the test then stores actions through
 * setActions() and lets openDialog() pass the limits and the record set to the dialog. Results are
 * read from the dialog's getters after add(). Kind 0 is a menu output, which belongs to a
 * partition, and kind 1 is an access code, which is stored under partition 0.
 */
#include "Outputs2Fixture.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/pages/outputs/frmNewAction.h"

#include <QLabel>
#include <QRadioButton>
#include <QtTest>

using namespace Outputs2;
using SlotProposal::ActionKind;

// The new-action dialog over a real account's actions: two partitions,
// access codes 4 to 9 may take actions.
class tst_frmNewAction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void kindAndProposal_data();
    void kindAndProposal();
    void addWithoutChoosingAKind();
    void takenSlotsKeepTheDialogOpen();

private:
    void setActions(int menuOutputsOfPartition1, int menuOutputsOfPartition2, const QList<int> &codes);
    void openDialog(frmNewAction &dialog);

    // The dialogs are locals of the test functions, so they are gone before cleanup() releases the
    // host whose record set they were given.
    std::unique_ptr<PageHost> m_host;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
};

void tst_frmNewAction::init()
{
    m_host = std::make_unique<PageHost>();
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
}

void tst_frmNewAction::cleanup()
{
    m_boxes.reset();
    m_host.reset();
}

// Fills each partition's menu outputs from 1 up without a gap, so with n of them the lowest free
// number is n + 1. A count of 0 adds no rows for that partition.
void tst_frmNewAction::setActions(int partition1, int partition2, const QList<int> &codes)
{
    QList<QVariantMap> rows;
    for (int n = 1; n <= partition1; ++n)
        rows << QVariantMap { { "PartitionNumber", 1 }, { "ObjectType", 0 }, { "ObjectNumber", n } };
    for (int n = 1; n <= partition2; ++n)
        rows << QVariantMap { { "PartitionNumber", 2 }, { "ObjectType", 0 }, { "ObjectNumber", n } };
    for (int code : codes)
        rows << QVariantMap { { "PartitionNumber", 0 }, { "ObjectType", 1 }, { "ObjectNumber", code } };
    replaceRows(m_host->source.Action(), m_host->source.accountId(), rows);
}

// Sets limits and record set before load(), so they are in place when the dialog is filled. With a
// default code count of 4 and a maximum of 10, the tests expect codes from 4 to 9: the first
// proposal is 4, and 12 is cut to 9.
void tst_frmNewAction::openDialog(frmNewAction &dialog)
{
    dialog.setMaxPartition(2);
    dialog.setDefaultCodeCount(4);
    dialog.setMaxAccessCode(10);
    dialog.setActionRecordSet(m_host->source.Action());
    dialog.load();
    dialog.show();
}

void tst_frmNewAction::kindAndProposal_data()
{
    QTest::addColumn<int>("partition1");
    QTest::addColumn<int>("partition2");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("partition");
    QTest::addColumn<int>("number");
    QTest::newRow("menu output on an empty account") << 0 << 0 << QList<int> {} << 0 << 0 << 1 << 1;
    QTest::newRow("menu output: first free of partition 1") << 3 << 0 << QList<int> {} << 0 << 0 << 1 << 4;
    // Forty outputs fill partition 1, so the proposal moves to partition 2, where 1 and 2 are
    // taken and 3 is free.
    QTest::newRow("menu output: partition 1 full") << 40 << 2 << QList<int> {} << 0 << 0 << 2 << 3;
    // Menu output is clicked, but both partitions are full, so the expected kind changes to access
    // code; 4 is taken, which leaves 5.
    QTest::newRow("menu outputs full: access code") << 40 << 40 << QList<int> { 4 } << 0 << 1 << 0 << 5;
    // The opposite case: codes 4 to 9 are used up, so a click on access code ends as menu output 2
    // of partition 1.
    QTest::newRow("codes full: menu output") << 1 << 0 << QList<int> { 4, 5, 6, 7, 8, 9 } << 1 << 0 << 1 << 2;
    QTest::newRow("the one free code") << 0 << 0 << QList<int> { 4, 5, 6, 8, 9 } << 1 << 1 << 0 << 7;
}

void tst_frmNewAction::kindAndProposal()
{
    QFETCH(int, partition1);
    QFETCH(int, partition2);
    QFETCH(QList<int>, codes);
    QFETCH(int, clicked);
    QFETCH(int, kind);
    QFETCH(int, partition);
    QFETCH(int, number);
    setActions(partition1, partition2, codes);
    frmNewAction dialog;
    openDialog(dialog);
    QVERIFY(!dialog.accessCodeOption()->isChecked());
    QVERIFY(!dialog.menuOutputOption()->isChecked());
    (clicked == 1 ? dialog.accessCodeOption() : dialog.menuOutputOption())->click();
    // Compares with the kind the dialog settled on, which differs from the clicked one when the
    // clicked kind has no free slot.
    QCOMPARE(dialog.actionType(), kind);
    QCOMPARE((kind == 1 ? dialog.accessCodeOption() : dialog.menuOutputOption())->isChecked(), true);
    QVERIFY(dialog.accessCodeOption()->isEnabled());
    QCOMPARE(dialog.partitionEntry()->isVisible(), kind == 0);
    // The ampersand marks the keyboard mnemonic in the label text and is taken out before
    // comparing.
    QCOMPARE(dialog.numberLabel()->text().remove(QLatin1Char('&')),
        kind == 1 ? QStringLiteral("Access code") : QStringLiteral("Output #"));
    dialog.add();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.partition(), partition);
    QCOMPARE(dialog.actionNumber(), number);
}

void tst_frmNewAction::addWithoutChoosingAKind()
{
    setActions(0, 0, {});
    frmNewAction dialog;
    openDialog(dialog);
    // No kind is clicked here, so add() must fall back to kind 0 and return the entered 2 and 12
    // instead of a proposal.
    dialog.partitionEntry()->setValue(2);
    dialog.numberEntry()->setValue(12);
    dialog.add();
    QCOMPARE(dialog.actionType(), 0);
    QCOMPARE(dialog.partition(), 2);
    QCOMPARE(dialog.actionNumber(), 12);
    // Access code, then menu output: partition 1, output 1.
    frmNewAction again;
    openDialog(again);
    again.accessCodeOption()->click();
    again.menuOutputOption()->click();
    QCOMPARE(again.partitionEntry()->value(), 1);
    QCOMPARE(again.numberEntry()->value(), 1);
}

void tst_frmNewAction::takenSlotsKeepTheDialogOpen()
{
    setActions(2, 0, { 5 });
    frmNewAction dialog;
    openDialog(dialog);
    dialog.menuOutputOption()->click();
    // Outputs 1 and 2 are stored, so 2 is entered over the proposal to force the collision.
    dialog.numberEntry()->setValue(2);
    dialog.add();
    QCOMPARE(m_boxes->last().text, QStringLiteral("Menu Output 2 for partition 1 is already programmed."));
    QCOMPARE(m_boxes->last().title, QStringLiteral("ERROR!"));
    QVERIFY(dialog.isVisible());
    dialog.accessCodeOption()->click();
    QCOMPARE(dialog.numberEntry()->value(), 4);
    dialog.numberEntry()->setValue(5);
    dialog.add();
    QCOMPARE(m_boxes->last().text, QStringLiteral("Access code 5 is already programmed."));
    QVERIFY(dialog.isVisible());
    // The number box holds the codes' range.
    dialog.numberEntry()->setValue(12);
    QCOMPARE(dialog.numberEntry()->value(), 9);
    dialog.reject();
    QVERIFY(dialog.isCancelled());
}

QTEST_MAIN(tst_frmNewAction)
#include "tst_frmNewAction.moc"
