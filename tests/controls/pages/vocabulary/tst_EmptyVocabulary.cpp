#include "TextPages.h"
#include "controls/pages/ProgrammingPage.h"
#include "downloader/editor/EditorFixture.h"
#include "support/PanelVocabulary.h"
#include "support/TestDatabase.h"

#include <QtTest>

namespace
{

QString joined(const QStringList &texts)
{
    return texts.join(u'\n');
}

} // namespace

// A new database holds no panel vocabulary: its vocabulary has no words.
// Every page that shows panel texts then opens without a word said, shows
// each stored word as "%UNDEFINED%" and keeps the stored lists as they are;
// a typed text is refused once, at its first character (error 262); every
// other cell of the row is edited and saved as usual.
class tst_EmptyVocabulary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pagesWorkWithoutWords_data();
    void pagesWorkWithoutWords();
};

void tst_EmptyVocabulary::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_EmptyVocabulary::pagesWorkWithoutWords_data()
{
    QTest::addColumn<int>("index");
    for (qsizetype i = 0; i < textPages().size(); ++i)
        QTest::newRow(textPages().at(i).name) << int(i);
}

void tst_EmptyVocabulary::pagesWorkWithoutWords()
{
    QFETCH(int, index);
    const TextPage &page = textPages().at(index);
    const QString table = QString::fromLatin1(page.table);
    const QString column = QString::fromLatin1(page.column);

    EditorFixture f;
    f.settleBoundColumns();
    PanelVocabulary::clear(f.connection());
    const EditorFixture::Snapshot before = f.snapshot();
    // The fixture's texts are descriptor lists of several words.
    QVERIFY(f.column(table, column).toString().size() > page.width);
    frmKorvelAccountEdit *editor = f.open();
    QVERIFY(editor);

    ProgrammingPage *shown = f.choose(QString::fromLatin1(page.page));
    QVERIFY(shown);
    QCOMPARE(shown->objectName().toLower(), QString::fromLatin1(page.page).toLower());
    QVERIFY2(f.boxes().texts().isEmpty(), qPrintable(joined(f.boxes().texts())));
    QVERIFY(!editor->isCorrupted());
    auto *view = shown->findChild<RecordSetGridView *>(QString::fromLatin1(page.grid));
    QVERIFY(view);
    QVERIFY(view->model()->rowCount() > 0);

    // Each stored word reads "%UNDEFINED%".
    const QModelIndex text = TextPageHands::cell(view, 0, QString::fromLatin1(page.caption));
    QVERIFY2(text.isValid(), page.caption);
    const QString stored = text.data(RecordSetModel::StoredValueRole).toString();
    QVERIFY(stored.size() > page.width);
    const qsizetype words = (stored.size() + page.width - 1) / page.width;
    QCOMPARE(text.data().toString(), QStringLiteral("%UNDEFINED%").repeated(words));
    QVERIFY(text.flags() & Qt::ItemIsEditable);

    // The page's validation form, gone while the tab was left, takes the
    // activation with it once its hiding is handled.
    QCoreApplication::processEvents();
    f.activate();

    // A typed text is refused once, at its first character; the cell stays
    // open with it until Escape takes it back.
    QVERIFY(TextPageHands::openCell(view, text));
    QVERIFY(TextPageHands::typeAndEnter(QStringLiteral("front door")));
    const QStringList refused { QStringLiteral("Error # 262:  'F' is an invalid entry.") };
    QCOMPARE(f.boxes().texts(), refused);
    QVERIFY(view->holdsRefusedEntry());
    QVERIFY(KeyboardInput::pressAsKeyboard(Qt::Key_Escape));
    QVERIFY(!view->openEditor());
    QCOMPARE(text.data(RecordSetModel::StoredValueRole).toString(), stored);

    // Another cell of the row is edited as usual, so the row is written.
    const QVariant written = TextPageHands::editOtherCell(view, 0, page);
    QVERIFY2(written.isValid(), page.otherCaption);
    QCOMPARE(f.boxes().texts(), refused);

    // Coming back to the page says nothing.
    QVERIFY(f.choose(QStringLiteral("customer")) != shown);
    QCOMPARE(f.choose(QString::fromLatin1(page.page)), shown);
    QCOMPARE(f.boxes().texts(), refused);
    QVERIFY(!editor->isCorrupted());

    QVERIFY(f.close(frmEditDisposition::SaveAndExit));
    QCOMPARE(f.boxes().texts(), refused);
    const QString wrong
        = TextPageHands::savedAsEdited(EditorFixture::difference(before, f.snapshot()), page, written);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

QTEST_MAIN(tst_EmptyVocabulary)
#include "tst_EmptyVocabulary.moc"
