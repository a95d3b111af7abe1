/*
 * Exercises the page that combines per-partition output and house code fields with a grid of menu
 * outputs for all partitions. init() replaces the spoken words with a small known vocabulary, so
 * that the codes stored for a typed text can be worked out by hand. Tests then open the page with
 * show(), edit through fields, the model or a live cell editor, and compare the result with the
 * editor's record sets or with the database after a save. Seeding and dropping tables must happen
 * before the editor opens.
 */
#include "PageLayoutCheck.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/PartitionControl.h"
#include "controls/pages/PageRowModel.h"
#include "controls/pages/system/KorvelPartitionMisc.h"
#include "downloader/editor/EditorFixture.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/RecordSetGridView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

// The menu outputs and X-10 page in the account editor.
class tst_KorvelPartitionMisc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fitsAndTabReachesEveryField();

    void selectingAPartitionMovesTheGrid();
    void rangesClamp_data();
    void rangesClamp();
    void headerClicks();
    void typeCellShowsItsText();
    void textShownAndTyped();
    void unknownWordKeepsThePage();
    void missingVocabularyFailsTheTab();
    void editsAreSavedAndReadBack();

private:
    KorvelPartitionMisc *show();
    void addWords();
    // Looks up the record set behind the grid on each call. It may be used only after show() has
    // opened the editor, since it goes through editor().
    RecordSet *menuOutputs() const { return m_f->editor()->dataSource()->MenuOutputControl(); }
    std::unique_ptr<EditorFixture> m_f;
};

void tst_KorvelPartitionMisc::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_f = std::make_unique<EditorFixture>();
    m_f->settleBoundColumns();
    // Runs after the fixture is built because it writes through the fixture's connection, and
    // before any test opens the editor.
    addWords();
}

void tst_KorvelPartitionMisc::cleanup()
{
    m_f.reset();
}

void tst_KorvelPartitionMisc::addWords()
{
    // A small spoken vocabulary (every panel type reads type 13, revision 1)
    // in place of the fixture's; its keypad words stay for the partition table.
    m_f->connection().exec(QStringLiteral("DELETE FROM \"tblText\" WHERE \"Type\" = 2"));
    // 0x104 does not fit in one byte, so LIGHT shows the byte order of the stored codes, which the
    // numbers below 256 cannot do as clearly.
    const QList<QPair<int, const char *>> words { { 1, "FRONT" }, { 2, "DOOR" }, { 3, "GARAGE" },
        { 0x104, "LIGHT" } };
    // The -1 for trailing space means that a word brings its own blank, so two words need no
    // separate code for the space between them.
    for (const auto &w : words)
        m_f->connection().exec(
            QStringLiteral("INSERT INTO \"tblText\" (\"PanelType\", \"PanelRevision\", \"Type\", "
                           "\"Number\", \"Text\", \"TrailingSpace\", \"SpecialToken\") "
                           "VALUES (13, 1, 2, ?, ?, -1, 0)"),
            { w.first, QString::fromLatin1(w.second) });
    // The blank word, so that a last word matches without its trailing blank.
    m_f->connection().exec(
        QStringLiteral("INSERT INTO \"tblText\" (\"PanelType\", \"PanelRevision\", \"Type\", "
                       "\"Number\", \"Text\", \"TrailingSpace\", \"SpecialToken\") "
                       "VALUES (13, 1, 2, 32, '', -1, 0)"));
}

KorvelPartitionMisc *tst_KorvelPartitionMisc::show()
{
    // Null tells the caller that the editor did not open. The test then stops at its QVERIFY.
    if (!m_f->open())
        return nullptr;
    return m_f->choose<KorvelPartitionMisc>(QStringLiteral("PartitionMisc"));
}

