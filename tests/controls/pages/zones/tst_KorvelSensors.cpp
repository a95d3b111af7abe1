/*
 * Checks the zones page from the texts in its cells to the rows saved in the database. ZonePage
 * prepares the vocabulary, panel revision, partition count and zones before it shows the page,
 * since the offered lists depend on them. Entries go through the grid's model, which takes or
 * refuses them, then wait as pending edits until the grid or isValid() commits them to the record.
 * Message boxes are collected by a scripted service and dialogs answered by a handler set up
 * beforehand, so the tests run without an operator. Some tests save and read the account again to
 * see what was really stored.
 */
#include "ZoneHost.h"
#include "controls/pages/PageRowModel.h"
#include "controls/pages/zones/KorvelSensors.h"
#include "controls/pages/zones/frmHWID.h"
#include "support/ScriptedMessageBoxService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace
{
// Positions of the page's columns, used directly as model columns. The first seven run from 0 to
// 6; Floor, Message and Text are set by hand because columns the tests don't use lie between them.
enum Column { Zone, Partition, Type, HwRf, Id, DeviceType, BypassGroup, Floor = 14, Message = 16, Text = 17 };
using Row = ZoneHost::Row;

// Builds a complete zone from the few values a test cares about. Smoke group 4 and sensitivity 9
// are the starting values that the dialog and save tests later expect to find unchanged or
// replaced.
Row zone(int number, int sensorType, const QString &id, int deviceType = 0, int zoneFunction = 0)
{
    return Row { { "SensorNumber", number }, { "PartitionNumber", 1 }, { "Group", 1 },
        { "SensorType", sensorType }, { "SensorId", id }, { "DeviceType", deviceType },
        { "ZoneFunction", zoneFunction }, { "AnalogSmokeGroup", 4 }, { "AnalogSmokeSensitivity", 9 },
        { "Floor", 0 }, { "MessageNumber", 0 }, { "ZoneBypassGroup", 0 } };
}

struct ZonePage {
    explicit ZonePage(const QList<Row> &zones, int revision = 6, int partitions = 2)
    {
        // All of this has to be in place before show(): the texts need the vocabulary, and the
        // type, floor and partition lists follow the revision and the partition count.
        host.addVocabulary();
        ZoneHost::setColumns(host.source.Customer(), { { "PanelRevision", revision } });
        ZoneHost::setColumns(host.source.System(), { { "PartitionCount", partitions } });
        host.replaceRows(host.source.Sensor(), zones);
        page = qobject_cast<KorvelSensors *>(host.show(QStringLiteral("KorvelActiveX.KorvelSensors")));
        host.tab.show();
    }
    PageRowModel *model() const { return page->model(); }
    // Finds the row by zone number, as sorting and deleting change the row positions. Gives -1
    // when the zone is gone.
    int rowOf(int number) const
    {
        for (int r = 0; r < model()->rowCount(); ++r) {
            if (model()->rowValue(r, "SensorNumber").toInt() == number)
                return r;
        }
        return -1;
    }
    // The zone numbers in the order shown, so one comparison covers both a sort and which rows are
    // left.
    QList<int> zones() const
    {
        QList<int> result;
        for (int r = 0; r < model()->rowCount(); ++r)
            result << model()->rowValue(r, "SensorNumber").toInt();
        return result;
    }
    QStringList offered(int column) const
    {
        QStringList texts;
        for (const GridValueItem &item : model()->column(column).items)
            texts << item.text;
        return texts;
    }
    // Makes the first zone given the current one and selects exactly the zones listed. An empty
    // list clears the selection and leaves the current row where it is.
    void select(const QList<int> &numbers)
    {
        if (!numbers.isEmpty())
            model()->setCurrentRow(rowOf(numbers.first()));
        // Comes after the current row is set, so a selection made by that move is dropped too.
        page->grid()->clearSelection();
        for (int n : numbers)
            page->grid()->selectionModel()->select(
                model()->index(rowOf(n), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    ZoneHost host;
    KorvelSensors *page = nullptr;
};
} // namespace

class tst_KorvelSensors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }
    void deviceType_data();
    void deviceType();
    void hardwareIdShownAsStored_data();
    void hardwareIdShownAsStored();
    void listsByRevision_data();
    void listsByRevision();
    void partitionListFollowsPartitionMax();
    void bypassGroupEntries_data();
    void bypassGroupEntries();
    void zoneText();
    void refusedTextKeepsThePage();
    void hardwareIdDialog();
    void malformedHardwareId();
    void textHeaderSortsByZone();
    void deleteZones();
    void deleteWithoutASelectedRowDoesNothing_data();
    void deleteWithoutASelectedRowDoesNothing();
    void savedWithTheAccount();
};

void tst_KorvelSensors::deviceType_data()
{
    QTest::addColumn<int>("sensorType");
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<int>("zoneFunction");
    QTest::addColumn<QString>("shown");
    // The row names give device type and zone function. Sensor types 0 and 3 are read as radio, 1
    // as hardwired and 2 as analog, and the same device number means something else in each.
    QTest::newRow("radio 2/1") << 0 << 2 << 1 << "539 Smoke";
    QTest::newRow("radio 15/0") << 3 << 15 << 0 << "Handheld touchpad";
    // A radio pair without a text is shown as a number, while an analog type without one is shown
    // as "Unknown".
    QTest::newRow("radio 2/3 has no text") << 0 << 2 << 3 << "43";
    QTest::newRow("radio door") << 0 << 10 << 0 << "Door/window";
    QTest::newRow("analog 7") << 2 << 7 << 0 << "Unknown";
    QTest::newRow("analog photo") << 2 << 3 << 0 << "Photo smoke";
    QTest::newRow("analog monitor") << 2 << 9 << 0 << "Monitor sensor";
    // Device type 3 is a photo smoke sensor on an analog zone, but a hardwired zone shows "N/A" in
    // spite of it.
    QTest::newRow("hardwired") << 1 << 3 << 0 << "N/A";
}

void tst_KorvelSensors::deviceType()
{
    QFETCH(int, sensorType);
    QFETCH(int, deviceType);
    QFETCH(int, zoneFunction);
    QFETCH(QString, shown);
    // The two static functions are chained as the value passes from stored fields to text, so no
    // page is needed.
    QCOMPARE(KorvelSensors::deviceTypeText(KorvelSensors::deviceValue(sensorType, deviceType, zoneFunction)),
        shown);
}

void tst_KorvelSensors::hardwareIdShownAsStored_data()
{
    QTest::addColumn<int>("sensorType");
    QTest::addColumn<QString>("stored");
    // Hex digits that a decimal reading would turn into another number.
    QTest::newRow("hardwired bus 1") << 1 << "00110B";
    QTest::newRow("analog loop") << 2 << "002012";
    QTest::newRow("radio") << 0 << "A1B2C3";
    // An id such as this is shown as it stands, not replaced by a blank or a word.
    QTest::newRow("no id") << 3 << "FFFFFF";
    QTest::newRow("below a bus id") << 1 << "000001";
}

void tst_KorvelSensors::hardwareIdShownAsStored()
{
    QFETCH(int, sensorType);
    QFETCH(QString, stored);
    ZonePage p({ zone(4, sensorType, stored) });
    const QModelIndex cell = p.model()->index(0, Id);
    QCOMPARE(p.model()->headerData(Id, Qt::Horizontal).toString(), QStringLiteral("ID"));
    QCOMPARE(cell.data().toString(), stored);
    QVERIFY(!(p.model()->flags(cell) & Qt::ItemIsEditable));
    // Leaving the page must not rewrite the id: it is compared once after isValid() and once more
    // after a save.
    QVERIFY(p.page->isValid());
    QCOMPARE(p.model()->rowValue(0, "SensorId").toString(), stored);
    p.host.source.Update();
    // The fields of a row are joined by colons, so zone 4 with "00110B" reads "4:00110B". Leading
    // zeros must survive.
    QCOMPARE(ZoneHost::rowsAsText(p.host.reread()->Sensor(), { "SensorNumber", "SensorId" }),
        QStringList { QStringLiteral("4:") + stored });
}

void tst_KorvelSensors::listsByRevision_data()
{
    QTest::addColumn<int>("revision");
    QTest::addColumn<bool>("has36");
    QTest::addColumn<bool>("has72");
    QTest::addColumn<QString>("lastFloor");
    // The position of "Sub 1" in the floor list, not its text; listsByRevision() turns it into a
    // number.
    QTest::addColumn<QString>("firstSub");
    // In this revision the list has 30 entries, 0 to 29, with "Sub 1" at 21 and so "Sub 9" at 29.
    QTest::newRow("revision 2") << 2 << false << true << "Sub 9"
                                << "21";
    // From here on the list has 100 entries, with "Sub 1" at 91 and "Sub 9" at 99. This revision
    // offers neither type 36 nor 72.
    QTest::newRow("revision 4") << 4 << false << false << "Sub 9"
                                << "91";
    QTest::newRow("revision 6") << 6 << true << true << "Sub 9"
                                << "91";
}

void tst_KorvelSensors::listsByRevision()
{
    QFETCH(int, revision);
    QFETCH(bool, has36);
    QFETCH(bool, has72);
    QFETCH(QString, lastFloor);
    QFETCH(QString, firstSub);
    ZonePage p({ zone(1, 1, "000007") }, revision);
    const QStringList types = p.offered(Type);
    QCOMPARE(types.contains("36"), has36);
    QCOMPARE(types.contains("72"), has72);
    // These three hold for each revision tested: 31 and 83 are missing and 96 is there.
    QVERIFY(!types.contains("31") && !types.contains("83") && types.contains("96"));
    const QStringList floors = p.offered(Floor);
    // The short list goes up to and including revision 3.
    QCOMPARE(floors.size(), revision <= 3 ? 30 : 100);
    QCOMPARE(floors.last(), lastFloor);
    QCOMPARE(floors.at(firstSub.toInt()), QStringLiteral("Sub 1"));
    // A type the list lacks is refused.
    QVERIFY(!p.model()->setData(p.model()->index(0, Type), 31));
}

void tst_KorvelSensors::partitionListFollowsPartitionMax()
{
    ZonePage p({ zone(1, 1, "000007") }, 6, 4);
    QCOMPARE(p.offered(Partition), (QStringList { "1", "2", "3", "4" }));
    // 4 is the last partition offered and 5 the first one beyond it, so the refusal comes from the
    // list and not from a fixed limit.
    QVERIFY(!p.model()->setData(p.model()->index(0, Partition), 5));
    QVERIFY(p.model()->setData(p.model()->index(0, Partition), 4));
    // Takes over from the count in the System row, and the offered list follows at once, although
    // the zone has just been given partition 4.
    p.page->setPartitionMax(2);
    QCOMPARE(p.offered(Partition), (QStringList { "1", "2" }));
    // The limits are the System row's: bound, load-only.
    QCOMPARE(p.page->groupMax(), p.host.source.System()->value("ProgrammableOutputStatementCount").toInt());
}

void tst_KorvelSensors::bypassGroupEntries_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("refused");
    QTest::newRow("0") << "0" << 0 << false;
    // Blanks around the number are ignored, and 32 is the highest group allowed.
    QTest::newRow("32 with blanks") << " 32 " << 32 << false;
    // For a refused entry the expected value is 5, the one the zone starts with.
    QTest::newRow("33") << "33" << 5 << true;
    QTest::newRow("-1") << "-1" << 5 << true;
    // The entry is refused as a whole; it is not read as 1.
    QTest::newRow("a letter") << "1a" << 5 << true;
}

