/*
 * Runs the LED page, its grid model, the board preview and the number dialog over an account's
 * record sets. Qt Test calls init() and cleanup() around each test function and each data row, so
 * every case starts from a fresh host and message box script. A test writes its LED rows with
 * setLEDs(), binds the page with show(), acts through the model, grid or buttons, and compares
 * stored fields, cell texts and the preview. Account limits are set before the page that uses them
 * is bound, and a handler for a modal dialog is registered before the action that opens it.
 */
#include "Outputs2Fixture.h"
#include "common/BusDeviceData.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/frmNewBusID.h"
#include "controls/pages/outputs/LEDBoardPreview.h"
#include "controls/pages/outputs/LEDS.h"
#include "controls/pages/outputs/LEDSModel.h"
#include "controls/pages/outputs/SlotProposal.h"
#include "controls/pages/outputs/frmNewLED.h"
#include "platform/ui/RecordSetGridDelegate.h"
#include "platform/ui/RecordSetGridView.h"
#include "support/KeyboardInput.h"
#include "support/ModalDialogs.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Outputs2;

// The LED page and its number dialog over a real account.
class tst_LEDS : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void moduleTexts_data();
    void moduleTexts();
    void addIdStoresSixHexDigits();
    void subjects_data();
    void subjects();
    void dataTypedIntoTheCell_data();
    void dataTypedIntoTheCell();
    void dataTypedOverTheCell_data();
    void dataTypedOverTheCell();
    void dataEmptyWhileFurtherDataSet();
    void boardAfterBinding_data();
    void boardAfterBinding();
    void board_data();
    void board();
    void boardOfARowWithoutModule();
    void addProposesLowestFreeNumber_data();
    void addProposesLowestFreeNumber();
    void newLEDDefaults();
    void takenNumberKeepsDialogOpen();
    void addDisabledWhenFull();
    void deleteAsksAndDeletes();
    void headerClickDoesNotSort();
    void isValidCommitsTheEdit();
    void savedLEDReadsBack();
    void look();

private:
    // Brings up the page in the host's tab. The result belongs to the host and is null when the
    // host's page is of another class.
    LEDS *show();
    // LEDs with these numbers, modules and functions.
    void setLEDs(const QList<QVariantMap> &rows);

    // Declared before the message boxes, so that on destruction the boxes go first, the same order
    // cleanup() uses.
    std::unique_ptr<PageHost> m_host;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
};

void tst_LEDS::init()
{
    m_host = std::make_unique<PageHost>();
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    // Module 300 is an LED module, 512 another module of the account.
    RecordSet *modules = m_host->source.BusModules();
    modules->moveFirst();
    // DeviceID is hexadecimal text of six digits: 00012C is 256 + 44 = 300, and 000200 below is
    // 512. The first two module rows are overwritten here, none is added.
    modules->setValue(QStringLiteral("DeviceID"), QStringLiteral("00012C"));
    // The value 128 puts module 300 into the page's module list. The 0 given to module 512 keeps
    // it out, which the entry counts in moduleTexts() depend on.
    modules->setValue(QStringLiteral("CapabilityByte4"), 128);
    modules->moveNext();
    modules->setValue(QStringLiteral("DeviceID"), QStringLiteral("000200"));
    modules->setValue(QStringLiteral("CapabilityByte4"), 0);
    RecordSet *system = m_host->source.System();
    // Room for five LEDs. addDisabledWhenFull() fills four and adds the fifth, so a change here
    // moves the point where the Add button goes off.
    system->setValue(QStringLiteral("LEDCount"), 5);
    system->setValue(QStringLiteral("SensorCount"), 48);
}

void tst_LEDS::cleanup()
{
    // The boxes are released while the host still exists, in reverse order of their creation in
    // init().
    m_boxes.reset();
    m_host.reset();
}

LEDS *tst_LEDS::show()
{
    // The cast yields null for any other page class. Some tests verify the pointer, the others use
    // it directly.
    auto *page = qobject_cast<LEDS *>(m_host->show(QStringLiteral("KorvelActiveX.LEDS")));
    // The tab gets a size and is shown so that the grid's cells have a place on screen;
    // dataTypedOverTheCell() clicks at a cell's visual rectangle.
    m_host->tab.resize(1000, 600);
    m_host->tab.show();
    return page;
}