void tst_KorvelPartitionMisc::selectingAPartitionMovesTheGrid()
{
    // The two partitions get different house codes, 3 and 9, so a field that failed to follow the
    // selection would be noticed.
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("X10HouseCode1"), 3, 1);
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("X10HouseCode1"), 9, 2);
    m_f->setColumn(QStringLiteral("tblPartition"), QStringLiteral("MenuItem35OutputMap"), 44, 2);
    KorvelPartitionMisc *page = show();
    QVERIFY(page);
    QCOMPARE(page->fieldValue(QStringLiteral("X10HouseCode1")).toInt(), 3);
    const int rows = page->model()->rowCount();
    // 80 rows are 40 menu outputs for each of two partitions, so partition 2 begins at row 40.
    QCOMPARE(rows, 80);
    page->findChild<PartitionControl *>()->editBox()->setText(QStringLiteral("2"));
    QCOMPARE(page->partitionNumber(), 2);
    QCOMPARE(page->fieldValue(QStringLiteral("X10HouseCode1")).toInt(), 9);
    // Output fields are numbered from 1 but their columns from 33: field 3 belongs to
    // MenuItem35OutputMap, field 8 to MenuItem40OutputMap.
    QCOMPARE(page->fieldValue(QStringLiteral("NonX10Output3")).toInt(), 44);
    // The grid is not filtered by partition. It keeps its 80 rows and only moves to the first
    // output of the chosen one.
    QCOMPARE(page->model()->rowCount(), rows);
    QCOMPARE(menuOutputs()->value(QStringLiteral("PartitionNumber")).toInt(), 2);
    QCOMPARE(menuOutputs()->value(QStringLiteral("OutputNumber")).toInt(), 1);
    // The record set and the grid have to agree: output 1 of partition 2 is the current record,
    // and row 40 is the current row.
    QCOMPARE(page->grid()->currentIndex().row(), 40);
}

void tst_KorvelPartitionMisc::rangesClamp_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    // House codes run from 1 to 16: 17 comes down to 16 and 0 goes up to 1.
    QTest::newRow("house code above") << "X10HouseCode2"
                                      << "X10HouseCode2"
                                      << "17" << 16;
    QTest::newRow("house code below") << "X10HouseCode1"
                                      << "X10HouseCode1"
                                      << "0" << 1;
    // Outputs run from 0 to 100. Unlike a house code, an output may be 0, so the last row expects
    // it unchanged.
    QTest::newRow("output above") << "NonX10Output8"
                                  << "MenuItem40OutputMap"
                                  << "101" << 100;
    QTest::newRow("output 0") << "NonX10Output1"
                              << "MenuItem33OutputMap"
                              << "0" << 0;
}

void tst_KorvelPartitionMisc::rangesClamp()
{
    QFETCH(QString, property);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(int, stored);
    // The start value 5 is allowed for both kinds of field and differs from each expected result,
    // so a test cannot pass on the old value.
    m_f->setColumn(QStringLiteral("tblPartition"), column, 5);
    KorvelPartitionMisc *page = show();
    QVERIFY(page);
    EditorFixture::typeInto(page->fieldControl(property), typed);
    // A number outside the range is corrected and not refused, so the page counts as valid
    // afterwards.
    QVERIFY(page->isValid());
    QCOMPARE(m_f->editor()->dataSource()->Partition()->value(column).toInt(), stored);
}

void tst_KorvelPartitionMisc::headerClicks()
{
    KorvelPartitionMisc *page = show();
    QVERIFY(page);
    page->grid()->sortByHeader(KorvelPartitionMisc::TextColumn);
    // The text column holds codes, so its header sorts by partition number instead. Here the first
    // click gives ascending order and the second descending.
    QCOMPARE(menuOutputs()->sort(), QStringLiteral("PartitionNumber ASC"));
    page->grid()->sortByHeader(KorvelPartitionMisc::TextColumn);
    QCOMPARE(menuOutputs()->sort(), QStringLiteral("PartitionNumber DESC"));
    page->grid()->sortByHeader(KorvelPartitionMisc::TypeColumn);
    // A click on another column starts again at ascending, although the previous order was
    // descending.
    QCOMPARE(menuOutputs()->sort(), QStringLiteral("Type ASC"));
}

