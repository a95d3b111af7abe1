/*
 * Drives the phones and pagers page through Qt Test, mostly inside a full account editor opened on
 * a test database, and in two tests inside a bare PageHost. The usual path is to seed columns,
 * call show() to open the editor and pick the page, type into a box or set a grid cell, then
 * compare the bound row, the message boxes and the validity of the page. Seeding has to come
 * before show(), because the page is filled from the account when it opens. The save tests go
 * further and compare database snapshots taken before the editor opens and after it closes.
 */
#include "PageLayoutCheck.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/PageHost.h"
#include "controls/pages/PageRowModel.h"
#include "controls/pages/system/KorvelPhones.h"
#include "downloader/editor/EditorFixture.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/RecordSetGridView.h"
#include "support/ScriptedMessageBoxService.h"

#include <QApplication>
#include <QColor>
#include <QLineEdit>
#include <QTest>

// The phones and pagers page in the account editor.
class tst_KorvelPhones : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fitsAndTabReachesEveryField();

    void characterSets_data();
    void characterSets();
    void gridCharacterSets_data();
    void gridCharacterSets();
    void badEntryKeepsThePage();
    void pagerIdByRevision_data();
    void pagerIdByRevision();
    void pagerIdNumberClamped();
    void pagerIdTextReachesTheRowInTheEditor();
    void pagerIdTextPadded_data();
    void pagerIdTextPadded();
    void partitionColumnsBeyondPartitionMax();
    void unknownPhoneTypeShowsAsPager();
    void typedMessageLengthOfOtherCharactersIsTakenBack();
    void cellTips_data();
    void cellTips();
    void maxMessageLength_data();
    void maxMessageLength();
    void phoneTestIntervalFollowsUl864_data();
    void phoneTestIntervalFollowsUl864();
    void editsAreSavedAndReadBack();
    void uneditedPageChangesNothing();

private:
    KorvelPhones *show();
    // Reads the row held by the open editor, which may differ from the database until a save. The
    // tests call it only after show().
    RecordSet *system() const { return m_f->editor()->dataSource()->System(); }
    static QModelIndex cell(PageRowModel *model, int row, const QString &caption);
    // Made new by init() for every test function and every data row, so a column seeded by one row
    // is not seen by the next through a shared editor.
    std::unique_ptr<EditorFixture> m_f;
};

// Qt Test calls this before each test function, and again before each row of a data-driven one, so
// a test can change its account freely.
void tst_KorvelPhones::init()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    AccountFixture::Limits limits = AccountFixture::typical();
    // partitionColumnsBeyondPartitionMax() counts on this number: with 3 partitions the columns P
    // 1 to P 3 can be ticked and P 4 to P 8 are locked. Change both together.
    limits.partitions = 3;
    m_f = std::make_unique<EditorFixture>(limits);
    m_f->settleBoundColumns();
}

// Qt Test runs this even when the test has failed halfway. Resetting an empty pointer does
// nothing, so it also works after pagerIdByRevision(), which has already dropped the fixture.
void tst_KorvelPhones::cleanup()
{
    m_f.reset();
}

// Gives null when the editor does not open, and callers check the result with QVERIFY. The check
// sits in the tests because QVERIFY leaves the function with a plain return, which does not
// compile in one that returns a pointer.
KorvelPhones *tst_KorvelPhones::show()
{
    if (!m_f->open())
        return nullptr;
    return m_f->choose<KorvelPhones>(QStringLiteral("phone"));
}

// Finds a column by its header text, so the tests do not depend on the order of the columns. The
// first match wins. A caption the grid lacks gives an invalid index, which cellTips() uses to tell
// the pager grid, which has no Type column, from the phone grid.
QModelIndex tst_KorvelPhones::cell(PageRowModel *model, int row, const QString &caption)
{
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() == caption)
            return model->index(row, c);
    }
    return {};
}

