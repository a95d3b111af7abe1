/*
 * Drives the access-code page over a real record set and checks what its grid shows, what it
 * refuses and what reaches the database. Each test builds a CodePage, which replaces the fixture's
 * codes and shows the page; edits then go through the model or the open cell editor, and the
 * scripted message boxes record what the operator is told. Refusals are judged by the exact texts
 * in order, then by the stored values. Tests that open the new-code dialog must register their
 * answer before calling insertCode(), because the answer runs while the dialog is up.
 */
#include "ZoneHost.h"
#include "controls/inputs/CheckedTextBox.h"
#include "controls/pages/PageRowModel.h"
#include "controls/pages/zones/KorvelAccessCode.h"
#include "controls/pages/zones/frmNewUserCode.h"
#include "support/ScriptedMessageBoxService.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace
{
// Used directly as column numbers of the page's model and grid, so the order must be the grid's
// own; inserting an entry in the middle would shift every later check to the wrong cell.
enum Column { Description, Partition, Code, Authority, LimitingType, Limit, UserText, Notes };

using Row = ZoneHost::Row;

// One code row. Limiting type 0 with limit 0 is a permanent code, and partition 0 stands for
// Global. User text and notes are not set, so tests that need them write them through the page.
Row code(int id, const QString &digits, int partition = 1, int authority = 1)
{
    return Row { { "Id", id }, { "CodeDigits", digits }, { "PartitionNumber", partition },
        { "Authority", authority }, { "LimitingType", 0 }, { "Limit", 0 } };
}

// An account with these codes, shown in the access-code page.
struct CodePage {
    // Puts the account into the wanted state before the page is shown over it. The dealer and
    // downloader codes are given the lengths the page demands, 6 and 5 digits, so that validation
    // fails only for what a test changes. codeCount is the number of code rows the account may
    // hold, not the number of rows passed in codes.
    CodePage(int revision, int partitions, int codeCount, const QList<Row> &codes, int length = 4)
    {
        host.addVocabulary();
        ZoneHost::setColumns(host.source.Customer(), { { "PanelRevision", revision } });
        ZoneHost::setColumns(host.source.System(),
            { { "PartitionCount", partitions }, { "AccessCodeCount", codeCount },
                { "AccessCodeLength", length }, { "DealerAccessCode", "123456" },
                { "DownLoaderAccessCode", "12345" } });
        host.replaceRows(host.source.AccessCode(), codes);
        page = qobject_cast<KorvelAccessCode *>(host.show(QStringLiteral("KorvelActiveX.KorvelAccessCode")));
        // Without a visible window the visibility checks on the page's controls would be false
        // whatever the page decided, and cells could not be opened or clicked.
        host.tab.show();
    }
    PageRowModel *model() const { return page->model(); }
    // Looks the row up afresh on each call, because sorting, inserting and deleting move codes to
    // other rows. Gives -1 when no row has this number.
    int rowOf(int id) const
    {
        for (int r = 0; r < model()->rowCount(); ++r) {
            if (model()->rowValue(r, "Id").toInt() == id)
                return r;
        }
        return -1;
    }
    QString cell(int id, int column) const { return model()->index(rowOf(id), column).data().toString(); }
    // Returns whether the model accepted the value. The row is committed either way, so that
    // stored() and a following Validate() see a finished edit; the result of that commit is not
    // reported.
    bool edit(int id, int column, const QVariant &value)
    {
        const bool taken = model()->setData(model()->index(rowOf(id), column), value, Qt::EditRole);
        page->grid()->commitPendingEdit();
        return taken;
    }
    // The field as the record set holds it, where cell() gives the text on display: a user text is
    // stored as "0A0B" and displayed as "FRONT DOOR ".
    QVariant stored(int id, const QString &field) const { return model()->rowValue(rowOf(id), field); }
    // The code numbers from top to bottom as the grid shows them, so a comparison checks the sort
    // order as well as which codes exist.
    QList<int> ids() const
    {
        QList<int> result;
        for (int r = 0; r < model()->rowCount(); ++r)
            result << model()->rowValue(r, "Id").toInt();
        return result;
    }
    // Selects whole rows in the order given. The first number also becomes the current row, which
    // stands for the row the operator started from; deleteCodes() is expected to place the current
    // row relative to it.
    void select(const QList<int> &ids)
    {
        auto *grid = page->grid();
        if (!ids.isEmpty())
            model()->setCurrentRow(rowOf(ids.first()));
        // Comes after the current row is set, so that a selection made by that move does not stay
        // in beside the requested rows.
        grid->clearSelection();
        for (int id : ids)
            grid->selectionModel()->select(
                model()->index(rowOf(id), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    ZoneHost host;
    // Taken from what host.show() returns and not deleted here; use it only while host is alive.
    KorvelAccessCode *page = nullptr;
};
} // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. Tests share no CodePage, so none depends on the rows another one left.
class tst_KorvelAccessCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { KORVEL_REQUIRE_TEST_DATABASE(); }
    void namesAndPartitionList_data();
    void namesAndPartitionList();
    void fixedCodesAreCyanAndLocked();
    void codeCellRefusals_data();
    void codeCellRefusals();
    void limitFollowsItsType_data();
    void limitFollowsItsType();
    void userText();
    void codeChecks_data();
    void codeChecks();
    void refusalWhileValidatingKeepsThePage();
    void wrongLengthTakesTheCodeBack();
    void dealerAndDownloaderCodes_data();
    void dealerAndDownloaderCodes();
    void authorityFlagsShowTheCodes();
    void codeLengthFollowsTheField();
    void insertTypeAndSave();
    void insertedCodeTakesItsPlace_data();
    void insertedCodeTakesItsPlace();
    void deleteSeveralCodes();
    void deleteOneCode();
    void deleteInClickingOrder();
};

// The fixed codes are the installer (0), one primary per partition and, from revision 6, a global
// primary after them. So two partitions give 0 to 3 and a highest fixed number of 3 on revision 6,
// but only 2 on revision 5, where number 3 is an ordinary user code. "Global" is offered as a
// partition under the same condition.
void tst_KorvelAccessCode::namesAndPartitionList_data()
{
    QTest::addColumn<int>("revision");
    QTest::addColumn<int>("partitions");
    QTest::addColumn<int>("highest");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("partitionList");
    QTest::newRow("1.6, two partitions") << 6 << 2 << 3
                                         << QStringList { "Installer", "Partition 1 primary",
                                                "Partition 2 primary", "Primary Global", "User 4" }
                                         << QStringList { "Global", "1", "2" };
    QTest::newRow("1.5, two partitions")
        << 5 << 2 << 2
        << QStringList { "Installer", "Partition 1 primary", "Partition 2 primary", "User 3", "User 4" }
        << QStringList { "1", "2" };
    QTest::newRow("1.6, one partition")
        << 6 << 1 << 2
        << QStringList { "Installer", "Partition 1 primary", "Primary Global", "User 3", "User 4" }
        << QStringList { "Global", "1" };
}

void tst_KorvelAccessCode::namesAndPartitionList()
{
    QFETCH(int, revision);
    QFETCH(int, partitions);
    QFETCH(int, highest);
    QFETCH(QStringList, names);
    QFETCH(QStringList, partitionList);
    // Five codes cover both sides of the boundary in each row: number 4 is a user code in all of
    // them, while 2 and 3 change their names with revision and partition count.
    CodePage p(revision, partitions, 20,
        { code(0, "1111"), code(1, "2222"), code(2, "3333"), code(3, "4444"), code(4, "5555") });
    QCOMPARE(p.page->highestFixedNumber(), highest);
    QStringList shown;
    for (int id = 0; id <= 4; ++id)
        shown << p.cell(id, Description);
    QCOMPARE(shown, names);
    QStringList offered;
    for (const GridValueItem &item : p.model()->column(Partition).items)
        offered << item.text;
    QCOMPARE(offered, partitionList);
    // A partition the list lacks is refused.
    QVERIFY(!p.edit(4, Partition, partitions + 1));
    // Value 0 is the "Global" entry, which revision 5 does not offer, so it is tried only on later
    // revisions.
    if (revision > 5)
        QVERIFY(p.edit(4, Partition, 0));
}

// With two partitions on revision 6, code 3 is the global primary and code 4 the first user code,
// so the two rows show the locked and the free state side by side.
void tst_KorvelAccessCode::fixedCodesAreCyanAndLocked()
{
    CodePage p(6, 2, 20, { code(0, "1111"), code(3, "4444"), code(4, "5555") });
    for (int column : { Partition, Authority, LimitingType, Limit }) {
        const QModelIndex fixed = p.model()->index(p.rowOf(3), column);
        QCOMPARE(fixed.data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 255));
        QVERIFY(!(fixed.flags() & Qt::ItemIsEditable));
        // setData() is called directly because it bypasses the view, which would stop at the
        // missing editable flag; the model has to refuse the value by itself.
        QVERIFY(!p.model()->setData(fixed, 2));
        const QModelIndex user = p.model()->index(p.rowOf(4), column);
        QVERIFY(!user.data(Qt::BackgroundRole).isValid());
        QVERIFY(user.flags() & Qt::ItemIsEditable);
    }
    // A user code stored as "Primary" shows it and offers no list.
    CodePage q(6, 2, 20, { code(0, "1111"), code(5, "5555", 1, 253) });
    QCOMPARE(q.cell(5, Authority), QStringLiteral("Primary"));
    // This lock comes from the stored authority 253 and not from the code's number: code 5 is
    // above the highest fixed number 3, so the cell is locked without the cyan background.
    QVERIFY(!(q.model()->index(q.rowOf(5), Authority).flags() & Qt::ItemIsEditable));
    QVERIFY(!q.model()->index(q.rowOf(5), Authority).data(Qt::BackgroundRole).isValid());
    // The global primary code's digits, text and notes stay editable.
    QVERIFY(p.edit(3, Code, "9876"));
    QCOMPARE(p.stored(3, "CodeDigits").toString(), QStringLiteral("9876"));
    QVERIFY(p.edit(3, Notes, "front desk"));
}

// An empty message with taken false means a silent refusal: the value is rejected and no box may
// appear. Three digits are refused this way because the code length is 4, while a letter or an
// emptied cell is explained to the operator.
void tst_KorvelAccessCode::codeCellRefusals_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("message");
    QTest::newRow("four digits") << int(Code) << QVariant("4321") << true << "";
    QTest::newRow("three digits, silently") << int(Code) << QVariant("432") << false << "";
    QTest::newRow("a letter") << int(Code) << QVariant("43a1") << false
                              << "Error # 160:  Only characters in the range of 0-9 are allowed.";
    QTest::newRow("emptied") << int(Code) << QVariant("") << false
                             << "Error # 186:  Use the 'Delete Code' button to delete access codes.";
    QTest::newRow("authority Full") << int(Authority) << QVariant(252) << true << "";
    QTest::newRow("authority 253") << int(Authority) << QVariant(253) << false << "";
    QTest::newRow("authority 254") << int(Authority) << QVariant(254) << false << "";
    // The test vocabulary does contain %NAME%, so this refusal is about special tokens in a user
    // text, not about an unknown word.
    QTest::newRow("text with %") << int(UserText) << QVariant("FRONT %NAME%") << false
                                 << "Error # 185:  Access code text does not support special tokens";
    // FRONT is known, so the check stops at the second word and names its first character, X.
    QTest::newRow("unknown word") << int(UserText) << QVariant("FRONT XYZ") << false
                                  << "Error # 262:  'X' is an invalid entry.";
}