void tst_KorvelPartitionMisc::typeCellShowsItsText()
{
    m_f->setColumn(QStringLiteral("tblMenuOutputControl"), QStringLiteral("Type"), 2);
    KorvelPartitionMisc *page = show();
    QVERIFY(page);
    PageRowModel *model = page->model();
    // The cell shows a word for the stored number, here device for 2. Edits still pass the number,
    // as the save test does with 3.
    QCOMPARE(
        model->data(model->index(0, KorvelPartitionMisc::TypeColumn)).toString(), QStringLiteral("device"));
    QCOMPARE(model->headerData(KorvelPartitionMisc::TypeColumn, Qt::Horizontal).toString(),
        QStringLiteral("Type"));
    // Partition and output number identify the row, so neither can be edited. These are also the
    // two columns that stay frozen.
    QVERIFY(!(model->flags(model->index(0, KorvelPartitionMisc::PartitionColumn)) & Qt::ItemIsEditable));
    QVERIFY(!(model->flags(model->index(0, KorvelPartitionMisc::OutputColumn)) & Qt::ItemIsEditable));
    QCOMPARE(page->grid()->frozenColumnCount(), 2);
    // The text column holds the stored words itself: no column is hidden.
    QCOMPARE(model->columnCount(), 5);
    for (int c = 0; c < model->columnCount(); ++c)
        QVERIFY(!page->grid()->isColumnHidden(c));
}

void tst_KorvelPartitionMisc::textShownAndTyped()
{
    // Starts from null, which has to show as an empty but editable cell.
    m_f->setColumn(QStringLiteral("tblMenuOutputControl"), QStringLiteral("OutputText"), QVariant());
    KorvelPartitionMisc *page = show();
    QVERIFY(page);
    PageRowModel *model = page->model();
    const QModelIndex text = model->index(1, KorvelPartitionMisc::TextColumn);
    QCOMPARE(model->data(text).toString(), QString());
    QVERIFY(model->flags(text) & Qt::ItemIsEditable);
    QVERIFY(model->setData(text, QStringLiteral("front door"), Qt::EditRole));
    QVERIFY(page->grid()->commitPendingEdit());
    // The blank at the end belongs to DOOR, whose vocabulary entry carries a trailing space. The
    // shown text is rebuilt from the stored codes and is not what was typed.
    QCOMPARE(model->data(text).toString(), QStringLiteral("FRONT DOOR "));
    const auto clone = menuOutputs()->clone();
    // The bookmark of model row 1 puts the clone on the same record, whatever row the main record
    // set is on.
    clone->setBookmark(model->bookmarkAt(1));
    // Each word is stored as four hexadecimal digits with the low byte first: FRONT is 1 and gives
    // 0100, DOOR is 2 and gives 0200.
    QCOMPARE(clone->value(QStringLiteral("OutputText")).toString(), QStringLiteral("01000200"));
    QVERIFY(model->setData(text, QStringLiteral("light"), Qt::EditRole));
    QVERIFY(page->grid()->commitPendingEdit());
    clone->setBookmark(model->bookmarkAt(1));
    // 0x104 has the low byte 04 and the high byte 01, hence 0401. The new text replaces the
    // earlier codes and is not added to them.
    QCOMPARE(clone->value(QStringLiteral("OutputText")).toString(), QStringLiteral("0401"));
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
}

void tst_KorvelPartitionMisc::unknownWordKeepsThePage()
{
    KorvelPartitionMisc *page = show();
    QVERIFY(page);
    PageRowModel *model = page->model();
    page->grid()->setFocus();
    page->grid()->setCurrentIndex(model->index(2, KorvelPartitionMisc::TextColumn));
    page->grid()->edit(model->index(2, KorvelPartitionMisc::TextColumn));
    // Waits until the cell editor has the focus, because it is only reachable as the focused line
    // edit.
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("back door"));
    // Another tab: the pending text is converted and refused; the page stays.
    QCOMPARE(m_f->choose(QStringLiteral("PartitionAlarms")), page);
    // No word matches at the B of back, so the entry fails there and the known word DOOR does not
    // rescue it.
    QCOMPARE(m_f->boxes().texts(), QStringList { QStringLiteral("Error # 262:  'B' is an invalid entry.") });
    // The cell stays open with the text: a second click keeps the page and
    // tells again, once.
    QCOMPARE(m_f->choose(QStringLiteral("PartitionAlarms")), page);
    // One message per attempt: the list still holds the one from the first click.
    QCOMPARE(m_f->boxes().texts().size(), 2);
    QCOMPARE(editor->text(), QStringLiteral("back door"));
    // Escape takes the entry back: the page may be left now.
    QTest::keyClick(editor, Qt::Key_Escape);
    // Escape discards the typed text, so no conversion stands in the way of the tab change.
    QVERIFY(m_f->choose(QStringLiteral("PartitionAlarms")) != page);
}

