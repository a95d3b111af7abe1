/*
 * Exercises the partition table page, where a grid shows one row per partition and edits go
 * through a PageRowModel into the editor's Partition record set. Tests seed columns first, open
 * the page with show(), then edit through the model or a live cell editor and read the record set
 * back with partitionValue(). They cover locked cells, the checking and padding of account
 * numbers, revision-dependent fields, tips, sorting and the conversion of panel texts to stored
 * codes. A model edit has to be committed with commitPendingEdit() before the row is read. Each
 * test and data row gets a new fixture from init().
 */
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/PageRowModel.h"
#include "controls/pages/system/KorvelPartitionGeneral.h"
#include "downloader/editor/EditorFixture.h"
#include "downloader/editor/PageStrip.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/RecordSetGridView.h"
#include "support/PanelVocabulary.h"

#include <QApplication>
#include <QTest>

// The partition table page in the account editor.
class tst_KorvelPartitionGeneral : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void partitionOneIsEnabledAndLocked_data();
    void partitionOneIsEnabledAndLocked();
    void accountNumbers_data();
    void accountNumbers();
    void badAccountNumberKeepsThePageWhilePending();
    void globalAccountReportingLocksTheNumbers();
    void areaOptionsFollowTheRevision_data();
    void areaOptionsFollowTheRevision();
    void cellTips();
    void headerClicks_data();
    void headerClicks();
    void missingVocabularyIsError310AndThePageGoesOn();
    void panelTextsGoThroughTheVocabulary();

private:
    KorvelPartitionGeneral *show();
    // Returns the value held by the open editor, which may not have been saved yet. Use the
    // fixture's column() to look at the database.
    QVariant partitionValue(int partition, const QString &column);

    std::unique_ptr<EditorFixture> m_f;
};

using Model = PageRowModel;
using Page = KorvelPartitionGeneral;

void tst_KorvelPartitionGeneral::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_f = std::make_unique<EditorFixture>();
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine1"), QString());
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine2"), QString());
}

void tst_KorvelPartitionGeneral::cleanup()
{
    m_f.reset();
}

KorvelPartitionGeneral *tst_KorvelPartitionGeneral::show()
{
    if (!m_f->open())
        return nullptr;
    return m_f->choose<KorvelPartitionGeneral>(QStringLiteral("PartGeneralInfo"));
}

QVariant tst_KorvelPartitionGeneral::partitionValue(int partition, const QString &column)
{
    // Walks a clone, so the grid's current partition does not move while the value is looked up.
    const auto rows = m_f->editor()->dataSource()->Partition()->clone();
    for (rows->moveFirst(); !rows->isEOF(); rows->moveNext()) {
        if (rows->value(QStringLiteral("PartitionNumber")).toInt() == partition)
            return rows->value(column);
    }
    // No such partition: the invalid QVariant converts to 0, false or an empty string.
    return {};
}

void tst_KorvelPartitionGeneral::partitionOneIsEnabledAndLocked_data()
{
    QTest::addColumn<int>("stored");
    // Whether loading has to alter the row: a stored 0 is turned on and marks the row as modified,
    // a stored -1 is left alone.
    QTest::addColumn<bool>("changed");
    QTest::newRow("disabled") << 0 << true;
    QTest::newRow("enabled") << -1 << false;
}