void tst_KorvelAccessCode::codeCellRefusals()
{
    QFETCH(int, column);
    QFETCH(QVariant, typed);
    QFETCH(bool, taken);
    QFETCH(QString, message);
    CodePage p(6, 2, 20, { code(0, "1111"), code(4, "5555") });
    // Taken before the edit so that a refused value can be shown to have left the displayed text
    // as it was.
    const QString before = p.cell(4, column);
    ScriptedMessageBoxService boxes;
    QCOMPARE(p.edit(4, column, typed), taken);
    QCOMPARE(boxes.texts().isEmpty() ? QString() : boxes.texts().first(), message);
    if (!taken)
        QCOMPARE(p.cell(4, column), before);
    // The page's own numbered errors come with the exclamation icon; the
    // character-set error 160 with none.
    if (message.startsWith(QLatin1String("Error # 18")))
        QCOMPARE(boxes.messageBoxes().first().icon(), MessageBoxService::Exclamation);
    if (message.startsWith(QLatin1String("Error # 160")))
        QCOMPARE(boxes.messageBoxes().first().icon(), MessageBoxService::NoIcon);
}

// Type 1 counts uses, type 2 days, and type 0 is permanent. A number outside the range is pulled
// to the nearest end, so 0 becomes 1 and 300 becomes 255, whereas text that is not a number is
// refused and the old limit of 5 stays. A permanent code has no limit, hence 77 ends as 0.
void tst_KorvelAccessCode::limitFollowsItsType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("limitBefore");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("limitAfter");
    QTest::newRow("use: 0 gives 1") << 1 << 5 << "0" << QVariant(1);
    QTest::newRow("use: 300 gives 255") << 1 << 5 << "300" << QVariant(255);
    QTest::newRow("day: 12") << 2 << 5 << "12" << QVariant(12);
    QTest::newRow("use: a letter is refused") << 1 << 5 << "1x" << QVariant(5);
    QTest::newRow("permanent: anything gives 0") << 0 << 0 << "77" << QVariant(0);
}