void tst_KorvelPartitionMisc::missingVocabularyFailsTheTab()
{
    m_f->connection().exec(QStringLiteral("DROP TABLE \"tblText\""));
    // The editor itself still opens without the vocabulary. The failure comes only when this tab
    // is chosen.
    QVERIFY(m_f->open());
    m_f->choose(QStringLiteral("PartitionMisc"));
    QVERIFY(!m_f->boxes().texts().isEmpty());
    // Only the last box and its error number are checked, so earlier messages and the rest of the
    // wording may vary.
    QVERIFY2(m_f->boxes().texts().last().startsWith(QStringLiteral("Error # 128:")),
        qPrintable(m_f->boxes().texts().join(u'\n')));
    // This page cannot go on without its vocabulary and marks the editor as corrupted, where the
    // partition table page reports the same loss and carries on.
    QVERIFY(m_f->editor()->isCorrupted());
}

void tst_KorvelPartitionMisc::editsAreSavedAndReadBack()
{
    // Taken before the editor opens, so a value altered merely by loading the page would also turn
    // up in the difference.
    const EditorFixture::Snapshot before = m_f->snapshot();
    KorvelPartitionMisc *page = show();
    QVERIFY(page);
    EditorFixture::typeInto(page->fieldControl(QStringLiteral("NonX10Output5")), QStringLiteral("77"));
    EditorFixture::typeInto(page->fieldControl(QStringLiteral("X10HouseCode2")), QStringLiteral("12"));
    PageRowModel *model = page->model();
    // The type is passed as its number and the text as words. All three cells belong to row 3, the
    // fourth menu output of partition 1.
    QVERIFY(model->setData(model->index(3, KorvelPartitionMisc::TypeColumn), 3, Qt::EditRole));
    QVERIFY(model->setData(
        model->index(3, KorvelPartitionMisc::TextColumn), QStringLiteral("garage"), Qt::EditRole));
    QVERIFY(model->setData(
        model->index(3, KorvelPartitionMisc::NotesColumn), QStringLiteral("porch"), Qt::EditRole));
    // Asked while the last cell edit has not been committed by the test itself, and before the
    // editor is closed with a save.
    QVERIFY(page->isValid());
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
    const auto changed = EditorFixture::difference(before, m_f->snapshot());
    // The exact list of keys shows that the five edits were saved and that no other column in the
    // snapshot changed. Field NonX10Output5 appears as MenuItem37OutputMap.
    QCOMPARE(changed.keys(),
        (QStringList { QStringLiteral("tblMenuOutputControl 3 Notes"),
            QStringLiteral("tblMenuOutputControl 3 OutputText"),
            QStringLiteral("tblMenuOutputControl 3 Type"),
            QStringLiteral("tblPartition 1 MenuItem37OutputMap"),
            QStringLiteral("tblPartition 1 X10HouseCode2") }));
    // Reads the account again after the save, so the values below come from storage and not from
    // the closed editor.
    auto again = m_f->reread();
    QCOMPARE(again->Partition()->value(QStringLiteral("MenuItem37OutputMap")).toInt(), 77);
    RecordSet *outputs = again->MenuOutputControl();
    outputs->moveFirst();
    // Three steps on from the first record, the same place as model row 3 above.
    outputs->move(3);
    // GARAGE is word 3, so it is stored low byte first as 0300.
    QCOMPARE(outputs->value(QStringLiteral("OutputText")).toString(), QStringLiteral("0300"));
    QCOMPARE(outputs->value(QStringLiteral("Type")).toInt(), 3);
}

void tst_KorvelPartitionMisc::fitsAndTabReachesEveryField()
{
    KorvelPartitionMisc *page = show();
    QVERIFY(page);
    PageLayoutCheck::check(*m_f, page, QStringLiteral("KorvelPartitionMisc"));
}

// The class above uses Q_OBJECT inside a .cpp file, which is why its moc output is included at the
// end.
QTEST_MAIN(tst_KorvelPartitionMisc)
#include "tst_KorvelPartitionMisc.moc"