void tst_LEDS::setLEDs(const QList<QVariantMap> &rows)
{
    QList<QVariantMap> full;
    // Each row is taken by value, so the defaults go into a copy and the caller's maps stay as
    // they were.
    for (QVariantMap row : rows) {
        // Missing fields alone are filled with 0; a value the test gave is kept. LEDindex gets no
        // default, so each row passed in has to name its own number.
        for (const char *field : { "LEDData1", "LEDData2", "LEDData3", "LEDData4", "LEDFunction" })
            if (!row.contains(QLatin1String(field)))
                row.insert(QLatin1String(field), 0);
        // Six zeros is the id the module column shows as "Not programmed". A row that holds the
        // key keeps its value, whatever it is.
        if (!row.contains(QStringLiteral("LEDModuleID")))
            row.insert(QStringLiteral("LEDModuleID"), QStringLiteral("000000"));
        if (!row.contains(QStringLiteral("LEDNumber")))
            row.insert(QStringLiteral("LEDNumber"), 1);
        full << row;
    }
    // The given rows take the place of the account's LEDs. An empty list leaves none, which
    // savedLEDReadsBack() uses to start from nothing.
    replaceRows(m_host->source.LED(), m_host->source.accountId(), full);
}

void tst_LEDS::moduleTexts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    const QString name300 = BusDeviceData::getDeviceName(0, 0, 0, 128, 0);
    QTest::newRow("not programmed") << "000000"
                                    << "Not programmed";
    // The id is read as a number and not compared as text, so one zero means the same as six.
    QTest::newRow("short zero") << "0"
                                << "Not programmed";
    // An expected text that ends in " - " is a prefix. The device name follows it, and
    // moduleTexts() asks just that there is one.
    QTest::newRow("an LED module") << "00012C" << QStringLiteral("00000300 - ");
    QTest::newRow("another module of the account") << "000200" << QStringLiteral("00000512 - ");
    // 0003E8 is 1000. An id the account has no module for is shown without the padding to eight
    // digits that the account's modules get.
    QTest::newRow("unknown id") << "0003E8"
                                << "1000 - Unknown Device";
}

void tst_LEDS::moduleTexts()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    setLEDs({ { { "LEDindex", 1 }, { "LEDModuleID", stored } } });
    LEDS *page = show();
    QVERIFY(page);
    const QString text = page->model()->index(0, LEDSModel::ModuleColumn).data().toString();
    QVERIFY2(text.startsWith(shown), qPrintable(text));
    // A bare "00000300 - " would pass the prefix check above, so the text must also be longer than
    // the prefix.
    if (shown.endsWith(QLatin1String(" - ")))
        QVERIFY2(text.size() > shown.size(), qPrintable(text));
    // The list: "Not programmed", the LED modules, "Add ID", then ids met in rows.
    const QList<GridValueItem> entries = page->model()->valueItems(0, LEDSModel::ModuleColumn);
    QCOMPARE(entries.at(0).text, QStringLiteral("Not programmed"));
    QVERIFY(entries.at(1).text.startsWith(QLatin1String("00000300 - ")));
    QCOMPARE(entries.at(2).text, QStringLiteral("Add ID"));
    // Ids 0 and 300 are in the list anyway, which leaves three entries. Module 512 belongs to the
    // account but is no LED module, and 1000 is unknown; each is there just because the row holds
    // it, as a fourth entry after "Add ID".
    QCOMPARE(entries.size(),
        text == QLatin1String("Not programmed") || text.startsWith(QLatin1String("00000300")) ? 3 : 4);
}

// Follows one Data row through the three ways its module can change: an id typed in the dialog, a
// cancelled dialog and a picked entry. The dialog takes a decimal number and the record keeps
// hexadecimal text, so 4660 becomes 001234.
void tst_LEDS::addIdStoresSixHexDigits()
{
    setLEDs({ { { "LEDindex", 1 } } });
    LEDS *page = show();
    // The handler must be in place before setData(), because the dialog is modal and the test
    // could not go on to fill it in afterwards.
    onNextModal<frmNewBusID>([](frmNewBusID *dialog) {
        dialog->textBox()->setText(QStringLiteral("4660"));
        dialog->add();
    });
    const QModelIndex cell = page->model()->index(0, LEDSModel::ModuleColumn);
    // setData() accepts the choice at once, although the module is not known yet. The record gets
    // its id when the posted call has run the dialog.
    QVERIFY(page->model()->setData(cell, LEDSModel::AddIdValue));
    // The dialog opens once the choice has been taken, never from inside it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    RecordSet *leds = m_host->source.LED();
    leds->moveFirst();
    QCOMPARE(leds->value(QStringLiteral("LEDModuleID")).toString(), QStringLiteral("001234"));
    QCOMPARE(cell.data().toString(), QStringLiteral("00004660 - Added Device"));
    // The new id sits last in the entries, behind "Add ID".
    QCOMPARE(page->model()->moduleEntries().last().text, QStringLiteral("00004660 - Added Device"));

    // Cancelled: the module stays.
    onNextModal<frmNewBusID>([](frmNewBusID *dialog) { dialog->cancel(); });
    // Taking "Add ID" succeeds here too. A cancelled dialog must not write the "Add ID" value
    // itself into the record, so 001234 has to survive.
    QVERIFY(page->model()->setData(cell, LEDSModel::AddIdValue));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    QCOMPARE(leds->value(QStringLiteral("LEDModuleID")).toString(), QStringLiteral("001234"));
    // Another entry is picked: its id as six hex digits.
    QVERIFY(page->model()->setData(cell, 300));
    QCOMPARE(leds->value(QStringLiteral("LEDModuleID")).toString(), QStringLiteral("00012C"));
    // The entry value 0 stands for "Not programmed" and is written as six zeros.
    QVERIFY(page->model()->setData(cell, 0));
    QCOMPARE(leds->value(QStringLiteral("LEDModuleID")).toString(), QStringLiteral("000000"));
}