// Each row names the page property, the column behind it, the text typed, the text expected in the
// row, and the character range quoted in the error. Account numbers are turned to upper case and
// filled with zeros to eight places, so 1a becomes 0000001A. Dial prefixes are turned to upper
// case and cut to four characters, but not filled.
void tst_KorvelPhones::characterSets_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::addColumn<QString>("charSet");
    const QString account = QStringLiteral("SystemAccountNumber1");
    // For the prefixes the property and the column have different names, so both are given. For
    // the account numbers one name serves as both.
    const QString prefix = QStringLiteral("Line2Prefix");
    const QString prefixColumn = QStringLiteral("Line2DialPrefix");
    QTest::newRow("account 1a") << account << account << "1a"
                                << "0000001A"
                                << "";
    // An empty entry is accepted and becomes eight zeros. The expected text is therefore not empty
    // and does not clash with the empty string that marks a refusal.
    QTest::newRow("account empty") << account << account << ""
                                   << "00000000"
                                   << "";
    QTest::newRow("account eight digits") << account << account << "abcdef12"
                                          << "ABCDEF12"
                                          << "";
    QTest::newRow("account 12g") << account << account << "12g"
                                 << ""
                                 << "0-9A-F";
    // A blank inside the number is refused like any other character outside the range; it is not
    // dropped to give 12.
    QTest::newRow("account 2, a blank") << "SystemAccountNumber2"
                                        << "SystemAccountNumber2"
                                        << "1 2"
                                        << ""
                                        << "0-9A-F";
    QTest::newRow("prefix *70w") << prefix << prefixColumn << "*70w"
                                 << "*70W"
                                 << "";
    QTest::newRow("prefix 9d") << "Line1Prefix"
                               << "Line1DialPrefix"
                               << "9d#"
                               << "9D#"
                               << "";
    QTest::newRow("prefix 9,1") << prefix << prefixColumn << "9,1"
                                << ""
                                << "0-9*#DW";
    // Characters beyond the fourth are cut without a message: 1234567 is stored as 1234. Length is
    // thus treated differently from a wrong character, which is refused.
    QTest::newRow("prefix at most four") << prefix << prefixColumn << "1234567"
                                         << "1234"
                                         << "";
    // Here the cut falls between the 0 and the w, so 9*70w1 is stored as 9*70.
    QTest::newRow("line 1 prefix at most four") << "Line1Prefix"
                                                << "Line1DialPrefix"
                                                << "9*70w1"
                                                << "9*70"
                                                << "";
}

// Follows one entry through two moments: typing changes only the box, and leaving the box checks
// the text and writes it to the row. The refused branch expects one error and an untouched row;
// the accepted branch expects the finished text in both the box and the row.
void tst_KorvelPhones::characterSets()
{
    QFETCH(QString, property);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, charSet);
    // No data row expects 99 as its result, so finding 99 later proves that nothing has been
    // written, and finding anything else proves that something has.
    m_f->setColumn(QStringLiteral("tblSystem"), column, QStringLiteral("99"));
    KorvelPhones *page = show();
    QVERIFY(page);
    QWidget *box = page->fieldControl(property);
    EditorFixture::typeInto(box, typed);
    // Still the seeded value: the row must not change while the operator is typing.
    QCOMPARE(system()->value(column).toString(), QStringLiteral("99"));
    EditorFixture::leave(box);
    if (stored.isEmpty()) {
        QCOMPARE(m_f->boxes().texts(),
            QStringList { QStringLiteral("Error # 160:  Only characters in the range of %1 are allowed.")
                              .arg(charSet) });
        // The focus has to be back in the refused box so that the operator can correct it, and the
        // page stays invalid as long as the bad text is there.
        QVERIFY(box->hasFocus());
        QCOMPARE(system()->value(column).toString(), QStringLiteral("99"));
        QVERIFY(!page->isValid());
    } else {
        QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
        // The box must show the converted text too, not what was typed, so that screen and row
        // agree.
        QCOMPARE(EditorFixture::lineEditOf(box)->text(), stored);
        QCOMPARE(system()->value(column).toString(), stored);
        QVERIFY(page->isValid());
    }
}

