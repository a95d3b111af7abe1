/*
 * Checks how a ProgrammingPage moves values between its controls and an account's rows, using a
 * real test database. The first group of tests uses SamplePage, which init() binds by hand in the
 * order the editor uses; the later group builds a FormHost around the registered form page. Both
 * follow the same path: typed text stays in the control until isValid() commits or refuses it,
 * while a partition change moves the record set and the bindings reload the controls. Many tests
 * therefore compare the control, the row and the row's status separately. Focus matters
 * throughout, so the windows must be active before anything is typed.
 */
#include "FormTestPage.h"
#include "PageHost.h"
#include "controls/datasource/AccountFixture.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/CheckedTextBox.h"
#include "controls/inputs/KorvelProgCadence.h"
#include "controls/inputs/NumToTextCombo.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/OptionFrame.h"
#include "controls/inputs/PartitionControl.h"
#include "controls/inputs/TFCheckbox.h"
#include "controls/pages/ProgrammingPage.h"
#include "platform/binding/BindingCollection.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/NullableTimeEdit.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtTest>

namespace
{
// The fixture is created and the data source opened with this same number, so both refer to one
// account.
const QString Number = QStringLiteral("00001234");

// A page made only of rows: system fields in the panel's units, a field
// with a check of its own, an option forbidden by UL 864, and a partition
// field with the partition selector.
class SamplePage : public ProgrammingPage
{
public:
    // Declares four system fields and one partition field, then binds the page's own
    // PartitionNumber property as well. init() counts on these numbers, so a field added here
    // changes the counts expected there.
    explicit SamplePage(QWidget *parent = nullptr)
        : ProgrammingPage(parent)
    {
        Validation steps;
        steps.title = QStringLiteral("Sample");
        setValidation(steps);
        auto *layout = new QVBoxLayout(this);
        selector = new PartitionControl(this);
        setPartitionControl(selector);
        layout->addWidget(selector);
        declare()
            .section(QStringLiteral("System"))
            .field(PageField::system(QStringLiteral("BatteryLow"), QStringLiteral("BatteryThresholdLow"))
                       .label(QStringLiteral("&Low battery"))
                       .range(0, 255)
                       .scale(0.059f, QStringLiteral("##.0"))
                       .tip(QStringLiteral("17093")))
            .field(
                PageField::system(QStringLiteral("ResponseTime"), QStringLiteral("GeneralInput1ResponseTime"))
                    .label(QStringLiteral("&Response time"))
                    .range(0, 255)
                    .scale(0.016f, QStringLiteral("#.000")))
            .field(PageField::system(QStringLiteral("PhoneAttached"), QStringLiteral("PhoneAttached"))
                       .label(QStringLiteral("&Phone attached"))
                       .ul864Forbidden())
            .field(PageField::system(QStringLiteral("Supervisory"), QStringLiteral("SupervisoryTime1"))
                       .label(QStringLiteral("&Supervisory time"))
                       .range(0, 255)
                       .checkedBy([](ProgrammingPage *, const QVariant &value) {
                           // Returning true accepts the entry. A refusal shows its own message
                           // before returning false, so 1 produces the message and keeps the
                           // field, while 2 and above pass.
                           if (value.toInt() >= 2)
                               return true;
                           MessageBoxService::instance()->messageBox(QStringLiteral("At least 2 hours."));
                           return false;
                       }))
            .column()
            .section(QStringLiteral("Partition"))
            .field(PageField::partition(QStringLiteral("Chime"), QStringLiteral("PartitionEnabled"))
                       .label(QStringLiteral("Partition &enabled")));
        // Binds a property of the page itself, not a control, so that a move to another partition
        // row updates partitionNumber() and with it the selector.
        bindPageProperty(QStringLiteral("PartitionNumber"), QStringLiteral("Partition"),
            QStringLiteral("PartitionNumber"));
    }
    // Gives null for a property whose control is not a NumberTranslator; the callers use the
    // result unchecked and so must name a scaled or ranged number field.
    NumberTranslator *number(const QString &property) const
    {
        return qobject_cast<NumberTranslator *>(fieldControl(property));
    }
    PartitionControl *selector = nullptr;
};
} // namespace