void tst_LEDS::subjects_data()
{
    QTest::addColumn<int>("sensors");
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("data1");
    QTest::addColumn<int>("data2");
    QTest::addColumn<int>("offered"); // entries of the list, "None" included
    // With 48 zones the list holds "None" and 48 numbers, 49 entries in all.
    QTest::newRow("within the zones") << 48 << 2 << 12 << 12 << 0 << 49;
    // A number above the last zone is cut to it and not refused, so 60 is stored as 48.
    QTest::newRow("beyond the zones becomes the last") << 48 << 2 << 60 << 48 << 0 << 49;
    // Subjects above 255 need both bytes, the low one first: 300 is 1 * 256 + 44, which gives
    // LEDData1 = 44 and LEDData2 = 1.
    QTest::newRow("two bytes") << 500 << 1 << 300 << 44 << 1 << 501;
    QTest::newRow("none") << 48 << 3 << 0 << 0 << 0 << 49;
    // For function 6 the list has "None" and two partitions, so 9 is cut to 2. The limit comes
    // from the function's own subjects, not from the 48 zones.
    QTest::newRow("a partition") << 48 << 6 << 9 << 2 << 0 << 3;
    QTest::newRow("an output statement") << 48 << 4 << 2 << 2 << 0 << 3;
    // Function 8 offers "None" alone, so the typed 5 ends as 0.
    QTest::newRow("no subject for a trouble") << 48 << 8 << 5 << 0 << 0 << 1;
}

void tst_LEDS::subjects()
{
    QFETCH(int, sensors);
    QFETCH(int, function);
    QFETCH(int, typed);
    QFETCH(int, data1);
    QFETCH(int, data2);
    QFETCH(int, offered);
    // The zone count is set before show(), so that the page's list and its upper limit are built
    // from this value.
    m_host->source.System()->setValue(QStringLiteral("SensorCount"), sensors);
    // LEDData1 starts at 1, so a row that expects 0 shows that a value was really written.
    setLEDs({ { { "LEDindex", 1 }, { "LEDFunction", function }, { "LEDData1", 1 } } });
    LEDS *page = show();
    const QModelIndex cell = page->model()->index(0, LEDSModel::DataColumn);
    QCOMPARE(page->model()->valueItems(0, LEDSModel::DataColumn).size(), offered);
    QVERIFY(page->model()->setData(cell, typed));
    RecordSet *leds = m_host->source.LED();
    leds->moveFirst();
    QCOMPARE(leds->value(QStringLiteral("LEDData1")).toInt(), data1);
    QCOMPARE(leds->value(QStringLiteral("LEDData2")).toInt(), data2);
    // Puts the two bytes together again, as 1 * 256 + 44 = 300, to compare the cell's text with
    // what the record holds.
    const int number = data2 * 256 + data1;
    QCOMPARE(cell.data().toString(), number == 0 ? QStringLiteral("None") : QString::number(number));
}

void tst_LEDS::dataTypedIntoTheCell_data()
{
    QTest::addColumn<int>("sensors");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("60 of 48 zones") << 48 << "60" << 48;
    QTest::newRow("5000 of 500 zones") << 500 << "5000" << 500;
    // A search by prefix could stop at entry 1, 12 or 120 on the way to 1200. The expected 500
    // shows that the whole number was taken first and then cut.
    QTest::newRow("1200 of 500 zones") << 500 << "1200" << 500;
    QTest::newRow("1200 of 48 zones") << 48 << "1200" << 48;
    // With 48 zones, 4 also begins 40 to 48. The entry must stay 4 and not run on to a longer one.
    QTest::newRow("a number that begins others") << 48 << "4" << 4;
    QTest::newRow("the last zone") << 500 << "500" << 500;
    QTest::newRow("a number above 255") << 500 << "300" << 300;
    // The entry's text is accepted as well as a number, and it is stored as 0.
    QTest::newRow("none by its text") << 48 << "None" << 0;
}

