/*
 * Drives the customer page inside an account editor that works on the test database. A test sets
 * the stored columns first, opens the editor, and then acts on controls looked up by property
 * name. Results are checked in up to three places: the control, the Customer row held by the
 * editor, and the stored column after SaveAndExit. The first two show what happens while editing,
 * and the last shows that the value survives the save.
 */
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/system/CustomerData.h"
#include "controls/pages/system/InstallDateEdit.h"
#include "downloader/editor/EditorFixture.h"
#include "platform/db/RecordSet.h"

#include <QTest>

// The customer page in the account editor.
class tst_CustomerData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void installDate_data();
    void installDate();
    void panelPhones_data();
    void panelPhones();
    void folderIsUpperCasedWhenLeft();
    void accountNumberAndRevision();

private:
    // Goes through the editor on each call instead of keeping a pointer, so the tests use it only
    // between open() and close().
    RecordSet *customerRow() { return m_f->editor()->dataSource()->Customer(); }
    std::unique_ptr<EditorFixture> m_f;
};

void tst_CustomerData::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    m_f = std::make_unique<EditorFixture>();
    m_f->setColumn(
        QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine1"), QStringLiteral("5551234"));
    m_f->setColumn(
        QStringLiteral("tblCustomer"), QStringLiteral("PanelPhoneNumberLine2"), QStringLiteral("5550000"));
}

// Qt Test runs this after each test function and data row, also when a QVERIFY has returned early.
// A test that fails before its close() therefore still gives up its editor here.
void tst_CustomerData::cleanup()
{
    m_f.reset();
}

// The limit lies between the first two rows: 31 December 1997 is replaced, 1 January 1998 is kept.
// The last row is a null QVariant that still has the QDateTime type, so it stands for an empty
// column.
void tst_CustomerData::installDate_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("31 December 1997") << QVariant(QDateTime(QDate(1997, 12, 31), QTime(0, 0))) << true;
    QTest::newRow("1 January 1998") << QVariant(QDateTime(QDate(1998, 1, 1), QTime(0, 0))) << false;
    QTest::newRow("2024") << QVariant(QDateTime(QDate(2024, 5, 6), QTime(0, 0))) << false;
    QTest::newRow("none") << QVariant(QMetaType(QMetaType::QDateTime)) << false;
}

void tst_CustomerData::installDate()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, replaced);
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("InstallationDate"), stored);
    QVERIFY(m_f->open());
    // Read straight after open() with no edit made, so a replaced date must already be in the row
    // once the page is up, not just in the picker.
    const QVariant row = customerRow()->value(QStringLiteral("InstallationDate"));
    auto *picker = qobject_cast<InstallDateEdit *>(
        m_f->editor()->currentPage()->fieldControl(QStringLiteral("InstallDate")));
    QVERIFY(picker);
    if (replaced) {
        // Shown as today and written back so.
        QCOMPARE(row.toDateTime().date(), QDate::currentDate());
        QCOMPARE(picker->date(), QDate::currentDate());
        QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
        QCOMPARE(m_f->column(QStringLiteral("tblCustomer"), QStringLiteral("InstallationDate"))
                     .toDateTime()
                     .date(),
            QDate::currentDate());
    } else {
        QCOMPARE(row.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(row.toDateTime().date(), stored.toDateTime().date());
        // A date that is kept, or missing, must not mark the row as changed. Otherwise just
        // looking at the page would lead to a write.
        QCOMPARE(customerRow()->status(), RecordSet::RowStatus::Unmodified);
    }
}

// For refused input, the last column repeats the number set in init(), because the row has to keep
// its old value. For accepted input it holds the typed text with its letters in upper case, so
// "9w,*1" becomes "9W,*1".
void tst_CustomerData::panelPhones_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("stored");
    QTest::newRow("hyphen") << QStringLiteral("12-3") << false << QStringLiteral("5551234");
    QTest::newRow("blank") << QStringLiteral("555 1") << false << QStringLiteral("5551234");
    QTest::newRow("wait, pause, star") << QStringLiteral("9w,*1") << true << QStringLiteral("9W,*1");
    QTest::newRow("letters A to D and #") << QStringLiteral("abcd#!") << true << QStringLiteral("ABCD#!");
    QTest::newRow("emptied") << QString() << true << QString();
}