void tst_KorvelAccessCode::limitFollowsItsType()
{
    QFETCH(int, type);
    QFETCH(int, limitBefore);
    QFETCH(QString, typed);
    QFETCH(QVariant, limitAfter);
    Row user = code(4, "5555");
    user["LimitingType"] = type;
    user["Limit"] = limitBefore;
    CodePage p(6, 2, 20, { code(0, "1111"), user });
    // The result is ignored on purpose, since the rows mix adjusted and refused entries; the
    // stored limit is what tells them apart.
    p.edit(4, Limit, typed);
    QCOMPARE(p.stored(4, "Limit").toInt(), limitAfter.toInt());
}

void tst_KorvelAccessCode::userText()
{
    CodePage p(6, 2, 20, { code(0, "1111"), code(4, "5555") });
    QVERIFY(p.edit(4, UserText, "front door"));
    // Lower-case input matches the vocabulary's words. Each word is stored in two characters, so
    // two words take four, and the display adds a blank after each word, including the last.
    QCOMPARE(p.stored(4, "UserText").toString(), QStringLiteral("0A0B"));
    QCOMPARE(p.cell(4, UserText), QStringLiteral("FRONT DOOR "));
    // Switching a permanent code to "Day" turns its limit of 0 into 1; back to permanent gives 0.
    QVERIFY(p.edit(4, LimitingType, 2));
    QCOMPARE(p.stored(4, "Limit").toInt(), 1);
    QVERIFY(p.edit(4, LimitingType, 0));
    QCOMPARE(p.stored(4, "Limit").toInt(), 0);
}