// Rows for the text columns of both grids. Numbers to dial share one range in the phone and pager
// grids and are turned to upper case, so 9w555*12#d is stored as 9W555*12#D. A pin takes digits
// only and keeps its leading zeros, so 0042 must not come back as 42.
void tst_KorvelPhones::gridCharacterSets_data()
{
    QTest::addColumn<bool>("pagers");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::addColumn<QString>("charSet");
    QTest::newRow("phone number") << false << "Num to dial"
                                  << "Digits"
                                  << "9w555*12#d"
                                  << "9W555*12#D"
                                  << "";
    QTest::newRow("phone number with a dash") << false << "Num to dial"
                                              << "Digits"
                                              << "555-1212"
                                              << ""
                                              << "0-9*#DW";
    QTest::newRow("pager number") << true << "Num to dial"
                                  << "Digits"
                                  << "5551212w"
                                  << "5551212W"
                                  << "";
    QTest::newRow("pager number with a letter") << true << "Num to dial"
                                                << "Digits"
                                                << "55a"
                                                << ""
                                                << "0-9*#DW";
    QTest::newRow("pin") << true << "Pin #"
                         << "PagerPinNumber"
                         << "0042"
                         << "0042"
                         << "";
    QTest::newRow("pin with a star") << true << "Pin #"
                                     << "PagerPinNumber"
                                     << "12*"
                                     << ""
                                     << "0-9";
}

// Sets the cell through the model with the edit role, without opening a cell editor, so the check
// under test is the one behind setData(). The return value tells whether the text was taken, and
// the stored value is read through its own role because the displayed text may differ.
void tst_KorvelPhones::gridCharacterSets()
{
    QFETCH(bool, pagers);
    QFETCH(QString, caption);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, charSet);
    KorvelPhones *page = show();
    QVERIFY(page);
    PageRowModel *model = pagers ? page->pagerModel() : page->phoneModel();
    RecordSetGridView *grid = pagers ? page->pagerGrid() : page->phoneGrid();
    // Kept for the refused rows, whose cell must hold exactly this value afterwards.
    const QVariant before = model->data(cell(model, 1, caption), RecordSetModel::StoredValueRole);
    const bool taken = model->setData(cell(model, 1, caption), typed, Qt::EditRole);
    // Has to succeed in both cases: a refused text must not stay behind as a pending edit that
    // would block the grid.
    QVERIFY(grid->commitPendingEdit());
    const QVariant now = model->data(cell(model, 1, caption), RecordSetModel::StoredValueRole);
    if (stored.isEmpty()) {
        QVERIFY(!taken);
        QCOMPARE(m_f->boxes().texts(),
            QStringList { QStringLiteral("Error # 160:  Only characters in the range of %1 are allowed.")
                              .arg(charSet) });
        QCOMPARE(now, before);
    } else {
        QVERIFY(taken);
        QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
        QCOMPARE(now.toString(), stored);
        // Looks the column up by its database name on a clone of the record set and asks only that
        // it yields a valid value; the text itself has been compared just above through the model.
        QCOMPARE(model->recordSet()->clone()->value(field).isValid(), true);
    }
}

// Relies on choose() returning the page that is shown afterwards. Getting the same page back means
// that the change of tab was refused, and getting a different one means that it went through.
void tst_KorvelPhones::badEntryKeepsThePage()
{
    KorvelPhones *page = show();
    QVERIFY(page);
    QWidget *box = page->fieldControl(QStringLiteral("SystemAccountNumber2"));
    // There is deliberately no leave() here, so the attempt to change the tab is what has to
    // trigger the check.
    EditorFixture::typeInto(box, QStringLiteral("12g"));
    // Still typing when the operator picks another tab.
    QCOMPARE(m_f->choose(QStringLiteral("InOut")), page);
    // Exactly one message: losing the focus and changing the tab must not each report the same
    // entry.
    QCOMPARE(m_f->boxes().texts().size(), 1);
    QVERIFY(box->hasFocus());
    EditorFixture::typeInto(box, QStringLiteral("12f"));
    // The corrected text is again not left first, so changing the tab must also write it: 12f
    // arrives in the row as 0000012F.
    QVERIFY(m_f->choose(QStringLiteral("InOut")) != page);
    QCOMPARE(system()->value(QStringLiteral("SystemAccountNumber2")).toString(), QStringLiteral("0000012F"));
}

