/*
 * Checks how the hardware id dialog turns a hex id into a device, page, input or analog address,
 * and which group and sensitivity it hands back. The tests give a dialog its data source, hardware
 * type, id, device type, group and sensitivity, and call load() before reading the widgets. One
 * ZoneHost with two modules serves the whole run, since each row's input goes in through the
 * dialog's setters and not through the tables. The id check at the end needs neither a dialog nor
 * the host.
 */
#include "ZoneHost.h"
#include "controls/pages/zones/frmHWID.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

namespace
{
using Row = ZoneHost::Row;

// The unit number is what a hardware id refers to, while deviceId is the hex text shown as a
// decimal in the device list: 00012C becomes 00000300.
Row module(int unit, const QString &deviceId, int byte1, int byte2 = 0, int byte3 = 0, int inputs = 0)
{
    return Row { { "FamilyType", 2 }, { "UnitNumber", unit }, { "BusNumber", 0 }, { "DeviceId", deviceId },
        { "Partition", 1 }, { "CapabilityByte1", byte1 }, { "CapabilityByte2", byte2 },
        { "CapabilityByte3", byte3 }, { "CapabilityByte4", 0 }, { "NumberInputs", inputs },
        { "NumberRelayOutputs", 0 }, { "TouchPadBrightness", 0 } };
}
} // namespace

// The hardware id dialog over an account with an 8-input module (unit 1)
// and an analog loop module (unit 2).
class tst_frmHWID : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        m_host = std::make_unique<ZoneHost>();
        // Unit 1 offers 8 inputs and has 0 in capability byte 1; unit 2 has 32 there and no
        // inputs. The analog rows depend on this difference.
        m_host->replaceRows(m_host->source.BusModules(),
            { module(1, "00012C", 0, 128, 0, 8), module(2, "000190", 32, 0, 0, 0) });
    }
    void cleanupTestCase() { m_host.reset(); }
    void decoding_data();
    void decoding();
    void okAndCancel_data();
    void okAndCancel();
    void malformedIdsAreTold_data();
    void malformedIdsAreTold();

private:
    std::unique_ptr<ZoneHost> m_host;
};

