/*
 * Checks the buddy dialog against a test account: which bus devices its transmit list offers, how
 * stored hex ids appear as eight-digit decimals, and what is written back on closing. init()
 * builds a new ZoneHost before each test or data row, because the tests change the System record
 * and closeDialog() writes to it. A test sets its System column where it needs one, hands the data
 * source to a dialog, then drives or reads the widgets. Where writing matters, it closes the
 * dialog and reads the column back.
 */
#include "ZoneHost.h"
#include "controls/inputs/frmNewBusID.h"
#include "controls/pages/PageRowModel.h"
#include "controls/pages/zones/frmBuddy.h"
#include "support/ScriptedMessageBoxService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

namespace
{
using Row = ZoneHost::Row;

// Capability byte 2 is what separates the modules here. 140 is 128 + 8 + 4, so bits 3 and 2 are
// set; 4 is bit 2 alone; 192 is 128 + 64 and has neither, which keeps that module out of the
// transmit list.
Row module(int unit, const QString &deviceId, int byte2)
{
    return Row { { "FamilyType", 2 }, { "UnitNumber", unit }, { "BusNumber", 0 }, { "DeviceId", deviceId },
        { "Partition", 1 }, { "CapabilityByte1", 0 }, { "CapabilityByte2", byte2 }, { "CapabilityByte3", 0 },
        { "CapabilityByte4", 0 }, { "NumberInputs", 0 }, { "NumberRelayOutputs", 0 },
        { "TouchPadBrightness", 0 } };
}

// Texts keep the order of the list, so comparing them also catches a moved or repeated entry.
QStringList entries(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// Chooses "Add ID" and answers the new-id dialog with typed (or cancels it).
void addId(frmBuddy &dialog, const std::optional<QString> &typed)
{
    // Registered before the choice is made, so the answer is already waiting when chooseDevice()
    // brings up the new-id dialog.
    ZoneHost::whenDialogOpens([typed](QDialog *open) {
        auto *form = qobject_cast<frmNewBusID *>(open);
        if (form && typed) {
            form->textBox()->setText(*typed);
            form->add();
        } else if (form) {
            form->cancel();
        } else {
            // A dialog of another type is closed, so that it cannot keep the test waiting.
            open->reject();
        }
    });
    const int index = dialog.transmitDevice()->findText(frmBuddy::addIdText());
    dialog.transmitDevice()->setCurrentIndex(index);
    // A programmatic setCurrentIndex() does not emit QComboBox::activated as a user's choice
    // would, so the choice is passed on by a direct call with the same index.
    dialog.chooseDevice(index);
}
} // namespace

// The buddy dialog over an account with a transmitting RF module (1000,
// bit 3), a device of bit 2 only (1200) and an automation module (1100, neither bit).
class tst_frmBuddy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, ahead of the first init(), so the requirement is dealt with before a ZoneHost is
    // built.
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }
    void init()
    {
        m_host = std::make_unique<ZoneHost>();
        m_host->replaceRows(m_host->source.BusModules(),
            { module(1, "0003E8", 140), module(2, "00044C", 192), module(3, "0004B0", 4) });
        // Sensor ids are hex text: 00012C is 300 and 011170 is 70000 (65536 + 4096 + 256 + 112),
        // the decimals that buddiesAreReadOnly() expects.
        m_host->replaceRows(m_host->source.Buddy(),
            { Row { { "SensorNumber", 1 }, { "PartitionNumber", 1 }, { "SensorID", "00012C" } },
                Row { { "SensorNumber", 2 }, { "PartitionNumber", 2 }, { "SensorID", "011170" } } });
    }
    void cleanup() { m_host.reset(); }
    void programmedDevice_data();
    void programmedDevice();
    void buddyTransmitId_data();
    void buddyTransmitId();
    void addIdTwice();
    void addIdCancelled();
    void buddiesAreReadOnly();

private:
    void setSystem(const QString &column, const QVariant &value)
    {
        ZoneHost::setColumns(m_host->source.System(), { { column, value } });
    }
    QVariant stored(const QString &column) { return m_host->source.System()->value(column); }
    std::unique_ptr<ZoneHost> m_host;
};

// The written column is what closeDialog() stores when the selection stays as loaded. Opening and
// closing is therefore not neutral: Null and 0000FF (255, below the limit of 256) both come back
// as FFFFFF.
void tst_frmBuddy::programmedDevice_data()
{
    QTest::addColumn<QVariant>("programmed");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("written");
    QTest::newRow("FFFFFF") << QVariant("FFFFFF") << "Not programmed"
                            << "FFFFFF";
    QTest::newRow("Null") << QVariant() << "Not programmed"
                          << "FFFFFF";
    QTest::newRow("below 256") << QVariant("0000FF") << "Not programmed"
                               << "FFFFFF";
    QTest::newRow("a listed module") << QVariant("0003E8") << "00001000 - RF transceiver"
                                     << "0003E8";
    QTest::newRow("a device not listed") << QVariant("0003E9") << "00001001 - Programmed device not listed"
                                         << "0003E9";
    // 00044C is 1100, which is in the module table but has neither capability bit. It is shown
    // like an id without a module, and closing still keeps it.
    QTest::newRow("a module that cannot transmit")
        << QVariant("00044C") << "00001100 - Programmed device not listed"
        << "00044C";
}

