/*
 * Checks a text column whose cells store words as a string of two-digit numbers, and the add and
 * remove buttons of a grid. The text tests build their column through panelText(), turn stored
 * values into words and typed words back into numbers, and read any error from a scripted message
 * box. The button test needs no vocabulary and runs on a small database in a temporary directory.
 */
#include "common/TextDescriptor.h"
#include "controls/pages/PageField.h"
#include "controls/pages/PageGridColumns.h"
#include "platform/db/DbConnection.h"
#include "platform/db/RecordSet.h"
#include "support/ScriptedMessageBoxService.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class tst_PageGridColumns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void descriptorText_data();
    void descriptorText();
    void unknownWordCancelsTheEdit();
    void rowButtonsFollowTheRows();

private:
    std::shared_ptr<TextDescriptor> descriptor() const;
    // A zone text column over the vocabulary, as the pages declare one.
    GridColumn panelText() const
    {
        // The lambda hands out a raw pointer but holds the shared pointer by value, so the
        // vocabulary lives on after this method returns.
        const std::shared_ptr<TextDescriptor> vocabulary = descriptor();
        return PageField::grid(QStringLiteral("tblSensor"), QStringLiteral("SensorText"))
            .label(QStringLiteral("Text"))
            .panelText([vocabulary] { return vocabulary.get(); })
            .gridColumn();
    }
};

std::shared_ptr<TextDescriptor> tst_PageGridColumns::descriptor() const
{
    auto d = std::make_shared<TextDescriptor>();
    // Two digits make one number, so "0102" reads as 1 and 2. Number 9 has no word below, which
    // the "unknown number" row relies on.
    d->setDescriptorWidth(2);
    d->setMaxDescriptorCount(8);
    d->setVocabulary({ { 0, QString(), true, false }, // the blank word
        { 1, QStringLiteral("FRONT"), true, false }, { 2, QStringLiteral("DOOR"), true, false } });
    return d;
}

void tst_PageGridColumns::descriptorText_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    // The blank after DOOR is expected too, and goes back in with the typed text.
    QTest::newRow("two words") << QVariant(QStringLiteral("0102")) << QStringLiteral("FRONT DOOR ");
    QTest::newRow("null") << QVariant() << QString();
    QTest::newRow("unknown number") << QVariant(QStringLiteral("09")) << QStringLiteral("%UNDEFINED%");
}

void tst_PageGridColumns::descriptorText()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    ScriptedMessageBoxService boxes;
    const GridColumn column = panelText();
    QCOMPARE(column.kind, GridColumn::Kind::DescriptorText);
    QCOMPARE(column.displayText(stored), shown);
    // Null and the undefined word stand for no list of numbers, so neither can make the round
    // trip.
    if (!stored.isNull() && shown != TextDescriptor::undefinedWord()) {
        // Typed in any case, stored as the list again.
        const auto back = column.storedValue(shown.toLower());
        QVERIFY2(back.has_value(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('|'))));
        QCOMPARE(back->toString(), stored.toString());
    }
    // An emptied cell stores Null.
    const auto empty = column.storedValue(QString());
    // The outer optional says the edit was accepted; the null inside it is the value to store.
    QVERIFY(empty.has_value());
    QVERIFY(empty->isNull());
}

void tst_PageGridColumns::unknownWordCancelsTheEdit()
{
    ScriptedMessageBoxService boxes;
    const GridColumn column = panelText();
    QVERIFY(!column.storedValue(QStringLiteral("FRONT WINDOW")).has_value());
    // FRONT is known, but no word begins like WINDOW. The one message names just its first letter.
    QCOMPARE(boxes.texts(), QStringList { QStringLiteral("Error # 262:  'W' is an invalid entry.") });
}

void tst_PageGridColumns::rowButtonsFollowTheRows()
{
    // Declared before the connection so that it is destroyed after it, once the database file is
    // no longer in use.
    QTemporaryDir dir;
    ConnectionInfo info;
    info.databasePath = dir.filePath(QStringLiteral("rows.db"));
    DbConnection db = DbConnection::open(info);
    db.exec(QStringLiteral("CREATE TABLE \"tblR\" (\"Id\" INTEGER PRIMARY KEY, \"Name\" TEXT)"));
    RecordSet rows;
    rows.open(db, QStringLiteral("SELECT * FROM \"tblR\""), {}, QStringLiteral("tblR"));
    QPushButton add, remove;
    // With no rows and a limit of 2, there is room to add and nothing to remove.
    PageGridColumns::updateRowButtons(&rows, &add, &remove, 2);
    QVERIFY(add.isEnabled());
    QVERIFY(!remove.isEnabled());
    rows.addNew();
    rows.setValue(QStringLiteral("Name"), QStringLiteral("one"));
    rows.addNew();
    rows.setValue(QStringLiteral("Name"), QStringLiteral("two"));
    // Two rows reach the limit of 2, although no explicit save followed either addNew().
    PageGridColumns::updateRowButtons(&rows, &add, &remove, 2);
    QVERIFY(!add.isEnabled());
    QVERIFY(remove.isEnabled());
}

QTEST_MAIN(tst_PageGridColumns)
#include "tst_PageGridColumns.moc"
