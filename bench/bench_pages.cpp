// The page framework's own cost: the first show of a page as the account
// editor does it (create by ProgID, limits, bindPage, DataSource, show, one
// round of events) for the Authority levels page and the test form page,
// on the largest account the panels hold, with the account's record sets
// opened by the show (cold) or already open (warm); and one partition
// switch of a bound form page. The dialect is KORVEL_TEST_DIALECT's.

#include "BenchmarkRuns.h"
#include "DatabaseBenchmarkMain.h"
#include "MaximalAccountDatabase.h"
#include "controls/KorvelV1.h"
#include "controls/datasource/AccountFixture.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/FormTestPage.h"
#include "controls/pages/ProgrammingPage.h"
#include "controls/pages/outputs/KorvelOutputMain.h"
#include "controls/pages/zones/KorvelAccessCode.h"
#include "platform/binding/BindingCollection.h"
#include "platform/objects/ObjectRegistry.h"
#include "platform/ui/RecordSetGridView.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <memory>

namespace
{

const QStringList Pages { QStringLiteral("KorvelActiveX.KorvelAuthorityLevels"),
    QStringLiteral("KorvelActiveX.FormTestPage") };

using Fixture = MaximalAccountDatabase;

std::unique_ptr<Fixture> theFixture;

// The editor's side of one account: its data source and three collections.
struct Account {
    Account()
    {
        source.setConnection(theFixture->database.connection());
        source.setAccountNumber(MaximalAccountDatabase::Number);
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

// The editor's tab that a page is shown in, shown at the given size (or at
// the size its layout gives it).
struct ShownTab : QWidget {
    explicit ShownTab(QSize size = QSize(1000, 700))
    {
        new QVBoxLayout(this);
        if (size.isValid())
            resize(size);
        show();
    }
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
    ShownTab tab;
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
    ->Repetitions(BenchmarkRuns::times(5))
    ->ReportAggregatesOnly(true);

void BM_PartitionSwitch(benchmark::State &state)
{
    ShownTab tab { QSize() };
    Account account;
    account.openMembers();
    showPage(account, &tab, Pages.at(1));
    quint8 next = 2;
    for (auto _ : state) {
        account.source.SelectPartition(next);
        next = next == 8 ? 1 : next + 1;
    }
}
BENCHMARK(BM_PartitionSwitch)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(BenchmarkRuns::times(5))
    ->ReportAggregatesOnly(true);

// The programmable outputs page on the largest account (255 statements, 2,040
// condition rows): its first show, cold or with the record sets open, and
// one header click with the repaint it causes. Every condition cell reads
// the statement-to-types lookup, built once per change of the conditions.
KorvelOutputMain *showOutputPage(Account &account, QWidget *tab)
{
    auto *page = qobject_cast<KorvelOutputMain *>(
        ObjectRegistry::instance().create(QStringLiteral("KorvelActiveX.KorvelOutputMain"), tab));
    tab->layout()->addWidget(page);
    page->setDataSource(&account.source);
    page->show();
    QCoreApplication::processEvents();
    return page;
}

// range(0): 1 when the record sets are already open.
void BM_OutputPageFirstShow(benchmark::State &state)
{
    const bool warm = state.range(0) == 1;
    ShownTab tab;
    std::unique_ptr<Account> account;
    if (warm) {
        account = std::make_unique<Account>();
        account->source.OutputStatement();
        account->source.OutputCondition();
        account->source.BusModules();
    }
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            account.reset();
            account = std::make_unique<Account>();
            state.ResumeTiming();
        }
        KorvelOutputMain *page = showOutputPage(*account, &tab);
        state.PauseTiming();
        delete page;
        state.ResumeTiming();
    }
    state.SetLabel(warm ? "KorvelOutputMain warm" : "KorvelOutputMain cold");
}
BENCHMARK(BM_OutputPageFirstShow)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchmarkRuns::times(5))
    ->ReportAggregatesOnly(true);

// range(0): the column clicked, 2 ("Cond. 1", sorts by number) or 10 ("Notes").
void BM_OutputPageHeaderSort(benchmark::State &state)
{
    ShownTab tab;
    Account account;
    KorvelOutputMain *page = showOutputPage(account, &tab);
    const int column = int(state.range(0));
    for (auto _ : state) {
        page->grid()->sortByHeader(column);
        page->grid()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    state.SetLabel(column == 2 ? "Cond. 1" : "Notes");
}
BENCHMARK(BM_OutputPageHeaderSort)
    ->Arg(2)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchmarkRuns::times(5))
    ->ReportAggregatesOnly(true);

} // namespace

