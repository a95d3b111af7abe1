/*
 * Feeds typed ids to the two bus-id dialogs and checks the id, the dialog result and the message
 * shown. Tests set the text box and call add() or cancel() directly, so no dialog is run modally.
 * frmNewBusID returns a number, with 0 for none, while frmNewBusText returns six upper-case hex
 * digits and the lowest free index in the rows it is given. The text dialog therefore needs its
 * record set and maximum index before add(). Message boxes go to a scripted service, which must be
 * created before the dialog speaks.
 */
#include "controls/inputs/frmNewBusID.h"
#include "controls/inputs/frmNewBusText.h"
#include "platform/db/DbConnection.h"
#include "platform/db/RecordSet.h"
#include "support/ScriptedMessageBoxService.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace
{
// Stands alone as the message for an empty entry, and follows "<typed> is invalid." for a number
// outside the limits.
const QString Range = QStringLiteral("Valid ID's are between 256 and 16777215.");
}

// Both bus-id dialogs: the entry check, and the text dialog's duplicate test
// and free index over a real bus-text table.
class tst_frmNewBusID : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entry_data();
    void entry();
    void cancelNeedsNoValidEntry();
    void busText_data();
    void busText();
    void busTextDuplicateStaysOpen();
};

void tst_frmNewBusID::entry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("id"); // 0: refused
    QTest::addColumn<QString>("message"); // frmNewBusID's text

    const QString chars = QStringLiteral("0-9 are the only valid charicters for device ID's");
    // The limits are 0x100 and 0xFFFFFF, so an accepted id fits in six hex digits.
    QTest::newRow("lowest") << "256" << 256 << QString();
    QTest::newRow("highest") << "16777215" << 16777215 << QString();
    QTest::newRow("leading zeros") << "00000300" << 300 << QString();
    QTest::newRow("below") << "255" << 0 << QStringLiteral("255 is invalid.\r") + Range;
    QTest::newRow("above") << "16777216" << 0 << QStringLiteral("16777216 is invalid.\r") + Range;
    QTest::newRow("empty") << "" << 0 << Range;
    // A minus sign passes the character check and fails on range, whereas a plus sign or a blank
    // is refused as a character. The two cases therefore give different messages.
    QTest::newRow("negative") << "-300" << 0 << QStringLiteral("-300 is invalid.\r") + Range;
    QTest::newRow("plus sign") << "+300" << 0 << chars;
    QTest::newRow("leading blank") << " 300" << 0 << chars;
    // Read as a floating-point number this would be 300000, which is in range, so the character
    // check has to refuse it.
    QTest::newRow("exponent") << "3e5" << 0 << chars;
    QTest::newRow("decimal point") << "300.0" << 0 << chars;
    QTest::newRow("letter") << "30A" << 0 << chars;
}

