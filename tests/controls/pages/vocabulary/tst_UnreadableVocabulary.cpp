#include "TextPages.h"
#include "controls/pages/ProgrammingPage.h"
#include "downloader/editor/EditorFixture.h"
#include "support/TestDatabase.h"

#include <QtTest>

namespace
{

QString joined(const QStringList &texts)
{
    return texts.join(u'\n');
}

} // namespace

// A vocabulary that cannot be read (tblText is gone) is said once, when the
// page is first shown, each page its own way: the zones and menu outputs
// pages pass the failure to the editor (error 128, the account's edits are
// given up); the others say which lookup table they could not build and go
// on with the text column locked, its stored lists shown as "%UNDEFINED%"
// and saved as they were.
class tst_UnreadableVocabulary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void saidOnceAndStoredListsKept_data();
    void saidOnceAndStoredListsKept();
};

void tst_UnreadableVocabulary::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_UnreadableVocabulary::saidOnceAndStoredListsKept_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("boxes"); // the beginnings of the boxes shown, in order
    QTest::addColumn<bool>("givenUp"); // the editor gave the account up

    const QString tabChange = QStringLiteral("Error # 128:  An error occurred while changing tabs.");
    const QString partitionText = QStringLiteral("Error # 310:  Error creating Partition Text lookup table.");
    const QString staticText = QStringLiteral("Error # 310:  Error creating Static Text lookup table.");
    const QHash<QString, QPair<QStringList, bool>> said {
        { "zones", { { tabChange }, true } },
        // The partition table is shown first on its strip, and says its own.
        { "menu outputs", { { partitionText, staticText, tabChange }, true } },
        { "access codes", { { "Error # 184:  Error creating User Text lookup table." }, false } },
        { "accessory texts", { { "Error # 320:  Error creating Bus Module Text lookup table." }, false } },
        { "partition table: audio text", { { partitionText, staticText }, false } },
        { "partition table: keypad idle text", { { partitionText, staticText }, false } },
    };
    for (qsizetype i = 0; i < textPages().size(); ++i) {
        const QString name = QString::fromLatin1(textPages().at(i).name);
        QVERIFY2(said.contains(name), qPrintable(name));
        QTest::newRow(textPages().at(i).name) << int(i) << said.value(name).first << said.value(name).second;
    }
}

void tst_UnreadableVocabulary::saidOnceAndStoredListsKept()
{
    QFETCH(int, index);
    QFETCH(QStringList, boxes);
    QFETCH(bool, givenUp);
    const TextPage &page = textPages().at(index);
    const QString table = QString::fromLatin1(page.table);
    const QString column = QString::fromLatin1(page.column);

    EditorFixture f;
    f.settleBoundColumns();
    const EditorFixture::Snapshot before = f.snapshot();
    f.connection().exec(QStringLiteral("DROP TABLE \"tblText\""));
    QVERIFY(!f.column(table, column).toString().isEmpty());
    frmKorvelAccountEdit *editor = f.open();
    QVERIFY(editor);
    QVERIFY2(f.boxes().texts().isEmpty(), qPrintable(joined(f.boxes().texts())));

    ProgrammingPage *shown = f.choose(QString::fromLatin1(page.page));
    const QStringList said = f.boxes().texts();
    QVERIFY2(said.size() == boxes.size(), qPrintable(joined(said)));
    for (qsizetype i = 0; i < boxes.size(); ++i)
        QVERIFY2(said.at(i).startsWith(boxes.at(i)), qPrintable(joined(said)));
    QCOMPARE(f.boxes().last().icon(), MessageBoxService::Exclamation);

    if (givenUp) {
        // No tab leads anywhere, nothing is asked or saved when it closes.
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
    QCOMPARE(shown->objectName().toLower(), QString::fromLatin1(page.page).toLower());
    QVERIFY(!editor->isCorrupted());
    auto *view = shown->findChild<RecordSetGridView *>(QString::fromLatin1(page.grid));
    QVERIFY(view);
    const QModelIndex text = TextPageHands::cell(view, 0, QString::fromLatin1(page.caption));
    QVERIFY2(text.isValid(), page.caption);
    // Without a vocabulary the whole list reads "%UNDEFINED%", and is locked.
    QCOMPARE(text.data().toString(), QStringLiteral("%UNDEFINED%"));
    QVERIFY(!(text.flags() & Qt::ItemIsEditable));

    // The page's validation form, gone while the tab was left, takes the
    // activation with it once its hiding is handled.
    QCoreApplication::processEvents();
    f.activate();

    // Typing into the text cell opens nothing and is refused by nobody.
    QVERIFY(!TextPageHands::openCell(view, text));
    QCOMPARE(view->currentIndex(), text);
    QVERIFY(KeyboardInput::typeAsKeyboard(QStringLiteral("front door")));
    QVERIFY(!view->openEditor());
    QCOMPARE(f.boxes().texts(), said);
    QCOMPARE(text.data().toString(), QStringLiteral("%UNDEFINED%"));

    // Another cell of the row is edited as usual, so the row is written.
    const QVariant written = TextPageHands::editOtherCell(view, 0, page);
    QVERIFY2(written.isValid(), page.otherCaption);
    QCOMPARE(f.boxes().texts(), said);

    // Said once: coming back to the page says nothing again.
    QVERIFY(f.choose(QStringLiteral("customer")) != shown);
    QCOMPARE(f.choose(QString::fromLatin1(page.page)), shown);
    QCOMPARE(f.boxes().texts(), said);

    QVERIFY(f.close(frmEditDisposition::SaveAndExit));
    QCOMPARE(f.boxes().texts(), said);
    const QString wrong
        = TextPageHands::savedAsEdited(EditorFixture::difference(before, f.snapshot()), page, written);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

QTEST_MAIN(tst_UnreadableVocabulary)
#include "tst_UnreadableVocabulary.moc"