// Each row changes one thing in a valid list and names the single message expected. Two codes
// clash when their digits match and their partitions overlap: the same partition, or Global on
// either side.
void tst_KorvelAccessCode::codeChecks_data()
{
    QTest::addColumn<QList<Row>>("codes");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("message");
    // Users 5 and 6 share the digits 7777 and are still accepted, because one belongs to partition
    // 1 and the other to partition 2. The list has no code 4, so index 4 is user 5 and index 5 is
    // user 6 in the rows below.
    const QList<Row> clean { code(0, "1111"), code(1, "2222"), code(2, "3333", 2), code(3, "4444", 0),
        code(5, "7777", 1), code(6, "7777", 2) };
    QTest::newRow("clean") << clean << 4 << "";
    QList<Row> sixDigits = clean;
    sixDigits[4] = code(5, "777777", 1);
    sixDigits[5] = code(6, "888888", 2);
    // Only user 5 is really too long for the message: user 6 has six digits as well, but
    // validation stops at the first wrong code.
    QTest::newRow("a code of six digits with length 4")
        << sixDigits << 4 << "Error # 181:  User 5 code length is invalid.";
    // No digits means length 0, which differs from 4, so an untyped code blocks the page just as a
    // code of the wrong length does.
    QList<Row> empty = clean;
    empty << code(7, "");
    QTest::newRow("a new code without digits")
        << empty << 4 << "Error # 181:  User 7 code length is invalid.";
    QList<Row> global = clean;
    global[5] = code(6, "7777", 0);
    QTest::newRow("moved to Global") << global << 4
                                     << "Error # 182:  Duplicate code User 5 and User 6 are both set to 7777";
    QList<Row> samePartition = clean;
    samePartition[5] = code(6, "7777", 1);
    QTest::newRow("same partition") << samePartition << 4
                                    << "Error # 182:  Duplicate code User 5 and User 6 are both set to 7777";
    // The installer row is in partition 1 and user 5 in partition 2, yet they clash: the
    // installer's digits may not be used in another partition either.
    QList<Row> installer = clean;
    installer[4] = code(5, "1111", 2);
    QTest::newRow("the installer's digits")
        << installer << 4 << "Error # 182:  Duplicate code Installer and User 5 are both set to 1111";
}

void tst_KorvelAccessCode::codeChecks()
{
    QFETCH(QList<Row>, codes);
    QFETCH(int, length);
    QFETCH(QString, message);
    CodePage p(6, 2, 20, codes, length);
    ScriptedMessageBoxService boxes;
    // Validate() and isValid() must give the same verdict and the same single message. The boxes
    // are cleared in between so that the second call is seen to report by itself.
    QCOMPARE(p.page->Validate(), message.isEmpty());
    QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList { message });
    boxes.clear();
    QCOMPARE(p.page->isValid(), message.isEmpty());
    QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList { message });
    // Codes are neither padded nor cut.
    QCOMPARE(p.stored(5, "CodeDigits"), codes.at(4).value("CodeDigits"));
}

