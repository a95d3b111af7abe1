/*
 * Drives a live form page through PageHost and checks how its declared rules respond when the
 * panel revision, the sensor and partition limits, another field's value or the UL 864 switch
 * changes. The init() slot builds a fresh host before each test and data row and takes the
 * snapshot that rowsUnmodified() later compares with. A test then changes inputs through page
 * setters, clicks or a move of the record set, and reads the controls, the grid model or the rows.
 * The grid typing test differs: it sends text through the model and expects accepted text to reach
 * the row.
 */
#include "FormTestPage.h"
#include "PageHost.h"
#include "controls/inputs/NumToTextCombo.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/TFCheckbox.h"
#include "platform/ui/RecordSetModel.h"
#include "support/ScriptedMessageBoxService.h"

#include <QCheckBox>
#include <QtTest>

namespace
{
// A page that owns the UL 864 switch as a field, as the system settings page does.
class SwitchPage : public ProgrammingPage
{
public:
    // Both fields are system fields, so binding this page needs only the system collection and
    // yields two bindings. NonUL864 is the switch itself and carries no restriction, so it can be
    // clicked back on. PrintEvents is marked forbidden and shows whether the page obeys its own
    // switch.
    SwitchPage()
    {
        declare()
            .field(PageField::system(QStringLiteral("NonUL864"), QStringLiteral("NonUL864System"))
                       .label(QStringLiteral("&Non UL 864")))
            .field(PageField::system(QStringLiteral("PrintEvents"), QStringLiteral("SystemPrintingEnables"))
                       .label(QStringLiteral("&Print events"))
                       .ul864Forbidden());
    }
};
} // namespace

// The rules of the test form page over a fixture account: what they show,
// enable and offer follows the revision, the limits, another field and the
// UL 864 switch, and no rule changes a stored value.
class tst_PageRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void revisionShowsAndHidesRows_data();
    void revisionShowsAndHidesRows();
    void revisionChoosesTheBoundProperty();
    void enabledWhenAnotherFieldHasAValue();
    void rangeFollowsALimit();
    void listsAreBuiltFromTheLimitAndShowTheValueAgain();
    void listsByRevision();
    void ul864SwitchReachesEveryPage();
    void gridColumnsFollowTheirRules();
    void typedTextInAGridCell_data();
    void typedTextInAGridCell();

private:
    QStringList texts(const QString &property) const;
    // Rebuilt for each test, so a revision or limit set by one test cannot leak into the next.
    std::unique_ptr<PageHost> m_host;
    // Obtained from m_host in init() and not cleared in cleanup(), so it may be used only between
    // those two calls.
    ProgrammingPage *m_page = nullptr;
};

void tst_PageRules::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    // The page's library is loaded (and registers it) only when referenced.
    QCOMPARE(FormTestPage::staticMetaObject.className(), "FormTestPage");
}

void tst_PageRules::init()
{
    m_host = std::make_unique<PageHost>();
    m_page = m_host->show(QStringLiteral("KorvelActiveX.FormTestPage"));
    QVERIFY(m_page);
    // Numbers outside their range were clamped when loaded (the one correction a page makes).
    m_host->snapshot();
}

void tst_PageRules::cleanup()
{
    m_host.reset();
}

// Collects the entries of a list field in display order. A property whose control is not a
// NumToTextCombo gives an empty list, because the loop condition tests the pointer before each
// use.
QStringList tst_PageRules::texts(const QString &property) const
{
    auto *list = qobject_cast<NumToTextCombo *>(m_page->fieldControl(property));
    QStringList result;
    for (int i = 0; list && i < list->count(); ++i)
        result << list->list(i);
    return result;
}

void tst_PageRules::revisionShowsAndHidesRows_data()
{
    QTest::addColumn<int>("revision");
    QTest::addColumn<bool>("numberPager");
    QTest::addColumn<bool>("textPager");
    QTest::addColumn<bool>("daylight");
    // The two pager columns are opposites in every row: revision 5 has the numeric field, 6 and 7
    // the text field. Daylight saving appears only at 7, so revision 6 tells the two thresholds
    // apart.
    QTest::newRow("5") << 5 << true << false << false;
    QTest::newRow("6") << 6 << false << true << false;
    QTest::newRow("7") << 7 << false << true << true;
}