void tst_frmBuddy::programmedDevice()
{
    QFETCH(QVariant, programmed);
    QFETCH(QString, selected);
    QFETCH(QString, written);
    setSystem("BusTransmitDeviceId", programmed);
    frmBuddy dialog;
    dialog.setDataSource(&m_host->source);
    QStringList expected { "Not programmed", "00001000 - RF transceiver", "00001200 - Unknown device",
        "Add ID" };
    // An id that matches no listed device gets its own entry after "Add ID"; in the other rows the
    // four base entries must stand alone.
    if (selected.endsWith("not listed"))
        expected << selected;
    QCOMPARE(entries(dialog.transmitDevice()), expected);
    QCOMPARE(dialog.transmitDevice()->currentText(), selected);
    dialog.closeDialog();
    QCOMPARE(stored("BusTransmitDeviceId").toString(), written);
}

// Pins the limit from both sides: 0000FF is 255 and gives "Not Set", 000100 is 256 and is shown.
// Text that is not hex ends up like Null.
void tst_frmBuddy::buddyTransmitId_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("FFFFFF") << QVariant("FFFFFF") << "Not Set";
    QTest::newRow("0000FF") << QVariant("0000FF") << "Not Set";
    QTest::newRow("Null") << QVariant() << "Not Set";
    QTest::newRow("000100") << QVariant("000100") << "00000256";
    QTest::newRow("unreadable") << QVariant("XYZ") << "Not Set";
}

void tst_frmBuddy::buddyTransmitId()
{
    // This local hides the member function stored() for the rest of the method.
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    setSystem("BuddyTransmitId", stored);
    frmBuddy dialog;
    dialog.setDataSource(&m_host->source);
    QCOMPARE(dialog.transmitId()->text(), shown);
    QVERIFY(dialog.transmitId()->isReadOnly());
}

// A second added id takes the place of the first instead of joining it: after 70000 and then 300,
// only 300 is left behind "Add ID", and closing stores it as hex 00012C.
void tst_frmBuddy::addIdTwice()
{
    setSystem("BusTransmitDeviceId", "FFFFFF");
    frmBuddy dialog;
    dialog.setDataSource(&m_host->source);
    ScriptedMessageBoxService boxes;
    addId(dialog, QStringLiteral("70000"));
    QCOMPARE(dialog.transmitDevice()->currentText(), QStringLiteral("00070000 - Added Device"));
    addId(dialog, QStringLiteral("300"));
    // mid(3) skips "Not programmed" and the two listed modules.
    QCOMPARE(entries(dialog.transmitDevice()).mid(3), (QStringList { "Add ID", "00000300 - Added Device" }));
    QCOMPARE(dialog.transmitDevice()->currentText(), QStringLiteral("00000300 - Added Device"));
    dialog.closeDialog();
    QCOMPARE(stored("BusTransmitDeviceId").toString(), QStringLiteral("00012C"));
    QVERIFY(boxes.texts().isEmpty());
}

// Cancelling the new-id dialog does not bring back the earlier device. The selection drops from
// 1000 to "Not programmed", and closing then overwrites 0003E8 with FFFFFF.
void tst_frmBuddy::addIdCancelled()
{
    setSystem("BusTransmitDeviceId", "0003E8");
    frmBuddy dialog;
    dialog.setDataSource(&m_host->source);
    addId(dialog, std::nullopt);
    QCOMPARE(dialog.transmitDevice()->currentText(), QStringLiteral("Not programmed"));
    dialog.closeDialog();
    QCOMPARE(stored("BusTransmitDeviceId").toString(), QStringLiteral("FFFFFF"));
}

void tst_frmBuddy::buddiesAreReadOnly()
{
    frmBuddy dialog;
    dialog.setDataSource(&m_host->source);
    PageRowModel *model = dialog.model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("00000300"));
    QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("00070000"));
    // Both ways of editing are tried, since a model could hide the editable flag and still accept
    // setData().
    for (int column = 0; column < model->columnCount(); ++column) {
        QVERIFY(!(model->index(0, column).flags() & Qt::ItemIsEditable));
        QVERIFY(!model->setData(model->index(0, column), 9));
    }
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(tst_frmBuddy)
#include "tst_frmBuddy.moc"