// A number typed into the Data cell's own editor is taken whole, then a
// number above the last zone becomes the last zone; the list's keyboard
// search never picks an entry that the typed text only begins.
void tst_LEDS::dataTypedIntoTheCell()
{
    QFETCH(int, sensors);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    m_host->source.System()->setValue(QStringLiteral("SensorCount"), sensors);
    // Zone Status 1 on zone 1.
    setLEDs({ { { "LEDindex", 1 }, { "LEDFunction", 1 }, { "LEDData1", 1 } } });
    LEDS *page = show();
    RecordSetGridView *grid = page->grid();
    const QModelIndex cell = page->model()->index(0, LEDSModel::DataColumn);
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // The cast gives null when no editor is open or it is no combo box, so the check below covers
    // both.
    auto *combo = qobject_cast<QComboBox *>(grid->openEditor());
    QVERIFY(combo);
    // Typed as the operator types: over the cell's whole text.
    if (combo->lineEdit())
        combo->lineEdit()->selectAll();
    // An editable combo box receives its keys in the line edit, a plain one receives them itself.
    // The test works with either.
    QWidget *keys = combo->lineEdit() ? static_cast<QWidget *>(combo->lineEdit()) : combo;
    QTest::keyClicks(keys, typed);
    // Compared before Enter, so that a completion or a jump to another entry shows up here and not
    // just in the stored number.
    QCOMPARE(combo->currentText(), typed);
    QTest::keyClick(keys, Qt::Key_Return);
    // Enter closes the cell once the key has been handled.
    QTRY_VERIFY(!grid->openEditor());
    // Committing has to report success even though Enter has already closed the editor. The record
    // is read after this and isValid() have both passed.
    QVERIFY(grid->commitPendingEdit());
    QVERIFY(page->isValid());

    RecordSet *leds = m_host->source.LED();
    leds->moveFirst();
    QCOMPARE(leds->value(QStringLiteral("LEDData2")).toInt() * 256
            + leds->value(QStringLiteral("LEDData1")).toInt(),
        stored);
    QCOMPARE(cell.data().toString(), stored == 0 ? QStringLiteral("None") : QString::number(stored));
}

void tst_LEDS::dataTypedOverTheCell_data()
{
    QTest::addColumn<int>("sensors");
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("message"); // empty: taken
    // If the key were added to the old text, 48 and 3 would make 483 and be cut back to 48. The
    // stored 3 proves that the text was replaced.
    QTest::newRow("3 over 48") << 48 << 48 << "3" << 3 << "";
    QTest::newRow("60 over None becomes the last") << 48 << 0 << "60" << 48 << "";
    // The same check with two bytes: 500300 would be cut to 500, while 300 is stored as 44 and 1.
    QTest::newRow("300 over 500 of 500 zones") << 500 << 500 << "300" << 300 << "";
    QTest::newRow("99999 becomes the last") << 48 << 5 << "99999" << 48 << "";
    QTest::newRow("None over 12") << 48 << 12 << "None" << 0 << "";
    // A refused text leaves the record at 5, so "stored" equals "before" in this row.
    QTest::newRow("a text that is no number is refused") << 48 << 5 << "abc" << 5 << "'abc' is not a number.";
}

// The operator stands on a Data cell and types: the typed text replaces the
// cell's own (the list opens with it selected), then the number is taken
// with its rule. A text that is neither an entry nor a number is told and
// stays in the open cell for mending; the cell keeps its subject.
void tst_LEDS::dataTypedOverTheCell()
{
    QFETCH(int, sensors);
    QFETCH(int, before);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    QFETCH(QString, message);
    m_host->source.System()->setValue(QStringLiteral("SensorCount"), sensors);
    // Splits the starting subject into its bytes: 500 gives 500 % 256 = 244 and 500 / 256 = 1.
    setLEDs({ { { "LEDindex", 1 }, { "LEDFunction", 1 }, { "LEDData1", before % 256 },
        { "LEDData2", before / 256 } } });
    LEDS *page = show();
    // The input below goes through the keyboard and not to a given widget, so the tab has to be
    // the active window first.
    m_host->tab.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_host->tab));
    RecordSetGridView *grid = page->grid();
    const QModelIndex cell = page->model()->index(0, LEDSModel::DataColumn);
    QVERIFY(KeyboardInput::clickAt(grid->viewport()->mapToGlobal(grid->visualRect(cell).center())));
    QCOMPARE(grid->currentIndex(), cell);
    // One click just makes the cell current. The editor must open through typing, or the test
    // would not cover the first key.
    QVERIFY(!grid->openEditor());
    QVERIFY(KeyboardInput::typeAsKeyboard(typed));
    QVERIFY(grid->openEditor());
    // The whole text has to be there, including the first character, which is the key that opened
    // the editor.
    QCOMPARE(RecordSetGridDelegate::entryText(grid->openEditor()), typed);
    QVERIFY(KeyboardInput::pressAsKeyboard(Qt::Key_Return));

    // The full list of messages is compared, so an accepted number must not have raised any box.
    QCOMPARE(m_boxes->texts(), message.isEmpty() ? QStringList() : QStringList { message });
    RecordSet *leds = m_host->source.LED();
    leds->moveFirst();
    QCOMPARE(leds->value(QStringLiteral("LEDData2")).toInt() * 256
            + leds->value(QStringLiteral("LEDData1")).toInt(),
        stored);
    if (message.isEmpty()) {
        QTRY_VERIFY(!grid->openEditor());
        QCOMPARE(cell.data().toString(), stored == 0 ? QStringLiteral("None") : QString::number(stored));
    } else {
        // The editor stays open with the refused text in it, while the model still shows the old
        // subject. The two differ on purpose until the operator mends the entry.
        QVERIFY(grid->holdsRefusedEntry());
        QCOMPARE(RecordSetGridDelegate::entryText(grid->openEditor()), typed);
        QCOMPARE(cell.data().toString(), QString::number(before));
    }
}