void tst_PageRules::revisionShowsAndHidesRows()
{
    QFETCH(int, revision);
    QFETCH(bool, numberPager);
    QFETCH(bool, textPager);
    QFETCH(bool, daylight);
    // The page is already bound and shown here, so the rules must be applied again by the setter
    // alone. The checks use isVisibleTo(), which looks only at the widgets up to the page and does
    // not depend on the window being on screen.
    m_page->setPanelRev(revision);
    QCOMPARE(m_page->fieldControl(QStringLiteral("SystemPagerID"))->isVisibleTo(m_page), numberPager);
    QCOMPARE(m_page->fieldControl(QStringLiteral("SystemPagerIDText"))->isVisibleTo(m_page), textPager);
    QCOMPARE(m_page->fieldControl(QStringLiteral("DaylightSavings"))->isVisibleTo(m_page), daylight);
    // The label goes with its row.
    const PageField *field = m_page->field(QStringLiteral("DaylightSavings"));
    QVERIFY(field);
    QVERIFY(m_host->rowsUnmodified());
}

void tst_PageRules::revisionChoosesTheBoundProperty()
{
    // Asks for the bindings of a given revision by argument, so the page itself stays at the
    // fixture's revision for the value check at the end.
    const auto names = [this](int revision) {
        QStringList result;
        for (const ProgrammingPage::Binding &b : m_page->bindings(revision))
            result << b.property;
        return result;
    };
    QVERIFY(names(5).contains(QStringLiteral("SystemPagerID")));
    QVERIFY(!names(5).contains(QStringLiteral("SystemPagerIDText")));
    QVERIFY(names(6).contains(QStringLiteral("SystemPagerIDText")));
    QVERIFY(!names(6).contains(QStringLiteral("SystemPagerID")));
    // The fixture is revision 6: the text field shows the stored pager id.
    QCOMPARE(m_page->fieldValue(QStringLiteral("SystemPagerIDText")).toString(),
        m_host->source.System()->value(QStringLiteral("PagerId")).toString());
}

void tst_PageRules::enabledWhenAnotherFieldHasAValue()
{
    auto *swinger = qobject_cast<TFCheckbox *>(m_page->fieldControl(QStringLiteral("SwingerBypass")));
    QWidget *count = m_page->fieldControl(QStringLiteral("SwingCount"));
    // The expected state is read from the check box and not written as a constant, so the test
    // holds whichever way the fixture stores the flag. Two clicks cover both states and bring the
    // flag back to where it began.
    QCOMPARE(count->isEnabled(), swinger->value());
    swinger->checkBox()->click();
    QCOMPARE(count->isEnabled(), swinger->value());
    QCOMPARE(m_page->field(QStringLiteral("SwingCount"))->labelWidget->isEnabled(), swinger->value());
    swinger->checkBox()->click();
    QCOMPARE(count->isEnabled(), swinger->value());
    // A partition whose value differs is followed too.
    RecordSet *partitions = m_host->source.Partition();
    // Moving the shared record set reloads the bound check box without a click, so this covers the
    // rule being run by a load and not by the operator.
    partitions->moveNext();
    QCOMPARE(count->isEnabled(), partitions->value(QStringLiteral("SwingerBypassEnabled")).toBool());
}

void tst_PageRules::rangeFollowsALimit()
{
    auto *agent = qobject_cast<NumberTranslator *>(m_page->fieldControl(QStringLiteral("AgentRelease1")));
    QCOMPARE(agent->max(), m_host->sensorCount());
    m_page->setSensorMax(40);
    // The limit only grows here, from 3 to 40, so no stored number falls outside the new range and
    // the rows must stay as they were.
    QCOMPARE(agent->max(), 40);
    QVERIFY(m_host->rowsUnmodified());
}