void tst_CustomerData::panelPhones()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, stored);
    QVERIFY(m_f->open());
    ProgrammingPage *page = m_f->editor()->currentPage();
    QWidget *phone = page->fieldControl(QStringLiteral("PanelPhone1"));
    // Typing and leaving are separate steps because the check and the write to the row happen on
    // leaving.
    EditorFixture::typeInto(phone, typed);
    // Typed, not yet checked: nothing reached the row.
    QCOMPARE(
        customerRow()->value(QStringLiteral("PanelPhoneNumberLine1")).toString(), QStringLiteral("5551234"));
    // Drops earlier messages, so the lists compared below hold just what leaving the field
    // produced.
    m_f->boxes().clear();
    EditorFixture::leave(phone);
    if (accepted) {
        QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
        QCOMPARE(EditorFixture::lineEditOf(phone)->text(), stored);
    } else {
        // A refusal has four effects: exactly one message, focus back in the field, an invalid
        // page, and a row that keeps its number.
        QCOMPARE(m_f->boxes().texts(),
            QStringList {
                QStringLiteral("Error # 160:  Only characters in the range of 0-9*#A-D,W! are allowed.") });
        QVERIFY(phone->hasFocus());
        QVERIFY(!page->isValid());
    }
    QCOMPARE(customerRow()->value(QStringLiteral("PanelPhoneNumberLine1")).toString(), stored);
    QCOMPARE(
        customerRow()->value(QStringLiteral("PanelPhoneNumberLine2")).toString(), QStringLiteral("5550000"));
}

// The stored "Dealer" is still in mixed case after opening, so upper case is applied to an edit on
// leaving and not to a value being loaded.
void tst_CustomerData::folderIsUpperCasedWhenLeft()
{
    QVERIFY(m_f->open());
    QWidget *folder = m_f->editor()->currentPage()->fieldControl(QStringLiteral("Folder"));
    QCOMPARE(customerRow()->value(QStringLiteral("Folder")).toString(), QStringLiteral("Dealer"));
    EditorFixture::typeInto(folder, QStringLiteral("smith jobs"));
    EditorFixture::leave(folder);
    QCOMPARE(customerRow()->value(QStringLiteral("Folder")).toString(), QStringLiteral("SMITH JOBS"));
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    QCOMPARE(m_f->column(QStringLiteral("tblCustomer"), QStringLiteral("Folder")).toString(),
        QStringLiteral("SMITH JOBS"));
}

void tst_CustomerData::accountNumberAndRevision()
{
    QVERIFY(m_f->open());
    ProgrammingPage *page = m_f->editor()->currentPage();
    QWidget *number = page->fieldControl(QStringLiteral("DownloaderAccountNumber"));
    QCOMPARE(EditorFixture::lineEditOf(number)->text(), EditorFixture::Number);
    QVERIFY(!number->isEnabled());
    // The revision has a control that is never shown to the operator, yet the page still carries
    // its value and can be asked for it.
    QWidget *revision = page->fieldControl(QStringLiteral("PanelRevision"));
    QVERIFY(!revision->isVisible());
    QCOMPARE(page->fieldValue(QStringLiteral("PanelRevision")).toString(), QStringLiteral("6"));
    // Twenty bindings, in the host's order, and an untouched row.
    QCOMPARE(page->bindings().size(), 20);
    QCOMPARE(page->bindings().first().property, QStringLiteral("DownloaderAccountNumber"));
    QCOMPARE(page->bindings().last().property, QStringLiteral("Folder"));
    // Loading all the bindings must not count as an edit, even for the hidden and the disabled
    // field.
    QCOMPARE(customerRow()->status(), RecordSet::RowStatus::Unmodified);
}

QTEST_MAIN(tst_CustomerData)
#include "tst_CustomerData.moc"
