#include "controls/pages/ProgrammingPage.h"
#include "downloader/editor/EditorFixture.h"
#include "platform/ui/RecordSetGridView.h"
#include "support/HeaderCaption.h"
#include "support/PanelVocabulary.h"
#include "support/TestDatabase.h"

#include <QLineEdit>
#include <QtTest>

namespace
{

QString joined(const QStringList &texts)
{
    return texts.join(u'\n');
}

} // namespace

// A new database holds no panel vocabulary. Every page that shows panel
// texts then takes its own way for a vocabulary that could not be built,
// said once when the page is first shown: the zone and menu output pages
// pass the failure to the editor (error 128, the account's edits are given
// up); the others say which lookup table is missing and go on with the text
// column locked, its stored lists shown as "%UNDEFINED%" and saved as they
// were. No typed text is refused word by word.
class tst_EmptyVocabulary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void saidOnceAndStoredListsKept_data();
    void saidOnceAndStoredListsKept();
};

void tst_EmptyVocabulary::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_EmptyVocabulary::saidOnceAndStoredListsKept_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("boxes"); // the beginnings of the boxes shown, in order
    QTest::addColumn<QString>("grid"); // empty: the editor gave the account up
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("stored"); // "table column" of the text's descriptor lists
    QTest::addColumn<QString>("otherCaption"); // a cell of the same row the operator edits
    QTest::addColumn<QString>("otherTyped");
    QTest::addColumn<QString>("otherStored"); // "table column" and the value it then holds
    QTest::addColumn<QString>("otherValue");

    const QString tabChange = QStringLiteral("Error # 128:  An error occurred while changing tabs.");
    const QString partitionText = QStringLiteral("Error # 310:  Error creating Partition Text lookup table.");
    const QString staticText = QStringLiteral("Error # 310:  Error creating Static Text lookup table.");
    QTest::newRow("zones") << "sensors" << QStringList { tabChange } << ""
                           << ""
                           << "tblSensor SensorText"
                           << ""
                           << ""
                           << ""
                           << "";
    // The partition table is shown first on its strip, and says its own.
    QTest::newRow("menu outputs") << "PartitionMisc" << QStringList { partitionText, staticText, tabChange }
                                  << ""
                                  << ""
                                  << "tblMenuOutputControl OutputText"
                                  << ""
                                  << ""
                                  << ""
                                  << "";
    QTest::newRow("access codes") << "AccessCode"
                                  << QStringList { "Error # 184:  Error creating User Text lookup table." }
                                  << "grdAccessCode"
                                  << "User text"
                                  << "tblAccess UserText"
                                  << "Notes"
                                  << "kept as stored"
                                  << "tblAccess Notes"
                                  << "kept as stored";
    QTest::newRow("accessory texts")
        << "Accessories" << QStringList { "Error # 320:  Error creating Bus Module Text lookup table." }
        << "grdBusText"
        << "Text"
        << "tblBusModuleText Text"
        << "Device ID"
        << "70000"
        << "tblBusModuleText DeviceId"
        << "011170";
    QTest::newRow("partition table: audio text")
        << "PartGeneralInfo" << QStringList { partitionText, staticText } << "grdPartitionGeneral"
        << "Audio text"
        << "tblPartition PartitionText"
        << "Notes"
        << "kept as stored"
        << "tblPartition Notes"
        << "kept as stored";
    QTest::newRow("partition table: keypad idle text")
        << "PartGeneralInfo" << QStringList { partitionText, staticText } << "grdPartitionGeneral"
        << "Keypad idle text"
        << "tblPartition StaticText"
        << "Notes"
        << "kept as stored"
        << "tblPartition Notes"
        << "kept as stored";
}

