/*
 * Opens the fixed outputs page on a test account and checks when an edited mapping is written to
 * its record set. show() gives each fixed output the same five mapping bytes, saves them as the
 * baseline and makes the page. The tests then choose rows in the grid, edit the mapping control
 * and compare the stored bytes by bookmark, because sorting can move a row. The host, the message
 * boxes and the bookmarks are shared members, filled by show() and dropped by cleanup(), so show()
 * comes first in a test.
 */
#include "Outputs2Fixture.h"
#include "common/BusDeviceData.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/TFCheckbox.h"
#include "controls/pages/outputs/FixedOutputs.h"
#include "controls/pages/outputs/KorvelOutputType.h"
#include "platform/ui/RecordSetGridView.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

using namespace Outputs2;

namespace
{
using Bytes = OutputMapping::Bytes;
using Kind = OutputMapping::Kind;
const Bytes X10Nine = { 0, 0, 2, 9, 2 }; // X-10 device 9 of partition 2
// The last byte is a bit mask with output n at bit n - 1: outputs 2 and 7 give 0x02 + 0x40 = 0x42.
const Bytes OnboardTwoAndSeven = { 0, 0, 1, 2, 0x42 };

// Writes to the row the record set stands on, so the caller must position it first.
void writeBytes(RecordSet *rows, const Bytes &bytes)
{
    // The column names count from 1 and the array from 0: bytes[0] goes to OutputMappingByte1,
    // bytes[4] to OutputMappingByte5.
    for (int i = 0; i < 5; ++i)
        rows->setValue(QStringLiteral("OutputMappingByte%1").arg(i + 1), int(bytes[std::size_t(i)]));
}

// Reads one row through a clone, so that the record set the page works on keeps its current row
// and a check cannot cause a row change.
Bytes readBytes(const RecordSet *rows, RecordSet::Bookmark bookmark)
{
    const auto row = rows->clone();
    // A filter taken over from the original could hide the wanted row, so it goes before the
    // bookmark is set.
    row->clearFilter();
    row->setBookmark(bookmark);
    Bytes bytes {};
    for (int i = 0; i < 5; ++i)
        bytes[std::size_t(i)] = quint8(row->value(QStringLiteral("OutputMappingByte%1").arg(i + 1)).toInt());
    return bytes;
}

void click(QCheckBox *box)
{
    // A check box reacts only to clicks on its indicator and text. In a wide box the centre can
    // lie outside them, so the click goes near the left edge.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}
} // namespace

// The fixed outputs page over a real account: the mapping of the current
// row is edited and written when the operator moves on.
class tst_FixedOutputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void registeredWithoutRegardToCase();
    void rowsAndTexts();
    void editThenAnotherRow();
    void editThenHeadingClicks();
    void analogRowToldOncePerClick();
    void headingClickBeforeAnyRowChangesNothing();
    void isValidWritesTheMapping();
    void savedMappingReadsBack();
    void look();

private:
    FixedOutputs *show(const QString &progId = QStringLiteral("KorvelActiveX.FixedOutputs"));
    // Edits the shown mapping: on-board outputs 2 and 7.
    void editShownMapping(FixedOutputs *page);

    // Holds the data source and the tab; record sets taken from it must not be used after
    // cleanup().
    std::unique_ptr<PageHost> m_host;
    std::unique_ptr<ScriptedMessageBoxService> m_boxes;
    QList<RecordSet::Bookmark> m_rows; // in the data source's order
};

// Qt Test runs this after each test function. The members go in the reverse of the order in which
// show() makes them.
void tst_FixedOutputs::cleanup()
{
    m_boxes.reset();
    m_host.reset();
    // show() only appends. Bookmarks left from the last test would make m_rows.size() and the
    // indexes wrong.
    m_rows.clear();
}

// Returns null if the ProgID makes no page or one of another type, since qobject_cast gives null
// for both.
FixedOutputs *tst_FixedOutputs::show(const QString &progId)
{
    m_host = std::make_unique<PageHost>();
    // In place before the page is made, so that a message given while the page is being bound is
    // caught too.
    m_boxes = std::make_unique<ScriptedMessageBoxService>();
    RecordSet *fixed = m_host->source.FixedOutputs();
    for (fixed->moveFirst(); !fixed->isEOF(); fixed->moveNext()) {
        // With the same bytes in each row, a row the page writes to stands out, and so does a row
        // it should have left alone.
        writeBytes(fixed, X10Nine);
        m_rows << fixed->bookmark();
    }
    // The loop leaves the record set past its last row; the page is to be bound with the first row
    // current.
    fixed->moveFirst();
    // What the database holds is the baseline: only the page's writes differ from it.
    m_host->source.Update();
    auto *page = qobject_cast<FixedOutputs *>(m_host->show(progId));
    m_host->tab.resize(1000, 700);
    m_host->tab.show();
    // Focus moves between widgets only in an active window, and the tests below move it. Failing
    // to get one is only warned of here.
    if (!QTest::qWaitForWindowActive(&m_host->tab))
        qWarning("the page's window is not active");
    return page;
}