// Up to revision 5 the pager ID is bound to the number box, and from 6 on to the text box. Both
// edit the same PagerId column, so the rows stand on the two sides of that border.
void tst_KorvelPhones::pagerIdByRevision_data()
{
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("bound");
    QTest::newRow("1.5") << 5 << "SystemPagerID";
    QTest::newRow("1.6") << 6 << "SystemPagerIDText";
}

// Uses a PageHost without the editor, so the revision and the pager ID can be set directly on its
// data source. Both must be set before host.show(), since the revision decides which box is bound.
void tst_KorvelPhones::pagerIdByRevision()
{
    QFETCH(int, revision);
    QFETCH(QString, bound);
    // The host binds the one property of its revision (PageHost gives it the revision first).
    m_f.reset();
    PageHost host;
    host.source.Customer()->setValue(QStringLiteral("PanelRevision"), revision);
    host.source.System()->setValue(QStringLiteral("PagerId"), QStringLiteral("00007"));
    auto *page = qobject_cast<KorvelPhones *>(host.show(QStringLiteral("KorvelActiveX.KorvelPhones")));
    QVERIFY(page);
    host.tab.show();
    host.tab.activateWindow();
    // A widget counts as visible only when its window is shown, so the visibility checks below
    // need the tab on screen first.
    QVERIFY(QTest::qWaitForWindowActive(&host.tab));
    QStringList names;
    for (const ProgrammingPage::Binding &b : page->bindings())
        names << b.property;
    QVERIFY(names.contains(bound));
    // filter() matches parts of names, and SystemPagerIDText contains SystemPagerID. A count of
    // one therefore shows that one of the two is bound and the other is not.
    QCOMPARE(names.filter(QStringLiteral("SystemPagerID")).size(), 1);
    QCOMPARE(page->panelRevision(), revision);
    const bool text = revision > 5;
    QCOMPARE(page->fieldControl(QStringLiteral("SystemPagerIDText"))->isVisible(), text);
    QCOMPARE(page->fieldControl(QStringLiteral("SystemPagerID"))->isVisible(), !text);
    // Both boxes must hand back 00007 with its zeros, the number box included, because a value
    // that has only been shown must not be rewritten.
    QCOMPARE(page->fieldValue(bound).toString(), QStringLiteral("00007"));
    // Shown, the column keeps its text.
    QVERIFY(page->isValid());
    QCOMPARE(host.source.System()->value(QStringLiteral("PagerId")).toString(), QStringLiteral("00007"));
}

// The number box shows 007 as 7 but leaves the column alone until the operator types. An entry
// over the limit is pulled down instead of refused, so 300 is stored as 255.
void tst_KorvelPhones::pagerIdNumberClamped()
{
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelRevision"), 5);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("PagerId"), QStringLiteral("007"));
    KorvelPhones *page = show();
    QVERIFY(page);
    QWidget *number = page->fieldControl(QStringLiteral("SystemPagerID"));
    QVERIFY(number->isVisible());
    QCOMPARE(EditorFixture::lineEditOf(number)->text(), QStringLiteral("7"));
    // Still 007 at this point: showing the value as 7 has not written 7 back.
    QCOMPARE(system()->value(QStringLiteral("PagerId")).toString(), QStringLiteral("007"));
    EditorFixture::typeInto(number, QStringLiteral("300"));
    EditorFixture::leave(number);
    QCOMPARE(system()->value(QStringLiteral("PagerId")).toInt(), 255);
}

// On a revision 1.6 account the editor binds the text box: what the operator
// types there reaches the row.
void tst_KorvelPhones::pagerIdTextReachesTheRowInTheEditor()
{
    // Has to be set before show(), as the revision decides which of the two pager ID boxes the
    // page binds.
    m_f->setColumn(QStringLiteral("tblCustomer"), QStringLiteral("PanelRevision"), 6);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("PagerId"), QStringLiteral("00007"));
    KorvelPhones *page = show();
    QVERIFY(page);
    QWidget *text = page->fieldControl(QStringLiteral("SystemPagerIDText"));
    QVERIFY(text->isVisible());
    EditorFixture::typeInto(text, QStringLiteral("42"));
    EditorFixture::leave(text);
    // Filled with zeros to five places, the same rule that pagerIdTextPadded() tests without the
    // editor.
    QCOMPARE(system()->value(QStringLiteral("PagerId")).toString(), QStringLiteral("00042"));
}