// The zone pages on the largest account (1,000 zones, 1,000 codes, 1,872
// mask rows), record sets already open: the first show, then one header
// click that sorts the page's main grid by another column.
const QStringList ZonePages { QStringLiteral("KorvelActiveX.KorvelSensors"),
    QStringLiteral("KorvelActiveX.KorvelAccessCode"), QStringLiteral("KorvelActiveX.KorvelEventMask") };

RecordSetGridView *mainGrid(ProgrammingPage *page)
{
    // The event-mask page commits its alarm priorities first; its main grid is the reporting mask.
    const auto grids = page->grids();
    return grids.size() > 1 ? grids.at(1) : grids.value(0);
}

void BM_ZonePageFirstShow(benchmark::State &state)
{
    const QString progId = ZonePages.at(int(state.range(0)));
    ScriptedMessageBoxService boxes;
    ShownTab tab;
    Account account;
    account.openMembers();
    account.source.Sensor();
    account.source.AccessCode();
    account.source.EventReportingMask();
    account.source.EventAlarmPriorityMask();
    for (auto _ : state) {
        ProgrammingPage *page = showPage(account, &tab, progId);
        state.PauseTiming();
        delete page;
        state.ResumeTiming();
    }
    state.SetLabel(progId.section(QLatin1Char('.'), 1).toStdString());
}
BENCHMARK(BM_ZonePageFirstShow)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchmarkRuns::times(5))
    ->ReportAggregatesOnly(true);

void BM_ZonePageHeaderSort(benchmark::State &state)
{
    const QString progId = ZonePages.at(int(state.range(0)));
    ScriptedMessageBoxService boxes;
    ShownTab tab;
    Account account;
    account.openMembers();
    ProgrammingPage *page = showPage(account, &tab, progId);
    RecordSetGridView *grid = mainGrid(page);
    // Alternates between a data column's two directions.
    for (auto _ : state) {
        grid->sortByHeader(2);
        QCoreApplication::processEvents();
    }
    state.SetLabel(progId.section(QLatin1Char('.'), 1).toStdString());
    delete page;
}
BENCHMARK(BM_ZonePageHeaderSort)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchmarkRuns::times(5))
    ->ReportAggregatesOnly(true);

// Validate over the account's 1,000 codes, every one of the right length
// and none a duplicate, so both checks visit every code.
void BM_AccessCodeValidate(benchmark::State &state)
{
    ScriptedMessageBoxService boxes;
    ShownTab tab { QSize() };
    Account account;
    account.openMembers();
    RecordSet *codes = account.source.AccessCode();
    const int length = account.source.System()->value(QStringLiteral("AccessCodeLength")).toInt();
    int n = 0;
    for (codes->moveFirst(); !codes->isEOF(); codes->moveNext(), ++n)
        codes->setValue(
            QStringLiteral("CodeDigits"), QStringLiteral("%1").arg(n, length, 10, QLatin1Char('0')));
    auto *page = qobject_cast<KorvelAccessCode *>(
        showPage(account, &tab, QStringLiteral("KorvelActiveX.KorvelAccessCode")));
    bool valid = false;
    for (auto _ : state)
        valid = page->Validate();
    if (!valid || !boxes.texts().isEmpty())
        state.SkipWithError("the codes did not pass the checks");
    state.SetLabel(QStringLiteral("%1 codes").arg(n).toStdString());
    delete page;
}
BENCHMARK(BM_AccessCodeValidate)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchmarkRuns::times(5))
    ->ReportAggregatesOnly(true);

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    KorvelV1::registerClasses();
    // The test page registers itself when its library loads.
    if (qstrcmp(FormTestPage::staticMetaObject.className(), "FormTestPage") != 0)
        return 1;
    return runDatabaseBenchmarks(argc, argv, theFixture);
}