// Replaces the X-10 mapping on the screen with the one in OnboardTwoAndSeven. It edits the control
// only; the caller triggers the write.
void tst_FixedOutputs::editShownMapping(FixedOutputs *page)
{
    KorvelOutputType *mapping = page->mapping();
    QCheckBox *onboard = mapping->kindBox(Kind::PanelOutputs)->checkBox();
    onboard->setFocus();
    click(onboard);
    // The boxes are counted from 0: index 1 is output 2 and index 6 is output 7.
    click(mapping->outputBox(Kind::PanelOutputs, 1));
    click(mapping->outputBox(Kind::PanelOutputs, 6));
}

void tst_FixedOutputs::registeredWithoutRegardToCase()
{
    QVERIFY(show(QStringLiteral("KorvelActiveX.fixedoutputs")));
}

void tst_FixedOutputs::rowsAndTexts()
{
    FixedOutputs *page = show();
    RecordSetModel *model = page->model();
    // m_rows was collected by walking the record set, so the model has to show one row for each
    // record.
    QCOMPARE(model->rowCount(), m_rows.size());
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Partition"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Type"));
    QStringList types;
    for (int row = 0; row < model->rowCount(); ++row)
        types << model->index(row, 1).data().toString();
    QVERIFY(types.contains(QStringLiteral("Interior")));
    QVERIFY(types.contains(QStringLiteral("Exterior")));
    QVERIFY(types.contains(QStringLiteral("Strobe")));
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
}

void tst_FixedOutputs::editThenAnotherRow()
{
    FixedOutputs *page = show();
    page->grid()->setFocus();
    page->grid()->setCurrentIndex(page->model()->index(0, 0));
    QVERIFY(page->mapping()->kindBox(Kind::X10)->value());
    editShownMapping(page);
    // Nothing is written while the operator is still on the row; the edit lives in the control
    // only.
    QCOMPARE(readBytes(m_host->source.FixedOutputs(), m_rows[0]), X10Nine);
    // The operator clicks another row.
    page->grid()->setFocus();
    // Changing the current row writes the mapping to the row being left, then loads that of the
    // new row.
    page->grid()->setCurrentIndex(page->model()->index(1, 0));
    QCOMPARE(readBytes(m_host->source.FixedOutputs(), m_rows[0]), OnboardTwoAndSeven);
    QCOMPARE(readBytes(m_host->source.FixedOutputs(), m_rows[1]), X10Nine);
    // The control has dropped the on-board edit and shows row 1, whose baseline is X-10 device 9.
    QVERIFY(page->mapping()->kindBox(Kind::X10)->value());
    QCOMPARE(page->mapping()->x10Device()->value(), 9);
    QVERIFY(m_boxes->texts().isEmpty());
}

void tst_FixedOutputs::editThenHeadingClicks()
{
    FixedOutputs *page = show();
    RecordSet *fixed = m_host->source.FixedOutputs();
    page->grid()->setFocus();
    page->grid()->setCurrentIndex(page->model()->index(1, 1));
    editShownMapping(page);
    // A heading takes no focus: the click itself writes the mapping.
    QHeaderView *header = page->grid()->horizontalHeader();
    // Sent as a signal, so no focus change can do the writing. The edit must be stored before the
    // sort moves the rows.
    Q_EMIT header->sectionClicked(0);
    QCOMPARE(readBytes(fixed, m_rows[1]), OnboardTwoAndSeven);
    QCOMPARE(fixed->sort(), QStringLiteral("PartitionNumber ASC"));
    // A second click on the same heading reverses the order and a third turns it back; another
    // heading starts ascending.
    Q_EMIT header->sectionClicked(0);
    QCOMPARE(fixed->sort(), QStringLiteral("PartitionNumber DESC"));
    // Several outputs can share a partition, so equal numbers at both ends are allowed.
    QVERIFY(page->model()->index(0, 0).data().toInt()
        >= page->model()->index(page->model()->rowCount() - 1, 0).data().toInt());
    Q_EMIT header->sectionClicked(0);
    QCOMPARE(fixed->sort(), QStringLiteral("PartitionNumber ASC"));
    Q_EMIT header->sectionClicked(1);
    QCOMPARE(fixed->sort(), QStringLiteral("OutputType ASC"));
    // Only the edited row changed.
    for (int i = 0; i < m_rows.size(); ++i)
        QCOMPARE(readBytes(fixed, m_rows[i]), i == 1 ? OnboardTwoAndSeven : X10Nine);
}