void tst_KorvelSensors::bypassGroupEntries()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(bool, refused);
    Row row = zone(1, 1, "000007");
    // Unlike 0 and 32, so an accepted entry is seen to change it and a refused one to leave it.
    row["ZoneBypassGroup"] = 5;
    ZonePage p({ row });
    ScriptedMessageBoxService boxes;
    QCOMPARE(p.model()->setData(p.model()->index(0, BypassGroup), typed), !refused);
    // Committing after a refusal must neither store anything nor show the message a second time.
    p.page->grid()->commitPendingEdit();
    QCOMPARE(p.model()->rowValue(0, "ZoneBypassGroup").toInt(), stored);
    // A refused group is told once, by the grid.
    QCOMPARE(boxes.texts(),
        refused ? QStringList { "The bypass group is a number from 0 to 32." } : QStringList());
}

void tst_KorvelSensors::zoneText()
{
    Row named = zone(2, 1, "000008");
    // Each word takes four digits. "FRONT DOOR " is 0A00 followed by 0B00, so "door front" further
    // down is stored as 0B000A00.
    named["SensorText"] = "0A000B00";
    Row empty = zone(1, 1, "000007");
    // A null text must appear as an empty cell, not as an error.
    empty["SensorText"] = QVariant();
    ZonePage p({ empty, named });
    QCOMPARE(p.model()->index(p.rowOf(1), Text).data().toString(), QString());
    // Words are shown in capitals with a blank after each, so the text ends in one. Typed text may
    // be in small letters and without that blank.
    QCOMPARE(p.model()->index(p.rowOf(2), Text).data().toString(), QStringLiteral("FRONT DOOR "));
    QVERIFY(p.model()->setData(p.model()->index(p.rowOf(1), Text), "door front"));
    p.page->grid()->commitPendingEdit();
    QCOMPARE(p.model()->rowValue(p.rowOf(1), "SensorText").toString(), QStringLiteral("0B000A00"));
    ScriptedMessageBoxService boxes;
    // "front" is a known word, but the single percent sign makes the whole entry fail, so nothing
    // of it is stored.
    QVERIFY(!p.model()->setData(p.model()->index(p.rowOf(2), Text), "front %name"));
    QCOMPARE(boxes.texts(), QStringList { "Error # 261:  The '%' must be used in pairs." });
    QCOMPARE(p.model()->rowValue(p.rowOf(2), "SensorText").toString(), QStringLiteral("0A000B00"));
}