// The page framework bound to a real account the way the editor binds a page.
class tst_ProgrammingPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void unEditedPageLeavesTheRowsAlone();
    void typedEntryIsCommittedByIsValid();
    void rejectedEntryKeepsThePage();
    void ul864DisablesAndKeepsValues();
    void partitionChangeMovesTheRows();
    void partitionWithoutRowsKeepsTheSelectorHonest();
    // The test form page through the host's steps.
    void uneditedFormChangesOnlyClampedNumbers();
    void checkedTextReachesTheRowOnlyWhenAccepted();
    void typedTextPolicies_data();
    void typedTextPolicies();
    void unofferedValueSurvives_data();
    void unofferedValueSurvives();
    void loadedValuesAreNoEdits();
    void nullableTime();
    void severalPropertiesOfOneControl();
    void optionGroupOverACodeColumnWritesItsCodes();
    void tabReachesEveryFieldInOrderAndMnemonicsAreUnique();

private:
    void focusInto(QWidget *field);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<KorvelDataSource> m_source;
    std::unique_ptr<QWidget> m_host;
    // A child widget of m_host, so it is destroyed with the host and must not be deleted
    // separately.
    SamplePage *m_page = nullptr;
    std::unique_ptr<BindingCollection> m_system;
    std::unique_ptr<BindingCollection> m_partition;
};

void tst_ProgrammingPage::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_ProgrammingPage::init()
{
    // The order follows the dependencies: the database is created inside the test home, the
    // fixture needs the database's connection, and the source can open the account only once the
    // fixture exists.
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    AccountFixture::create(m_db->connection(), Number);
    m_source = std::make_unique<KorvelDataSource>();
    m_source->setConnection(m_db->connection());
    m_source->setAccountNumber(Number);

    // The editor's order: create, limits, bind per data member, show.
    m_host = std::make_unique<QWidget>();
    // Lets the host itself take the focus, so there is a place for it to go when it has to leave
    // the page's fields.
    m_host->setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(m_host.get());
    m_page = new SamplePage(m_host.get());
    layout->addWidget(m_page);
    // The limit comes from the System row and is set before binding, so it is in place when the
    // first partition number arrives.
    m_page->setProperty("partitionMax", m_source->System()->value(QStringLiteral("PartitionCount")));
    m_system = std::make_unique<BindingCollection>();
    m_system->setRecordSet(m_source->dataMember(QStringLiteral("System")));
    m_partition = std::make_unique<BindingCollection>();
    m_partition->setRecordSet(m_source->dataMember(QStringLiteral("Partition")));
    // Six bindings are the four system fields, the Chime field and the page's PartitionNumber
    // property. The system collection holds four of them and the partition collection the other
    // two.
    QCOMPARE(m_page->bindPage(nullptr, m_partition.get(), m_system.get()), 6);
    QCOMPARE(m_system->count(), 4);
    // Closes the loop for a partition change: the page only announces the number, this handler
    // moves the source to that row, and the PartitionNumber binding brings the result back to the
    // page.
    connect(m_page, &ProgrammingPage::partitionChange, m_source.get(),
        [this](int n) { m_source->SelectPartition(quint8(n)); });
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    m_host->activateWindow();
    // QApplication::focusWidget() reports a widget only while the application has an active
    // window, so the focus checks in the tests depend on this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
}

void tst_ProgrammingPage::cleanup()
{
    // Takes things down against the order of init(): the bindings go before the page and the
    // record sets they connect, the source before its database, and the database before the home
    // it was created in.
    m_partition.reset();
    m_system.reset();
    m_host.reset();
    m_source.reset();
    m_db.reset();
    m_home.reset();
}