void tst_KorvelAccessCode::refusalWhileValidatingKeepsThePage()
{
    CodePage p(6, 2, 20, { code(0, "1111"), code(4, "5555") });
    ScriptedMessageBoxService boxes;
    // A code still being typed when the operator leaves the page.
    auto *grid = p.page->grid();
    grid->setFocus();
    grid->setCurrentIndex(p.model()->index(p.rowOf(4), Code));
    grid->edit(grid->currentIndex());
    // Searched only after edit() has opened the cell, since the line edit found here is the cell's
    // editor.
    auto *editor = grid->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("1x"));
    // isValid() first tries to commit the open cell, so the refused letter in "1x" makes the whole
    // page invalid although the stored code 5555 is fine.
    QVERIFY(!p.page->isValid());
    QCOMPARE(p.stored(4, "CodeDigits").toString(), QStringLiteral("5555"));
    // The cell stays open with the refused text: the page is still not left,
    // and the next attempt tells the operator again, once. Escape takes the
    // entry back.
    const QStringList told = boxes.texts();
    QCOMPARE(told.size(), 1);
    QVERIFY(!p.page->isValid());
    // The list grows from one text to two equal ones: one message per attempt, neither swallowed
    // nor doubled.
    QCOMPARE(boxes.texts(), told + told);
    QCOMPARE(editor->text(), QStringLiteral("1x"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(p.page->isValid());
}

// A code of the wrong length is refused without a word: the cell shows the
// code it held again, and nothing of the typed one is kept.
void tst_KorvelAccessCode::wrongLengthTakesTheCodeBack()
{
    CodePage p(6, 2, 20, { code(0, "1111"), code(4, "5555") });
    ScriptedMessageBoxService boxes;
    auto *grid = p.page->grid();
    grid->setFocus();
    grid->setCurrentIndex(p.model()->index(p.rowOf(4), Code));
    grid->edit(grid->currentIndex());
    auto *editor = grid->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("12"));
    // The verdict is not checked here; what counts is that the attempt closes the cell, says
    // nothing and leaves 5555. This differs from a refused letter, which keeps the cell open.
    p.page->isValid();
    QVERIFY(boxes.texts().isEmpty());
    QVERIFY(!grid->openEditor());
    QCOMPARE(p.stored(4, "CodeDigits").toString(), QStringLiteral("5555"));
    QCOMPARE(p.model()->index(p.rowOf(4), Code).data().toString(), QStringLiteral("5555"));
}

// The dealer code may be blank or have 6 digits; the downloader code needs exactly 5 and may not
// be blank. "65a321" has the right length, so only the digit check can refuse it.
void tst_KorvelAccessCode::dealerAndDownloaderCodes_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("dealer empty") << "DealerCode"
                                  << ""
                                  << "";
    QTest::newRow("dealer six digits") << "DealerCode"
                                       << "654321"
                                       << "";
    QTest::newRow("dealer five digits") << "DealerCode"
                                        << "65432"
                                        << "Dealer code must be blank or 6 characters long.";
    QTest::newRow("dealer letter") << "DealerCode"
                                   << "65a321"
                                   << "Error # 160:  Only characters in the range of 0-9 are allowed.";
    QTest::newRow("downloader five digits") << "DownLoaderCode"
                                            << "54321"
                                            << "";
    QTest::newRow("downloader empty") << "DownLoaderCode"
                                      << ""
                                      << "Downloader access code must be 5 characters long.";
}

void tst_KorvelAccessCode::dealerAndDownloaderCodes()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    CodePage p(6, 2, 20, { code(0, "1111") });
    p.page->setOperatorHasDealerCodeAuthority(true);
    p.page->setOperatorHasDownloaderCodeAuthority(true);
    // The authority flags take effect on the boxes when the page is shown, so it is hidden and
    // shown again after they are set.
    p.page->hide();
    p.page->show();
    // The control's field name and the System column it writes differ, so the column is chosen
    // here for the before and after comparison.
    const QString column = field == "DealerCode" ? "DealerAccessCode" : "DownLoaderAccessCode";
    const QString before = p.host.source.System()->value(column).toString();
    ScriptedMessageBoxService boxes;
    auto *box = qobject_cast<CheckedTextBox *>(p.page->fieldControl(field));
    QVERIFY(box);
    box->setFocus();
    box->setText(typed);
    // Setting the text alone does not validate it; isValid() checks the entry still in the box
    // and, if it is accepted, passes it on to the System row.
    const bool valid = p.page->isValid();
    QCOMPARE(valid, message.isEmpty());
    QCOMPARE(boxes.texts().isEmpty() ? QString() : boxes.texts().first(), message);
    // Only an accepted code reaches the System row.
    QCOMPARE(p.host.source.System()->value(column).toString(), message.isEmpty() ? typed : before);
}