void tst_KorvelPartitionGeneral::partitionOneIsEnabledAndLocked()
{
    QFETCH(int, stored);
    QFETCH(bool, changed);
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("PartitionEnabled"), stored, 1);
    // Partition 2 is disabled as well, to show that only partition 1 is turned on by the page.
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("PartitionEnabled"), 0, 2);
    KorvelPartitionGeneral *page = show();
    QVERIFY(page);
    QVERIFY(partitionValue(1, QStringLiteral("PartitionEnabled")).toBool());
    QCOMPARE(partitionValue(2, QStringLiteral("PartitionEnabled")).toInt(), 0);
    const auto rows = m_f->editor()->dataSource()->Partition()->clone();
    rows->moveFirst();
    // The row status is checked before the test edits anything, so a modification can only come
    // from opening the page. For the row that was already enabled it must be Unmodified, otherwise
    // merely looking at the page would count as a change.
    QCOMPARE(rows->status() != RecordSet::RowStatus::Unmodified, changed);

    Model *model = page->model();
    // Model rows count from 0, so row 0 is partition 1 and row 1 is partition 2. The stored
    // partition number of row 0 is checked below.
    const QModelIndex one = model->index(0, Page::EnabledColumn);
    const QModelIndex two = model->index(1, Page::EnabledColumn);
    QCOMPARE(model->data(model->index(0, Page::PartitionColumn), RecordSetModel::StoredValueRole).toInt(), 1);
    // Cyan marks a locked cell. An unlocked cell returns no background at all, as partition 2
    // shows further down.
    QCOMPARE(model->data(one, Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 255));
    QVERIFY(!(model->flags(one) & Qt::ItemIsUserCheckable));
    // Flags only tell a view what to offer, so the model has to refuse a direct call too.
    QVERIFY(!model->setData(one, Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(model->flags(two) & Qt::ItemIsUserCheckable);
    QVERIFY(!model->data(two, Qt::BackgroundRole).isValid());

    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    // Read from the database after the save, which shows that the enforced setting is really
    // written and not just displayed.
    QVERIFY(m_f->column(QStringLiteral("tblPartition"), QStringLiteral("PartitionEnabled"), 1).toBool());
}

void tst_KorvelPartitionGeneral::accountNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    // Entries are put in upper case and filled with zeros on the left to eight digits: 1a2 becomes
    // 000001A2.
    QTest::newRow("short, lower case") << QStringLiteral("1a2") << QStringLiteral("000001A2");
    // Clearing the cell is accepted and stores eight zeros, not an empty string.
    QTest::newRow("emptied") << QString() << QStringLiteral("00000000");
    // Eight digits already fill the column, so nothing is padded.
    QTest::newRow("eight digits") << QStringLiteral("DEADBEEF") << QStringLiteral("DEADBEEF");
    // G lies outside 0-9 and A-F, so the whole entry is refused, including its valid 1 and 2.
    QTest::newRow("not hexadecimal") << QStringLiteral("12G") << QString();
}

void tst_KorvelPartitionGeneral::accountNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // Global account numbers must be off, because the account cells are locked while they are on
    // and no entry would be taken.
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("GlobalAccount"), 0);
    KorvelPartitionGeneral *page = show();
    QVERIFY(page);
    const QString before = partitionValue(2, QStringLiteral("PartitionAccountNumber1")).toString();
    // Drops anything reported while opening, so that the boxes below belong to the edit alone.
    m_f->boxes().clear();
    Model *model = page->model();
    const bool taken = model->setData(model->index(1, Page::Account1Column), typed, Qt::EditRole);
    QCOMPARE(taken, !stored.isEmpty());
    // Expected to succeed after a refusal too: the refused text is not left behind as a pending
    // edit that blocks the commit.
    QVERIFY(model->commitPendingEdit());
    if (stored.isEmpty()) {
        QCOMPARE(m_f->boxes().texts(),
            QStringList {
                QStringLiteral("Error # 160:  Only characters in the range of 0-9A-F are allowed.") });
        // A refused entry leaves the old number in place, neither emptied nor partly replaced.
        QCOMPARE(partitionValue(2, QStringLiteral("PartitionAccountNumber1")).toString(), before);
    } else {
        QVERIFY(m_f->boxes().texts().isEmpty());
        QCOMPARE(partitionValue(2, QStringLiteral("PartitionAccountNumber1")).toString(), stored);
    }
}