// Each row pairs the values given to the dialog with what its widgets must show after load().
// Hidden widgets have their own markers, an empty text or -1, so one column covers both visibility
// and content.
void tst_frmHWID::decoding_data()
{
    QTest::addColumn<int>("hwType");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<int>("sensitivity");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("page"); // empty: the page box is hidden
    QTest::addColumn<int>("input"); // option selected, -1 hidden
    QTest::addColumn<QString>("address"); // empty: hidden
    QTest::addColumn<QString>("analogKind"); // "Smoke", "Input" or empty
    QTest::addColumn<QStringList>("sensitivities");
    QTest::addColumn<QString>("chosenSensitivity");
    QTest::addColumn<bool>("groupShown");
    QTest::newRow("000007 panel smoke") << 1 << "000007" << 0 << 0 << "Panel Smoke"
                                        << "" << -1 << ""
                                        << "" << QStringList {} << "" << false;
    QTest::newRow("000020 panel NAC") << 1 << "000020" << 0 << 0 << "Panel NAC"
                                      << "" << -1 << ""
                                      << "" << QStringList {} << "" << false;
    // An id without an entry in the list must give "Unknown" and not the nearest panel input.
    QTest::newRow("00001A has no entry") << 1 << "00001A" << 0 << 0 << "Unknown"
                                         << "" << -1 << ""
                                         << "" << QStringList {} << "" << false;
    QTest::newRow("000009 card 1 input 2") << 1 << "000009" << 0 << 0 << "Dockett 1 input 2"
                                           << "" << -1 << ""
                                           << "" << QStringList {} << "" << false;
    // The fourth digit from the right is the unit: 1 in 00110B leads to module 1, whose DeviceId
    // is 300.
    QTest::newRow("00110B module input") << 1 << "00110B" << 0 << 0 << "00000300 - 8z input"
                                         << "2" << 3 << ""
                                         << "" << QStringList {} << "" << false;
    // Differs from the row above only in the unit digit, 9, which no module has. The device
    // becomes "Unknown", yet page 2 and input 3 are still decoded.
    QTest::newRow("00910B unknown unit") << 1 << "00910B" << 0 << 0 << "Unknown"
                                         << "2" << 3 << ""
                                         << "" << QStringList {} << "" << false;
    QTest::newRow("empty id is 00000") << 1 << "" << 0 << 0 << "GIO 1"
                                       << "" << -1 << ""
                                       << "" << QStringList {} << "" << false;
    // Unit 2, then hex 069, which is 105: shown as analog input 5. In the rows below, hex 012 is
    // 18 and is shown as smoke head 18. An analog input offers no sensitivities and no group.
    QTest::newRow("002069 analog input") << 2 << "002069" << 3 << 9 << "00000400 - Analog addressable smoke"
                                         << "" << -1 << "5"
                                         << "Input" << QStringList {} << "" << false;
    const QStringList type3 { "1.00", "1.20", "1.33", "1.50", "1.75", "2.00", "2.20", "2.50", "2.90",
        "3.60" };
    // Code 9 selects 1.50, the fourth entry of the list for device type 3.
    QTest::newRow("002012 photo, 1.50") << 2 << "002012" << 3 << 9 << "00000400 - Analog addressable smoke"
                                        << "" << -1 << "18"
                                        << "Smoke" << type3 << "1.50" << true;
    // Code 2 belongs to no entry of this list, so the first one, 1.00, is selected.
    QTest::newRow("002012 photo, code not offered")
        << 2 << "002012" << 3 << 2 << "00000400 - Analog addressable smoke"
        << "" << -1 << "18"
        << "Smoke" << type3 << "1.00" << true;
    // Device type 5 brings a shorter list and hides the group. Code 12 selects 2.20, the third
    // entry, so a code is not a plain offset into whichever list is shown.
    QTest::newRow("002012 omni") << 2 << "002012" << 5 << 12 << "00000400 - Analog addressable smoke"
                                 << "" << -1 << "18"
                                 << "Smoke" << QStringList { ".80", "1.50", "2.20", "2.90", "3.60" } << "2.20"
                                 << false;
    // Unit 1 exists but is not a loop module, so hardware type 2 does not list it. Address and
    // sensitivity do not depend on the device being found.
    QTest::newRow("analog lists only loop modules") << 2 << "001012" << 3 << 9 << "Unknown"
                                                    << "" << -1 << "18"
                                                    << "Smoke" << type3 << "1.50" << true;
}

// The dialog is not shown, so isVisible() would be false for every child. isHidden() reports only
// what was hidden explicitly, which is why the checks use it.
void tst_frmHWID::decoding()
{
    QFETCH(int, hwType);
    QFETCH(QString, id);
    QFETCH(int, deviceType);
    QFETCH(int, sensitivity);
    QFETCH(QString, device);
    QFETCH(QString, page);
    QFETCH(int, input);
    QFETCH(QString, address);
    QFETCH(QString, analogKind);
    QFETCH(QStringList, sensitivities);
    QFETCH(QString, chosenSensitivity);
    QFETCH(bool, groupShown);
    frmHWID dialog;
    dialog.setDataSource(&m_host->source);
    dialog.setHWType(hwType);
    dialog.setId(id);
    dialog.setDeviceType(deviceType);
    dialog.setGroup(7);
    dialog.setSensitivity(sensitivity);
    dialog.load();
    QCOMPARE(dialog.device()->currentText(), device);
    QCOMPARE(!dialog.inputPage()->isHidden() ? dialog.inputPage()->text() : QString(), page);
    QCOMPARE(!dialog.inputFrame()->isHidden() ? dialog.selectedInput() : -1, input);
    QCOMPARE(!dialog.analogAddress()->isHidden() ? dialog.analogAddress()->text() : QString(), address);
    QCOMPARE(dialog.analogFrame()->isHidden() ? QString()
            : dialog.isSmokeSelected()        ? "Smoke"
                                              : "Input",
        analogKind);
    QStringList offered;
    // A hidden list counts as offering nothing, whatever entries it may still hold.
    if (!dialog.sensitivityList()->isHidden()) {
        for (int i = 0; i < dialog.sensitivityList()->count(); ++i)
            offered << dialog.sensitivityList()->itemText(i);
    }
    QCOMPARE(offered, sensitivities);
    QCOMPARE(dialog.sensitivityList()->isHidden() ? QString() : dialog.sensitivityList()->currentText(),
        chosenSensitivity);
    QCOMPARE(!dialog.groupField()->isHidden(), groupShown);
    QVERIFY(!dialog.isCancelled());
    // The on-board inputs are offered to hardwired zones only.
    QCOMPARE(dialog.device()->findText("Panel NAC") >= 0, hwType != 2);
}