void tst_KorvelSensors::refusedTextKeepsThePage()
{
    ZonePage p({ zone(1, 1, "000007") });
    ScriptedMessageBoxService boxes;
    auto *grid = p.page->grid();
    grid->setFocus();
    grid->setCurrentIndex(p.model()->index(0, Text));
    // Opens a real editor, because the test is about an entry that is still being typed when the
    // operator wants to leave.
    grid->edit(grid->currentIndex());
    auto *editor = grid->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("front xyz"));
    QVERIFY(!p.page->isValid());
    // The message names only the first letter of the unknown word, as a capital.
    QCOMPARE(boxes.texts(), QStringList { "Error # 262:  'X' is an invalid entry." });
    // The cell stays open with the refused text: the page is still not left,
    // and the next attempt tells the operator again, once. Escape takes the
    // entry back.
    const QStringList told = boxes.texts();
    QCOMPARE(told.size(), 1);
    QVERIFY(!p.page->isValid());
    // One more message of the same text, not two: each attempt to leave reports the refusal once.
    QCOMPARE(boxes.texts(), told + told);
    QCOMPARE(editor->text(), QStringLiteral("front xyz"));
    // Escape drops the refused text, and with nothing left to check the page can be left.
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(p.page->isValid());
}

void tst_KorvelSensors::hardwareIdDialog()
{
    ZonePage p({ zone(3, 0, "123456", 2), zone(12, 2, "002012", 3) });
    QStringList opened;
    // Sets up the reply to the next dialog. It has to be called before the dialog opens, because
    // openHardwareId() returns only when the dialog is closed. "ok" is captured by value, since
    // answer() has long returned when the handler runs.
    const auto answer = [&opened](bool ok) {
        ZoneHost::whenDialogOpens([&opened, ok](QDialog *dialog) {
            opened << dialog->windowTitle();
            auto *form = qobject_cast<frmHWID *>(dialog);
            if (form && ok) {
                form->sensitivityList()->setCurrentIndex(form->sensitivityList()->findText("2.50"));
                form->groupField()->setValue(11);
                form->ok();
            } else if (form) {
                form->cancel();
            } else {
                // Another kind of dialog is closed as well, so the test fails on its comparisons
                // instead of waiting for an operator.
                dialog->reject();
            }
        });
    };
    // A radio zone opens nothing.
    p.model()->setCurrentRow(p.rowOf(3));
    // No reply is set up here, as no dialog may open for this zone.
    p.page->openHardwareId();
    QVERIFY(opened.isEmpty());

    p.model()->setCurrentRow(p.rowOf(12));
    answer(false);
    p.page->openHardwareId();
    QCOMPARE(opened, QStringList { "Sensor 12 details." });
    // Cancel must leave both fields at the 4 and 9 from zone().
    QCOMPARE(p.model()->rowValue(p.rowOf(12), "AnalogSmokeGroup").toInt(), 4);
    QCOMPARE(p.model()->rowValue(p.rowOf(12), "AnalogSmokeSensitivity").toInt(), 9);

    answer(true);
    // The click on the "HW/RF" cell opens it.
    const QModelIndex cell = p.model()->index(p.rowOf(12), HwRf);
    // Sent as a signal, so the test needs no mouse position for the cell.
    emit p.page->grid()->clicked(cell);
    QCOMPARE(opened.size(), 2);
    QCOMPARE(p.model()->rowValue(p.rowOf(12), "AnalogSmokeGroup").toInt(), 11);
    // The list entry "2.50" is stored as the number 13, not as the value shown.
    QCOMPARE(p.model()->rowValue(p.rowOf(12), "AnalogSmokeSensitivity").toInt(), 13);
}