// The pager ID is text of five digits: shorter entries are filled with zeros on the left, an empty
// one becomes 00000, and five digits pass unchanged. A letter is refused, so 12a leaves the old ID
// in place.
void tst_KorvelPhones::pagerIdTextPadded_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::newRow("7") << "7"
                       << "00007";
    QTest::newRow("12") << "12"
                        << "00012";
    QTest::newRow("empty") << ""
                           << "00000";
    QTest::newRow("five digits") << "54321"
                                 << "54321";
    QTest::newRow("a letter") << "12a"
                              << "";
}

// Runs the text box in a bare PageHost. No revision is set, so the test counts on the host's
// default binding the text box and not the number box.
void tst_KorvelPhones::pagerIdTextPadded()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // Declared before the host and so destroyed after it, which keeps the message service there
    // for as long as the page lives.
    ScriptedMessageBoxService boxes;
    PageHost host;
    // Differs from every expected result in the data rows, so an unchanged column can be told from
    // a written one.
    host.source.System()->setValue(QStringLiteral("PagerId"), QStringLiteral("11111"));
    auto *page = qobject_cast<KorvelPhones *>(host.show(QStringLiteral("KorvelActiveX.KorvelPhones")));
    QVERIFY(page);
    host.tab.show();
    host.tab.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host.tab));
    QWidget *box = page->fieldControl(QStringLiteral("SystemPagerIDText"));
    EditorFixture::typeInto(box, typed);
    EditorFixture::leave(box);
    const QString column = host.source.System()->value(QStringLiteral("PagerId")).toString();
    if (stored.isEmpty()) {
        QCOMPARE(boxes.texts(),
            QStringList { QStringLiteral("Error # 160:  Only characters in the range of 0-9 are allowed.") });
        QCOMPARE(column, QStringLiteral("11111"));
        QVERIFY(!page->isValid());
    } else {
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
        QCOMPARE(column, stored);
        QCOMPARE(EditorFixture::lineEditOf(box)->text(), stored);
    }
}

// The pager grid has its eight partition columns even when the account allows fewer partitions.
// Those beyond the maximum must be locked in three ways at once: no check box flag, a cyan
// background, and a setData() that returns false.
void tst_KorvelPhones::partitionColumnsBeyondPartitionMax()
{
    KorvelPhones *page = show();
    QVERIFY(page);
    QCOMPARE(page->partitionMax(), 3);
    PageRowModel *model = page->pagerModel();
    for (int n = 1; n <= 8; ++n) {
        const QModelIndex index = cell(model, 0, QStringLiteral("P %1").arg(n));
        QVERIFY(index.isValid());
        const bool locked = n > 3;
        QCOMPARE(bool(model->flags(index) & Qt::ItemIsUserCheckable), !locked);
        // Compares two yes/no values, so it also fails when a usable column is painted cyan.
        QCOMPARE(model->data(index, Qt::BackgroundRole).value<QColor>() == QColor(0, 255, 255), locked);
        const QVariant before = model->data(index, RecordSetModel::StoredValueRole);
        // Asks for the opposite of the stored state, so an open column has a real change to
        // accept, whatever the account holds.
        const bool changed
            = model->setData(index, before.toBool() ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        QCOMPARE(changed, !locked);
    }
    QVERIFY(page->pagerGrid()->commitPendingEdit());
}

// Type 3 is none of the types used elsewhere in this test class, which are 0 for reporting, 1 for
// downloading and 2 for pagers. Such a phone must stay in the phone grid, not move to the pager
// grid, and must be labelled Pager there.
void tst_KorvelPhones::unknownPhoneTypeShowsAsPager()
{
    // Turns the second downloading phone into the odd one. It is picked by type and ID together,
    // because the ID alone is shared by phones of different types, and it is done before show() so
    // that the page loads the changed row.
    m_f->connection().exec(
        QStringLiteral("UPDATE \"tblPhone\" SET \"Type\" = 3 WHERE \"Type\" = 1 AND \"ID\" = 2"));
    KorvelPhones *page = show();
    QVERIFY(page);
    PageRowModel *model = page->phoneModel();
    QStringList shown;
    int other = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex type = cell(model, r, QStringLiteral("Type"));
        shown << model->data(type).toString();
        if (model->data(type, RecordSetModel::StoredValueRole).toInt() == 3)
            other = r;
    }
    QVERIFY(other >= 0);
    QCOMPARE(shown.at(other), QStringLiteral("Pager"));
    // Only the changed phone may carry this label, so no real pager has slipped into the phone
    // grid.
    QCOMPARE(shown.count(QStringLiteral("Pager")), 1);
    QVERIFY(shown.contains(QStringLiteral("Reporting Device")));
    QVERIFY(shown.contains(QStringLiteral("Down Loader")));
    // The Type column gives its own text as the tip, with a blank on each side, instead of a code.
    QCOMPARE(model->data(cell(model, other, QStringLiteral("Type")), Qt::ToolTipRole).toString(),
        QStringLiteral(" Pager "));
    // A phone of no known type has no slot: its items carry no menu code.
    QCOMPARE(model->data(cell(model, other, QStringLiteral("Enabled")), Qt::ToolTipRole).toString(),
        QStringLiteral("00001"));
}

