// The page framework's own cost: the first show of a page as the account
// editor does it (create by ProgID, limits, bindPage, DataSource, show, one
// round of events) for the Authority levels page and the test form page,
// on the largest account the panels hold, with the account's record sets
// opened by the show (cold) or already open (warm); and one partition
// switch of a bound form page. The dialect is KORVEL_TEST_DIALECT's.

#include "DatabaseBenchmarkMain.h"
#include "controls/KorvelV1.h"
#include "controls/datasource/AccountFixture.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/FormTestPage.h"
#include "controls/pages/ProgrammingPage.h"
#include "platform/binding/BindingCollection.h"
#include "platform/objects/ObjectRegistry.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <memory>

namespace
{

const QString Number = QStringLiteral("00001234");
const QStringList Pages { QStringLiteral("KorvelActiveX.KorvelAuthorityLevels"),
    QStringLiteral("KorvelActiveX.FormTestPage") };

struct Fixture {
    Fixture()
        : database(home, TestDatabase::Content::Schema)
    {
        AccountFixture::create(database.connection(), Number, AccountFixture::maximal());
    }
    TestHome home;
    TestDatabase database;
};

std::unique_ptr<Fixture> theFixture;

// The editor's side of one account: its data source and three collections.
struct Account {
    Account()
    {
        source.setConnection(theFixture->database.connection());
        source.setAccountNumber(Number);
    }
    void openMembers()
    {
        customer.setRecordSet(source.dataMember(QStringLiteral("Customer")));
        system.setRecordSet(source.dataMember(QStringLiteral("System")));
        partition.setRecordSet(source.dataMember(QStringLiteral("Partition")));
    }
    KorvelDataSource source;
    BindingCollection customer;
    BindingCollection system;
    BindingCollection partition;
};

ProgrammingPage *showPage(Account &account, QWidget *tab, const QString &progId)
{
    auto *page = qobject_cast<ProgrammingPage *>(ObjectRegistry::instance().create(progId, tab));
    tab->layout()->addWidget(page);
    RecordSet *system = account.source.System();
    page->setSensorMax(system->value(QStringLiteral("SensorCount")).toInt());
    page->setPartitionMax(system->value(QStringLiteral("PartitionCount")).toInt());
    page->setPanelRev(6);
    page->bindPage(&account.customer, &account.partition, &account.system);
    page->setDataSource(&account.source);
    page->show();
    QCoreApplication::processEvents();
    return page;
}

// range(0): the page; range(1): 1 when the record sets are already open.
void BM_FirstShow(benchmark::State &state)
{
    const QString progId = Pages.at(int(state.range(0)));
    const bool warm = state.range(1) == 1;
    QWidget tab;
    new QVBoxLayout(&tab);
    tab.resize(1000, 700);
    tab.show();
    std::unique_ptr<Account> account;
    if (warm) {
        account = std::make_unique<Account>();
        account->openMembers();
        account->source.ProgrammableAuthorityLevel();
    }
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            account.reset();
            account = std::make_unique<Account>();
            state.ResumeTiming();
            account->openMembers();
        }
        ProgrammingPage *page = showPage(*account, &tab, progId);
        state.PauseTiming();
        delete page;
        state.ResumeTiming();
    }
    state.SetLabel(
        (progId.section(QLatin1Char('.'), 1) + (warm ? QStringLiteral(" warm") : QStringLiteral(" cold")))
            .toStdString());
}
BENCHMARK(BM_FirstShow)
    ->ArgsProduct({ { 0, 1 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_PartitionSwitch(benchmark::State &state)
{
    QWidget tab;
    new QVBoxLayout(&tab);
    tab.show();
    Account account;
    account.openMembers();
    showPage(account, &tab, Pages.at(1));
    quint8 next = 2;
    for (auto _ : state) {
        account.source.SelectPartition(next);
        next = next == 8 ? 1 : next + 1;
    }
}
BENCHMARK(BM_PartitionSwitch)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    KorvelV1::registerClasses();
    // The test page registers itself when its library loads.
    if (qstrcmp(FormTestPage::staticMetaObject.className(), "FormTestPage") != 0)
        return 1;
    return runDatabaseBenchmarks(argc, argv, theFixture);
}
