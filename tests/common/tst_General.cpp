/*
 * Checks the general helpers shared by the programs: error boxes and codes, text and hex
 * conversion, panel names, database error classes, computer names, control and cursor handling,
 * record copying and waiting. Pure conversions are driven by _data tables, in which failing input
 * is marked by a flag or a sentinel value. Message boxes go to a scripted service that records
 * them and supplies answers, so no test waits for a user. The record tests work on a temporary
 * database and compare rows that have not been saved.
 */
#include "common/General.h"
#include "common/KorvelError.h"
#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

class tst_General : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Boxes shown without a title of their own carry this display name, which errorBoxText
    // compares.
    void initTestCase() { QGuiApplication::setApplicationDisplayName(QStringLiteral("Korvel Downloader")); }

    // The number shown is the code minus 0x80040200, taken as a signed 32-bit value. The program's
    // own errors therefore show their plain numbers, and codes below the base come out negative.
    void errorBoxText_data()
    {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("own error 78") << (0x80040200u + 78) << "Program is already running on this computer."
                                      << "Error # 78:  Program is already running on this computer.";
        // 0x80004005 lies 246267 below the base, hence the negative number in the text.
        QTest::newRow("database layer's code") << 0x80004005u << "Unspecified error"
                                               << "Error # -246267:  Unspecified error";
        QTest::newRow("zero") << 0x80040200u << "x"
                              << "Error # 0:  x";
    }
    void errorBoxText()
    {
        QFETCH(quint32, code);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        ScriptedMessageBoxService boxes;
        // The answer must be queued before the call, because showErrorCode returns what the box
        // answers.
        boxes.queueAnswer(General::Cancel);
        QCOMPARE(
            General::showErrorCode(qint32(code), text, General::OkCancelExclamation), int(General::Cancel));
        QCOMPARE(boxes.texts(), QStringList { shown });
        // 49 is the 48 of the exclamation style, checked in the next test, plus 1 for the OK and
        // Cancel buttons.
        QCOMPARE(boxes.last().style, 49);
        QCOMPARE(boxes.last().title, QStringLiteral("Korvel Downloader"));
    }

    // Covers the ways to call showError: with an exception plus style, title, help file and
    // context, with a bare number and text, and with an exception alone.
    void showErrorOfCaughtFailures()
    {
        ScriptedMessageBoxService boxes;
        General::showError(
            KorvelError(200, QStringLiteral("Invalid password or user name, please try again.")),
            General::OkOnly, QStringLiteral("Login"), QStringLiteral("/h/Korvel_DL.hlp"), 205);
        QCOMPARE(boxes.last().text,
            QStringLiteral("Error # 200:  Invalid password or user name, please try again."));
        QCOMPARE(boxes.last().title, QStringLiteral("Login"));
        QCOMPARE(boxes.last().helpFile, QStringLiteral("/h/Korvel_DL.hlp"));
        QCOMPARE(boxes.last().context, 205);

        // No answer was queued for this box, so the scripted service replies with Ok.
        QCOMPARE(General::showError(82,
                     QStringLiteral("Data base version 25 is not compatible with version 26 of down loader."),
                     General::OkExclamation),
            int(General::Ok));
        QCOMPARE(boxes.last().text,
            QStringLiteral(
                "Error # 82:  Data base version 25 is not compatible with version 26 of down loader."));
        QCOMPARE(boxes.last().style, 48);

        // The reference has the base type on purpose: showError must find the DbError behind a
        // std::exception, as it would in a general catch block. Binding to a const reference keeps
        // the temporary alive until the test ends.
        const std::exception &db = DbError(DbErrorClass::Locked, QStringLiteral("database is locked"));
        General::showError(db);
        // A database error carries no number of its own and appears under the general code
        // 0x80004005, even for the Locked class.
        QCOMPARE(boxes.last().text, QStringLiteral("Error # -246267:  database is locked"));
    }

    void korvelErrorCodes()
    {
        const KorvelError e(242, QStringLiteral("Error registering process."));
        // code() includes the base 0x80040200 while number() does not. Comparing as unsigned
        // avoids the negative value that the signed code has.
        QCOMPARE(quint32(e.code()), 0x80040200u + 242);
        QCOMPARE(e.number(), 242);
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Error # 242:  Error registering process."));
        // Converting an error that already is a KorvelError must keep its code rather than wrap it
        // in a new one.
        QCOMPARE(KorvelError::from(e).code(), e.code());
    }

    void replaceChar_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("test");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("fails");
        QTest::newRow("two apostrophes") << "O'BRIEN'S-PC"
                                         << "'"
                                         << " "
                                         << "O BRIEN S-PC" << false;
        QTest::newRow("none present") << "OFFICE"
                                      << "'"
                                      << " "
                                      << "OFFICE" << false;
        // The comparison is case-sensitive, so the capital A in the middle stays.
        QTest::newRow("case counts") << "aAa"
                                     << "a"
                                     << "b"
                                     << "bAb" << false;
        // Both strings must hold exactly one character. Two apostrophes are refused even though
        // the text contains them, and an empty replacement cannot be used to delete characters.
        QTest::newRow("test of two characters") << "x''y"
                                                << "''"
                                                << " "
                                                << "x''y" << true;
        QTest::newRow("empty replacement") << "x'y"
                                           << "'"
                                           << ""
                                           << "x'y" << true;
    }
    void replaceChar()
    {
        QFETCH(QString, text);
        QFETCH(QString, test);
        QFETCH(QString, replacement);
        QFETCH(QString, result);
        QFETCH(bool, fails);
        // replaceChar changes its argument and also returns the result, so the test works on a
        // copy and compares both.
        QString inPlace = text;
        try {
            const QString returned = General::replaceChar(inPlace, test, replacement);
            QVERIFY(!fails);
            QCOMPARE(returned, result);
            QCOMPARE(inPlace, result);
        } catch (const KorvelError &error) {
            QVERIFY(fails);
            QCOMPARE(error.number(), 167);
            QCOMPARE(error.text(),
                QStringLiteral("Test and replacement characters string must contain only one character."));
            // After a refusal the caller's text must be unchanged.
            QCOMPARE(inPlace, text);
        }
    }

    void hexToLong_data()
    {
        QTest::addColumn<QString>("text");
        // The sentinel cannot be -1, since FFFFFFFF legitimately gives that value. For the same
        // reason no row may use FFFFFFFE, whose real value is -2.
        QTest::addColumn<qint64>("value"); // -2: conversion error
        QTest::newRow("one digit") << "A" << qint64(10);
        QTest::newRow("six digits") << "001234" << qint64(4660);
        QTest::newRow("lower case") << "ffffff" << qint64(16777215);
        QTest::newRow("mixed case") << "aBc" << qint64(2748);
        // Eight digits fill all 32 bits and the top bit becomes the sign, so FFFFFFFF is -1 while
        // 7FFFFFFF is the largest positive result.
        QTest::newRow("eight digits, signed") << "FFFFFFFF" << qint64(-1);
        QTest::newRow("eight digits, high") << "7FFFFFFF" << qint64(2147483647);
        QTest::newRow("empty") << "" << qint64(-2);
        QTest::newRow("not hex") << "12G4" << qint64(-2);
        // Qt's own base-16 conversion accepts a 0x prefix and surrounding blanks, so a bare
        // toUInt(&ok, 16) would not satisfy this row and the next.
        QTest::newRow("prefix") << "0x12" << qint64(-2);
        QTest::newRow("blank") << " 12" << qint64(-2);
        QTest::newRow("sign") << "-1" << qint64(-2);
        // 100000000 in hex is 2 to the power of 32, one more than 32 bits can hold. It must be an
        // error and not wrap to 0.
        QTest::newRow("nine digits") << "100000000" << qint64(-2);
    }
    void hexToLong()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        try {
            const qint32 got = General::hexToLong(text);
            // Reaching this line with the sentinel means that bad input was converted without an
            // exception.
            QVERIFY2(value != -2, "expected a conversion error");
            QCOMPARE(qint64(got), value);
        } catch (const KorvelError &error) {
            QCOMPARE(value, qint64(-2));
            QCOMPARE(quint32(error.code()), KorvelError::TypeMismatch);
        }
    }

    void panelNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("name"); // null: no value
        QTest::addColumn<QString>("revisionText");
        // The revision texts do not follow from the number by a formula: 1 is Beta, 2 is 1.1, 3 is
        // 1.3, and 1.2 does not occur.
        QTest::newRow("13 rev 1") << 13 << 1 << "Korvel Fire"
                                  << "Beta";
        QTest::newRow("15 rev 2") << 15 << 2 << "Korvel Norwen"
                                  << "1.1";
        QTest::newRow("16 rev 3") << 16 << 3 << "Korvel Commercial"
                                  << "1.3";
        QTest::newRow("17 rev 4") << 17 << 4 << "Korvel Norwen 250"
                                  << "1.4";
        QTest::newRow("21 rev 5") << 21 << 5 << "Korvel Commercial 500"
                                  << "1.5";
        QTest::newRow("22 rev 6") << 22 << 6 << "Korvel Fire 500"
                                  << "1.6";
        QTest::newRow("23") << 23 << 6 << "Korvel Fire 132"
                            << "1.6";
        QTest::newRow("24") << 24 << 6 << "Korvel Commercial 132"
                            << "1.6";
        QTest::newRow("25") << 25 << 6 << "Korvel Fire 1000"
                            << "1.6";
        // For a supported type, a revision outside 1 to 6 gives a null text. The word Unknown is
        // kept for unsupported types, whatever their revision.
        QTest::newRow("13 rev 7: no value") << 13 << 7 << "Korvel Fire" << QString();
        QTest::newRow("13 rev 0: no value") << 13 << 0 << "Korvel Fire" << QString();
        QTest::newRow("14 unsupported") << 14 << 3 << QString() << "Unknown";
        QTest::newRow("0 unsupported") << 0 << 1 << QString() << "Unknown";
        QTest::newRow("26 unsupported") << 26 << 6 << QString() << "Unknown";
    }
    void panelNames()
    {
        QFETCH(int, type);
        QFETCH(int, revision);
        QFETCH(QString, name);
        QFETCH(QString, revisionText);
        QCOMPARE(General::panelTypeName(type), name);
        // Two QStrings compare equal when one is null and the other empty, so the comparison above
        // cannot tell them apart. Null means that there is no value, hence the separate checks
        // here and for the revision.
        QCOMPARE(General::panelTypeName(type).isNull(), name.isNull());
        QCOMPARE(General::panelRevisionText(type, revision), revisionText);
        QCOMPARE(General::panelRevisionText(type, revision).isNull(), revisionText.isNull());
        // A type counts as supported exactly when it has a name, so a new panel type must be added
        // to both functions together.
        QCOMPARE(General::isSupportedPanelType(type), !name.isNull());
    }

    // The result is 3 for a locked record, 2 for a duplicate and 1 for anything else, including an
    // empty list.
    void classifyJetError_data()
    {
        QTest::addColumn<QList<int>>("classes");
        QTest::addColumn<int>("result");
        const int locked = int(DbErrorClass::Locked), duplicate = int(DbErrorClass::Duplicate),
                  other = int(DbErrorClass::Other), concurrency = int(DbErrorClass::Concurrency),
                  missing = int(DbErrorClass::MissingTable);
        QTest::newRow("empty") << QList<int> {} << 1;
        QTest::newRow("locked") << QList<int> { locked } << 3;
        QTest::newRow("duplicate") << QList<int> { duplicate } << 2;
        QTest::newRow("other") << QList<int> { other } << 1;
        QTest::newRow("concurrency") << QList<int> { concurrency } << 1;
        QTest::newRow("missing table") << QList<int> { missing } << 1;
        // Classes that would give 1 do not end the search: the two in front are passed over and
        // the locked error still decides.
        QTest::newRow("locked after others") << QList<int> { other, concurrency, locked } << 3;
        // Among the classes with a result of their own, order counts and not severity: the
        // duplicate comes first, so the later lock is ignored.
        QTest::newRow("first of two wins") << QList<int> { duplicate, locked } << 2;
    }
    void classifyJetError()
    {
        QFETCH(QList<int>, classes);
        QFETCH(int, result);
        QList<DbError> errors;
        for (int c : classes)
            errors.append(DbError(DbErrorClass(c), QStringLiteral("e")));
        QCOMPARE(General::classifyJetError(errors), result);
        // The overload for a single error must agree with a list that holds just that error.
        if (errors.size() == 1)
            QCOMPARE(General::classifyJetError(errors.first()), result);
    }

    // The rows carry no expected result, because the test checks properties: at most 15
    // characters, short names unchanged, and long names still recognisable by their first eight
    // characters.
    void shortenComputerName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("short") << "OFFICE-PC";
        QTest::newRow("exactly 15") << "ABCDEFGHIJKLMNO";
        // One character over the limit, the shortest name that has to be changed.
        QTest::newRow("16") << "ABCDEFGHIJKLMNOP";
        QTest::newRow("long host name") << "dealer-office-workstation-01.example.net";
        QTest::newRow("empty") << "";
    }
    void shortenComputerName()
    {
        QFETCH(QString, name);
        const QString shortened = General::shortenComputerName(name);
        QVERIFY(shortened.size() <= 15);
        if (name.size() <= 15)
            QCOMPARE(shortened, name);
        else
            QVERIFY(shortened.startsWith(name.left(8)));
        // The same name must give the same result on every call, or a computer would not be
        // recognised by its shortened name later.
        QCOMPARE(General::shortenComputerName(name), shortened); // stable
    }

    void longNamesSharingAPrefixStayApart()
    {
        const QString a = QStringLiteral("dealer-office-workstation-01");
        const QString b = QStringLiteral("dealer-office-workstation-02");
        // Proves that the example is a hard one: both names begin with "dealer-office-w", so
        // simply cutting at 15 characters would make them equal.
        QCOMPARE(a.left(15), b.left(15));
        QVERIFY(General::shortenComputerName(a) != General::shortenComputerName(b));
        QCOMPARE(General::shortenComputerName(a).size(), 15);
        const QString local = General::localComputerName();
        // The real name depends on the machine running the test, so its length is all that can be
        // checked.
        QVERIFY(local.size() <= 15);
    }

    // The form mixes direct children with controls nested in a group box and on a tab page, and
    // includes a spin box and an editable combo box, which contain line edits of their own.
    void disableAndEnableControls()
    {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *edit = new QLineEdit(&form);
        auto *button = new QPushButton(QStringLiteral("OK"), &form);
        auto *group = new QGroupBox(&form);
        auto *inGroup = new QLineEdit(group);
        auto *spin = new QSpinBox(&form);
        auto *combo = new QComboBox(&form);
        combo->setEditable(true);
        auto *tabs = new QTabWidget(&form);
        auto *page = new QWidget;
        auto *onPage = new QPushButton(QStringLiteral("P"), page);
        // addTab makes the page a descendant of the form; until then it has no parent and
        // disabling the form's controls would not reach it.
        tabs->addTab(page, QStringLiteral("Page"));
        for (QWidget *w :
            { static_cast<QWidget *>(edit), static_cast<QWidget *>(button), static_cast<QWidget *>(group),
                static_cast<QWidget *>(spin), static_cast<QWidget *>(combo), static_cast<QWidget *>(tabs) })
            layout->addWidget(w);
        form.show();

        General::disableControls(&form);
        const QList<QWidget *> controls { edit, button, group, inGroup, spin, combo, tabs, onPage };
        for (QWidget *w : controls)
            QVERIFY2(!w->isEnabled(), qPrintable(w->metaObject()->className()));
        // The form itself must stay enabled. Qt treats the children of a disabled widget as
        // disabled, so disabling the form would pass the loop above without any control having
        // been touched.
        QVERIFY(form.isEnabled());

        // Nested controls become enabled again only if their containers are enabled too, which the
        // loop checks for the group box and the tab page.
        General::enableControls(&form);
        for (QWidget *w : controls)
            QVERIFY2(w->isEnabled(), qPrintable(w->metaObject()->className()));
        // Inner parts stay their owner's business and follow it.
        QVERIFY(spin->findChild<QLineEdit *>()->isEnabled());
        QVERIFY(combo->lineEdit()->isEnabled());

        General::disableControls(nullptr); // no form: nothing to do
    }

    void hourglassAndRestore()
    {
        QWidget form;
        // setHourglass returns the shape that was in force before, and a widget without a cursor
        // of its own reports the arrow.
        QCOMPARE(General::setHourglass(&form), Qt::ArrowCursor);
        QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
        form.setCursor(Qt::IBeamCursor);
        // The intended use: keep the returned shape, do the work, then hand it to setMousePointer.
        // Always restoring the arrow would lose the I-beam set here.
        const Qt::CursorShape previous = General::setHourglass(&form);
        QCOMPARE(previous, Qt::IBeamCursor);
        General::setMousePointer(&form, previous);
        QCOMPARE(form.cursor().shape(), Qt::IBeamCursor);
        General::setMousePointer(&form, Qt::ArrowCursor);
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
        // After going back to the arrow the form behaves like a new one, so hourglass and restore
        // can be repeated.
        QCOMPARE(General::setHourglass(&form), Qt::ArrowCursor);
    }

    void copyRecordFieldsSkipsTheAutomaticNumber()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        TestHome home;
        TestDatabase db(home, TestDatabase::Content::Schema);
        db.connection().exec(
            QStringLiteral("INSERT INTO \"tblProcessId\" (\"ComputerName\", \"ProcessType\") VALUES (?, ?)"),
            { QStringLiteral("SOURCE-PC"), 1 });
        // Both record sets use the same query, so their fields agree in number, name and type, as
        // copyRecordFields requires.
        const QString all = QStringLiteral("SELECT * FROM \"tblProcessId\"");
        RecordSet source;
        source.open(db.connection(), all, {}, QStringLiteral("tblProcessId"));
        RecordSet destination;
        destination.open(db.connection(), all, {}, QStringLiteral("tblProcessId"));
        // The copy fills the destination's current row, so a new row has to exist first.
        destination.addNew();
        General::copyRecordFields(source, destination);
        QCOMPARE(destination.value(QStringLiteral("ComputerName")).toString(), QStringLiteral("SOURCE-PC"));
        QCOMPARE(destination.value(QStringLiteral("ProcessType")).toInt(), 1);
        // The id is left out of the copy. Taking it over would give the new row the same number as
        // the source row.
        QVERIFY(destination.value(QStringLiteral("id")).isNull());
        // Copying does not save: the row is still new, and storing it is left to the caller.
        QCOMPARE(destination.status(), RecordSet::RowStatus::New);
    }

    void copyRecordFieldsRefusesOtherShapes()
    {
        KORVEL_REQUIRE_TEST_DATABASE();
        TestHome home;
        TestDatabase db(home, TestDatabase::Content::Schema);
        DbConnection &c = db.connection();
        // The three tables differ from each other in one respect: tB has another type for x, and
        // tC has z in its place with the type unchanged. Each table thus provokes a different
        // failure.
        c.exec(QStringLiteral("CREATE TABLE \"tA\" (\"k\" integer, \"x\" varchar(10), \"y\" integer)"));
        c.exec(QStringLiteral("CREATE TABLE \"tB\" (\"k\" integer, \"x\" integer, \"y\" integer)"));
        c.exec(QStringLiteral("CREATE TABLE \"tC\" (\"k\" integer, \"z\" varchar(10), \"y\" integer)"));
        c.exec(QStringLiteral("INSERT INTO \"tA\" VALUES (7, 'seven', 8)"));
        RecordSet a;
        a.open(c, QStringLiteral("SELECT * FROM \"tA\""), {}, QStringLiteral("tA"));

        // Field counts differ: nothing is copied.
        RecordSet narrow;
        // This set has two fields against three, and its x also differs in type. The count error
        // expected below shows that the count is checked before any field is looked at.
        narrow.open(c, QStringLiteral("SELECT \"k\", \"x\" FROM \"tB\""), {}, QStringLiteral("tB"));
        narrow.addNew();
        try {
            General::copyRecordFields(a, narrow);
            // Reached when the copy raised no error at all; the type of the error is checked by
            // the handler.
            QFAIL("expected error 165");
        } catch (const KorvelError &error) {
            QCOMPARE(error.number(), 165);
            QCOMPARE(error.text(), QStringLiteral("Source recordset field count <> destination."));
        }
        QVERIFY(narrow.value(QStringLiteral("k")).isNull());

        // A field's type differs: the fields before it stay copied.
        RecordSet b;
        b.open(c, QStringLiteral("SELECT * FROM \"tB\""), {}, QStringLiteral("tB"));
        b.addNew();
        try {
            General::copyRecordFields(a, b);
            QFAIL("expected error 165");
        } catch (const KorvelError &error) {
            QCOMPARE(error.number(), 165);
            QCOMPARE(error.text(), QStringLiteral("Source recordset field type <> destination."));
        }
        // Fields are checked and copied one after another: k was taken over before x failed, and y
        // after it was never reached. A caller that catches this error must discard the partly
        // filled row.
        QCOMPARE(b.value(QStringLiteral("k")).toInt(), 7);
        QVERIFY(b.value(QStringLiteral("y")).isNull());

        // A name the destination lacks is the database layer's error.
        RecordSet other;
        other.open(c, QStringLiteral("SELECT * FROM \"tC\""), {}, QStringLiteral("tC"));
        other.addNew();
        // Fields are matched by name and not by position: z stands where x is expected and has the
        // same type, yet the copy fails. It throws DbError, so a handler for KorvelError alone
        // would miss it.
        QVERIFY_THROWS_EXCEPTION(DbError, General::copyRecordFields(a, other));
    }

    void waitSecondsKeepsEventsRunning()
    {
        bool ran = false;
        // A zero timer fires when the event loop gets its turn, so the flag shows whether events
        // were handled during the wait.
        QTimer::singleShot(0, this, [&] { ran = true; });
        QElapsedTimer elapsed;
        elapsed.start();
        General::waitSeconds(1);
        QVERIFY(ran);
        // The bound is half the requested second, which leaves room for coarse timing but still
        // catches a wait that returns at once.
        QVERIFY(elapsed.elapsed() >= 500);

        bool ranAtZero = false;
        QTimer::singleShot(0, this, [&] { ranAtZero = true; });
        General::waitSeconds(0); // events run at least once
        QVERIFY(ranAtZero);
    }
};

// QTEST_MAIN creates a QApplication when Qt Widgets is linked, which the widget tests need. The
// include after it brings in the meta-object code, required because the Q_OBJECT class is defined
// in a source file and not in a header.
QTEST_MAIN(tst_General)
#include "tst_General.moc"