void tst_KorvelSensors::malformedHardwareId()
{
    // G is not a hex digit. The page has to report the id with its zone, open no dialog and leave
    // the record as it is, so the bad id can still be seen.
    ZonePage p({ zone(7, 1, "00G10B") });
    ScriptedMessageBoxService boxes;
    p.model()->setCurrentRow(0);
    p.page->openHardwareId();
    QCOMPARE(boxes.texts(), QStringList { "The hardware id of zone 7 (\"00G10B\") cannot be read." });
    QCOMPARE(p.model()->rowValue(0, "SensorId").toString(), QStringLiteral("00G10B"));
    QCOMPARE(p.model()->rowValue(0, "AnalogSmokeGroup").toInt(), 4);
}

void tst_KorvelSensors::textHeaderSortsByZone()
{
    ZonePage p({ zone(1, 1, "000007"), zone(2, 1, "000008"), zone(3, 1, "000009") });
    // Both columns show texts worked out from the record, so their headers sort by zone number;
    // sorting DeviceType by its stored code would not match what is shown.
    for (int column : { int(Text), int(DeviceType) }) {
        p.model()->recordSet()->setSort(QStringLiteral("SensorId DESC"));
        p.page->grid()->sortByHeader(column);
        QCOMPARE(p.model()->recordSet()->sort(), QStringLiteral("SensorNumber ASC"));
        p.page->grid()->sortByHeader(column);
        QCOMPARE(p.model()->recordSet()->sort(), QStringLiteral("SensorNumber DESC"));
        QCOMPARE(p.zones(), (QList<int> { 3, 2, 1 }));
    }
}