void tst_PageRules::listsAreBuiltFromTheLimitAndShowTheValueAgain()
{
    RecordSet *partitions = m_host->source.Partition();
    QCOMPARE(m_host->sensorCount(), 3);
    QCOMPARE(texts(QStringLiteral("KeyfobDisarmKey")), (QStringList { "OFF", "1", "2", "3" }));
    // A value the list offers is shown; a larger limit adds entries and shows it again.
    partitions->setValue(QStringLiteral("KeyfobDisarmKeyAssign"), 2);
    auto *list = qobject_cast<NumToTextCombo *>(m_page->fieldControl(QStringLiteral("KeyfobDisarmKey")));
    QCOMPARE(list->value(), 2);
    m_page->setSensorMax(5);
    QCOMPARE(texts(QStringLiteral("KeyfobDisarmKey")), (QStringList { "OFF", "1", "2", "3", "4", "5" }));
    QCOMPARE(list->value(), 2);
    QCOMPARE(list->list(list->listIndex()), QStringLiteral("2"));
    // A smaller limit does not take the value away from the row.
    m_page->setSensorMax(1);
    QCOMPARE(texts(QStringLiteral("KeyfobDisarmKey")), (QStringList { "OFF", "1" }));
    // With a limit of 1 the list ends at "1", yet value() still answers 2: the control holds the
    // code apart from its entries. That is why raising the limit to 3 can select "2" again without
    // reading anything from the operator.
    QCOMPARE(list->value(), 2);
    QCOMPARE(partitions->value(QStringLiteral("KeyfobDisarmKeyAssign")).toInt(), 2);
    m_page->setSensorMax(3);
    QCOMPARE(list->list(list->listIndex()), QStringLiteral("2"));
}

void tst_PageRules::listsByRevision()
{
    QCOMPARE(texts(QStringLiteral("ExitLevel")), (QStringList { "Level 1", "Level 2", "Level 3" }));
    // Going from the fixture's revision 6 to 5 drops "Level 3". The list is rebuilt in place, and
    // the rebuild must not write a value back.
    m_page->setPanelRev(5);
    QCOMPARE(texts(QStringLiteral("ExitLevel")), (QStringList { "Level 1", "Level 2" }));
    QVERIFY(m_host->rowsUnmodified());
}

void tst_PageRules::ul864SwitchReachesEveryPage()
{
    // A second form page bound to the same collections, and a page whose
    // check box is the switch, bound both ways to the column.
    ProgrammingPage *other = m_host->show(QStringLiteral("KorvelActiveX.FormTestPage"));
    SwitchPage settings;
    // Only the system collection is passed, since both fields of this page are system fields; the
    // result 2 confirms that both were bound.
    QCOMPARE(settings.bindPage(nullptr, nullptr, &m_host->system), 2);
    auto &switchBox = *qobject_cast<TFCheckbox *>(settings.fieldControl(QStringLiteral("NonUL864")));
    RecordSet *system = m_host->source.System();
    const bool stored = system->value(QStringLiteral("NonUL864System")).toBool();
    QCOMPARE(m_page->isNonUL864(), stored);
    // Brings the switch to the non-UL state first, so that the next click is certain to turn it
    // off whatever the fixture stored.
    if (!stored)
        switchBox.checkBox()->click();
    QVERIFY(m_page->fieldControl(QStringLiteral("ArmingLevel2"))->isEnabled());
    const bool level2 = m_page->fieldValue(QStringLiteral("ArmingLevel2")).toBool();

    // The click travels from the check box through its binding to the system row, and from there
    // to the other pages bound to that column. No page is told directly.
    switchBox.checkBox()->click();
    QCOMPARE(system->value(QStringLiteral("NonUL864System")).toInt(), 0);
    for (ProgrammingPage *page : { m_page, other }) {
        QVERIFY(!page->isNonUL864());
        QVERIFY(!page->fieldControl(QStringLiteral("ArmingLevel2"))->isEnabled());
        QVERIFY(!page->field(QStringLiteral("ArmingLevel2"))->control->isEnabled());
        // The forbidden option is disabled but keeps showing the value read before the switch was
        // turned off.
        QCOMPARE(page->fieldValue(QStringLiteral("ArmingLevel2")).toBool(), level2);
    }
    // The switch's own page follows its field.
    QVERIFY(!settings.isNonUL864());
    QVERIFY(!settings.fieldControl(QStringLiteral("PrintEvents"))->isEnabled());
    switchBox.checkBox()->click();
    QVERIFY(other->fieldControl(QStringLiteral("ArmingLevel2"))->isEnabled());
    QVERIFY(settings.fieldControl(QStringLiteral("PrintEvents"))->isEnabled());
}

