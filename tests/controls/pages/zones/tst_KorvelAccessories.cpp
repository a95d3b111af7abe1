/*
 * Drives the accessories page against in-memory record sets and checks three grids: bus modules,
 * bus texts and dockett cards. A test builds an AccessoryPage from rows, acts through the page's
 * models, grids and buttons, then compares stored values, displayed values and the message boxes
 * raised. Device ids are stored as six hex digits but shown and typed in decimal, so 00012C
 * appears as 00000300. Boxes are answered by a ScriptedMessageBoxService and dialogs by a ZoneHost
 * handler, both of which have to be in place before the action that opens them. The last test
 * saves the account and checks the rows read back.
 */
#include "ZoneHost.h"
#include "controls/inputs/frmNewBusText.h"
#include "controls/pages/PageRowModel.h"
#include "controls/pages/zones/KorvelAccessories.h"
#include "support/ScriptedMessageBoxService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

namespace
{
// Values are column positions passed to index(row, column), so the order must match the module
// grid. Names that no test uses still hold their place: without Inputs and Outputs, Brightness
// would no longer be 7.
enum ModuleColumn { Bus, Unit, ModuleDeviceId, ModuleType, ModulePartition, Inputs, Outputs, Brightness };
// Positions in the text grid, also used as the argument of sortByHeader(). The card grid has no
// such enum; its type column is addressed as a plain 1.
enum TextColumn { Index, TextDeviceId, TextShown };
using Row = ZoneHost::Row;

// byte3 is the capability byte the tests vary to change the kind of module: 64 is shown as a
// 2-line touchpad, 0 as an 8z input. The input and output counts decide which warnings the delete
// question carries. brightness is a position in the brightness list, so the default 2 reads as
// 50%.
Row module(int unit, const QString &deviceId, int byte3, int inputs = 0, int outputs = 0, int brightness = 2)
{
    // BusNumber is derived from the unit: units 1, 2 and 3 land on buses 1, 2 and 0.
    return Row { { "FamilyType", 2 }, { "UnitNumber", unit }, { "BusNumber", unit % 3 },
        { "DeviceId", deviceId }, { "Partition", 1 }, { "CapabilityByte1", 0 }, { "CapabilityByte2", 128 },
        { "CapabilityByte3", byte3 }, { "CapabilityByte4", 0 }, { "NumberInputs", inputs },
        { "NumberRelayOutputs", outputs }, { "TouchPadBrightness", brightness } };
}

// deviceId is the stored form, six hex digits. The Text column holds a code string, not the words
// an operator types.
Row busText(int index, const QString &deviceId)
{
    return Row { { "Index", index }, { "DeviceID", deviceId }, { "Text", "0A00" } };
}

Row card(int unit, int type)
{
    return Row { { "FamilyType", 1 }, { "UnitNumber", unit }, { "DockettType", type } };
}

// Gives a test its own host with a page already shown on it, plus helpers that find rows by field
// value, so tests need not assume where a row sits after a sort, an insert or a delete.
struct AccessoryPage {
    AccessoryPage(
        const QList<Row> &modules, const QList<Row> &texts, const QList<Row> &cards, int textLimit = 10)
    {
        host.addVocabulary();
        // PartitionCount 3 bounds the partition list to 0 through 3. textLimit is the number of
        // text rows at which adding is switched off; the default 10 keeps it out of the way of
        // tests that are not about it.
        ZoneHost::setColumns(
            host.source.System(), { { "PartitionCount", 3 }, { "TrannelTextIdCount", textLimit } });
        // The rows go in before host.show() creates the page, so the page starts out with them.
        host.replaceRows(host.source.BusModules(), modules);
        host.replaceRows(host.source.BusModuleText(), texts);
        host.replaceRows(host.source.Docketts(), cards);
        page
            = qobject_cast<KorvelAccessories *>(host.show(QStringLiteral("KorvelActiveX.KorvelAccessories")));
        // Tests that open cell editors, wait for keyboard focus or check a popup's visibility need
        // the tab on screen.
        host.tab.show();
    }
    // Returns the first row whose field equals value, or -1 when there is none. The comparison is
    // on integers, so it suits numeric fields and not DeviceID.
    static int rowOf(PageRowModel *model, const QString &field, int value)
    {
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->rowValue(r, field).toInt() == value)
                return r;
        }
        return -1;
    }
    // Lists the field in the model's current row order, so comparing the result checks order as
    // well as content.
    static QList<int> values(PageRowModel *model, const QString &field)
    {
        QList<int> result;
        for (int r = 0; r < model->rowCount(); ++r)
            result << model->rowValue(r, field).toInt();
        return result;
    }
    // Selects whole rows in the order of keys and makes the first key's row current. keys must not
    // be empty, because first() is read unconditionally.
    static void select(
        RecordSetGridView *grid, PageRowModel *model, const QString &field, const QList<int> &keys)
    {
        model->setCurrentRow(rowOf(model, field, keys.first()));
        // Cleared after the current row is set, so a selection made by that move does not add a
        // row the test did not name.
        grid->clearSelection();
        for (int key : keys)
            grid->selectionModel()->select(model->index(rowOf(model, field, key), 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    ZoneHost host;
    KorvelAccessories *page = nullptr;
};
} // namespace

// Tests share no state: each builds its own AccessoryPage, so they can run alone or in any order.
// A slot ending in _data supplies the rows for the test of the same name.
class tst_KorvelAccessories : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other slots and does not run them if it fails, so the
    // database requirement is stated here for the whole class.
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }
    void modulesShowTheirDevice();
    void brightnessListHidesOnScroll();
    void deviceIdEdits_data();
    void deviceIdEdits();
    void refusedIdKeepsThePage();
    void addTextAtTheLowestFreeIndex();
    void deleteModulesOneByOne();
    void deleteTexts();
    void removeCards();
    void withoutASelectedRowNothingGoes_data();
    void withoutASelectedRowNothingGoes();
    void typeHeaderSortsByBus();
    void savedWithTheAccount();
};