void tst_KorvelSensors::deleteZones()
{
    ZonePage p({ zone(1, 1, "000001"), zone(2, 1, "000002"), zone(3, 1, "000003"), zone(4, 1, "000004"),
        zone(5, 1, "000005") });
    ScriptedMessageBoxService boxes;
    // Selected out of order on purpose: the result must not depend on the order, nor on row
    // numbers that shift while rows are removed.
    p.select({ 4, 2, 3 });
    p.page->deleteZones();
    QCOMPARE(boxes.texts(), QStringList { "Do you want to delete all of the selected sensors?" });
    QCOMPARE(boxes.last().title, QStringLiteral("Delete sensors"));
    QCOMPARE(p.zones(), (QList<int> { 1, 5 }));
    // The current zone was 4, which is now deleted, so the page has to settle on a remaining row.
    QCOMPARE(p.model()->rowValue(p.model()->currentRow(), "SensorNumber").toInt(), 1);
    QVERIFY(p.page->deleteButton()->isEnabled());

    boxes.clear();
    p.select({ 1, 5 });
    p.page->deleteZones();
    QCOMPARE(p.zones(), QList<int> {});
    // With the last zone gone there is nothing left to delete. Calling deleteZones() directly must
    // then do nothing, without even asking.
    QVERIFY(!p.page->deleteButton()->isEnabled());
    boxes.clear();
    p.page->deleteZones();
    QVERIFY(boxes.texts().isEmpty());
}

