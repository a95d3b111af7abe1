/*
 * Checks the character-set notation of the filter validators: how it expands to a list of
 * characters, which texts it accepts, and what the user sees when a text is refused. Expansion and
 * acceptance are table-driven, with each acceptance row run through both the exact and the
 * upper-casing validator. A scripted message box service stands in for real boxes and records the
 * requests, so the tests can check both that a box appeared and that none did.
 */
#include "common/FilterValidator.h"
#include "common/FilterValidatorUC.h"
#include "support/ScriptedMessageBoxService.h"

#include <QGuiApplication>
#include <QtTest>

class tst_FilterValidator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The error boxes take their title from the application's display name, which a test below
    // compares.
    void initTestCase() { QGuiApplication::setApplicationDisplayName(QStringLiteral("Korvel Downloader")); }

    void expand_data()
    {
        QTest::addColumn<QString>("notation");
        QTest::addColumn<QString>("allowed");
        QTest::newRow("digits") << "0-9"
                                << "0123456789";
        QTest::newRow("hex") << "0-9A-F"
                             << "0123456789ABCDEF";
        QTest::newRow("phone") << "0-9*#A-D,W!"
                               << "0123456789*#ABCD,W!";
        QTest::newRow("dial prefix") << "0-9*#DW"
                                     << "0123456789*#DW";
        // A hyphen with no character on one side cannot form a range, so it stands for itself,
        // whether it comes first, last or alone.
        QTest::newRow("leading hyphen") << "-0-9"
                                        << "-0123456789";
        QTest::newRow("trailing hyphen") << "0-9-"
                                         << "0123456789-";
        QTest::newRow("lone hyphen") << "-"
                                     << "-";
        // The end of one range may begin the next: a-c gives abc and c-e gives cde, so c appears
        // twice. The expansion does not remove duplicates.
        QTest::newRow("chained ranges") << "a-c-e"
                                        << "abccde";
        // A range whose end lies before its start adds nothing, not even its two end characters,
        // and the text around it is still expanded: X9-0Y leaves XY.
        QTest::newRow("reversed range") << "9-0"
                                        << "";
        QTest::newRow("reversed range then more") << "X9-0Y"
                                                  << "XY";
        QTest::newRow("one-character range") << "A-A"
                                             << "A";
        QTest::newRow("empty") << ""
                               << "";
    }
    void expand()
    {
        QFETCH(QString, notation);
        QFETCH(QString, allowed);
        QCOMPARE(FilterValidator::expand(notation), allowed);
    }

    // The two flags hold the expected answers of FilterValidator and FilterValidatorUC for the
    // same notation and text.
    void isValid_data()
    {
        QTest::addColumn<QString>("notation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("validUpperCased");
        QTest::newRow("digits ok") << "0-9"
                                   << "0123" << true << true;
        QTest::newRow("digits with letter") << "0-9"
                                            << "12a" << false << false;
        QTest::newRow("leading hyphen allowed") << "-0-9"
                                                << "-12-" << true << true;
        QTest::newRow("trailing hyphen allowed") << "0-9-"
                                                 << "9-9" << true << true;
        QTest::newRow("hyphen not in digits") << "0-9"
                                              << "1-2" << false << false;
        // The exact validator refuses the lower-case letters, while the other one compares them as
        // A and B, which lie in A-F.
        QTest::newRow("hex lower case") << "0-9A-F"
                                        << "1a2b" << false << true;
        QTest::newRow("hex upper case") << "0-9A-F"
                                        << "1A2B" << true << true;
        QTest::newRow("hex beyond F") << "0-9A-F"
                                      << "1G" << false << false;
        QTest::newRow("phone number") << "0-9*#A-D,W!"
                                      << "9,W5551234*#" << true << true;
        QTest::newRow("phone lower w") << "0-9*#A-D,W!"
                                       << "9,w555" << false << true;
        QTest::newRow("phone with blank") << "0-9*#A-D,W!"
                                          << "555 1234" << false << false;
        // An empty text contains no character that could be refused, so it is valid even against
        // an empty notation. A non-empty text against an empty notation is not.
        QTest::newRow("empty text") << "0-9"
                                    << "" << true << true;
        QTest::newRow("empty text, empty notation") << ""
                                                    << "" << true << true;
        QTest::newRow("text, empty notation") << ""
                                              << "1" << false << false;
        QTest::newRow("reversed range allows nothing of it") << "9-0"
                                                             << "5" << false << false;
        QTest::newRow("reversed range: not its first") << "9-0"
                                                       << "9" << false << false;
        QTest::newRow("reversed range: not its last") << "9-0"
                                                      << "0" << false << false;
        // Upper-casing applies to the text and not to the set: ABCDE is looked for among
        // lower-case letters and fails. A notation meant for FilterValidatorUC therefore needs its
        // letters in upper case.
        QTest::newRow("chained ranges") << "a-c-e"
                                        << "abcde" << true << false;
    }
    void isValid()
    {
        QFETCH(QString, notation);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(bool, validUpperCased);
        // A fresh service for each row, created before the validators are used, so that a box left
        // from another row cannot affect the check at the end.
        ScriptedMessageBoxService boxes;
        FilterValidator exact;
        exact.setCharSet(notation);
        QCOMPARE(exact.isValid(text, false), valid);
        FilterValidatorUC upper;
        upper.setCharSet(notation);
        QCOMPARE(upper.isValid(text, false), validUpperCased);
        QVERIFY(boxes.requests().isEmpty()); // no box without displayErrMesg
    }

    void invalidTextShowsError160()
    {
        ScriptedMessageBoxService boxes;
        FilterValidator validator;
        validator.setCharSet(QStringLiteral("0-9"));
        QString text = QStringLiteral("12a");
        QVERIFY(!validator.isValid(text, true));
        // The message quotes the notation as it was set, 0-9, and not the expanded list
        // 0123456789.
        QCOMPARE(boxes.texts(),
            QStringList { QStringLiteral("Error # 160:  Only characters in the range of 0-9 are allowed.") });
        QCOMPARE(boxes.last().style, 0);
        QCOMPARE(boxes.last().title, QStringLiteral("Korvel Downloader"));
        QCOMPARE(text, QStringLiteral("12a"));

        FilterValidatorUC upper;
        upper.setCharSet(QStringLiteral("0-9*#A-D,W!"));
        // The e becomes E, which lies just outside A-D, so the upper-casing validator refuses it
        // as well.
        QVERIFY(!upper.isValid(QStringLiteral("5e"), true));
        QCOMPARE(boxes.last().text,
            QStringLiteral("Error # 160:  Only characters in the range of 0-9*#A-D,W! are allowed."));
        // The service has been recording since the start of the test: one box from the exact
        // validator and one from the upper-casing one.
        QCOMPARE(boxes.messageBoxes().size(), 2); // one box per failed check
    }

    void reassigningReplacesTheSet()
    {
        FilterValidator validator;
        validator.setCharSet(QStringLiteral("0-9"));
        validator.setCharSet(QStringLiteral("A-F"));
        QCOMPARE(validator.charSet(), QStringLiteral("A-F"));
        // A and B would fail and 1 would pass if the first set were still in force, so both checks
        // are needed to tell replacing from adding.
        QVERIFY(validator.isValid(QStringLiteral("ABF"), false));
        QVERIFY(!validator.isValid(QStringLiteral("1"), false));
        FilterValidatorUC upper;
        // A new validator has an empty notation, and charSet() later returns the notation itself,
        // unexpanded.
        QCOMPARE(upper.charSet(), QString());
        upper.setCharSet(QStringLiteral("0-9A-F"));
        QCOMPARE(upper.charSet(), QStringLiteral("0-9A-F"));
    }
};

QTEST_MAIN(tst_FilterValidator)
#include "tst_FilterValidator.moc"