void tst_KorvelPartitionGeneral::badAccountNumberKeepsThePageWhilePending()
{
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("GlobalAccount"), 0);
    KorvelPartitionGeneral *page = show();
    QVERIFY(page);
    RecordSetGridView *grid = page->grid();
    const QModelIndex cell = page->model()->index(1, Page::Account2Column);
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // The cell editor is found as the focused line edit, so the test waits until focus has
    // arrived. The same pointer is used to the end of the test.
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    // Selects the old number so that the typed text replaces it instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("7G"));
    m_f->boxes().clear();
    // Another tab: the pending cell is checked and refused; the page stays.
    QCOMPARE(m_f->choose(QStringLiteral("PartitionAlarms")), page);
    // The fixture returned the same page from choose(), so the tab change did not go through. The
    // single box comes from the check of the open cell.
    QCOMPARE(m_f->boxes().texts(),
        QStringList { QStringLiteral("Error # 160:  Only characters in the range of 0-9A-F are allowed.") });
    // The tab strip must still stand on its first tab, in step with the page that stayed.
    QCOMPARE(m_f->editor()->strip(QStringLiteral("tabPartition"))->tab(), 0);
    // The cell stays open with the text: a second click keeps the page and
    // tells again, once.
    QCOMPARE(m_f->choose(QStringLiteral("PartitionAlarms")), page);
    // The boxes are not cleared between the two clicks, so 2 means one message per attempt.
    QCOMPARE(m_f->boxes().texts().size(), 2);
    QCOMPARE(editor->text(), QStringLiteral("7G"));
    QVERIFY(grid->currentIndex() == cell);
    // Escape takes the entry back: the page may be left now.
    QTest::keyClick(editor, Qt::Key_Escape);
    // With the entry withdrawn there is nothing left to check, and the same click now brings up
    // another page.
    QVERIFY(m_f->choose(QStringLiteral("PartitionAlarms")) != page);
}

void tst_KorvelPartitionGeneral::globalAccountReportingLocksTheNumbers()
{
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("GlobalAccount"), -1);
    KorvelPartitionGeneral *page = show();
    QVERIFY(page);
    Model *model = page->model();
    // This index is kept across the clicks on the box below, which works only while toggling it
    // neither resets nor reorders the model.
    const QModelIndex number = model->index(0, Page::Account1Column);
    // Stored ticked: cyan and locked at once.
    QCOMPARE(model->data(number, Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 255));
    QVERIFY(!(model->flags(number) & Qt::ItemIsEditable));
    // The second number in the other row is tested too, since the lock covers both number columns
    // and both partitions.
    QVERIFY(!(model->flags(model->index(1, Page::Account2Column)) & Qt::ItemIsEditable));
    QWidget *global = page->fieldControl(QStringLiteral("GlobalAccountNumbers"));
    EditorFixture::pick(global, 0);
    QVERIFY(!model->data(number, Qt::BackgroundRole).isValid());
    QVERIFY(model->flags(number) & Qt::ItemIsEditable);
    // Clearing the box writes 0 to the System record at once, before any save.
    QCOMPARE(m_f->editor()->dataSource()->System()->value(QStringLiteral("GlobalAccount")).toInt(), 0);
    EditorFixture::pick(global, 1);
    // Ticking it again on the open page locks the cells again, so the lock follows the box and not
    // just the value loaded.
    QVERIFY(!(model->flags(number) & Qt::ItemIsEditable));
}

void tst_KorvelPartitionGeneral::areaOptionsFollowTheRevision_data()
{
    QTest::addColumn<int>("revision");
    QTest::addColumn<bool>("shown");
    // The two rows sit on either side of the boundary: revision 5 hides the area options and 6
    // shows them.
    QTest::newRow("1.5") << 5 << false;
    QTest::newRow("1.6") << 6 << true;
}

