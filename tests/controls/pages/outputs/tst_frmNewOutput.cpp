/*
 * Checks the number dialog of a new output statement: it proposes the lowest free number, refuses
 * one in use, keeps entries within its limits and cannot be left with Escape. Every run builds its
 * own fixture with an account and a message box service. Two tests run the dialog modally and
 * finish it from a callback; the others call load() themselves and drive it without showing it.
 */
#include "OutputPageFixture.h"

#include "controls/inputs/NumberTranslator.h"
#include "controls/pages/outputs/frmNewOutput.h"

#include <QPushButton>
#include <QtTest>

// The number dialog of a new output statement over a real account.
class tst_frmNewOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }
    void proposesTheLowestFreeNumber_data();
    void proposesTheLowestFreeNumber();
    void takenNumberKeepsItOpen();
    void numbersAreKeptInTheRange();
    void noCancel();
};

void tst_frmNewOutput::proposesTheLowestFreeNumber_data()
{
    QTest::addColumn<QList<int>>("statements");
    QTest::addColumn<int>("proposal");
    QTest::newRow("1, 2, 4") << QList<int> { 1, 2, 4 } << 3;
    QTest::newRow("1 to 3") << QList<int> { 1, 2, 3 } << 4;
    QTest::newRow("none") << QList<int> {} << 1;
    // The search starts at the minimum, so a gap before the first statement counts too and gives
    // 1.
    QTest::newRow("2 and 3") << QList<int> { 2, 3 } << 1;
}

void tst_frmNewOutput::proposesTheLowestFreeNumber()
{
    QFETCH(QList<int>, statements);
    QFETCH(int, proposal);
    AccountFixture::Limits limits;
    limits.outputStatements = 4;
    OutputPageFixture fixture(limits);
    // Leaves the account with the numbers of the data row, for example 1, 2 and 4, whose gap is 3.
    fixture.keepStatements(QSet<int>(statements.begin(), statements.end()));
    RecordSet *rows = fixture.source->OutputStatement();
    // An empty record set has no row to mark, so NoBookmark stands in and the comparison at the
    // end is left out.
    const RecordSet::Bookmark before = rows->recordCount() ? rows->bookmark() : RecordSet::NoBookmark;

    frmNewOutput dialog;
    dialog.setMinOutputNumber(1);
    dialog.setMaxOutputNumber(4);
    dialog.setOutputRecordset(rows);
    QCOMPARE(dialog.windowTitle(), QStringLiteral(" New Output Number"));
    // Has to be registered before exec(), which blocks until the dialog closes. Calling ok()
    // without touching the entry accepts the proposal.
    whenModal<frmNewOutput>([](frmNewOutput *shown) { shown->ok(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.newOutput(), proposal);
    QVERIFY(fixture.boxes->texts().isEmpty());
    // The caller's record set stays where it was.
    if (before != RecordSet::NoBookmark)
        QCOMPARE(rows->bookmark(), before);
}

void tst_frmNewOutput::takenNumberKeepsItOpen()
{
    OutputPageFixture fixture;
    frmNewOutput dialog;
    dialog.setMinOutputNumber(1);
    dialog.setMaxOutputNumber(5);
    dialog.setOutputRecordset(fixture.source->OutputStatement());
    dialog.load();
    // The default account already holds statements 1 and 2, which is why 3 is proposed here and 2
    // collides below.
    QCOMPARE(dialog.numberEntry()->value(), 3);
    // The dialog is never shown in this test, so the accepted signal tells whether ok() closed it.
    QSignalSpy accepted(&dialog, &QDialog::accepted);

    dialog.numberEntry()->setValue(2);
    dialog.ok();
    QCOMPARE(accepted.count(), 0);
    QCOMPARE(fixture.boxes->texts(), QStringList { "Output number 2 has already been assigned." });
    QCOMPARE(fixture.boxes->last().icon(), MessageBoxService::Exclamation);
    QCOMPARE(fixture.boxes->last().buttons(), MessageBoxService::OkOnly);

    dialog.numberEntry()->setValue(4);
    dialog.ok();
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.newOutput(), 4);
}

void tst_frmNewOutput::numbersAreKeptInTheRange()
{
    OutputPageFixture fixture;
    frmNewOutput dialog;
    dialog.setMinOutputNumber(1);
    dialog.setMaxOutputNumber(5);
    dialog.setOutputRecordset(fixture.source->OutputStatement());
    dialog.load();
    // Values outside 1 to 5 are pulled to the nearer limit: 300 becomes 5 and 0 becomes 1.
    dialog.numberEntry()->setValue(300);
    QCOMPARE(dialog.numberEntry()->value(), 5);
    dialog.numberEntry()->setValue(0);
    QCOMPARE(dialog.numberEntry()->value(), 1);
}

void tst_frmNewOutput::noCancel()
{
    OutputPageFixture fixture;
    frmNewOutput dialog;
    dialog.setMinOutputNumber(1);
    dialog.setMaxOutputNumber(5);
    dialog.setOutputRecordset(fixture.source->OutputStatement());
    whenModal<frmNewOutput>([](frmNewOutput *shown) {
        // Escape rejects a plain QDialog; here the dialog must stay visible with the focus on its
        // OK button, so that ok() is what ends exec().
        QTest::keyClick(shown, Qt::Key_Escape);
        QVERIFY(shown->isVisible());
        // The cast gives both arguments the same pointer type, which QCOMPARE needs.
        QCOMPARE(shown->focusWidget(), static_cast<QWidget *>(shown->okButton()));
        shown->ok();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.newOutput(), 3);
}

QTEST_MAIN(tst_frmNewOutput)
#include "tst_frmNewOutput.moc"
