/*
 * Checks the dialog that picks a number for a new user code: the number it proposes, its refusal
 * of a taken one, and its results for OK, cancel and Escape. newUserId() carries the outcome: -1
 * while nothing is settled, 0 after cancelling, otherwise the accepted number. Tests that need
 * rows build their own ZoneHost, then give the dialog the record set, the minimum and the maximum.
 * The dialog also acts on that record set when it is destroyed, which the last test covers.
 */
#include "ZoneHost.h"
#include "controls/pages/zones/frmNewUserCode.h"
#include "support/ScriptedMessageBoxService.h"

#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

// The new-user-number dialog over an account's access-code rows.
class tst_frmNewUserCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }
    void proposal_data();
    void proposal();
    void takenNumberIsRefused();
    void cancelAndEnter();
    void releaseSortsTheRowsAgain();
};

// The proposal is the lowest free number from the minimum upwards. With 0 to 5, 7 and 9 taken and
// a minimum of 4, the numbers 4 and 5 are passed over and 6 is proposed.
void tst_frmNewUserCode::proposal_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("proposed");
    QTest::newRow("gap after the fixed codes") << QList<int> { 0, 1, 2, 3, 5 } << 4 << 19 << 4;
    QTest::newRow("lowest gap") << QList<int> { 0, 1, 2, 3, 4, 5, 7, 9 } << 4 << 19 << 6;
    QTest::newRow("only fixed codes") << QList<int> { 0, 1, 2 } << 3 << 19 << 3;
    // Row order must not matter: 4, 5 and 6 are taken, though not in sequence, so the answer is 7.
    QTest::newRow("rows out of order") << QList<int> { 6, 0, 4, 1, 5 } << 4 << 19 << 7;
    // With no gap left the maximum is proposed although it is taken; ok() is what refuses a taken
    // number.
    QTest::newRow("every number taken: the maximum") << QList<int> { 0, 1, 2, 3, 4, 5 } << 4 << 5 << 5;
}

void tst_frmNewUserCode::proposal()
{
    QFETCH(QList<int>, ids);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, proposed);
    ZoneHost host;
    QList<ZoneHost::Row> rows;
    for (int id : ids)
        rows << ZoneHost::Row { { "Id", id }, { "PartitionNumber", 1 } };
    host.replaceRows(host.source.AccessCode(), rows);
    frmNewUserCode dialog;
    QCOMPARE(dialog.newUserId(), -1);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Visual Effects"));
    dialog.setAccessCodeRecordset(host.source.AccessCode());
    dialog.setMinimumUserId(minimum);
    dialog.setMaximumUserId(maximum);
    QCOMPARE(dialog.userNumber()->minimum(), minimum);
    QCOMPARE(dialog.userNumber()->maximum(), maximum);
    QCOMPARE(dialog.userNumber()->value(), proposed);
}

// A refusal leaves the dialog usable: after the message for 7, newUserId() is still -1, and the
// same dialog then accepts 8.
void tst_frmNewUserCode::takenNumberIsRefused()
{
    ZoneHost host;
    host.replaceRows(
        host.source.AccessCode(), { ZoneHost::Row { { "Id", 0 } }, ZoneHost::Row { { "Id", 7 } } });
    RecordSet *codes = host.source.AccessCode();
    // A descending sort, as a grid might have set, shows whether the dialog's search for the
    // number disturbs it.
    codes->setSort(QStringLiteral("Id DESC"));
    frmNewUserCode dialog;
    dialog.setAccessCodeRecordset(codes);
    dialog.setMinimumUserId(4);
    dialog.setMaximumUserId(19);
    ScriptedMessageBoxService boxes;
    dialog.userNumber()->setValue(7);
    dialog.ok();
    QCOMPARE(boxes.texts(), QStringList { "Error # 300:  User number 7 has already been asigned a code." });
    QCOMPARE(boxes.last().icon(), MessageBoxService::Exclamation);
    QCOMPARE(dialog.newUserId(), -1);
    dialog.userNumber()->setValue(8);
    dialog.ok();
    QCOMPARE(dialog.newUserId(), 8);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The grid's record set keeps its sort.
    QCOMPARE(codes->sort(), QStringLiteral("Id DESC"));
}

// Cancel is the default button, so Enter cancels instead of accepting the proposed number. Neither
// cancel() nor reject() needs a record set.
void tst_frmNewUserCode::cancelAndEnter()
{
    frmNewUserCode dialog;
    auto *cancel = dialog.findChild<QPushButton *>("cmdCancel");
    QVERIFY(cancel && cancel->isDefault());
    dialog.cancel();
    QCOMPARE(dialog.newUserId(), 0);
    frmNewUserCode escaped;
    // reject() is what QDialog calls on Escape, so it has to give 0 just as cancel() does.
    escaped.reject();
    QCOMPARE(escaped.newUserId(), 0);
}

// Destroying the dialog puts a row added in the meantime into its sorted place. The inner block
// exists to trigger that destruction between the two order checks.
void tst_frmNewUserCode::releaseSortsTheRowsAgain()
{
    ZoneHost host;
    host.replaceRows(host.source.AccessCode(),
        { ZoneHost::Row { { "Id", 0 } }, ZoneHost::Row { { "Id", 4 } }, ZoneHost::Row { { "Id", 9 } } });
    RecordSet *codes = host.source.AccessCode();
    codes->setSort(QStringLiteral("Id DESC"));
    // Reads the rows by position, so the result is the order the record set presents at the moment
    // of the call.
    const auto order = [codes] {
        QList<int> ids;
        for (int r = 0; r < codes->recordCount(); ++r)
            ids << codes->row(r).value(QStringLiteral("Id")).toInt();
        return ids;
    };
    {
        frmNewUserCode dialog;
        dialog.setAccessCodeRecordset(codes);
        dialog.setMinimumUserId(1);
        dialog.setMaximumUserId(19);
        dialog.userNumber()->setValue(7);
        dialog.ok();
        QCOMPARE(dialog.newUserId(), 7);
        codes->addNew();
        codes->setValue(QStringLiteral("Id"), 7);
        // Added while the dialog is open: at the end, until the dialog is released.
        QCOMPARE(order(), (QList<int> { 9, 4, 0, 7 }));
    }
    QCOMPARE(order(), (QList<int> { 9, 7, 4, 0 }));
    QCOMPARE(codes->sort(), QStringLiteral("Id DESC"));
    // The re-sort must leave the added row current, so that a caller can go on filling it in.
    QCOMPARE(codes->value(QStringLiteral("Id")).toInt(), 7);
    // A record set released before the dialog is left alone.
    auto dialog = std::make_unique<frmNewUserCode>();
    {
        ZoneHost other;
        dialog->setAccessCodeRecordset(other.source.AccessCode());
    }
    // The host is gone by now, so this passes only if the dialog notices that its record set no
    // longer exists.
    dialog.reset();
}

QTEST_MAIN(tst_frmNewUserCode)
#include "tst_frmNewUserCode.moc"