void tst_KorvelPartitionGeneral::areaOptionsFollowTheRevision()
{
    QFETCH(int, revision);
    QFETCH(bool, shown);
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelRevision"), revision);
    KorvelPartitionGeneral *page = show();
    QVERIFY(page);
    // Confirms that the page picked up the seeded revision before its effect on the fields is
    // judged.
    QCOMPARE(page->panelRevision(), revision);
    // isVisible() is true only if the parent widgets are shown too, so the 1.6 row needs the
    // editor and the page on screen.
    QCOMPARE(page->fieldControl(QStringLiteral("GlobalAccountNumbers"))->isVisible(), shown);
    QCOMPARE(page->fieldControl(QStringLiteral("AreaORPartition"))->isVisible(), shown);
    QCOMPARE(page->fieldControl(QStringLiteral("RedirectTime"))->isVisible(), shown);
}

void tst_KorvelPartitionGeneral::cellTips()
{
    KorvelPartitionGeneral *page = show();
    QVERIFY(page);
    Model *model = page->model();
    // The note is written first because the tip of a notes cell is made from its text.
    QVERIFY(model->setData(model->index(1, Page::NotesColumn), QStringLiteral("abc"), Qt::EditRole));
    QVERIFY(model->commitPendingEdit());
    // Two kinds of tip are checked. The enabled and account columns give a fixed text per column,
    // while notes and partition give the cell's own value between two blanks, so abc becomes " abc
    // " and partition 2 becomes " 2 ".
    QCOMPARE(model->data(model->index(1, Page::EnabledColumn), Qt::ToolTipRole).toString(),
        QStringLiteral("02068"));
    QCOMPARE(model->data(model->index(1, Page::Account1Column), Qt::ToolTipRole).toString(),
        QStringLiteral("02116"));
    QCOMPARE(model->data(model->index(0, Page::Account2Column), Qt::ToolTipRole).toString(),
        QStringLiteral("01117"));
    QCOMPARE(
        model->data(model->index(1, Page::NotesColumn), Qt::ToolTipRole).toString(), QStringLiteral(" abc "));
    QCOMPARE(model->data(model->index(1, Page::PartitionColumn), Qt::ToolTipRole).toString(),
        QStringLiteral(" 2 "));
}

void tst_KorvelPartitionGeneral::headerClicks_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // The panel texts are stored as descriptor lists: their headers sort by
    // partition (the rows come sorted by partition, so the first click turns it).
    QTest::newRow("audio text") << int(Page::AudioColumn) << "PartitionNumber DESC"
                                << "PartitionNumber ASC";
    QTest::newRow("keypad idle text") << int(Page::IdleColumn) << "PartitionNumber DESC"
                                      << "PartitionNumber ASC";
    // Account numbers sort by their own column. The rows are not in that order yet, so the first
    // click sorts ascending and the second descending.
    QTest::newRow("account number 1") << int(Page::Account1Column) << "PartitionAccountNumber1 ASC"
                                      << "PartitionAccountNumber1 DESC";
}

void tst_KorvelPartitionGeneral::headerClicks()
{
    QFETCH(int, column);
    QFETCH(QString, first);
    QFETCH(QString, second);
    KorvelPartitionGeneral *page = show();
    QVERIFY(page);
    // The sort order is read from the editor's own record set, so a header click reorders the
    // shared partition data and not just the view.
    RecordSet *partitions = m_f->editor()->dataSource()->Partition();
    page->grid()->sortByHeader(column);
    QCOMPARE(partitions->sort(), first);
    page->grid()->sortByHeader(column);
    QCOMPARE(partitions->sort(), second);
}

void tst_KorvelPartitionGeneral::missingVocabularyIsError310AndThePageGoesOn()
{
    // The table has to go before the page is opened, because the page builds its lookup tables as
    // it loads.
    m_f->connection().exec(QStringLiteral("DROP TABLE \"tblText\""));
    KorvelPartitionGeneral *page = show();
    QVERIFY(page);
    // Both lookups fail on their own, partition text first, and the exact list shows that the
    // first failure does not stop the second.
    QCOMPARE(m_f->boxes().texts(),
        (QStringList { QStringLiteral("Error # 310:  Error creating Partition Text lookup table."),
            QStringLiteral("Error # 310:  Error creating Static Text lookup table.") }));
    QCOMPARE(m_f->boxes().last().icon(), MessageBoxService::Exclamation);
    // Both partitions are still listed and the editor is not marked as corrupted. The page for
    // menu outputs treats the same missing table as fatal.
    QCOMPARE(page->model()->rowCount(), 2);
    QVERIFY(!m_f->editor()->isCorrupted());
}