// Follows the chain of focus proxies to the widget that really receives the keys, such as the text
// box inside a number field. The comparison needs that inner widget, since Qt never reports the
// outer one as focused. It retries because the focus may arrive only after events are processed.
void tst_ProgrammingPage::focusInto(QWidget *field)
{
    QWidget *target = field;
    while (target->focusProxy())
        target = target->focusProxy();
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
}

void tst_ProgrammingPage::unEditedPageLeavesTheRowsAlone()
{
    RecordSet *system = m_source->System();
    const int stored = system->value(QStringLiteral("BatteryThresholdLow")).toInt();
    // Here value() is the stored whole number, not the scaled figure on display, so it compares
    // directly with the column.
    QCOMPARE(m_page->number(QStringLiteral("BatteryLow"))->value(), stored);
    focusInto(m_page->fieldControl(QStringLiteral("BatteryLow")));
    // isValid() commits the focused field. The display is rounded to one decimal, so writing it
    // back without an edit could alter the number or mark the row modified; neither may happen.
    QVERIFY(m_page->isValid());
    QCOMPARE(system->value(QStringLiteral("BatteryThresholdLow")).toInt(), stored);
    QCOMPARE(system->status(), RecordSet::RowStatus::Unmodified);
    QCOMPARE(m_source->Partition()->status(), RecordSet::RowStatus::Unmodified);
}

void tst_ProgrammingPage::typedEntryIsCommittedByIsValid()
{
    NumberTranslator *battery = m_page->number(QStringLiteral("BatteryLow"));
    focusInto(battery);
    battery->textBox()->selectAll();
    // The field works in units of 0.059, so 11.8 on screen is 11.8 / 0.059 = 200 in the row.
    QTest::keyClicks(battery->textBox(), QStringLiteral("11.8"));
    // Typed, not left: the row does not have it yet.
    QVERIFY(m_source->System()->value(QStringLiteral("BatteryThresholdLow")).toInt() != 200
        || m_source->System()->status() == RecordSet::RowStatus::Unmodified);
    QVERIFY(m_page->isValid());
    QCOMPARE(m_source->System()->value(QStringLiteral("BatteryThresholdLow")).toInt(), 200);
    // The commit happens by taking the focus out of the page, so no field of the page may have it
    // afterwards.
    QVERIFY(!m_page->isAncestorOf(QApplication::focusWidget()));

    m_source->Update();
    // Reads the table with its own query and not through the record set, which proves that
    // Update() reached the database.
    QCOMPARE(m_db->connection()
                 .scalar(QStringLiteral(
                             "SELECT \"BatteryThresholdLow\" FROM \"tblSystem\" WHERE \"AccountId\" = ?"),
                     { m_source->accountId() })
                 .toInt(),
        200);
}

void tst_ProgrammingPage::rejectedEntryKeepsThePage()
{
    ScriptedMessageBoxService boxes;
    NumberTranslator *supervisory = m_page->number(QStringLiteral("Supervisory"));
    focusInto(supervisory);
    supervisory->textBox()->selectAll();
    QTest::keyClicks(supervisory->textBox(), QStringLiteral("1"));
    // The entry 1 lies within the range 0 to 255, so it is the field's own check that refuses it.
    QVERIFY(!m_page->isValid());
    QCOMPARE(boxes.texts().value(0), QStringLiteral("At least 2 hours."));
    // The field keeps the focus, so the operator can correct it.
    QCOMPARE(m_host->focusWidget(), supervisory->textBox());

    supervisory->textBox()->selectAll();
    QTest::keyClicks(supervisory->textBox(), QStringLiteral("3"));
    QVERIFY(m_page->isValid());
    QCOMPARE(m_source->System()->value(QStringLiteral("SupervisoryTime1")).toInt(), 3);
}

