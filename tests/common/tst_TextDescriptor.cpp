/*
 * Checks how TextDescriptor turns a typed text into a string of hexadecimal word numbers and such
 * a string back into words. The text goes in by setText() and is converted by
 * textDescriptorList(), after which text() gives the form the list reads back as;
 * setTextDescriptorList() goes straight from list to text. The conversion cases hand over a
 * vocabulary with setVocabulary(), while the database cases fill tblText and have
 * buildTextRecordSet() read it. A text that cannot be converted shows the operator a box and also
 * throws a KorvelError, so those cases look at both.
 */
#include "common/KorvelError.h"
#include "common/TextDescriptor.h"
#include "platform/db/DbError.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QtTest>

namespace
{

using Entry = TextDescriptor::Entry;

// A small spoken-word vocabulary: a space word, words with and without their
// trailing space, a two-word entry, a special token and a number above 255.
QList<Entry> audioWords()
{
    // The fields are number, text, trailing space and special token, in that order. The order of
    // the entries counts as well, since 10 and 30 have the same form and the earlier one is taken.
    // DOOR brings its own space and so must be followed by a blank or the end of the text, while
    // GARAGE may be followed directly by S.
    return {
        { 1, QString(), true, false }, // the space word
        { 10, QStringLiteral("FRONT"), true, false },
        { 11, QStringLiteral("FRONT DOOR"), true, false },
        { 12, QStringLiteral("DOOR"), true, false },
        { 13, QStringLiteral("BACK"), true, false },
        { 14, QStringLiteral("S"), false, false },
        { 16, QStringLiteral("GARAGE"), false, false },
        { 20, QStringLiteral("NAME"), false, true },
        { 30, QStringLiteral("FRONT"), true, false }, // same form later: never chosen
        { 513, QStringLiteral("ZONE"), true, false },
    };
}

} // namespace