void tst_KorvelPartitionGeneral::panelTextsGoThroughTheVocabulary()
{
    // Two spoken words, the spoken space and one keypad word of the panels' vocabulary.
    PanelVocabulary::clear(m_f->connection());
    // The four placeholders are type, number, text and trailing space. Type 2 rows are the spoken
    // words and type 1 rows the keypad words.
    const QString insert
        = QStringLiteral("INSERT INTO \"tblText\" (\"PanelType\", \"PanelRevision\", \"Type\", "
                         "\"Number\", \"Text\", \"TrailingSpace\", \"SpecialToken\") "
                         "VALUES (13, 1, ?, ?, ?, ?, 0)");
    // The spoken space is an entry of its own, with number 1 and no text. FRONT and DOOR have a
    // trailing space of 0, so this entry has to supply the blank between them.
    m_f->connection().exec(insert, { 2, 1, QString(), -1 });
    m_f->connection().exec(insert, { 2, 7, QStringLiteral("FRONT"), 0 });
    m_f->connection().exec(insert, { 2, 9, QStringLiteral("DOOR"), 0 });
    m_f->connection().exec(insert, { 1, 3, QStringLiteral("READY"), 0 });
    KorvelPartitionGeneral *page = show();
    QVERIFY(page);
    Model *model = page->model();
    const QModelIndex audio = model->index(1, Page::AudioColumn);
    const QString before = partitionValue(2, QStringLiteral("PartitionText")).toString();
    m_f->boxes().clear();
    QVERIFY(!model->setData(audio, QStringLiteral("front gate"), Qt::EditRole));
    // The vocabulary names what it lacks (error 262); nothing reaches the row.
    QVERIFY(!m_f->boxes().texts().isEmpty());
    // FRONT is known, so the message names the letter at which matching failed: the G of gate,
    // already in upper case.
    QVERIFY2(m_f->boxes().texts().last().startsWith(QStringLiteral("Error # 262:  'G'")),
        qPrintable(m_f->boxes().texts().join(u'\n')));
    QCOMPARE(partitionValue(2, QStringLiteral("PartitionText")).toString(), before);

    m_f->boxes().clear();
    QVERIFY(model->setData(audio, QStringLiteral("front door"), Qt::EditRole));
    QVERIFY(model->commitPendingEdit());
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
    const QString stored = partitionValue(2, QStringLiteral("PartitionText")).toString();
    // Four characters per spoken entry: FRONT, the space and DOOR are three entries, which makes
    // 12.
    QCOMPARE(stored.size(), 12);
    // Reading the cell turns the stored codes back into words. Trimming keeps a blank at the end
    // from deciding the comparison.
    QCOMPARE(model->data(audio, Qt::DisplayRole).toString().trimmed(), QStringLiteral("FRONT DOOR"));
    const QModelIndex idle = model->index(0, Page::IdleColumn);
    QVERIFY(model->setData(idle, QStringLiteral("ready"), Qt::EditRole));
    QVERIFY(model->commitPendingEdit());
    // A keypad entry takes two characters instead of four, so the single word READY gives a length
    // of 2.
    QCOMPARE(partitionValue(1, QStringLiteral("StaticText")).toString().size(), 2);
}

// Q_OBJECT is used in a .cpp file here, so the moc output is included below the class.
QTEST_MAIN(tst_KorvelPartitionGeneral)
#include "tst_KorvelPartitionGeneral.moc"