void tst_EmptyVocabulary::saidOnceAndStoredListsKept()
{
    QFETCH(QString, page);
    QFETCH(QStringList, boxes);
    QFETCH(QString, grid);
    QFETCH(QString, caption);
    QFETCH(QString, stored);
    QFETCH(QString, otherCaption);
    QFETCH(QString, otherTyped);
    QFETCH(QString, otherStored);
    QFETCH(QString, otherValue);

    EditorFixture f;
    f.settleBoundColumns();
    PanelVocabulary::clear(f.connection());
    const EditorFixture::Snapshot before = f.snapshot();
    const QStringList table = stored.split(u' ');
    // The fixture's texts are descriptor lists the page cannot read.
    QVERIFY(!f.column(table.at(0), table.at(1)).toString().isEmpty());
    frmKorvelAccountEdit *editor = f.open();
    QVERIFY(editor);
    QVERIFY2(f.boxes().texts().isEmpty(), qPrintable(joined(f.boxes().texts())));

    ProgrammingPage *shown = f.choose(page);
    const QStringList said = f.boxes().texts();
    QVERIFY2(said.size() == boxes.size(), qPrintable(joined(said)));
    for (int i = 0; i < boxes.size(); ++i)
        QVERIFY2(said.at(i).startsWith(boxes.at(i)), qPrintable(joined(said)));
    QCOMPARE(f.boxes().last().icon(), MessageBoxService::Exclamation);

    if (grid.isEmpty()) {
        // The editor was given up: no tab leads anywhere, nothing is asked
        // or saved when it closes.
        QVERIFY(editor->isCorrupted());
        f.choose(QStringLiteral("customer"));
        QCOMPARE(f.boxes().texts(), said);
        bool asked = true;
        QVERIFY(f.close(frmEditDisposition::SaveAndExit, &asked));
        QVERIFY(!asked);
        QCOMPARE(
            EditorFixture::difference(before, f.snapshot()), (QMap<QString, QPair<QVariant, QVariant>>()));
        return;
    }

    QVERIFY(shown);
    QCOMPARE(shown->objectName().toLower(), page.toLower());
    QVERIFY(!editor->isCorrupted());
    auto *view = shown->findChild<RecordSetGridView *>(grid);
    QVERIFY(view);
    const int column = columnOfCaption(view->model(), caption);
    QVERIFY2(column >= 0, qPrintable(caption));
    const QModelIndex cell = view->model()->index(0, column);
    QCOMPARE(cell.data().toString(), QStringLiteral("%UNDEFINED%"));
    QVERIFY(!(cell.flags() & Qt::ItemIsEditable));

    // Typing into the text cell opens nothing and is refused by nobody.
    view->setFocus();
    view->setCurrentIndex(cell);
    QTest::keyClick(view, Qt::Key_F2);
    QTest::keyClicks(view, QStringLiteral("front door"));
    QVERIFY(!view->openEditor());
    QCOMPARE(f.boxes().texts(), said);
    QCOMPARE(cell.data().toString(), QStringLiteral("%UNDEFINED%"));

    // Another cell of the row is typed into as usual, so the row is written.
    const int otherColumn = columnOfCaption(view->model(), otherCaption);
    QVERIFY2(otherColumn >= 0, qPrintable(otherCaption));
    const QModelIndex other = view->model()->index(0, otherColumn);
    view->setCurrentIndex(other);
    view->edit(other);
    QLineEdit *line = nullptr;
    QTRY_VERIFY(line = qobject_cast<QLineEdit *>(view->openEditor()));
    line->selectAll();
    QTest::keyClicks(line, otherTyped);
    QTest::keyClick(line, Qt::Key_Return);
    QTRY_VERIFY(!view->openEditor());
    QVERIFY(view->commitPendingEdit());
    QCOMPARE(f.boxes().texts(), said);

    // Said once: coming back to the page says nothing again.
    QVERIFY(f.choose(QStringLiteral("customer")) != shown);
    QCOMPARE(f.choose(page), shown);
    QCOMPARE(f.boxes().texts(), said);

    QVERIFY(f.close(frmEditDisposition::SaveAndExit));
    QCOMPARE(f.boxes().texts(), said);
    const auto changed = EditorFixture::difference(before, f.snapshot());
    const QString textColumn = u' ' + table.at(1);
    for (auto it = changed.cbegin(); it != changed.cend(); ++it)
        QVERIFY2(!it.key().endsWith(textColumn), qPrintable(it.key()));
    const QStringList otherTable = otherStored.split(u' ');
    bool written = false;
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        if (it.key().startsWith(otherTable.at(0) + u' ') && it.key().endsWith(u' ' + otherTable.at(1)))
            written = written || it.value().second.toString() == otherValue;
    }
    QVERIFY2(written, qPrintable(QStringList(changed.keys()).join(u'\n')));
}

QTEST_MAIN(tst_EmptyVocabulary)
#include "tst_EmptyVocabulary.moc"