// Both rows have function 1 and LEDData1 = 5; the first also has LEDData3 = 1. That further byte
// alone blanks the first Data cell, while the second shows 5.
void tst_LEDS::dataEmptyWhileFurtherDataSet()
{
    setLEDs({ { { "LEDindex", 1 }, { "LEDFunction", 1 }, { "LEDData1", 5 }, { "LEDData3", 1 } },
        { { "LEDindex", 2 }, { "LEDFunction", 1 }, { "LEDData1", 5 } } });
    LEDS *page = show();
    QCOMPARE(page->model()->index(0, LEDSModel::DataColumn).data().toString(), QString());
    QCOMPARE(page->model()->index(1, LEDSModel::DataColumn).data().toString(), QStringLiteral("5"));
}

void tst_LEDS::boardAfterBinding_data()
{
    QTest::addColumn<QList<QVariantMap>>("leds");
    // Builds one LED from its index, module id and lamp number; setLEDs() adds the rest.
    const auto led = [](int index, const char *module, int lamp) {
        return QVariantMap { { "LEDindex", index }, { "LEDModuleID", module }, { "LEDNumber", lamp } };
    };
    // Lamp 9 belongs to board 2, yet the page must start at board 1 with nothing lit: the first
    // row is not worked out on binding. The rows below repeat this for other first lamps and for
    // no LED at all.
    QTest::newRow("first LED on board 2") << QList<QVariantMap> { led(1, "00012C", 9), led(2, "00012C", 1) };
    QTest::newRow("first LED on board 16") << QList<QVariantMap> { led(1, "00012C", 128) };
    QTest::newRow("first LED lamp 0") << QList<QVariantMap> { led(1, "00012C", 0) };
    QTest::newRow("first LED without module") << QList<QVariantMap> { led(1, "", 12), led(2, "00012C", 20) };
    QTest::newRow("no LED") << QList<QVariantMap> {};
}

void tst_LEDS::boardAfterBinding()
{
    QFETCH(QList<QVariantMap>, leds);
    setLEDs(leds);
    LEDS *page = show();
    // These values hold whatever the rows contain. The preview follows the current row, which
    // board() sets after binding.
    QCOMPARE(page->preview()->title(), QStringLiteral("LED Board 1"));
    QCOMPARE(page->preview()->litPosition(), 0);
    for (int p = 1; p <= 8; ++p)
        QCOMPARE(page->preview()->label(p), QString());
}

// A board carries eight lamps, counted from 1: the board is (lamp - 1) / 8 + 1 and the position
// (lamp - 1) % 8 + 1. Lamp 16 gives board 2, position 8, and lamp 128 gives board 16, position 8.
// Lamp 0 does not fit this and is shown as board 0 with nothing lit.
void tst_LEDS::board_data()
{
    QTest::addColumn<int>("lamp");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("position");
    QTest::newRow("lamp 1") << 1 << "LED Board 1" << 1;
    QTest::newRow("lamp 9") << 9 << "LED Board 2" << 1;
    QTest::newRow("lamp 16") << 16 << "LED Board 2" << 8;
    QTest::newRow("lamp 128") << 128 << "LED Board 16" << 8;
    QTest::newRow("lamp 0") << 0 << "LED Board 0" << 0;
}