void tst_frmNewBusID::entry()
{
    QFETCH(QString, typed);
    QFETCH(int, id);
    QFETCH(QString, message);
    ScriptedMessageBoxService boxes;
    frmNewBusID dialog;
    dialog.textBox()->setText(typed);
    dialog.add();
    QCOMPARE(dialog.id(), id);
    // A QDialog's result is Rejected until it is accepted, so for a refused entry this proves that
    // add() did not accept, not that the dialog closed.
    QCOMPARE(dialog.result(), id ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (message.isEmpty()) {
        QVERIFY(boxes.texts().isEmpty());
    } else {
        QCOMPARE(boxes.texts(), QStringList { message });
        QCOMPARE(boxes.last().title, QStringLiteral("ERROR"));
        QCOMPARE(boxes.last().buttons(), MessageBoxService::OkOnly);
    }
}

void tst_frmNewBusID::cancelNeedsNoValidEntry()
{
    ScriptedMessageBoxService boxes;
    frmNewBusID dialog;
    // The entry is valid on purpose: the id of 0 must come from cancelling and not from a failed
    // check.
    dialog.textBox()->setText(QStringLiteral("300"));
    dialog.cancel();
    QCOMPARE(dialog.id(), 0);
    QVERIFY(boxes.texts().isEmpty());
    QCOMPARE(dialog.textBox()->maxLength(), 8);
}

void tst_frmNewBusID::busText_data()
{
    QTest::addColumn<QList<int>>("usedIndexes");
    QTest::addColumn<int>("maxIndex");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("index");
    // 300 is 0x12C, padded to 00012C. With no rows the first index, 1, is free.
    QTest::newRow("no rows") << QList<int> {} << 4 << "300"
                             << "00012C" << 1;
    QTest::newRow("gap at 3") << QList<int> { 1, 2, 4 } << 4 << "00000300"
                              << "00012C" << 3;
    // With indexes 1 to 4 all taken, the id is still returned (4096 is 0x1000) but the index is 0.
    // A caller must check the index as well as the id.
    QTest::newRow("all used") << QList<int> { 1, 2, 3, 4 } << 4 << "4096"
                              << "001000" << 0;
    QTest::newRow("refused entry") << QList<int> {} << 4 << "12x"
                                   << "" << 0;
}

void tst_frmNewBusID::busText()
{
    QFETCH(QList<int>, usedIndexes);
    QFETCH(int, maxIndex);
    QFETCH(QString, typed);
    QFETCH(QString, id);
    QFETCH(int, index);

    // Locals are destroyed in reverse order: the dialog before the rows it points to, then the
    // connection, and last the folder that holds the database file.
    QTemporaryDir dir;
    ConnectionInfo info;
    info.databasePath = dir.filePath(QStringLiteral("text.db"));
    DbConnection db = DbConnection::open(info);
    db.exec(QStringLiteral(
        "CREATE TABLE \"tblBusModuleText\" (\"Index\" INTEGER PRIMARY KEY, \"DeviceID\" TEXT)"));
    // Row i gets the id 0x200 + i, so index 3 holds 000203. None of these equals a typed 300 or
    // 4096, which keeps the duplicate test out of these cases.
    for (int i : usedIndexes)
        db.exec(QStringLiteral("INSERT INTO \"tblBusModuleText\" VALUES (?, ?)"),
            { i, QStringLiteral("%1").arg(0x200 + i, 6, 16, QLatin1Char('0')).toUpper() });
    RecordSet texts;
    texts.open(
        db, QStringLiteral("SELECT * FROM \"tblBusModuleText\""), {}, QStringLiteral("tblBusModuleText"));

    ScriptedMessageBoxService boxes;
    frmNewBusText dialog;
    QCOMPARE(dialog.index(), 0);
    dialog.setBusTextRecordSet(&texts);
    dialog.setMaxIndex(maxIndex);
    dialog.textBox()->setText(typed);
    dialog.add();
    QCOMPARE(dialog.id(), id);
    QCOMPARE(dialog.index(), index);
    if (id.isEmpty())
        QCOMPARE(boxes.texts(),
            QStringList { QStringLiteral("0-9 are the only valid characters for device ID's") });
    // The dialog writes nothing and leaves the caller's rows as they were.
    QVERIFY(!texts.hasPendingChanges());
    QCOMPARE(texts.recordCount(), usedIndexes.size());
}

void tst_frmNewBusID::busTextDuplicateStaysOpen()
{
    QTemporaryDir dir;
    ConnectionInfo info;
    info.databasePath = dir.filePath(QStringLiteral("text.db"));
    DbConnection db = DbConnection::open(info);
    db.exec(QStringLiteral(
        "CREATE TABLE \"tblBusModuleText\" (\"Index\" INTEGER PRIMARY KEY, \"DeviceID\" TEXT)"));
    // The table holds hex and the operator types decimal: 00012C matches a typed 300 only after
    // conversion.
    db.exec(QStringLiteral("INSERT INTO \"tblBusModuleText\" VALUES (1, '00012C')"));
    RecordSet texts;
    texts.open(
        db, QStringLiteral("SELECT * FROM \"tblBusModuleText\""), {}, QStringLiteral("tblBusModuleText"));

    ScriptedMessageBoxService boxes;
    frmNewBusText dialog;
    dialog.setBusTextRecordSet(&texts);
    dialog.setMaxIndex(8);
    dialog.textBox()->setText(QStringLiteral("300"));
    dialog.add();
    QCOMPARE(boxes.texts(), QStringList { QStringLiteral("Device 300 already has text programmed!") });
    QCOMPARE(boxes.last().title, QStringLiteral("Error"));
    QCOMPARE(dialog.id(), QString());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Another entry is taken.
    dialog.textBox()->setText(QStringLiteral("301"));
    // The same dialog is used again, so the refusal must leave nothing behind. 301 is 0x12D, and
    // index 2 is the first free one because the stored row has 1.
    dialog.add();
    QCOMPARE(dialog.id(), QStringLiteral("00012D"));
    QCOMPARE(dialog.index(), 2);
}

QTEST_MAIN(tst_frmNewBusID)
#include "tst_frmNewBusID.moc"