void tst_KorvelAccessories::modulesShowTheirDevice()
{
    // Both modules store brightness 2, so the differing Brightness cells below come from the
    // module type alone: 50% for the touchpad, N/A for the input module.
    AccessoryPage p({ module(1, "00012C", 64), module(2, "000190", 0) }, {}, {});
    PageRowModel *m = p.page->moduleModel();
    QCOMPARE(m->index(0, ModuleDeviceId).data().toString(), QStringLiteral("00000300"));
    QCOMPARE(m->index(0, ModuleType).data().toString(), QStringLiteral("2-line touchpad"));
    QCOMPARE(m->index(0, Brightness).data().toString(), QStringLiteral("50%"));
    QCOMPARE(m->index(0, Brightness).data(Qt::ToolTipRole).toString(), QStringLiteral("50%"));
    QVERIFY(m->index(0, Brightness).flags() & Qt::ItemIsEditable);
    // The value written is the list position, not the percentage: 4 becomes 100%.
    QVERIFY(m->setData(m->index(0, Brightness), 4));
    QCOMPARE(m->index(0, Brightness).data().toString(), QStringLiteral("100%"));
    QCOMPARE(m->index(1, ModuleType).data().toString(), QStringLiteral("8z input"));
    QCOMPARE(m->index(1, Brightness).data().toString(), QStringLiteral("N/A"));
    QVERIFY(!(m->index(1, Brightness).flags() & Qt::ItemIsEditable));
    // Clearing the editable flag is not enough; setData() itself must refuse too, since code can
    // call it without going through an editor.
    QVERIFY(!m->setData(m->index(1, Brightness), 4));
    QStringList partitions;
    for (const GridValueItem &item : m->column(ModulePartition).items)
        partitions << item.text;
    // The list position is the stored partition number, with 0 for "Not Assigned". With three
    // partitions, 4 is therefore refused and 0 accepted.
    QCOMPARE(partitions, (QStringList { "Not Assigned", "1", "2", "3" }));
    QVERIFY(!m->setData(m->index(1, ModulePartition), 4));
    QVERIFY(m->setData(m->index(1, ModulePartition), 0));
    // No text grid rows: nothing to delete, yet texts may be added.
    QVERIFY(!p.page->deleteTextButton()->isEnabled());
    QVERIFY(p.page->addTextButton()->isEnabled());
    QVERIFY(!p.page->removeCardButton()->isEnabled());
}