void tst_LEDS::board()
{
    QFETCH(int, lamp);
    QFETCH(QString, caption);
    QFETCH(int, position);
    // The lamp under test is in the second row and the first holds lamp 3, so a preview that read
    // the first row would be noticed.
    setLEDs({ { { "LEDindex", 1 }, { "LEDModuleID", "00012C" }, { "LEDNumber", 3 } },
        { { "LEDindex", 2 }, { "LEDModuleID", "00012C" }, { "LEDNumber", lamp } } });
    LEDS *page = show();
    // Binding shows every position dark.
    QCOMPARE(page->preview()->litPosition(), 0);
    // Column 2 holds the LED number. Making a cell of the row current is what brings the preview
    // up to date.
    page->grid()->setCurrentIndex(page->model()->index(1, 2));
    QCOMPARE(page->preview()->title(), caption);
    QCOMPARE(page->preview()->litPosition(), position);
    // The lit position alone has a label, and it names the lamp, not the position: lamp 9 lights
    // position 1 with "LED # 9". For lamp 0 all eight labels stay empty.
    for (int p = 1; p <= 8; ++p)
        QCOMPARE(page->preview()->label(p), p == position ? QStringLiteral("LED # %1").arg(lamp) : QString());
}

void tst_LEDS::addProposesLowestFreeNumber_data()
{
    QTest::addColumn<QList<int>>("existing");
    QTest::addColumn<int>("proposed");
    // The proposal fills the first gap and does not go on from the highest number, so 1, 2 and 4
    // lead to 3 and not 5.
    QTest::newRow("1, 2 and 4 give 3") << QList<int> { 1, 2, 4 } << 3;
    QTest::newRow("none gives 1") << QList<int> {} << 1;
    QTest::newRow("2 gives 1") << QList<int> { 2 } << 1;
}

void tst_LEDS::addProposesLowestFreeNumber()
{
    QFETCH(QList<int>, existing);
    QFETCH(int, proposed);
    QList<QVariantMap> rows;
    for (int n : existing)
        rows << QVariantMap { { "LEDindex", n } };
    setLEDs(rows);
    LEDS *page = show();
    // Starts at a number no case expects, so the comparison fails if the dialog never opened.
    int shown = -1;
    whenModal<frmNewLED>([&shown](frmNewLED *dialog) {
        shown = dialog->numberEntry()->value();
        dialog->ok();
    });
    page->addButton()->click();
    QCOMPARE(shown, proposed);
    QCOMPARE(
        AccountValues::column(m_host->source.LED(), QStringLiteral("LEDindex")).size(), existing.size() + 1);
}

// Checks what a new LED holds when the operator accepts the proposal unchanged. The existing LED
// has a module and lamp 20, so values copied from it would be noticed.
void tst_LEDS::newLEDDefaults()
{
    setLEDs({ { { "LEDindex", 1 }, { "LEDModuleID", "00012C" }, { "LEDNumber", 20 } } });
    LEDS *page = show();
    whenModal<frmNewLED>([](frmNewLED *dialog) { dialog->ok(); });
    page->addButton()->click();
    // Read without moving first: adding must leave the record set on the new record.
    RecordSet *leds = m_host->source.LED();
    QCOMPARE(leds->value(QStringLiteral("LEDindex")).toInt(), 2);
    QCOMPARE(leds->value(QStringLiteral("LEDModuleID")).toString(), QStringLiteral("000000"));
    QCOMPARE(leds->value(QStringLiteral("LEDNumber")).toInt(), 1);
    QCOMPARE(leds->value(QStringLiteral("Notes")).toString(), QString());
    // A null QString compares equal to an empty one, so the line above cannot tell them apart.
    // Notes has to be an empty text and not null.
    QVERIFY(!leds->value(QStringLiteral("Notes")).isNull());
    // The model finds its row from the record's bookmark, so the test does not depend on where the
    // new LED is placed.
    const int row = page->model()->rowOf(leds->bookmark());
    QCOMPARE(page->model()->index(row, LEDSModel::ModuleColumn).data().toString(),
        QStringLiteral("Not programmed"));
    // The trailing space belongs to the expected function text.
    QCOMPARE(page->model()->index(row, 3).data().toString(), QStringLiteral("Disabled "));
    QCOMPARE(page->model()->index(row, LEDSModel::DataColumn).data().toString(), QStringLiteral("None"));
    // The preview moves to the new LED without a click: lamp 1 is board 1, position 1.
    QCOMPARE(page->preview()->title(), QStringLiteral("LED Board 1"));
    QCOMPARE(page->preview()->litPosition(), 1);
    QCOMPARE(page->preview()->label(1), QStringLiteral("LED # 1"));
    QVERIFY(page->deleteButton()->isEnabled());
}