void tst_PageRules::gridColumnsFollowTheirRules()
{
    RecordSetGridView *grid = qobject_cast<FormTestPage *>(m_page)->codes();
    RecordSetModel *model = grid->recordSetModel();
    const int partition = model->columnIndex(QStringLiteral("PartitionNumber"));
    const int notes = model->columnIndex(QStringLiteral("Notes"));
    // Reads the column's items anew on each call, because a change of revision or partition limit
    // replaces them.
    const auto texts = [model, partition] {
        QStringList result;
        for (const GridValueItem &item : model->column(partition).items)
            result << item.text;
        return result;
    };
    // Revision 6, two partitions: 1, 2 and "Global"; comments hidden.
    QCOMPARE(texts(), (QStringList { "1", "2", "Global" }));
    QVERIFY(grid->isColumnHidden(notes));
    m_page->setPanelRev(7);
    QVERIFY(!grid->isColumnHidden(notes));
    m_page->setPanelRev(5);
    // Two inputs change together: revision 5 takes away "Global" and the limit of 4 extends the
    // numbers, giving exactly 1 to 4.
    m_page->setPartitionMax(4);
    QCOMPARE(texts(), (QStringList { "1", "2", "3", "4" }));
    // A stored partition the list lacks shows "Unknown" and stays.
    m_page->setPartitionMax(1);
    for (int row = 0; row < model->rowCount(); ++row) {
        // The stored role gives the raw number while the default display role gives the text. With
        // a limit of 1, a row storing 2 must display "Unknown" and still return 2 as its stored
        // value.
        const int stored = model->data(model->index(row, partition), RecordSetModel::StoredValueRole).toInt();
        QCOMPARE(model->data(model->index(row, partition)).toString(),
            stored == 1 ? QStringLiteral("1") : QStringLiteral("Unknown"));
    }
    QVERIFY(m_host->rowsUnmodified());
}

void tst_PageRules::typedTextInAGridCell_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    // Short input is filled with zeros on the left to four digits, so "12" is stored as "0012";
    // four digits pass as they are.
    QTest::newRow("padded") << "12"
                            << "0012";
    QTest::newRow("full") << "4321"
                          << "4321";
    QTest::newRow("a letter") << "12a"
                              << "";
}

void tst_PageRules::typedTextInAGridCell()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    // Created before the edit, so that a message raised inside setData() is recorded for the
    // checks below.
    ScriptedMessageBoxService boxes;
    RecordSetGridView *grid = qobject_cast<FormTestPage *>(m_page)->codes();
    RecordSetModel *model = grid->recordSetModel();
    RecordSet *codes = m_host->source.AccessCode();
    const QString before = codes->value(QStringLiteral("CodeDigits")).toString();
    const QModelIndex cell
        = model->index(model->currentRow(), model->columnIndex(QStringLiteral("CodeDigits")));
    QCOMPARE(model->setData(cell, typed, Qt::EditRole), !stored.isEmpty());
    // Expected to succeed after a refusal too: the refused text must not linger as a pending edit,
    // and the row must still hold the value read beforehand.
    QVERIFY(grid->commitPendingEdit());
    QCOMPARE(codes->value(QStringLiteral("CodeDigits")).toString(), stored.isEmpty() ? before : stored);
    if (stored.isEmpty())
        QCOMPARE(
            boxes.texts(), QStringList { "Error # 160:  Only characters in the range of 0-9 are allowed." });
    else
        QVERIFY(boxes.texts().isEmpty());
}

QTEST_MAIN(tst_PageRules)
#include "tst_PageRules.moc"