void tst_KorvelAccessories::brightnessListHidesOnScroll()
{
    // Thirty rows are meant to overflow the grid so that it can scroll. Ids start at 0x101, that
    // is 257, just above the lowest id the page accepts, and are padded to six hex digits.
    QList<Row> modules;
    for (int unit = 1; unit <= 30; ++unit)
        modules << module(unit, QStringLiteral("%1").arg(0x100 + unit, 6, 16, QLatin1Char('0')), 64);
    AccessoryPage p(modules, {}, {});
    RecordSetGridView *grid = p.page->moduleGrid();
    PageRowModel *m = p.page->moduleModel();
    // The editor is looked up through QApplication::focusWidget(), which stays null unless a
    // window of this program is active.
    grid->activateWindow();
    const QModelIndex cell = m->index(0, Brightness);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    QComboBox *found = nullptr;
    QTRY_VERIFY(found = qobject_cast<QComboBox *>(QApplication::focusWidget()));
    // QPointer turns null when the combo box is destroyed, which lets the test detect that the
    // editor has gone without touching a dangling pointer.
    const QPointer<QComboBox> list = found;
    QCOMPARE(list->currentText(), QStringLiteral("50%"));
    list->showPopup();
    QTRY_VERIFY(list->view()->isVisible());
    // Picks 100% in the open list without committing it. The scroll that follows must drop this
    // choice rather than write it.
    list->setCurrentIndex(4);

    // Guards the test itself: if the rows all fitted, setValue(3) would not move anything and no
    // scroll would take place.
    QVERIFY(grid->verticalScrollBar()->maximum() > 0);
    grid->verticalScrollBar()->setValue(3);
    // Retried because the editor need not be destroyed before setValue() returns.
    QTRY_VERIFY(!list);
    // With the editor gone there is nothing left to commit, so this succeeds and the stored value
    // must still be 2, not the 4 that was picked.
    QVERIFY(grid->commitPendingEdit());
    QCOMPARE(m->rowValue(0, "TouchPadBrightness").toInt(), 2);
    QCOMPARE(m->index(0, Brightness).data().toString(), QStringLiteral("50%"));
}

// Rows cover both ends of the accepted range and their neighbours just outside, then the format
// and duplicate rules. A row with a message is a refusal and leaves stored empty.
void tst_KorvelAccessories::deviceIdEdits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::addColumn<QString>("message");
    QTest::newRow("256") << "256"
                         << "000100"
                         << "";
    // The upper limit is the largest number six hex digits can hold; 16777216 would need a
    // seventh.
    QTest::newRow("16777215") << "16777215"
                              << "FFFFFF"
                              << "";
    // Eight digits with leading zeros is how the grid displays an id, so the displayed form must
    // be accepted when typed back.
    QTest::newRow("leading zeros") << "00000500"
                                   << "0001F4"
                                   << "";
    QTest::newRow("255") << "255"
                         << ""
                         << "255 is invalid.\rValid ID's are between 256 and 16777215.";
    QTest::newRow("16777216") << "16777216"
                              << ""
                              << "16777216 is invalid.\rValid ID's are between 256 and 16777215.";
    // Empty input gets the range sentence alone, without the "is invalid" line that quotes what
    // was typed.
    QTest::newRow("empty") << ""
                           << ""
                           << "Valid ID's are between 256 and 16777215.";
    // 3a0 would be a valid hex number, but typing is decimal only, although storage is hex.
    QTest::newRow("a letter") << "3a0"
                              << ""
                              << "Error # 160:  Only characters in the range of 0-9 are allowed.";
    // 400 is 000190, the device of the second text row.
    QTest::newRow("another text's device") << "400"
                                           << ""
                                           << "400 already has text programmed.";
    // The duplicate check does not exempt the row being edited: retyping its present id, 300 for
    // 00012C, is refused as well.
    QTest::newRow("its own device") << "300"
                                    << ""
                                    << "300 already has text programmed.";
}