// Uses the dialog by itself, without the page. Record set and range are given before load(), which
// works out the proposal from them: 1 and 2 are taken, so 3 is offered.
void tst_LEDS::takenNumberKeepsDialogOpen()
{
    setLEDs({ { { "LEDindex", 1 } }, { { "LEDindex", 2 } } });
    frmNewLED dialog;
    dialog.setLEDRecordset(m_host->source.LED());
    dialog.setLedMin(1);
    dialog.setLedMax(5);
    dialog.load();
    QCOMPARE(dialog.numberEntry()->value(), 3);
    // Setting a taken number is possible; it is checked when the dialog is closed.
    dialog.numberEntry()->setValue(2);
    dialog.show();
    dialog.ok();
    QCOMPARE(m_boxes->texts(), QStringList { QStringLiteral("LED number 2 has already been assigned.") });
    QCOMPARE(MessageBoxService::iconOf(m_boxes->last().style), MessageBoxService::Exclamation);
    QVERIFY(dialog.isVisible());
    // Closing the window is "Ok": the number is checked again.
    dialog.reject();
    QVERIFY(dialog.isVisible());
    // With a free number the same reject() closes the dialog, and newLED() returns that number.
    dialog.numberEntry()->setValue(4);
    dialog.reject();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.newLED(), 4);
}

// Four of five numbers are in use, so one can still be added. The fifth turns the Add button off
// without the page being bound again.
void tst_LEDS::addDisabledWhenFull()
{
    setLEDs({ { { "LEDindex", 1 } }, { { "LEDindex", 2 } }, { { "LEDindex", 3 } }, { { "LEDindex", 4 } } });
    LEDS *page = show();
    QVERIFY(page->addButton()->isEnabled());
    whenModal<frmNewLED>([](frmNewLED *dialog) { dialog->ok(); });
    page->addButton()->click();
    QVERIFY(!page->addButton()->isEnabled());

    // With an LED count of 0 a newly bound page must start with Add disabled. A second page is
    // used because the first has already been bound with a count of 5.
    m_host->source.System()->setValue(QStringLiteral("LEDCount"), 0);
    auto other = std::make_unique<LEDS>();
    other->setDataSource(&m_host->source);
    QVERIFY(!other->addButton()->isEnabled());
}

void tst_LEDS::deleteAsksAndDeletes()
{
    setLEDs({ { { "LEDindex", 1 } }, { { "LEDindex", 2 } }, { { "LEDindex", 3 } } });
    LEDS *page = show();
    // No row selected: nothing.
    page->grid()->clearSelection();
    page->deleteButton()->click();
    QVERIFY(m_boxes->texts().isEmpty());

    // Row 1 counts from 0 and holds LED 2. The question names the LED's number, not its row.
    selectRows(page->grid(), { 1 });
    m_boxes->queueAnswer(MessageBoxService::No);
    page->deleteButton()->click();
    QCOMPARE(m_boxes->last().text, QStringLiteral("Do you wish to delete LED #2?"));
    QCOMPARE(m_host->source.LED()->recordCount(), 3);

    selectRows(page->grid(), { 1 });
    m_boxes->queueAnswer(MessageBoxService::Yes);
    page->deleteButton()->click();
    // LED 3 keeps its number when LED 2 goes. The extra parentheses keep the macro from splitting
    // its arguments at the comma inside the braces.
    QCOMPARE(
        AccountValues::column(m_host->source.LED(), QStringLiteral("LEDindex")), (QList<QVariant> { 1, 3 }));

    // After the first deletion rows 0 and 1 are LEDs 1 and 3. Several rows are asked about once,
    // with a text that names no number.
    selectRows(page->grid(), { 0, 1 });
    m_boxes->queueAnswer(MessageBoxService::Yes);
    page->deleteButton()->click();
    QCOMPARE(m_boxes->last().text, QStringLiteral("Do you wish to delete all of the selected LED's?"));
    QCOMPARE(m_boxes->last().title, QStringLiteral("Delete LED's"));
    QCOMPARE(m_host->source.LED()->recordCount(), 0);
    // With no LED left there is nothing to delete, while all five numbers are free again.
    QVERIFY(!page->deleteButton()->isEnabled());
    QVERIFY(page->addButton()->isEnabled());
}

// The Notes run against the LED numbers, so sorting by Notes would put LED 2 first.
void tst_LEDS::headerClickDoesNotSort()
{
    setLEDs({ { { "LEDindex", 1 }, { "Notes", "b" } }, { { "LEDindex", 2 }, { "Notes", "a" } } });
    LEDS *page = show();
    const QString sort = m_host->source.LED()->sort();
    // Column 5 is Notes. The signal is raised directly, so anything connected to it would run just
    // as after a click on the header.
    Q_EMIT page->grid()->horizontalHeader()->sectionClicked(5);
    QCOMPARE(m_host->source.LED()->sort(), sort);
    QCOMPARE(page->model()->index(0, 0).data().toInt(), 1);
}

void tst_LEDS::isValidCommitsTheEdit()
{
    setLEDs({ { { "LEDindex", 1 } } });
    LEDS *page = show();
    // The row is made current first, so that the edit and the commit in isValid() refer to the
    // same record.
    page->model()->setCurrentRow(0);
    QVERIFY(page->model()->setData(page->model()->index(0, 5), QStringLiteral("lobby")));
    QVERIFY(page->isValid());
    RecordSet *leds = m_host->source.LED();
    leds->moveFirst();
    QCOMPARE(leds->value(QStringLiteral("Notes")).toString(), QStringLiteral("lobby"));
}