void tst_ProgrammingPage::ul864DisablesAndKeepsValues()
{
    auto *phone = qobject_cast<TFCheckbox *>(m_page->fieldControl(QStringLiteral("PhoneAttached")));
    const bool stored = phone->value();
    m_page->setProperty("nonUL864", false);
    // The qualified call asks for QWidget's own enabled state, whatever TFCheckbox may declare
    // under the same name.
    QVERIFY(!phone->QWidget::isEnabled());
    // BatteryLow is not marked as forbidden, so the switch must leave it usable.
    QVERIFY(m_page->fieldControl(QStringLiteral("BatteryLow"))->isEnabled());
    QCOMPARE(phone->value(), stored);
    QCOMPARE(m_source->System()->status(), RecordSet::RowStatus::Unmodified);
    m_page->setProperty("nonUL864", true);
    QVERIFY(phone->QWidget::isEnabled());
}

void tst_ProgrammingPage::partitionChangeMovesTheRows()
{
    RecordSet *partitions = m_source->Partition();
    QCOMPARE(m_page->partitionNumber(), partitions->value(QStringLiteral("PartitionNumber")).toInt());
    QSignalSpy change(m_page, &ProgrammingPage::partitionChange);
    // Setting the text is enough to start the change; no key press or loss of focus is needed.
    m_page->selector->editBox()->setText(QStringLiteral("2"));
    // The new number comes back to the page through its binding after the row has moved. A count
    // of 1 shows that this return does not announce a second change.
    QCOMPARE(change.count(), 1);
    QCOMPARE(change.at(0).at(0).toInt(), 2);
    QCOMPARE(partitions->value(QStringLiteral("PartitionNumber")).toInt(), 2);
    QCOMPARE(m_page->partitionNumber(), 2);
    QCOMPARE(m_page->selector->text(), QStringLiteral("2"));
    const bool enabled = partitions->value(QStringLiteral("PartitionEnabled")).toBool();
    QCOMPARE(qobject_cast<TFCheckbox *>(m_page->fieldControl(QStringLiteral("Chime")))->value(), enabled);
}

void tst_ProgrammingPage::partitionWithoutRowsKeepsTheSelectorHonest()
{
    // The account has two partitions; the selector allows more.
    m_page->setPartitionMax(8);
    RecordSet *partitions = m_source->Partition();
    m_page->selector->editBox()->setText(QStringLiteral("5"));
    QCOMPARE(partitions->value(QStringLiteral("PartitionNumber")).toInt(), 1);
    // The selector shows the partition whose row is edited, not the one asked for.
    QCOMPARE(m_page->selector->text(), QStringLiteral("1"));
    // An edit made now must land in partition 1, the one the selector names.
    qobject_cast<TFCheckbox *>(m_page->fieldControl(QStringLiteral("Chime")))->checkBox()->click();
    QCOMPARE(partitions->value(QStringLiteral("PartitionNumber")).toInt(), 1);
    QCOMPARE(partitions->status(), RecordSet::RowStatus::Modified);
}

namespace
{
// A host with the test form page, shown and active.
struct FormHost {
    FormHost()
    {
        page = host.show(QStringLiteral("KorvelActiveX.FormTestPage"));
        host.tab.resize(1000, 700);
        host.tab.show();
        host.tab.activateWindow();
        // Numbers above their fields' ranges are clamped as each partition is
        // first loaded; visit them all before a test looks at the rows.
        const int partitions = host.partitionCount();
        // Runs downwards so that the visit ends on partition 1, where the tests expect to start.
        // With two partitions it selects 2 and then 1.
        for (int n = partitions; n >= 1; --n)
            host.source.SelectPartition(quint8(n));
    }
    // A constructor cannot fail a test, so each test verifies this first. It covers both a page
    // that could not be created and a window that did not become active.
    bool ready() { return page && QTest::qWaitForWindowActive(&host.tab); }
    PageHost host;
    ProgrammingPage *page = nullptr;
};

// Gives a field the focus and types over its content. With empty text it only moves the focus, as
// no key is sent; several tests use it that way to enter a field without editing it.
void typeInto(QWidget *field, const QString &text)
{
    QWidget *target = field;
    while (target->focusProxy())
        target = target->focusProxy();
    target->window()->activateWindow();
    target->setFocus();
    QTRY_COMPARE(target->window()->focusWidget(), target);
    if (auto *edit = qobject_cast<QLineEdit *>(target))
        edit->selectAll();
    QTest::keyClicks(target, text);
}
} // namespace