void tst_KorvelAccessories::deviceIdEdits()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    AccessoryPage p({}, { busText(1, "00012C"), busText(2, "000190") }, {});
    PageRowModel *m = p.page->textModel();
    // Never handed to the page: it collects boxes simply by existing, so it has to be created
    // before the edit that may raise one.
    ScriptedMessageBoxService boxes;
    // setData() reports acceptance, so it must return true exactly for the rows that expect no
    // message.
    QCOMPARE(m->setData(m->index(0, TextDeviceId), typed), message.isEmpty());
    p.page->textGrid()->commitPendingEdit();
    QCOMPARE(m->rowValue(0, "DeviceID").toString(), message.isEmpty() ? stored : QStringLiteral("00012C"));
    // A null QString compares equal to an empty one, so this also proves that an accepted id
    // raises no box with text first.
    QCOMPARE(boxes.texts().isEmpty() ? QString() : boxes.texts().first(), message);
    // The page's own boxes are titled "ERROR"; the error box (a numbered
    // error) has the program's title.
    if (!message.isEmpty())
        QCOMPARE(boxes.last().title,
            message.startsWith("Error") ? MessageBoxService::programTitle() : QStringLiteral("ERROR"));
}

void tst_KorvelAccessories::refusedIdKeepsThePage()
{
    AccessoryPage p({}, { busText(1, "00012C") }, {});
    ScriptedMessageBoxService boxes;
    auto *grid = p.page->textGrid();
    grid->setFocus();
    grid->setCurrentIndex(p.page->textModel()->index(0, TextDeviceId));
    grid->edit(grid->currentIndex());
    auto *editor = grid->findChild<QLineEdit *>();
    QVERIFY(editor);
    // 12 is below 256. It is put into the open editor and not committed, so it is isValid() that
    // has to try the entry and find it unacceptable.
    editor->setText(QStringLiteral("12"));
    QVERIFY(!p.page->isValid());
    QCOMPARE(p.page->textModel()->rowValue(0, "DeviceID").toString(), QStringLiteral("00012C"));
    // The cell stays open with the refused text: the page is still not left,
    // and the next attempt tells the operator again, once. Escape takes the
    // entry back.
    const QStringList told = boxes.texts();
    QCOMPARE(told.size(), 1);
    QVERIFY(!p.page->isValid());
    QCOMPARE(boxes.texts(), told + told);
    QCOMPARE(editor->text(), QStringLiteral("12"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(p.page->isValid());
}

void tst_KorvelAccessories::addTextAtTheLowestFreeIndex()
{
    // Indexes 1 and 3 are taken, so the new text must fill the gap at 2. The limit of 3 leaves
    // room for exactly one more row.
    AccessoryPage p({}, { busText(1, "00012C"), busText(3, "000190") }, {}, 3);
    QVERIFY(p.page->addTextButton()->isEnabled());
    // The handler is registered first because addText() returns only once the dialog has been
    // dealt with. A dialog of another type is rejected, so the test fails on its checks instead of
    // waiting for input.
    ZoneHost::whenDialogOpens([](QDialog *dialog) {
        if (auto *form = qobject_cast<frmNewBusText *>(dialog)) {
            form->textBox()->setText(QStringLiteral("500"));
            form->add();
        } else {
            dialog->reject();
        }
    });
    p.page->addText();
    PageRowModel *m = p.page->textModel();
    // Looked up by Index because the test makes no assumption about the position at which the new
    // row is inserted.
    const int row = AccessoryPage::rowOf(m, "Index", 2);
    QVERIFY(row >= 0);
    QCOMPARE(m->rowValue(row, "DeviceID").toString(), QStringLiteral("0001F4"));
    QCOMPARE(m->index(row, TextDeviceId).data().toString(), QStringLiteral("00000500"));
    // TrannelTextIdCount rows: no more texts until one is deleted.
    QVERIFY(!p.page->addTextButton()->isEnabled());
    ScriptedMessageBoxService boxes;
    // A single selected text is named in the question by its displayed id; deleteTexts() covers
    // the wording for several. No answer is queued, and the deletion goes ahead.
    AccessoryPage::select(p.page->textGrid(), m, "Index", { 2 });
    p.page->deleteTexts();
    QCOMPARE(boxes.texts(), QStringList { "Do you want to delete the text for device 00000500?" });
    QVERIFY(p.page->addTextButton()->isEnabled());

    // A cancelled dialog adds nothing.
    ZoneHost::whenDialogOpens([](QDialog *dialog) {
        if (auto *form = qobject_cast<frmNewBusText *>(dialog))
            form->cancel();
        else
            dialog->reject();
    });
    p.page->addText();
    QCOMPARE(AccessoryPage::values(m, "Index"), (QList<int> { 1, 3 }));
}

void tst_KorvelAccessories::deleteModulesOneByOne()
{
    // The counts give three different warnings: unit 1 has inputs only, unit 2 outputs only, unit
    // 3 both. Units 4 and 5 are not selected and must survive.
    AccessoryPage p({ module(1, "00012C", 0, 8, 0), module(2, "000190", 0, 0, 4),
                        module(3, "0001F4", 0, 8, 4), module(4, "000258", 0), module(5, "0002BC", 0) },
        {}, {});
    PageRowModel *m = p.page->moduleModel();
    ScriptedMessageBoxService boxes;
    // Answers are used in the order of the questions, which follows the selection 3, 2, 1. Unit 3
    // is deleted, unit 2 kept and unit 1 deleted, so a No skips one module and does not end the
    // run.
    boxes.queueAnswer(MessageBoxService::Yes);
    boxes.queueAnswer(MessageBoxService::No);
    boxes.queueAnswer(MessageBoxService::Yes);
    AccessoryPage::select(p.page->moduleGrid(), m, "UnitNumber", { 3, 2, 1 });
    p.page->deleteModules();
    QCOMPARE(boxes.texts(),
        (QStringList {
            "Do you want to delete device 00000500?\rDeletion may cause zone troubles.\rDeletion may affect "
            "outputs.",
            "Do you want to delete device 00000400?\rDeletion may affect outputs.",
            "Do you want to delete device 00000300?\rDeletion may cause zone troubles.",
        }));
    QCOMPARE(boxes.last().title, QStringLiteral("Delete devices"));
    QCOMPARE(AccessoryPage::values(m, "UnitNumber"), (QList<int> { 2, 4, 5 }));
    // The row before the first one selected was deleted too: the nearest survivor above it.
    QCOMPARE(m->rowValue(m->currentRow(), "UnitNumber").toInt(), 2);
    QVERIFY(p.page->deleteModuleButton()->isEnabled());
}

void tst_KorvelAccessories::deleteTexts()
{
    AccessoryPage p(
        {}, { busText(1, "000101"), busText(2, "000102"), busText(3, "000103"), busText(4, "000104") }, {});
    PageRowModel *m = p.page->textModel();
    ScriptedMessageBoxService boxes;
    // Unlike modules, several texts share one question, so a single answer covers the whole
    // selection.
    AccessoryPage::select(p.page->textGrid(), m, "Index", { 3, 4 });
    p.page->deleteTexts();
    QCOMPARE(boxes.texts(), QStringList { "Do you want to delete all of the selected devices?" });
    QCOMPARE(boxes.last().title, QStringLiteral("Delete device text"));
    QCOMPARE(AccessoryPage::values(m, "Index"), (QList<int> { 1, 2 }));
    // The deleted rows were the last ones, so the current row moves up to the nearest one left,
    // Index 2.
    QCOMPARE(m->rowValue(m->currentRow(), "Index").toInt(), 2);
    // Removes the remaining rows to show that the delete button is disabled once the grid is
    // empty.
    AccessoryPage::select(p.page->textGrid(), m, "Index", { 1, 2 });
    p.page->deleteTexts();
    QVERIFY(!p.page->deleteTextButton()->isEnabled());
}

void tst_KorvelAccessories::removeCards()
{
    // The type decides the warnings: type 8 brings both the zone and the output sentence, type 3
    // the zone sentence only.
    AccessoryPage p({}, {}, { card(1, 8), card(2, 3), card(3, 1) });
    PageRowModel *m = p.page->cardModel();
    ScriptedMessageBoxService boxes;
    boxes.queueAnswer(MessageBoxService::Yes);
    boxes.queueAnswer(MessageBoxService::No);
    AccessoryPage::select(p.page->cardGrid(), m, "UnitNumber", { 1, 2 });
    p.page->removeCards();
    QCOMPARE(boxes.texts(),
        (QStringList { "Do you wish to delete dockett #1?\rDeletion may cause zone troubles.\rDeletion may "
                       "affect outputs.",
            "Do you wish to delete dockett #2?\rDeletion may cause zone troubles." }));
    // Removing a card keeps its row and changes its type to "None", so all three units are still
    // listed. Unit 2, answered with No, stays "Input".
    QCOMPARE(AccessoryPage::values(m, "UnitNumber"), (QList<int> { 1, 2, 3 }));
    QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("None"));
    QCOMPARE(m->index(1, 1).data().toString(), QStringLiteral("Input"));
    QVERIFY(!(m->index(0, 1).flags() & Qt::ItemIsEditable));
}

// Each row is the object name of a delete button, which the test uses to choose the grid it works
// on.
void tst_KorvelAccessories::withoutASelectedRowNothingGoes_data()
{
    QTest::addColumn<QString>("grid");
    QTest::newRow("bus modules") << "cmdDeleteBusDevice";
    QTest::newRow("bus texts") << "cmdDeleteBusText";
    QTest::newRow("dockett cards") << "cmdDeleteDockett";
}

void tst_KorvelAccessories::withoutASelectedRowNothingGoes()
{
    QFETCH(QString, grid);
    AccessoryPage p({ module(1, "00012C", 0), module(2, "000190", 0) },
        { busText(1, "000101"), busText(2, "000102") }, { card(1, 8), card(2, 3) });
    ScriptedMessageBoxService boxes;
    const struct {
        RecordSetGridView *grid;
        PageRowModel *model;
        QPushButton *button;
    } grids[] = {
        { p.page->moduleGrid(), p.page->moduleModel(), p.page->deleteModuleButton() },
        { p.page->textGrid(), p.page->textModel(), p.page->deleteTextButton() },
        { p.page->cardGrid(), p.page->cardModel(), p.page->removeCardButton() },
    };
    int clicked = 0;
    for (const auto &g : grids) {
        if (g.button->objectName() != grid)
            continue;
        // The second row is current, none is selected.
        g.model->setCurrentRow(1);
        g.grid->clearSelection();
        // The button stays enabled with no selection, so it is the click handling that must do
        // nothing, without even asking a question.
        QVERIFY(g.button->isEnabled());
        g.button->click();
        ++clicked;
    }
    // Without this count, a button name that matched no entry would skip the whole loop and the
    // unchanged rows would still pass.
    QCOMPARE(clicked, 1);
    QVERIFY(boxes.texts().isEmpty());
    QCOMPARE(AccessoryPage::values(p.page->moduleModel(), "UnitNumber"), (QList<int> { 1, 2 }));
    QCOMPARE(AccessoryPage::values(p.page->textModel(), "Index"), (QList<int> { 1, 2 }));
    // Compares types, not unit numbers, because a removed card keeps its row and only its type
    // would show the change.
    QCOMPARE(AccessoryPage::values(p.page->cardModel(), "DockettType"), (QList<int> { 8, 3 }));
    QVERIFY(p.page->deleteModuleButton()->isEnabled());
    QVERIFY(p.page->deleteTextButton()->isEnabled());
}

void tst_KorvelAccessories::typeHeaderSortsByBus()
{
    AccessoryPage p({ module(1, "00012C", 0), module(2, "000190", 0) }, { busText(1, "000101") }, {});
    // The type column sorts on BusNumber, and a second click on the same header reverses the
    // direction.
    p.page->moduleGrid()->sortByHeader(ModuleType);
    QCOMPARE(p.page->moduleModel()->recordSet()->sort(), QStringLiteral("BusNumber ASC"));
    p.page->moduleGrid()->sortByHeader(ModuleType);
    QCOMPARE(p.page->moduleModel()->recordSet()->sort(), QStringLiteral("BusNumber DESC"));
    // The text column sorts on Index, and here the first click already gives descending order,
    // unlike the module grid.
    p.page->textGrid()->sortByHeader(TextShown);
    QCOMPARE(p.page->textModel()->recordSet()->sort(), QStringLiteral("Index DESC"));
}

void tst_KorvelAccessories::savedWithTheAccount()
{
    AccessoryPage p(
        { module(1, "00012C", 64), module(2, "000190", 0) }, { busText(1, "000101") }, { card(1, 8) });
    ScriptedMessageBoxService boxes;
    ZoneHost::whenDialogOpens([](QDialog *dialog) {
        if (auto *form = qobject_cast<frmNewBusText *>(dialog)) {
            // 70000 is 011170 in hex. The new text takes Index 2, the lowest one free beside the
            // existing 1.
            form->textBox()->setText(QStringLiteral("70000"));
            form->add();
        } else {
            dialog->reject();
        }
    });
    p.page->addText();
    PageRowModel *texts = p.page->textModel();
    const int added = AccessoryPage::rowOf(texts, "Index", 2);
    QVERIFY(texts->setData(texts->index(added, TextShown), QStringLiteral("front door")));
    // 300 is also the device of module 1. That is allowed: the duplicate rule looks at other
    // texts, not at modules.
    QVERIFY(texts->setData(texts->index(0, TextDeviceId), QStringLiteral("300")));
    AccessoryPage::select(p.page->moduleGrid(), p.page->moduleModel(), "UnitNumber", { 2 });
    p.page->deleteModules();
    AccessoryPage::select(p.page->cardGrid(), p.page->cardModel(), "UnitNumber", { 1 });
    p.page->removeCards();
    // Checked before Update() to show that the combined edits leave the page in a state that can
    // be saved.
    QVERIFY(p.page->isValid());
    p.host.source.Update();

    // The values checked from here on come from the reread data, not from the page's models, so a
    // change that never left the page would fail.
    const auto reread = p.host.reread();
    const QStringList saved = ZoneHost::rowsAsText(reread->BusModuleText(), { "Index", "DeviceID", "Text" });
    // Fields are joined by colons. The words "front door" come back as the code string 0A000B00,
    // while the untouched text keeps 0A00.
    QCOMPARE(saved, (QStringList { "1:00012C:0A00", "2:011170:0A000B00" }));
    QList<int> units;
    const auto modules = reread->BusModules()->clone();
    for (modules->moveFirst(); !modules->isEOF(); modules->moveNext())
        units << modules->value("UnitNumber").toInt();
    QCOMPARE(units, QList<int> { 1 });
    const auto cards = reread->Docketts()->clone();
    cards->moveFirst();
    // The removed card's row is saved with type 0, the value shown as "None" in the grid.
    QCOMPARE(cards->value("DockettType").toInt(), 0);
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file, not in a header.
QTEST_MAIN(tst_KorvelAccessories)
#include "tst_KorvelAccessories.moc"