// Both flags start off, so each code's box is hidden behind its "Inadequate authority" label.
// Granting only the dealer flag must leave the downloader's box hidden, which shows that the two
// are independent.
void tst_KorvelAccessCode::authorityFlagsShowTheCodes()
{
    CodePage p(6, 2, 20, { code(0, "1111") });
    auto *dealer = p.page->fieldControl("DealerCode");
    auto *downloader = p.page->fieldControl("DownLoaderCode");
    auto *dealerLabel = p.page->findChild<QLabel *>("lblDealerDisable");
    auto *downloaderLabel = p.page->findChild<QLabel *>("lblDownloaderDisable");
    QVERIFY(!dealer->isVisible() && dealerLabel->isVisible());
    QVERIFY(!downloader->isVisible() && downloaderLabel->isVisible());
    QCOMPARE(dealerLabel->text(), QStringLiteral("Inadequate authority"));
    p.page->setOperatorHasDealerCodeAuthority(true);
    p.page->hide();
    p.page->show();
    QVERIFY(dealer->isVisible() && !dealerLabel->isVisible());
    QVERIFY(!downloader->isVisible() && downloaderLabel->isVisible());
}

void tst_KorvelAccessCode::codeLengthFollowsTheField()
{
    CodePage p(6, 2, 20, { code(0, "1111"), code(4, "5555") });
    ScriptedMessageBoxService boxes;
    // Changing the length must reach three places at once: the page's own length, the limit on the
    // code column, and the System row checked at the end.
    p.page->setFieldValue("AccessCodeLength", 6);
    QCOMPARE(p.page->codeLength(), 6);
    QCOMPARE(p.model()->column(Code).maxLength, 6);
    // Four digits were valid a moment ago; with length 6 they are refused, and "567890" is
    // accepted.
    QVERIFY(!p.edit(4, Code, "5678"));
    QVERIFY(p.edit(4, Code, "567890"));
    // The stored codes of 4 digits are now of the wrong length; the first is named.
    QVERIFY(!p.page->Validate());
    QCOMPARE(boxes.texts(), QStringList { "Error # 181:  Installer code length is invalid." });
    QCOMPARE(p.host.source.System()->value("AccessCodeLength").toInt(), 6);
}

// Walks a new code through its whole life: dialog, schedule note, missing digits, typing, saving.
// The account allows 6 codes and starts with 4, so the second insertion fills it.
void tst_KorvelAccessCode::insertTypeAndSave()
{
    CodePage p(6, 2, 6, { code(0, "1111"), code(1, "2222"), code(2, "3333", 2), code(3, "4444", 0) });
    // Code 4's number has an action row with a schedule; code 5's has none.
    Row action { { "PartitionNumber", 1 }, { "ObjectType", 1 }, { "ObjectNumber", 4 } };
    // Sets all 32 schedule flags and turns on only number 3; a single one is enough for the note.
    for (int s = 1; s <= 32; ++s)
        action.insert(QStringLiteral("Schedule%1").arg(s), s == 3);
    p.host.replaceRows(p.host.source.Action(), { action });
    ScriptedMessageBoxService notes;
    int proposed = -1;
    // Registered before insertCode(), which does not return until its dialog is closed. A dialog
    // of another kind is rejected, so the test fails on a later check instead of waiting forever.
    ZoneHost::whenDialogOpens([&proposed](QDialog *dialog) {
        if (auto *form = qobject_cast<frmNewUserCode *>(dialog)) {
            proposed = form->userNumber()->value();
            form->ok();
        } else {
            dialog->reject();
        }
    });
    p.page->insertCode();
    // Codes 0 to 3 are taken, so the first free number, 4, is proposed.
    QCOMPARE(proposed, 4);
    QCOMPARE(notes.texts(), QStringList { "User code 4 has schedules programmed." });
    QCOMPARE(notes.last().title, QStringLiteral("Note"));
    notes.clear();
    QCOMPARE(p.ids(), (QList<int> { 0, 1, 2, 3, 4 }));
    QCOMPARE(p.stored(4, "Authority").toInt(), 1);
    // Without digits the new code is reported until the operator types it.
    QVERIFY(!p.page->Validate());
    QCOMPARE(notes.texts(), QStringList { "Error # 181:  User 4 code length is invalid." });
    notes.clear();
    QVERIFY(p.edit(4, Code, "9999"));
    QVERIFY(p.page->Validate());
    QVERIFY(p.page->insertButton()->isEnabled());
    // The number is left as proposed. Code 5 follows, and since no action row names it, no
    // schedule note appears.
    ZoneHost::whenDialogOpens([](QDialog *dialog) {
        if (auto *form = qobject_cast<frmNewUserCode *>(dialog))
            form->ok();
        else
            dialog->reject();
    });
    p.page->insertCode();
    QVERIFY(notes.texts().isEmpty());
    // AccessCodeCount rows: no more codes.
    QVERIFY(!p.page->insertButton()->isEnabled());
    p.edit(5, Code, "8888");
    p.host.source.Update();

    // Read through a fresh load of the account, so the list proves what Update() wrote and not
    // what the page still holds in memory.
    const QStringList saved = ZoneHost::rowsAsText(p.host.reread()->AccessCode(), { "Id", "CodeDigits" });
    QCOMPARE(saved, (QStringList { "0:1111", "1:2222", "2:3333", "3:4444", "4:9999", "5:8888" }));
}