void tst_ProgrammingPage::uneditedFormChangesOnlyClampedNumbers()
{
    QCOMPARE(FormTestPage::staticMetaObject.className(), "FormTestPage");
    FormHost form;
    QVERIFY(form.ready());
    // The fixture's values above the fields' ranges are clamped; nothing else changes.
    QStringList changed = form.host.changedColumns();
    // A column may be reported for more than one partition, so repeats are dropped and the names
    // sorted to get a fixed list to compare with.
    changed.removeDuplicates();
    changed.sort();
    QCOMPARE(changed, (QStringList { "AgentReleaseZone1", "SwingCountB4Bypass" }));
    // Takes the clamped values as the new baseline. From here validating and visiting both
    // partitions again must change nothing, which shows that the clamping settles after one pass.
    form.host.snapshot();
    QVERIFY(form.page->isValid());
    form.host.source.SelectPartition(2);
    form.host.source.SelectPartition(1);
    QVERIFY(form.page->isValid());
    QVERIFY(form.host.rowsUnmodified());
}

void tst_ProgrammingPage::checkedTextReachesTheRowOnlyWhenAccepted()
{
    FormHost form;
    QVERIFY(form.ready());
    ScriptedMessageBoxService boxes;
    RecordSet *system = form.host.source.System();
    const QString stored = system->value(QStringLiteral("Line1DialPrefix")).toString();
    QWidget *prefix = form.page->fieldControl(QStringLiteral("DialPrefix"));
    // The hyphen is outside the allowed set, yet it can be typed: the characters are checked when
    // the field is committed, not key by key.
    typeInto(prefix, QStringLiteral("12-3"));
    // Typed, not yet accepted: the row still has its value at every keystroke.
    QCOMPARE(system->value(QStringLiteral("Line1DialPrefix")).toString(), stored);
    QVERIFY(!form.page->isValid());
    QCOMPARE(boxes.texts().value(0),
        QStringLiteral("Error # 160:  Only characters in the range of 0-9*# are allowed."));
    QCOMPARE(system->value(QStringLiteral("Line1DialPrefix")).toString(), stored);
    QCOMPARE(prefix->window()->focusWidget(), prefix);

    // Retyping replaces the refused text, because typeInto() selects the whole content first. The
    // text goes to the row unchanged, without padding.
    typeInto(prefix, QStringLiteral("1*3#"));
    QVERIFY(form.page->isValid());
    QCOMPARE(system->value(QStringLiteral("Line1DialPrefix")).toString(), QStringLiteral("1*3#"));
}

void tst_ProgrammingPage::typedTextPolicies_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    // Accepted text is raised to upper case and filled with zeros on the left to eight characters,
    // so "1a" becomes "0000001A".
    QTest::newRow("upper-cased and padded") << "1a"
                                            << "0000001A";
    QTest::newRow("full width") << "abcdef12"
                                << "ABCDEF12";
    QTest::newRow("outside the set") << "12g"
                                     << "";
}

void tst_ProgrammingPage::typedTextPolicies()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    FormHost form;
    QVERIFY(form.ready());
    ScriptedMessageBoxService boxes;
    RecordSet *partitions = form.host.source.Partition();
    const QString before = partitions->value(QStringLiteral("PartitionAccountNumber1")).toString();
    typeInto(form.page->fieldControl(QStringLiteral("AccountNumber")), typed);
    QCOMPARE(form.page->isValid(), !stored.isEmpty());
    // On refusal the row must keep the value read before typing, not a partly converted form of
    // the input.
    QCOMPARE(partitions->value(QStringLiteral("PartitionAccountNumber1")).toString(),
        stored.isEmpty() ? before : stored);
    if (stored.isEmpty())
        QVERIFY(boxes.texts().value(0).startsWith(QStringLiteral("Error # 160:")));
    else
        QCOMPARE(
            qobject_cast<CheckedTextBox *>(form.page->fieldControl(QStringLiteral("AccountNumber")))->text(),
            stored);
}