// Hands the page and the dialog to saveLook() with typical content: one LED with all fields set
// and one with a module the account lacks. The checks here concern the Tab order.
void tst_LEDS::look()
{
    setLEDs({ { { "LEDindex", 1 }, { "LEDModuleID", "00012C" }, { "LEDNumber", 11 }, { "LEDFunction", 2 },
                  { "LEDData1", 7 } },
        { { "LEDindex", 2 }, { "LEDModuleID", "0003E8" }, { "LEDNumber", 3 } } });
    LEDS *page = show();
    m_host->tab.resize(980, 560);
    page->grid()->setCurrentIndex(page->model()->index(0, 1));
    // The grid gives the focus on with Tab; the buttons follow.
    const QList<QWidget *> chain = tabChain(page->grid());
    QVERIFY(chain.contains(page->addButton()));
    QVERIFY(chain.contains(page->deleteButton()));
    saveLook(&m_host->tab, QStringLiteral("LEDS"));
    frmNewLED dialog;
    dialog.setLEDRecordset(m_host->source.LED());
    dialog.setLedMax(5);
    dialog.setLedMin(1);
    dialog.load();
    dialog.show();
    saveLook(&dialog, QStringLiteral("frmNewLED"));
}

// Follows an LED from the dialog through the page into the database and back.
void tst_LEDS::savedLEDReadsBack()
{
    setLEDs({});
    LEDS *page = show();
    whenModal<frmNewLED>([](frmNewLED *dialog) { dialog->ok(); });
    page->addButton()->click();
    LEDSModel *model = page->model();
    QVERIFY(model->setData(model->index(0, LEDSModel::ModuleColumn), 300));
    QVERIFY(model->setData(model->index(0, 2), 12));
    // The function is set before the subject, since it decides what the subject may be: under
    // function 6 the 2 is a partition.
    QVERIFY(model->setData(model->index(0, 3), 6));
    QVERIFY(model->setData(model->index(0, LEDSModel::DataColumn), 2));
    // The page has to accept the row before Update() saves the record sets.
    QVERIFY(page->isValid());
    m_host->source.Update();
    // A second data source on the same connection reads the rows anew, so the values cannot come
    // from the first one's memory.
    KorvelDataSource reread;
    reread.setConnection(m_host->db.connection());
    reread.setAccountNumber(PageHost::Number);
    RecordSet *rows = reread.LED();
    QCOMPARE(rows->recordCount(), 1);
    rows->moveFirst();
    QCOMPARE(rows->value(QStringLiteral("LEDindex")).toInt(), 1);
    QCOMPARE(rows->value(QStringLiteral("LEDModuleID")).toString(), QStringLiteral("00012C"));
    QCOMPARE(rows->value(QStringLiteral("LEDNumber")).toInt(), 12);
    QCOMPARE(rows->value(QStringLiteral("LEDFunction")).toInt(), 6);
    QCOMPARE(rows->value(QStringLiteral("LEDData1")).toInt(), 2);
    QCOMPARE(rows->value(QStringLiteral("LEDData2")).toInt(), 0);
}

void tst_LEDS::boardOfARowWithoutModule()
{
    setLEDs({ { { "LEDindex", 1 }, { "LEDModuleID", "00012C" }, { "LEDNumber", 20 } },
        { { "LEDindex", 2 }, { "LEDModuleID", "" }, { "LEDNumber", 5 } } });
    LEDS *page = show();
    // Lamp 20 gives (20 - 1) / 8 + 1 = 3 and 19 % 8 + 1 = 4. Board 3 also differs from the caption
    // after binding, so a caption left alone can be told from a reset one.
    page->grid()->setCurrentIndex(page->model()->index(0, 2));
    QCOMPARE(page->preview()->title(), QStringLiteral("LED Board 3"));
    QCOMPARE(page->preview()->litPosition(), 4);
    // This row's lamp 5 would light position 5 if it were worked out as usual.
    page->grid()->setCurrentIndex(page->model()->index(1, 2));
    // Position 1 lit; the caption and position 1's label as they were.
    QCOMPARE(page->preview()->title(), QStringLiteral("LED Board 3"));
    QCOMPARE(page->preview()->litPosition(), 1);
    // The label "LED # 20" at position 4 must be gone too, although the caption stays.
    for (int p = 1; p <= 8; ++p)
        QCOMPARE(page->preview()->label(p), QString());
}

// The page needs widgets, so this main function creates the application object. The moc output is
// included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_LEDS)
#include "tst_LEDS.moc"
