#include "controls/datasource/AccountFixture.h"

#include "controls/datasource/KorvelDataSource.h"
#include "controls/inputs/NumberTranslator.h"
#include "controls/inputs/PartitionControl.h"
#include "controls/inputs/TFCheckbox.h"
#include "controls/pages/ProgrammingPage.h"
#include "platform/binding/BindingCollection.h"
#include "platform/db/RecordSet.h"
#include "platform/ui/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {
const QString Number = QStringLiteral("00001234");

// A page made only of rows: system fields in the panel's units, a field
// with a check of its own, an option forbidden by UL 864, and a partition
// field with the partition selector.
class SamplePage : public ProgrammingPage
{
public:
    explicit SamplePage(QWidget *parent = nullptr) : ProgrammingPage(parent)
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
            .field(PageField::system(QStringLiteral("ResponseTime"), QStringLiteral("GeneralInput1ResponseTime"))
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
                           if (value.toInt() >= 2)
                               return true;
                           MessageBoxService::instance()->messageBox(QStringLiteral("At least 2 hours."));
                           return false;
                       }))
            .column()
            .section(QStringLiteral("Partition"))
            .field(PageField::partition(QStringLiteral("Chime"), QStringLiteral("PartitionEnabled"))
                       .label(QStringLiteral("Partition &enabled")));
        bindPageProperty(QStringLiteral("PartitionNumber"), QStringLiteral("Partition"),
                         QStringLiteral("PartitionNumber"));
    }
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

private:
    void focusInto(QWidget *field);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<KorvelDataSource> m_source;
    std::unique_ptr<QWidget> m_host;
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
    m_home = std::make_unique<TestHome>();
    m_db = std::make_unique<TestDatabase>(*m_home, TestDatabase::Content::Schema);
    AccountFixture::create(m_db->connection(), Number);
    m_source = std::make_unique<KorvelDataSource>();
    m_source->setConnection(m_db->connection());
    m_source->setAccountNumber(Number);

    // The editor's order: create, limits, bind per data member, show.
    m_host = std::make_unique<QWidget>();
    m_host->setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(m_host.get());
    m_page = new SamplePage(m_host.get());
    layout->addWidget(m_page);
    m_page->setProperty("partitionMax", m_source->System()->value(QStringLiteral("PartitionCount")));
    m_system = std::make_unique<BindingCollection>();
    m_system->setRecordSet(m_source->dataMember(QStringLiteral("System")));
    m_partition = std::make_unique<BindingCollection>();
    m_partition->setRecordSet(m_source->dataMember(QStringLiteral("Partition")));
    QCOMPARE(m_page->bindPage(nullptr, m_partition.get(), m_system.get()), 6);
    QCOMPARE(m_system->count(), 4);
    connect(m_page, &ProgrammingPage::partitionChange, m_source.get(),
            [this](int n) { m_source->SelectPartition(quint8(n)); });
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    m_host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
}

void tst_ProgrammingPage::cleanup()
{
    m_partition.reset();
    m_system.reset();
    m_host.reset();
    m_source.reset();
    m_db.reset();
    m_home.reset();
}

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
    QCOMPARE(m_page->number(QStringLiteral("BatteryLow"))->value(), stored);
    focusInto(m_page->fieldControl(QStringLiteral("BatteryLow")));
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
    QTest::keyClicks(battery->textBox(), QStringLiteral("11.8"));
    // Typed, not left: the row does not have it yet.
    QVERIFY(m_source->System()->value(QStringLiteral("BatteryThresholdLow")).toInt() != 200
            || m_source->System()->status() == RecordSet::RowStatus::Unmodified);
    QVERIFY(m_page->isValid());
    QCOMPARE(m_source->System()->value(QStringLiteral("BatteryThresholdLow")).toInt(), 200);
    QVERIFY(!m_page->isAncestorOf(QApplication::focusWidget()));

    m_source->Update();
    QCOMPARE(m_db->connection()
                 .scalar(QStringLiteral("SELECT \"BatteryThresholdLow\" FROM \"tblSystem\" WHERE \"AccountId\" = ?"),
                         {m_source->accountId()})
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
    QVERIFY(!phone->QWidget::isEnabled());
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
    m_page->selector->editBox()->setText(QStringLiteral("2"));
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
    qobject_cast<TFCheckbox *>(m_page->fieldControl(QStringLiteral("Chime")))->checkBox()->click();
    QCOMPARE(partitions->value(QStringLiteral("PartitionNumber")).toInt(), 1);
    QCOMPARE(partitions->status(), RecordSet::RowStatus::Modified);
}

QTEST_MAIN(tst_ProgrammingPage)
#include "tst_ProgrammingPage.moc"