void tst_ProgrammingPage::unofferedValueSurvives_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("shown"); // what the list shows for partition 2's unoffered 99
    // Three lists meet the same situation under different policies. On arriving from partition 1,
    // which shows "2", the first leaves that text standing, the second selects nothing, and the
    // third shows "Unknown".
    QTest::newRow("keep shown") << "KeyfobDisarmKey"
                                << "KeyfobDisarmKeyAssign"
                                << "2";
    QTest::newRow("show none") << "KeyfobArmKey"
                               << "KeyfobArmKeyAssign"
                               << "";
    QTest::newRow("show unknown") << "KeyfobStarKey"
                                  << "KeyfobStarKeyAssign"
                                  << "Unknown";
}

void tst_ProgrammingPage::unofferedValueSurvives()
{
    QFETCH(QString, property);
    QFETCH(QString, column);
    QFETCH(QString, shown);
    FormHost form;
    QVERIFY(form.ready());
    RecordSet *partitions = form.host.source.Partition();
    // Partition 1 holds an offered code, partition 2 one the list lacks (3 zones).
    partitions->setValue(column, 2);
    {
        // The clone has a cursor of its own but shares the rows, so partition 2 can be changed
        // without moving the page away from partition 1.
        auto clone = partitions->clone();
        clone->moveFirst();
        clone->moveNext();
        clone->setValue(column, 99);
    }
    // Taken after both codes are planted, so 2 and 99 count as the stored state for the later
    // comparison.
    form.host.snapshot();
    auto *list = qobject_cast<NumToTextCombo *>(form.page->fieldControl(property));
    QCOMPARE(list->value(), 2);

    qobject_cast<FormTestPage *>(form.page)->selector()->editBox()->setText(QStringLiteral("2"));
    QCOMPARE(partitions->value(QStringLiteral("PartitionNumber")).toInt(), 2);
    // The held code and the visible entry are checked separately: value() must be 99 under every
    // policy, while the text differs. An index below zero means that no entry is selected and is
    // compared as empty text.
    QCOMPARE(list->value(), 99);
    QCOMPARE(list->listIndex() < 0 ? QString() : list->list(list->listIndex()), shown);
    // The focus passing through the list writes nothing back.
    typeInto(list, QString());
    form.page->fieldControl(QStringLiteral("AgentRelease1"))->setFocus();
    QTRY_VERIFY(!list->isAncestorOf(QApplication::focusWidget()));
    QVERIFY(form.page->isValid());
    QCOMPARE(partitions->value(column).toInt(), 99);

    // Going to partition 1 and back shows that a held code is replaced by an offered one on load,
    // and is taken up again from the row on return.
    qobject_cast<FormTestPage *>(form.page)->selector()->editBox()->setText(QStringLiteral("1"));
    QCOMPARE(list->value(), 2);
    QCOMPARE(list->list(list->listIndex()), QStringLiteral("2"));
    qobject_cast<FormTestPage *>(form.page)->selector()->editBox()->setText(QStringLiteral("2"));
    QCOMPARE(list->value(), 99);
    QVERIFY(form.host.rowsUnmodified());

    // The operator's choice replaces the held code.
    typeInto(list, QString());
    list->comboBox()->setCurrentIndex(1);
    // QComboBox emits activated() only when a user picks an entry, not when the index is set in
    // code, so the test emits it to imitate the choice. Index 1 is expected to store code 1 in
    // each of the three lists.
    Q_EMIT list->comboBox()->activated(1);
    QCOMPARE(partitions->value(column).toInt(), 1);
    QVERIFY(!list->isHoldingUnoffered());
}