// The groupField column is what the user enters, the group column what the dialog must return; 7
// and 6 are the group and sensitivity given beforehand. For the photo head, index 2 is 1.33 and
// returns code 8.
void tst_frmHWID::okAndCancel_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<int>("groupField");
    QTest::addColumn<int>("chosen"); // index in the sensitivity list
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("sensitivity");
    QTest::newRow("photo head") << "002012" << 3 << 12 << 2 << 12 << 8;
    // The group field is hidden for this type, so 40 is not entered and the given 7 comes back.
    // Index 1 is 1.50 here and returns 9, the same code that selects 1.50 in the longer list.
    QTest::newRow("omni head keeps the group given") << "002012" << 5 << 40 << 1 << 7 << 9;
    // Here the given 7 and 6 are not kept: ok() replaces both with 0.
    QTest::newRow("analog input gives 0 and 0") << "002069" << 3 << 12 << 0 << 0 << 0;
    QTest::newRow("thermal gives 0 and 0") << "002012" << 1 << 12 << 0 << 0 << 0;
}

// Runs each row twice, once through ok() and once through cancel(), with a separate dialog for
// each so that no result carries over.
void tst_frmHWID::okAndCancel()
{
    QFETCH(QString, id);
    QFETCH(int, deviceType);
    QFETCH(int, groupField);
    QFETCH(int, chosen);
    QFETCH(int, group);
    QFETCH(int, sensitivity);
    frmHWID dialog;
    dialog.setDataSource(&m_host->source);
    dialog.setHWType(2);
    dialog.setId(id);
    dialog.setDeviceType(deviceType);
    dialog.setGroup(7);
    dialog.setSensitivity(6);
    dialog.load();
    // A user could not type into a hidden field, so the value is entered only where the field is
    // offered.
    if (!dialog.groupField()->isHidden())
        dialog.groupField()->setValue(groupField);
    dialog.sensitivityList()->setCurrentIndex(chosen);
    dialog.ok();
    QVERIFY(!dialog.isCancelled());
    QCOMPARE(dialog.group(), group);
    QCOMPARE(dialog.sensitivity(), sensitivity);

    // cancel() must leave the given 7 and 6 untouched, even for the head types where ok() would
    // return 0 and 0.
    frmHWID cancelled;
    cancelled.setDataSource(&m_host->source);
    cancelled.setHWType(2);
    cancelled.setId(id);
    cancelled.setDeviceType(deviceType);
    cancelled.setGroup(7);
    cancelled.setSensitivity(6);
    cancelled.load();
    cancelled.cancel();
    QVERIFY(cancelled.isCancelled());
    QCOMPARE(cancelled.group(), 7);
    QCOMPARE(cancelled.sensitivity(), 6);
}

// Hex digits of either case are readable; a letter past F or a blank between digits is not. The
// empty id counts as readable, in line with decoding(), where it is taken as zero and gives "GIO
// 1".
void tst_frmHWID::malformedIdsAreTold_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("readable");
    QTest::newRow("six digits") << "00110B" << true;
    QTest::newRow("lower case") << "00110b" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("a letter past F") << "0011G0" << false;
    QTest::newRow("blanks") << "00 10B" << false;
}

void tst_frmHWID::malformedIdsAreTold()
{
    QFETCH(QString, id);
    QFETCH(bool, readable);
    // isReadable() is called on the class, so an id can be checked before a dialog is created.
    QCOMPARE(frmHWID::isReadable(id), readable);
}

QTEST_MAIN(tst_frmHWID)
#include "tst_frmHWID.moc"