// No click leaves the order by number, one click on the code header sorts ascending, a second one
// descending. The new code 7 therefore lands between 5 and 9, at the top, or at the bottom.
void tst_KorvelAccessCode::insertedCodeTakesItsPlace_data()
{
    QTest::addColumn<int>("codeHeaderClicks");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("by number") << 0 << "Id ASC" << QList<int> { 0, 1, 2, 3, 4, 5, 7, 9 };
    // The new code has no digits yet: it sorts before every other code.
    QTest::newRow("by code, as the operator chose")
        << 1 << "CodeDigits ASC" << QList<int> { 7, 0, 1, 2, 3, 4, 5, 9 };
    QTest::newRow("by code, descending") << 2 << "CodeDigits DESC" << QList<int> { 9, 5, 4, 3, 2, 1, 0, 7 };
}

void tst_KorvelAccessCode::insertedCodeTakesItsPlace()
{
    QFETCH(int, codeHeaderClicks);
    QFETCH(QString, sort);
    QFETCH(QList<int>, ids);
    CodePage p(6, 2, 20,
        { code(0, "1111"), code(1, "2222"), code(2, "3333"), code(3, "4444"), code(4, "5555"),
            code(5, "6666"), code(9, "9999") });
    // No schedules: no note between the dialog and the grid.
    p.host.replaceRows(p.host.source.Action(), {});
    ScriptedMessageBoxService boxes;
    for (int click = 0; click < codeHeaderClicks; ++click)
        p.page->grid()->sortByHeader(Code);
    ZoneHost::whenDialogOpens([](QDialog *dialog) {
        if (auto *form = qobject_cast<frmNewUserCode *>(dialog)) {
            // Replaces the proposed number. With 5 and 9 as neighbours, 7 belongs in the middle by
            // number, so a row merely appended at the end would be noticed.
            form->userNumber()->setValue(7);
            form->ok();
        } else {
            dialog->reject();
        }
    });
    p.page->insertCode();
    QVERIFY(boxes.texts().isEmpty());
    QCOMPARE(p.model()->recordSet()->sort(), sort);
    QCOMPARE(p.ids(), ids);
    // The new code is the one to type.
    QCOMPARE(p.model()->rowValue(p.model()->currentRow(), "Id").toInt(), 7);
    // The grid's current cell, the model's current row and the record set's position must all be
    // on the new code; otherwise typing would go into a different row from the one highlighted.
    QCOMPARE(p.page->grid()->currentIndex().row(), p.rowOf(7));
    QCOMPARE(p.model()->recordSet()->value(QStringLiteral("Id")).toInt(), 7);
}