void tst_ProgrammingPage::loadedValuesAreNoEdits()
{
    PageHost host;
    // The page is shown unbound, so that the spies are connected before bindPage() loads the first
    // values; otherwise those signals would be missed.
    auto *page = host.show(QStringLiteral("KorvelActiveX.FormTestPage"), false);
    QVERIFY(page);
    QSignalSpy changed(page, &ProgrammingPage::fieldChanged);
    QSignalSpy edited(page, &ProgrammingPage::fieldEdited);
    page->bindPage(&host.customer, &host.partition, &host.system);
    // Loading does report fieldChanged, so the zero count for fieldEdited means the page tells the
    // two apart and not that nothing was loaded.
    QVERIFY(changed.count() > 0);
    QCOMPARE(edited.count(), 0);
    host.source.SelectPartition(2);
    QCOMPARE(edited.count(), 0);
    qobject_cast<TFCheckbox *>(page->fieldControl(QStringLiteral("SwingerBypass")))->checkBox()->click();
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.at(0).at(0).toString(), QStringLiteral("SwingerBypass"));
}

void tst_ProgrammingPage::nullableTime()
{
    FormHost form;
    QVERIFY(form.ready());
    ScriptedMessageBoxService boxes;
    RecordSet *partitions = form.host.source.Partition();
    auto *time = qobject_cast<NullableTimeEdit *>(form.page->fieldControl(QStringLiteral("LatchKeyTime")));
    QVERIFY(time);
    // The field must format a time just as the grid columns do, so the expected text comes from
    // the grid's own function.
    QCOMPARE(time->text(), GridColumn::timeText(partitions->value(QStringLiteral("LatchKeyTime"))));
    QVERIFY(time->text().endsWith(QLatin1String("AM")) || time->text().endsWith(QLatin1String("PM")));

    typeInto(time, QStringLiteral("7:30 pm"));
    QVERIFY(form.page->isValid());
    // Only the time of day is compared, since the column yields a date and time. The entry "7:30
    // pm" is stored as 19:30 and shown again in the normal form with "PM".
    QCOMPARE(partitions->value(QStringLiteral("LatchKeyTime")).toDateTime().time(), QTime(19, 30));
    QCOMPARE(time->text(), QStringLiteral("7:30 PM"));

    typeInto(time, QStringLiteral("25:99"));
    QVERIFY(!form.page->isValid());
    // A refused time gives exactly one message and leaves 19:30 in the row.
    QCOMPARE(boxes.texts().size(), 1);
    QCOMPARE(partitions->value(QStringLiteral("LatchKeyTime")).toDateTime().time(), QTime(19, 30));

    typeInto(time, QString());
    // The call above only put the focus in the field; clearing it is the actual edit. An empty
    // field is valid and stores null, not midnight.
    time->clear();
    QVERIFY(form.page->isValid());
    QVERIFY(partitions->value(QStringLiteral("LatchKeyTime")).isNull());
}

void tst_ProgrammingPage::severalPropertiesOfOneControl()
{
    FormHost form;
    QVERIFY(form.ready());
    auto *cadence = qobject_cast<FormTestPage *>(form.page)->cadence();
    RecordSet *system = form.host.source.System();
    QCOMPARE(cadence->byte1(), system->value(QStringLiteral("ProgCadenceByte1")).toInt());
    QCOMPARE(cadence->byte2(), system->value(QStringLiteral("ProgCadenceByte2")).toInt());
    // One control feeds two columns through two properties. After a click both are compared, so a
    // byte written to the wrong column would show up.
    cadence->box(9)->click();
    QCOMPARE(system->value(QStringLiteral("ProgCadenceByte2")).toInt(), cadence->byte2());
    QCOMPARE(system->value(QStringLiteral("ProgCadenceByte1")).toInt(), cadence->byte1());
}