// Each slot builds its own TextDescriptor, so none needs another to have run. Within a slot the
// width and the vocabulary stay in force until they are set again.
class tst_TextDescriptor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A width of 4 is four hexadecimal digits per word, so with the limit of 8 words a list has at
    // most 32 characters unless these settings are changed.
    void defaults()
    {
        TextDescriptor d;
        QCOMPARE(d.descriptorWidth(), 4);
        QCOMPARE(d.maxDescriptorCount(), quint8(8));
        QCOMPARE(d.specialDescriptorDelimiter(), QStringLiteral("%"));
        QCOMPARE(d.text(), QString());
        QVERIFY(!d.hasVocabulary());
    }

    // Qt Test runs textToList() once for each row here. A number is written low byte first with
    // two digits per byte: 11 gives "0B00", and 513, which is 0x0201, gives "0102".
    void textToList_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("maxCount");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("empty") << 4 << 8 << ""
                               << ""
                               << "";
        // FRONT (10) and DOOR (12) would fit too, but the longest entry at a position wins, giving
        // one number instead of "0A000C00".
        QTest::newRow("longest match") << 4 << 8 << "FRONT DOOR"
                                       << "0B00"
                                       << "FRONT DOOR ";
        QTest::newRow("lower case") << 4 << 8 << "front door"
                                    << "0B00"
                                    << "FRONT DOOR ";
        // The blank typed between the words is the trailing space of BACK, so no space word
        // appears in the list.
        QTest::newRow("two words") << 4 << 8 << "back door"
                                   << "0D000C00"
                                   << "BACK DOOR ";
        QTest::newRow("first of equal forms") << 4 << 8 << "front"
                                              << "0A00"
                                              << "FRONT ";
        // 16 is "1000" and 14 is "0E00". Neither entry has a trailing space, so the S may follow
        // directly and the text gets no blank at its end.
        QTest::newRow("word without space, suffix") << 4 << 8 << "garages"
                                                    << "10000E00"
                                                    << "GARAGES";
        // GARAGE has no space of its own, so the typed blank becomes the space word, "0100",
        // between "1000" and "0102".
        QTest::newRow("space word between") << 4 << 8 << "garage zone"
                                            << "100001000102"
                                            << "GARAGE ZONE ";
        // A blank at the end is not trimmed: after GARAGE it is stored as the space word.
        QTest::newRow("text ending in a space") << 4 << 8 << "garage "
                                                << "10000100"
                                                << "GARAGE ";
        QTest::newRow("number above 255") << 4 << 8 << "zone"
                                          << "0102"
                                          << "ZONE ";
        // Two digits hold only one byte, so ZONE cannot be told from the space word once it is
        // stored. The text afterwards shows what the list really says, not what was typed.
        QTest::newRow("width 2 keeps the low byte") << 2 << 20 << "zone back"
                                                    << "010D"
                                                    << " BACK "; // 513 -> 01, the space word's number
        // 20 is 0x14. The delimiters are not stored in the list; they are put round the token
        // again when it is read.
        QTest::newRow("special token") << 4 << 8 << "%NAME%"
                                       << "1400"
                                       << "%NAME%";
        QTest::newRow("special token, lower case") << 4 << 8 << "%name% zone"
                                                   << "140001000102"
                                                   << "%NAME% ZONE ";
        // ZONE is the third word and is dropped without a box or an error, and the text is
        // shortened to match the list.
        QTest::newRow("cut to the word limit") << 4 << 2 << "front back zone"
                                               << "0A000D00"
                                               << "FRONT BACK ";
        QTest::newRow("limit of one") << 4 << 1 << "back door"
                                      << "0D00"
                                      << "BACK ";
    }
    void textToList()
    {
        // The type named in QFETCH must be the type of the column, so the limit is fetched as int
        // and narrowed to quint8 only when it is set.
        QFETCH(int, width);
        QFETCH(int, maxCount);
        QFETCH(QString, text);
        QFETCH(QString, list);
        QFETCH(QString, normalised);
        // Nothing hands this object to the descriptor; it only has to exist while the conversion
        // runs for the boxes to be recorded.
        ScriptedMessageBoxService boxes;
        TextDescriptor d;
        d.setDescriptorWidth(width);
        d.setMaxDescriptorCount(quint8(maxCount));
        d.setVocabulary(audioWords());
        d.setText(text);
        // The list is asked for first, because the text expected below is the one left by the
        // conversion.
        QCOMPARE(d.textDescriptorList(), list);
        QCOMPARE(d.text(), normalised);
        QCOMPARE(boxes.texts(), QStringList());
    }

    void listToText_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("words") << "0D000C00"
                               << "BACK DOOR ";
        // "FF00" is 255, which no entry has. The placeholder keeps an unknown number visible
        // instead of dropping it.
        QTest::newRow("unknown number") << "FF00"
                                        << "%UNDEFINED%";
        // The placeholder has no trailing space, so DOOR follows it directly, while FRONT still
        // brings its own.
        QTest::newRow("unknown between") << "0A00FF000C00"
                                         << "FRONT %UNDEFINED%DOOR ";
        // The list is cut into slices of four characters. A last slice of two still holds the
        // whole low byte, so "14" reads as 20.
        QTest::newRow("two-character last slice") << "0A0014"
                                                  << "FRONT %NAME%";
        // One digit is not a whole byte, so the slice is dropped and does not even read as
        // undefined.
        QTest::newRow("one-character last slice") << "0A000"
                                                  << "FRONT ";
        // Three characters are dropped as well: "140" is not read as "14" with a digit left over.
        QTest::newRow("three-character last slice") << "0A00140"
                                                    << "FRONT ";
        QTest::newRow("lower-case digits") << "0d00"
                                           << "BACK ";
        QTest::newRow("pair read to its first non-digit") << "1G00"
                                                          << " "; // "1G" reads 1: the space word
        // The G comes before any digit, so no number of the vocabulary results, unlike "1G" in the
        // row above.
        QTest::newRow("pair beginning with a non-digit") << "G100"
                                                         << "%UNDEFINED%";
        QTest::newRow("high byte") << "0102"
                                   << "ZONE ";
    }
    void listToText()
    {
        QFETCH(QString, list);
        QFETCH(QString, text);
        TextDescriptor d;
        d.setVocabulary(audioWords());
        d.setTextDescriptorList(list);
        QCOMPARE(d.text(), text);
    }

    // Reading works the same whether no vocabulary was ever set or an empty one was: each stored
    // number gives one placeholder, and an empty list gives an empty text.
    void noVocabularyReadsUndefined()
    {
        TextDescriptor d;
        d.setTextDescriptorList(QStringLiteral("0A00"));
        QCOMPARE(d.text(), QStringLiteral("%UNDEFINED%"));
        d.setVocabulary({});
        d.setTextDescriptorList(QStringLiteral("0A000B00"));
        QCOMPARE(d.text(), QStringLiteral("%UNDEFINED%%UNDEFINED%"));
        d.setTextDescriptorList(QString());
        QCOMPARE(d.text(), QString());
    }

    void conversionErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("boxes");
        // BACK is found, but DOOR needs a blank or the end after it and meets an S. The box names
        // the character where the search for a word began, the D, not the S that ruled the word
        // out.
        QTest::newRow("no word at a character")
            << "back doors" << QStringList { "Error # 262:  'D' is an invalid entry." };
        QTest::newRow("unknown character")
            << "front ?" << QStringList { "Error # 262:  '?' is an invalid entry." };
        // The box carries the number 261 here, while the exception is still 262 as in the other
        // rows.
        QTest::newRow("unpaired delimiter")
            << "%NAME" << QStringList { "Error # 261:  The '%' must be used in pairs." };
        // The box shows the name in upper case, the form in which it is looked up.
        QTest::newRow("unknown special token")
            << "%bogus% zone" << QStringList { "Error # 262:  'BOGUS' is an invalid entry." };
        // ZONE is in the vocabulary, but an entry not marked as a special token is not found
        // between delimiters.
        QTest::newRow("special token of a plain word")
            << "%ZONE%" << QStringList { "Error # 262:  'ZONE' is an invalid entry." };
    }
    // The exception has the same number and text in each row, so a caller cannot tell the causes
    // apart by it; only the box names the offending part.
    void conversionErrors()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, boxes);
        ScriptedMessageBoxService shown;
        TextDescriptor d;
        d.setVocabulary(audioWords());
        d.setText(text);
        try {
            d.textDescriptorList();
            QFAIL("expected error 262");
        } catch (const KorvelError &error) {
            QCOMPARE(error.number(), 262);
            QCOMPARE(error.text(), QStringLiteral("Error converting text to descriptors."));
        }
        QCOMPARE(shown.texts(), boxes);
        QCOMPARE(d.text(), text); // unchanged
    }

    void vocabularyWithoutSpaceWord()
    {
        // Looking up the missing space word tells the operator nothing, and
        // no space is added at the end.
        ScriptedMessageBoxService boxes;
        TextDescriptor d;
        // The space word is known by its empty text, not by its number: here number 1 is an
        // ordinary word.
        d.setVocabulary(
            { { 1, QStringLiteral("A"), false, false }, { 2, QStringLiteral("B"), false, false } });
        d.setText(QStringLiteral("ab"));
        QCOMPARE(d.textDescriptorList(), QStringLiteral("01000200"));
        QCOMPARE(d.text(), QStringLiteral("AB"));
        d.setText(QString());
        QCOMPARE(d.textDescriptorList(), QString());
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    }

    // -1 is 0xFFFF in sixteen bits, which fills four digits; with a width of 2 only the low byte
    // FF is left.
    void negativeNumberIsTwosComplement()
    {
        TextDescriptor d;
        d.setVocabulary({ { 1, QString(), true, false }, { -1, QStringLiteral("END"), false, false } });
        d.setText(QStringLiteral("end"));
        QCOMPARE(d.textDescriptorList(), QStringLiteral("FFFF"));
        d.setDescriptorWidth(2);
        d.setText(QStringLiteral("end"));
        QCOMPARE(d.textDescriptorList(), QStringLiteral("FF"));
    }

    void vocabularyFromTheDatabase()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        TestHome home;
        // The database is declared after its home and is therefore destroyed before it.
        TestDatabase db(home, TestDatabase::Content::Schema);
        DbConnection &c = db.connection();
        c.exec(QStringLiteral("DELETE FROM \"tblText\""));
        const QString insert = QStringLiteral(
            "INSERT INTO \"tblText\" (\"PanelType\", \"PanelRevision\", \"Type\", \"Number\", \"Text\", "
            "\"TrailingSpace\", \"SpecialToken\") VALUES (?, ?, ?, ?, ?, ?, ?)");
        // The two flags are stored as -1 for true and 0 for false. In the Type column 2 holds the
        // Audio words and 1 the KeypadDisplay words.
        c.exec(insert, { 13, 1, 2, 1, QString(), -1, 0 });
        c.exec(insert, { 13, 1, 2, 10, QStringLiteral("FRONT"), -1, 0 });
        c.exec(insert, { 13, 1, 2, 10, QStringLiteral("FORE"), -1, 0 }); // same number later: not read back
        c.exec(insert, { 13, 1, 2, 20, QStringLiteral("NAME"), 0, -1 });
        c.exec(insert, { 13, 1, 1, 10, QStringLiteral("DISPLAY"), 0, 0 });
        c.exec(insert, { 14, 2, 2, 10, QStringLiteral("OTHER"), -1, 0 });

        TextDescriptor d;
        d.setConnection(c);
        // Every supported panel type reads type 13, revision 1, whatever revision is given.
        for (int type : { 13, 15, 16, 17, 21, 22, 23, 24, 25 }) {
            // The table has no row with revision 5, nor any for 15 to 25, so the words can only
            // come from the rows of type 13, revision 1. The list is FRONT, NAME and the space
            // word, which gives the blank at the end.
            d.buildTextRecordSet(type, 5, TextDescriptor::Audio);
            d.setTextDescriptorList(QStringLiteral("0A0014000100"));
            QCOMPARE(d.text(), QStringLiteral("FRONT %NAME% "));
        }
        // FORE shares FRONT's number; read back, the first row in stored order wins.
        d.setText(QStringLiteral("fore %name%"));
        // The blank typed after "fore" is that word's own trailing space, so no "0100" stands
        // between the two numbers.
        QCOMPARE(d.textDescriptorList(), QStringLiteral("0A001400"));
        QCOMPARE(d.text(), QStringLiteral("FRONT %NAME%"));

        d.setDescriptorWidth(2);
        // Number 10 is in the table for both vocabulary types, so getting DISPLAY and not FRONT
        // shows that the type selects the rows.
        d.buildTextRecordSet(13, 1, TextDescriptor::KeypadDisplay);
        d.setTextDescriptorList(QStringLiteral("0A"));
        QCOMPARE(d.text(), QStringLiteral("DISPLAY"));

        d.setDescriptorWidth(4);
        d.buildTextRecordSet(14, 2, TextDescriptor::Audio); // an unsupported type reads its own rows
        d.setTextDescriptorList(QStringLiteral("0A00"));
        QCOMPARE(d.text(), QStringLiteral("OTHER "));
        // A failed read drops the vocabulary and reaches the caller.
        TestHome otherHome;
        TestDatabase empty(otherHome, TestDatabase::Content::Empty);
        d.setConnection(empty.connection());
        // The words of type 14 were loaded until now; the failed read must not leave them in use
        // for another panel type.
        QVERIFY_THROWS_EXCEPTION(DbError, d.buildTextRecordSet(13, 1, TextDescriptor::Audio));
        QVERIFY(!d.hasVocabulary());
        d.setTextDescriptorList(QStringLiteral("0A00"));
        QCOMPARE(d.text(), QStringLiteral("%UNDEFINED%"));
    }

    // A read that finds no rows builds a vocabulary without words, as a new
    // database has: nothing is said while building, an earlier vocabulary is
    // gone, every stored word reads "%UNDEFINED%" and a typed text is refused
    // with one error 262 at its first character (the blank-word probe says
    // nothing).
    void emptyVocabularyIsBuilt_data()
    {
        // A row is written as panel type, panel revision and vocabulary type, separated by
        // slashes.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("panelType");
        QTest::addColumn<int>("panelRevision");
        QTest::addColumn<int>("vocabularyType");
        QTest::addColumn<int>("width");
        // Type 22 looks for the rows of type 13, revision 1, and the table has been emptied.
        QTest::newRow("a new database") << QStringList() << 22 << 6 << int(TextDescriptor::Audio) << 4;
        QTest::newRow("keypad words only")
            << QStringList { "13/1/1" } << 13 << 1 << int(TextDescriptor::Audio) << 4;
        // Type 15 is led to the rows of type 13, but those are spoken words and the keypad words
        // are asked for.
        QTest::newRow("spoken words only")
            << QStringList { "13/1/2" } << 15 << 3 << int(TextDescriptor::KeypadDisplay) << 2;
        // Type 14 is not led to type 13, and its own row has revision 2, not 3. Neither row may be
        // picked up in its place.
        QTest::newRow("another type's own rows")
            << QStringList { "14/2/2", "13/1/2" } << 14 << 3 << int(TextDescriptor::Audio) << 4;
    }
    void emptyVocabularyIsBuilt()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, panelType);
        QFETCH(int, panelRevision);
        QFETCH(int, vocabularyType);
        QFETCH(int, width);
        KORVEL_REQUIRE_TEST_DATABASE();
        TestHome home;
        TestDatabase db(home, TestDatabase::Content::Schema);
        DbConnection &c = db.connection();
        c.exec(QStringLiteral("DELETE FROM \"tblText\""));
        // Every row gets number 10 and the text FRONT, so a row read by mistake would show up when
        // "0A00" is converted below.
        for (const QString &row : std::as_const(rows)) {
            const QStringList key = row.split(u'/');
            c.exec(QStringLiteral("INSERT INTO \"tblText\" (\"PanelType\", \"PanelRevision\", \"Type\", "
                                  "\"Number\", \"Text\", \"TrailingSpace\", \"SpecialToken\") "
                                  "VALUES (?, ?, ?, 10, 'FRONT', -1, 0)"),
                { key.at(0).toInt(), key.at(1).toInt(), key.at(2).toInt() });
        }
        ScriptedMessageBoxService boxes;
        TextDescriptor d;
        d.setDescriptorWidth(width);
        d.setConnection(c);
        // This vocabulary knows both numbers used below, so the undefined words prove that the
        // read replaced it.
        d.setVocabulary(audioWords());
        d.buildTextRecordSet(panelType, panelRevision, vocabularyType);
        QVERIFY(d.hasVocabulary());
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));

        // One "%UNDEFINED%" per stored word, FRONT's number included.
        const QString front = QStringLiteral("0A00").left(width);
        // Cutting both numbers to the width gives a list of exactly two words either way:
        // "0A000100" for 4 and "0A01" for 2.
        d.setTextDescriptorList(front + QStringLiteral("0100").left(width));
        QCOMPARE(d.text(), QStringLiteral("%UNDEFINED%%UNDEFINED%"));
        d.setTextDescriptorList(QString());
        QCOMPARE(d.text(), QString());

        // A typed text is refused once, at its first character; it stays as typed.
        d.setText(QStringLiteral("front door"));
        try {
            d.textDescriptorList();
            QFAIL("a text was converted without a vocabulary word");
        } catch (const KorvelError &error) {
            QCOMPARE(error.number(), 262);
            QCOMPARE(error.text(), QStringLiteral("Error converting text to descriptors."));
        }
        // One box only: the conversion stops at the F and does not go on to the D of "door".
        QCOMPARE(boxes.texts(), QStringList { QStringLiteral("Error # 262:  'F' is an invalid entry.") });
        QCOMPARE(d.text(), QStringLiteral("front door"));
        // An empty text needs no word.
        boxes.clear();
        d.setText(QString());
        QCOMPARE(d.textDescriptorList(), QString());
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    }

    // Only a vocabulary that cannot be read fails: the caller gets the
    // database's error, nothing is said, and an earlier vocabulary is gone.
    void unreadableVocabularyFails_data()
    {
        QTest::addColumn<bool>("connectionLost"); // else tblText is missing
        QTest::newRow("no tblText") << false;
        QTest::newRow("connection lost") << true;
    }
    // Both an empty and an unreadable vocabulary read as undefined, so the text alone cannot tell
    // them apart. hasVocabulary() can: it is true after a read without rows and false after a
    // failed one.
    void unreadableVocabularyFails()
    {
        QFETCH(bool, connectionLost);
        KORVEL_REQUIRE_TEST_DATABASE();
        TestHome home;
        TestDatabase db(home, TestDatabase::Content::Schema);
        DbConnection &c = db.connection();
        if (connectionLost)
            c.close();
        else
            c.exec(QStringLiteral("DROP TABLE \"tblText\""));
        ScriptedMessageBoxService boxes;
        TextDescriptor d;
        d.setConnection(c);
        // Set after the connection and before the read, so that there is a vocabulary to lose.
        d.setVocabulary(audioWords());
        QVERIFY_THROWS_EXCEPTION(DbError, d.buildTextRecordSet(13, 1, TextDescriptor::Audio));
        QVERIFY(!d.hasVocabulary());
        d.setTextDescriptorList(QStringLiteral("0A00"));
        QCOMPARE(d.text(), QStringLiteral("%UNDEFINED%"));
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    }

    // The delimiter that is set serves in both directions: it marks the token in the typed text
    // and is written round it when the list is read back. The list itself holds only the numbers,
    // 20, 1 and 10.
    void delimiterOfAnotherCharacter()
    {
        TextDescriptor d;
        d.setSpecialDescriptorDelimiter(QStringLiteral("#"));
        d.setVocabulary(audioWords());
        d.setText(QStringLiteral("#NAME# front"));
        QCOMPARE(d.textDescriptorList(), QStringLiteral("140001000A00"));
        QCOMPARE(d.text(), QStringLiteral("#NAME# FRONT "));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(tst_TextDescriptor)
#include "tst_TextDescriptor.moc"