void tst_KorvelSensors::deleteWithoutASelectedRowDoesNothing_data()
{
    QTest::addColumn<int>("current");
    QTest::newRow("first zone current") << 1;
    QTest::newRow("last zone current") << 3;
}

void tst_KorvelSensors::deleteWithoutASelectedRowDoesNothing()
{
    QFETCH(int, current);
    ZonePage p({ zone(1, 1, "000001"), zone(2, 1, "000002"), zone(3, 1, "000003") });
    ScriptedMessageBoxService boxes;
    p.model()->setCurrentRow(p.rowOf(current));
    // The current row stays, only the selection goes. Deleting works on selected rows, so the
    // current zone must not be taken in their place.
    p.page->grid()->clearSelection();
    // Goes through the button, so its connection to the page is tested too.
    p.page->deleteButton()->click();
    QVERIFY(boxes.texts().isEmpty());
    QCOMPARE(p.zones(), (QList<int> { 1, 2, 3 }));
    // Zones are still there, so the button stays usable after a click that did nothing.
    QVERIFY(p.page->deleteButton()->isEnabled());
}

// Three kinds of change, a dialog, a typed text and a deletion, go into one save, each on a zone
// of its own so that they can be told apart afterwards.
void tst_KorvelSensors::savedWithTheAccount()
{
    ZonePage p({ zone(1, 1, "000007"), zone(2, 2, "002012", 3), zone(3, 1, "000009") });
    ScriptedMessageBoxService boxes;
    p.model()->setCurrentRow(p.rowOf(2));
    ZoneHost::whenDialogOpens([](QDialog *dialog) {
        if (auto *form = qobject_cast<frmHWID *>(dialog)) {
            form->sensitivityList()->setCurrentIndex(form->sensitivityList()->findText("3.60"));
            form->groupField()->setValue(20);
            form->ok();
        } else {
            dialog->reject();
        }
    });
    p.page->openHardwareId();
    QVERIFY(p.model()->setData(p.model()->index(p.rowOf(1), Text), "front door"));
    p.select({ 3 });
    p.page->deleteZones();
    // Needed before Update(): the typed text of zone 1 may still be pending, and isValid() puts it
    // into the record.
    QVERIFY(p.page->isValid());
    p.host.source.Update();

    const QStringList saved = ZoneHost::rowsAsText(p.host.reread()->Sensor(),
        { "SensorNumber", "SensorText", "AnalogSmokeGroup", "AnalogSmokeSensitivity" });
    // Zone 1 has its new text and the old 4 and 9, zone 2 has no text but group 20 and sensitivity
    // 15 for "3.60", and zone 3 is gone.
    QCOMPARE(saved, (QStringList { "1:0A000B00:4:9", "2::20:15" }));
}

QTEST_MAIN(tst_KorvelSensors)
#include "tst_KorvelSensors.moc"