void tst_ProgrammingPage::optionGroupOverACodeColumnWritesItsCodes()
{
    // Unlike a Yes/No column's group, a code column's group writes the
    // chosen option's code.
    FormHost form;
    QVERIFY(form.ready());
    RecordSet *partitions = form.host.source.Partition();
    auto *frame = qobject_cast<OptionFrame *>(form.page->fieldControl(QStringLiteral("HouseCode")));
    QVERIFY(frame);
    // Each option's position in the frame equals its code. Zero is included because it must be
    // stored as a code like the others and not be taken for "no choice".
    for (int code : { 2, 1, 0 }) {
        frame->options().at(code)->click();
        QCOMPARE(partitions->value(QStringLiteral("X10HouseCode1")).toInt(), code);
        QCOMPARE(form.page->fieldValue(QStringLiteral("HouseCode")).toInt(), code);
    }
}

void tst_ProgrammingPage::tabReachesEveryFieldInOrderAndMnemonicsAreUnique()
{
    FormHost form;
    QVERIFY(form.ready());
    // The focus widget of each visible, enabled field, in declaration order.
    QList<QWidget *> expected;
    for (const PageField &field : form.page->fields()) {
        QWidget *target = field.control;
        while (target->focusProxy())
            target = target->focusProxy();
        // A frame stands for several buttons, so its first option represents it in the expected
        // order.
        if (auto *frame = qobject_cast<OptionFrame *>(field.control.data()))
            target = frame->options().first();
        // Hidden and disabled fields are left out because Tab skips them. The test for duplicates
        // matters where several fields share one control, which Tab reaches only once.
        if (field.control->isVisibleTo(form.page) && field.control->isEnabled() && !expected.contains(target)
            && target->focusPolicy() & Qt::TabFocus)
            expected << target;
    }
    // Guards against a form with few usable fields, for which the comparison of the two lists
    // would prove little.
    QVERIFY(expected.size() > 10);
    const QString folder = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        form.host.tab.resize(form.host.tab.sizeHint());
        QVERIFY(form.host.tab.grab().save(folder + QStringLiteral("/form-test-page.png")));
    }
    // An option group takes the focus on its chosen button.
    for (QWidget *w : expected) {
        if (auto *option = qobject_cast<QRadioButton *>(w))
            option->setChecked(true);
    }
    expected.first()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), expected.first());
    QList<QWidget *> reached { QApplication::focusWidget() };
    // Tab wraps round at the end of the window, so the number of presses is limited to 80. Stops
    // that belong to no field are passed over, and only the first visit to a field is recorded.
    for (int i = 0; i < 80 && reached.size() < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (expected.contains(now) && !reached.contains(now))
            reached << now;
    }
    QCOMPARE(reached, expected);

    QStringList mnemonics;
    // Takes the letter after the first ampersand in lower case, so "&Low battery" gives "l" and
    // would clash with any other text using L. An ampersand at the very end is ignored.
    const auto collect = [&mnemonics](const QString &text) {
        const int at = text.indexOf(QLatin1Char('&'));
        if (at >= 0 && at + 1 < text.size())
            mnemonics << text.at(at + 1).toLower();
    };
    for (const QLabel *label : form.page->findChildren<QLabel *>()) {
        collect(label->text());
        // In Qt a label's mnemonic works only through its buddy, so a marked label without one
        // would be a dead shortcut.
        if (label->text().contains(QLatin1Char('&')))
            QVERIFY2(label->buddy(), qPrintable(label->text()));
    }
    // The search covers all descendants, hidden ones included, so letters must also be unique
    // across rows that are never visible together.
    for (const QAbstractButton *button : form.page->findChildren<QAbstractButton *>())
        collect(button->text());
    for (const QGroupBox *box : form.page->findChildren<QGroupBox *>())
        collect(box->title());
    QStringList unique = mnemonics;
    unique.removeDuplicates();
    QVERIFY2(mnemonics.size() == unique.size(), qPrintable(mnemonics.join(QLatin1Char(' '))));
}

QTEST_MAIN(tst_ProgrammingPage)
#include "tst_ProgrammingPage.moc"