// In the expected codes the first two digits go with the row and the last three with the column.
// Pagers use 24 plus their ID, so pager 1 has 25 and pager 16 has 40, and Max message length adds
// 016 to make 40016. The # and Type columns show their own text between blanks instead.
void tst_KorvelPhones::cellTips_data()
{
    QTest::addColumn<bool>("pagers");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tip");
    QTest::newRow("reporting phone 3, number") << false << 0 << 3 << "Num to dial"
                                               << "21002";
    QTest::newRow("reporting phone 1, attempts") << false << 0 << 1 << "Number of attempts"
                                                 << "19003";
    QTest::newRow("downloading phone 2, enabled") << false << 1 << 2 << "Enabled"
                                                  << "24001";
    QTest::newRow("downloading phone 1, type") << false << 1 << 1 << "Type"
                                               << " Down Loader ";
    QTest::newRow("reporting phone 4, #") << false << 0 << 4 << "#"
                                          << " 4 ";
    QTest::newRow("pager 1, comm format") << true << 2 << 1 << "Comm format"
                                          << "25004";
    QTest::newRow("pager 16, length") << true << 2 << 16 << "Max message length"
                                      << "40016";
    QTest::newRow("pager 2, P 8") << true << 2 << 2 << "P 8"
                                  << "26014";
    QTest::newRow("pager 3, pin") << true << 2 << 3 << "Pin #"
                                  << "27015";
    QTest::newRow("pager 5, system") << true << 2 << 5 << "System"
                                     << "29006";
}

// Looks for the row by type and ID and not by position, because reporting phone 1 and downloading
// phone 1 have the same ID.
void tst_KorvelPhones::cellTips()
{
    QFETCH(bool, pagers);
    QFETCH(int, type);
    QFETCH(int, id);
    QFETCH(QString, caption);
    QFETCH(QString, tip);
    KorvelPhones *page = show();
    QVERIFY(page);
    PageRowModel *model = pagers ? page->pagerModel() : page->phoneModel();
    int row = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        const int rowType = model->data(model->index(r, 0), RecordSetModel::StoredValueRole).toInt();
        Q_UNUSED(rowType);
        const QModelIndex idCell = cell(model, r, QStringLiteral("#"));
        const QModelIndex typeCell = cell(model, r, QStringLiteral("Type"));
        // The pager grid has no Type column, so its rows count as type 2, the type its data rows
        // ask for.
        const int t = typeCell.isValid() ? model->data(typeCell, RecordSetModel::StoredValueRole).toInt() : 2;
        if (model->data(idCell, RecordSetModel::StoredValueRole).toInt() == id && t == type)
            row = r;
    }
    QVERIFY(row >= 0);
    QCOMPARE(model->data(cell(model, row, caption), Qt::ToolTipRole).toString(), tip);
}