// A row whose stored mapping names an analog device is refused with one
// message for one click on it: the row change is taken once, however many
// ways the grid reports it.
void tst_FixedOutputs::analogRowToldOncePerClick()
{
    FixedOutputs *page = show();
    // The account's first bus module is an analog loop module, and the third
    // fixed output is mapped to it.
    RecordSet *modules = m_host->source.BusModules();
    modules->moveFirst();
    QVERIFY(!modules->isEOF());
    modules->setValue(QStringLiteral("DeviceID"), BusDeviceData::deviceIdKey(0x000400));
    modules->setValue(QStringLiteral("CapabilityByte1"), 32);
    RecordSet *fixed = m_host->source.FixedOutputs();
    // Writing through a clone leaves the page's current row alone, so the refusal cannot come
    // before the click.
    const std::unique_ptr<RecordSet> writer = fixed->clone();
    writer->clearFilter();
    writer->setBookmark(m_rows[2]);
    writeBytes(writer.get(), { 0, 4, 0, 7, 0 });
    QVERIFY(m_boxes->texts().isEmpty());
    RecordSetGridView *grid = page->grid();
    // The row is looked up by its bookmark rather than taken as 2, because the model decides the
    // order.
    const int row = page->model()->rowOf(m_rows[2]);
    // Row 0 is current once the page is bound. A click there would change no row and would test
    // nothing.
    QVERIFY(row > 0);
    grid->setFocus();
    const QRect cell = grid->visualRect(page->model()->index(row, 1));
    QVERIFY(cell.isValid());
    // A real mouse click goes through the press, the change of the current cell and the click,
    // which is where a second message could come from.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(grid->currentIndex().row(), row);
    QCOMPARE(m_boxes->texts(),
        QStringList { QStringLiteral("Analog outputs cannot be assigned to Fixed outputs") });
    // A click on another cell of the same row tells nothing more.
    QTest::mouseClick(
        grid->viewport(), Qt::LeftButton, {}, grid->visualRect(page->model()->index(row, 0)).center());
    QCOMPARE(m_boxes->texts().size(), 1);
}

void tst_FixedOutputs::headingClickBeforeAnyRowChangesNothing()
{
    // The grid reports its first row when it is bound: the control shows it at once.
    FixedOutputs *page = show();
    RecordSet *fixed = m_host->source.FixedOutputs();
    // The control holds the bookmark of the row it shows; that is the row a later write goes to.
    QCOMPARE(page->mapping()->bookmark().toLongLong(), m_rows[0]);
    Q_EMIT page->grid()->horizontalHeader()->sectionClicked(0);
    QCOMPARE(fixed->sort(), QStringLiteral("PartitionNumber ASC"));
    for (int i = 0; i < m_rows.size(); ++i)
        QCOMPARE(readBytes(fixed, m_rows[i]), X10Nine);

    // A control that has shown no row writes nothing, whatever its inputs hold.
    KorvelOutputType unshown;
    unshown.setDataSource(&m_host->source);
    // Ticking the box gives the control something to write, so the check below does not pass
    // merely because nothing was entered.
    unshown.kindBox(Kind::PanelOutputs)->checkBox()->click();
    unshown.SaveFixedOutput();
    const auto all = fixed->clone();
    for (all->moveFirst(); !all->isEOF(); all->moveNext())
        QCOMPARE(readBytes(fixed, all->bookmark()), X10Nine);
}

void tst_FixedOutputs::isValidWritesTheMapping()
{
    FixedOutputs *page = show();
    page->grid()->setFocus();
    page->grid()->setCurrentIndex(page->model()->index(2, 0));
    editShownMapping(page);
    // No row change and no heading click comes before this: isValid() alone has to write the shown
    // mapping.
    QVERIFY(page->isValid());
    QCOMPARE(readBytes(m_host->source.FixedOutputs(), m_rows[2]), OnboardTwoAndSeven);
}

void tst_FixedOutputs::look()
{
    FixedOutputs *page = show();
    m_host->tab.resize(980, 560);
    const QList<QWidget *> chain = tabChain(page->grid());
    // The mapping control must be reachable from the grid with Tab alone.
    QVERIFY(chain.contains(page->mapping()->kindBox(Kind::PanelOutputs)->checkBox()));
    saveLook(&m_host->tab, QStringLiteral("FixedOutputs"));
}

void tst_FixedOutputs::savedMappingReadsBack()
{
    FixedOutputs *page = show();
    page->grid()->setFocus();
    page->grid()->setCurrentIndex(page->model()->index(1, 0));
    editShownMapping(page);
    QVERIFY(page->isValid());
    m_host->source.Update();
    // A second data source has its own record sets, so the values come from what Update() stored
    // and not from memory.
    KorvelDataSource reread;
    reread.setConnection(m_host->db.connection());
    reread.setAccountNumber(PageHost::Number);
    RecordSet *rows = reread.FixedOutputs();
    rows->moveFirst();
    // On to the second record, the one edited as grid row 1.
    rows->moveNext();
    QCOMPARE(readBytes(rows, rows->bookmark()), OnboardTwoAndSeven);
}

// Supplies main() with an application object. The moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_FixedOutputs)
#include "tst_FixedOutputs.moc"