void tst_KorvelAccessCode::deleteSeveralCodes()
{
    CodePage p(6, 2, 20,
        { code(0, "1111"), code(1, "2222"), code(2, "3333"), code(3, "4444"), code(4, "5555"),
            code(5, "6666"), code(6, "7777"), code(7, "8888") });
    // Counts the account's rows in the table itself, past the record set, to tell a pending
    // deletion from a saved one.
    const auto savedCodes = [&p] {
        QSqlQuery count = p.host.db.connection().exec(
            "SELECT COUNT(*) FROM \"tblAccess\" WHERE \"AccountId\" = ?", { p.host.source.accountId() });
        count.next();
        return count.value(0).toInt();
    };
    const int before = savedCodes();
    ScriptedMessageBoxService boxes;
    // The selection starts at a user code right after a deleted one: the
    // current row is the nearest survivor before it.
    p.select({ 5, 2, 4, 7 });
    p.page->deleteCodes();
    // One question covers the whole selection. The fixed code 2 is then reported and kept, while
    // 4, 5 and 7 are still deleted.
    QCOMPARE(boxes.texts(),
        (QStringList { "Do you wish to delete all of the selected codes?",
            "Error # 183:  Partition 2 primary may not be deleted." }));
    QCOMPARE(boxes.messageBoxes().first().title, QStringLiteral("Delete access codes"));
    QCOMPARE(p.ids(), (QList<int> { 0, 1, 2, 3, 6 }));
    // The selection started at 5; going up from there, 4 is deleted too, so the current row
    // becomes 3.
    QCOMPARE(p.model()->rowValue(p.model()->currentRow(), "Id").toInt(), 3);
    // The deletions wait for the editor's save.
    QCOMPARE(savedCodes(), before);

    boxes.clear();
    // With No as the answer the list must stay whole, including user code 6, which could have been
    // deleted.
    boxes.queueAnswer(MessageBoxService::No);
    p.select({ 6, 3 });
    p.page->deleteCodes();
    QCOMPARE(p.ids(), (QList<int> { 0, 1, 2, 3, 6 }));
}

// A single code is handled differently from several: a fixed one is refused without a question
// first, and a user code is named in the question. With nothing selected the call does nothing and
// says nothing.
void tst_KorvelAccessCode::deleteOneCode()
{
    CodePage p(
        6, 2, 20, { code(0, "1111"), code(1, "2222"), code(2, "3333"), code(3, "4444"), code(4, "5555") });
    ScriptedMessageBoxService boxes;
    p.select({ 3 });
    p.page->deleteCodes();
    QCOMPARE(boxes.texts(), QStringList { "Error # 183:  Primary Global may not be deleted." });
    QCOMPARE(boxes.last().icon(), MessageBoxService::NoIcon);
    boxes.clear();
    p.select({ 4 });
    p.page->deleteCodes();
    QCOMPARE(boxes.texts(), QStringList { "Do you wish to delete User 4 code?" });
    QCOMPARE(p.ids(), (QList<int> { 0, 1, 2, 3 }));
    boxes.clear();
    p.page->grid()->clearSelection();
    p.page->deleteCodes();
    QVERIFY(boxes.texts().isEmpty());
}

void tst_KorvelAccessCode::deleteInClickingOrder()
{
    QList<Row> codes;
    // Gives 1000 to 1009: four digits each and all different.
    for (int id = 0; id <= 9; ++id)
        codes << code(id, QStringLiteral("%1").arg(1000 + id));
    CodePage p(6, 2, 20, codes);
    auto *grid = p.page->grid();
    // The clicks below are aimed by the header's geometry, which is dependable only once the
    // window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(grid));
    QHeaderView *selectors = grid->verticalHeader();
    // Clicks the middle of the row's selector in the vertical header, as the operator does to pick
    // a whole row. The row is scrolled into view first, because the click position is relative to
    // the visible part.
    const auto click = [&](int id, Qt::KeyboardModifiers modifiers) {
        const int row = p.rowOf(id);
        grid->scrollTo(p.model()->index(row, Description));
        QTest::mouseClick(selectors->viewport(), Qt::LeftButton, modifiers,
            QPoint(selectors->width() / 2,
                selectors->sectionViewportPosition(row) + selectors->sectionSize(row) / 2));
    };
    // The operator clicks User 6, then adds the installer code and User 8.
    click(6, Qt::NoModifier);
    click(0, Qt::ControlModifier);
    click(8, Qt::ControlModifier);
    ScriptedMessageBoxService boxes;
    p.page->deleteCodes();
    // The installer code is refused even though it was added in the middle of the selection; users
    // 6 and 8 around it are deleted.
    QCOMPARE(boxes.texts(),
        (QStringList { "Do you wish to delete all of the selected codes?",
            "Error # 183:  Installer may not be deleted." }));
    QCOMPARE(p.ids(), (QList<int> { 0, 1, 2, 3, 4, 5, 7, 9 }));
    // The row before the first one clicked.
    QCOMPARE(p.model()->rowValue(p.model()->currentRow(), "Id").toInt(), 5);
}

// Supplies main() with an application object, which the widgets need. The moc output is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_KorvelAccessCode)
#include "tst_KorvelAccessCode.moc"