// Numbers above 255 are lowered to 255 and an empty entry becomes 0. Text that is not made of
// digits only, such as 12x or -5, keeps the old value. The ten-character 0000099999 checks that
// length and leading zeros do not upset the limit.
void tst_KorvelPhones::maxMessageLength_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("300") << "300" << 255;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("120") << "120" << 120;
    QTest::newRow("12x keeps the old value") << "12x" << 77;
    QTest::newRow("-5 keeps the old value") << "-5" << 77;
    QTest::newRow("a long number") << "0000099999" << 255;
}

// The result of setData() is not checked, since some rows expect the text to be turned down. What
// counts is the stored value, and that no message appears in any of the cases.
void tst_KorvelPhones::maxMessageLength()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    // None of the accepted entries leads to 77, so finding it afterwards means that the old value
    // was kept.
    m_f->setColumn(QStringLiteral("tblPhone"), QStringLiteral("MaxMessageLength"), 77);
    KorvelPhones *page = show();
    QVERIFY(page);
    PageRowModel *model = page->pagerModel();
    const QModelIndex index = cell(model, 0, QStringLiteral("Max message length"));
    model->setData(index, typed, Qt::EditRole);
    QVERIFY(page->pagerGrid()->commitPendingEdit());
    QCOMPARE(model->data(index, RecordSetModel::StoredValueRole).toInt(), stored);
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
}

// Does with real key presses in the cell editor what maxMessageLength() does through the model, so
// the path from the editor into the model is covered too.
void tst_KorvelPhones::typedMessageLengthOfOtherCharactersIsTakenBack()
{
    m_f->setColumn(QStringLiteral("tblPhone"), QStringLiteral("MaxMessageLength"), 77);
    KorvelPhones *page = show();
    QVERIFY(page);
    RecordSetGridView *grid = page->pagerGrid();
    const QModelIndex index = cell(page->pagerModel(), 0, QStringLiteral("Max message length"));
    grid->setFocus();
    grid->setCurrentIndex(index);
    grid->edit(index);
    // The cell editor may get the focus only after events have been handled, so the test waits for
    // it before taking the pointer. Typing too early would send the keys to the grid.
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("12x"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The old value is back, without a word, and the page may be left.
    QTRY_VERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    QCOMPARE(page->pagerModel()->data(index, RecordSetModel::StoredValueRole).toInt(), 77);
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
    QVERIFY(page->isValid());
    QVERIFY(m_f->choose(QStringLiteral("InOut")) != page);
}

// The column holds 0 for no and -1 for yes, so the tests compare with 0 and not with 1.
void tst_KorvelPhones::phoneTestIntervalFollowsUl864_data()
{
    QTest::addColumn<int>("nonUL864");
    QTest::newRow("UL 864") << 0;
    QTest::newRow("non UL 864") << -1;
}

// The interval may be edited only when the non UL 864 option is on. Being disabled must not alter
// it: the stored 30 is still shown in both rows. The dial count next to it does not follow the
// option and stays enabled.
void tst_KorvelPhones::phoneTestIntervalFollowsUl864()
{
    QFETCH(int, nonUL864);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("NonUL864System"), nonUL864);
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("PhoneTestFrequency"), 30);
    KorvelPhones *page = show();
    QVERIFY(page);
    const PageField *f = page->field(QStringLiteral("PhoneTestInterval"));
    QCOMPARE(f->control->isEnabled(), nonUL864 != 0);
    QCOMPARE(f->labelWidget->isEnabled(), nonUL864 != 0);
    QCOMPARE(page->fieldValue(QStringLiteral("PhoneTestInterval")).toInt(), 30);
    QVERIFY(page->fieldControl(QStringLiteral("FailToCommunicateDialCount"))->isEnabled());
}

// Makes one edit of each kind, a text, a number, a choice and several grid cells, then saves.
// Comparing whole snapshots shows that these columns have changed and that no other column has
// changed along with them.
void tst_KorvelPhones::editsAreSavedAndReadBack()
{
    // Taken before the editor opens, so anything the page altered merely by loading would show up
    // in the difference as well.
    const EditorFixture::Snapshot before = m_f->snapshot();
    KorvelPhones *page = show();
    QVERIFY(page);
    EditorFixture::typeInto(page->fieldControl(QStringLiteral("SystemAccountNumber1")), QStringLiteral("be"));
    EditorFixture::typeInto(
        page->fieldControl(QStringLiteral("FailToCommunicateDialCount")), QStringLiteral("4"));
    EditorFixture::pick(page->fieldControl(QStringLiteral("DTMFLine2")), 1);
    // A prefix typed longer than the panel holds is saved as far as it goes.
    EditorFixture::typeInto(page->fieldControl(QStringLiteral("Line1Prefix")), QStringLiteral("9*70w1"));
    EditorFixture::leave(page->fieldControl(QStringLiteral("Line1Prefix")));
    PageRowModel *phones = page->phoneModel();
    QVERIFY(phones->setData(
        cell(phones, 2, QStringLiteral("Num to dial")), QStringLiteral("5551234"), Qt::EditRole));
    QVERIFY(phones->setData(cell(phones, 2, QStringLiteral("Number of attempts")), 7, Qt::EditRole));
    // Phones and pagers are stored in one table: the edit in pager row 4 appears below as tblPhone
    // 10, while the one in phone row 2 appears as tblPhone 2.
    PageRowModel *pagers = page->pagerModel();
    QVERIFY(pagers->setData(
        cell(pagers, 4, QStringLiteral("Max message length")), QStringLiteral("80"), Qt::EditRole));
    QVERIFY(page->isValid());
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    QVERIFY2(m_f->boxes().texts().isEmpty(), qPrintable(m_f->boxes().texts().join(u'\n')));
    const auto changed = EditorFixture::difference(before, m_f->snapshot());
    // The keys come in text order, which puts tblPhone 10 before tblPhone 2. A column added to
    // this test has to be placed in the list accordingly.
    QCOMPARE(changed.keys(),
        (QStringList { QStringLiteral("tblPhone 10 MaxMessageLength"), QStringLiteral("tblPhone 2 Digits"),
            QStringLiteral("tblPhone 2 NumberOfAttempts"), QStringLiteral("tblSystem 0 FTCAttempts"),
            QStringLiteral("tblSystem 0 Line1DialPrefix"), QStringLiteral("tblSystem 0 Line2DtmfEnabled"),
            QStringLiteral("tblSystem 0 SystemAccountNumber1") }));
    // Reads the account again after the editor has closed, so the values come from what was saved
    // and not from the page's own row.
    auto again = m_f->reread();
    QCOMPARE(again->System()->value(QStringLiteral("SystemAccountNumber1")).toString(),
        QStringLiteral("000000BE"));
    QCOMPARE(again->System()->value(QStringLiteral("FTCAttempts")).toInt(), 4);
    QCOMPARE(again->System()->value(QStringLiteral("Line1DialPrefix")).toString(), QStringLiteral("9*70"));
}

// Opening, checking and saving the page without an edit must leave the database as it was. The
// account number 12 is shorter than the eight places a typed entry is filled to, so any conversion
// on loading or saving would show.
void tst_KorvelPhones::uneditedPageChangesNothing()
{
    m_f->setColumn(QStringLiteral("tblSystem"), QStringLiteral("SystemAccountNumber1"), QStringLiteral("12"));
    m_f->setColumn(QStringLiteral("tblPhone"), QStringLiteral("MaxMessageLength"), 200);
    // Taken after the seeding, or the seeded columns themselves would count as changes.
    const EditorFixture::Snapshot before = m_f->snapshot();
    KorvelPhones *page = show();
    QVERIFY(page);
    QVERIFY(page->isValid());
    QVERIFY(m_f->close(frmEditDisposition::SaveAndExit));
    const auto changed = EditorFixture::difference(before, m_f->snapshot());
    QCOMPARE(changed.keys(), QStringList());
}

void tst_KorvelPhones::fitsAndTabReachesEveryField()
{
    KorvelPhones *page = show();
    QVERIFY(page);
    PageLayoutCheck::check(*m_f, page, QStringLiteral("KorvelPhones"));
}

// The test class is declared in this .cpp file, so the code moc generates for it has to be
// included here, after the class.
QTEST_MAIN(tst_KorvelPhones)
#include "tst_KorvelPhones.moc"
