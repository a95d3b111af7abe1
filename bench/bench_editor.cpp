// The account editor on the largest account the panels hold: opening the
// window with its first page, the first show of each page as the editor
// does it (create, limits, bindings, DataSource, show, one round of
// events), and a save after one edit on each page. Beside bench_datasource,
// which measures the data source's own opening and saving. The dialect is
// KORVEL_TEST_DIALECT's (SQLite by default).

#include "BenchmarkRuns.h"
#include "DatabaseBenchmarkMain.h"
#include "MaximalAccountDatabase.h"
#include "controls/KorvelV1.h"
#include "controls/datasource/AccountFixture.h"
#include "controls/datasource/KorvelDataSource.h"
#include "controls/pages/ProgrammingPage.h"
#include "downloader/accounts/Customer.h"
#include "downloader/editor/EditorPageTable.h"
#include "downloader/editor/frmKorvelAccountEdit.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestHome.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace
{

struct Fixture : MaximalAccountDatabase {
    ScriptedMessageBoxService boxes;
};

std::unique_ptr<Fixture> theFixture;

// The editor as the account manager opens it (for editing, without the lock
// row, which is the account manager's business).
std::unique_ptr<frmKorvelAccountEdit> openEditor()
{
    auto customer = std::make_unique<Customer>();
    customer->setConnection(theFixture->database.connection());
    customer->OpenCustomer(MaximalAccountDatabase::Number, false);
    auto editor = std::make_unique<frmKorvelAccountEdit>();
    editor->setCustomer(std::move(customer));
    editor->setPanelRev(6);
    editor->setPanelType(25);
    editor->setViewOnly(false);
    editor->resize(1000, 700);
    editor->load();
    editor->show();
    QCoreApplication::processEvents();
    return editor;
}

QStringList pageKeys()
{
    QStringList keys;
    for (const EditorPage &p : EditorPageTable::pages()) {
        // The customer page comes with the window (BM_OpenWithFirstPage).
        if (!p.tabHidden && EditorPageTable::isAvailable(p) && p.key != QLatin1String("customer"))
            keys << p.key;
    }
    return keys;
}

void BM_OpenWithFirstPage(benchmark::State &state)
{
    for (auto _ : state) {
        auto editor = openEditor();
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
// One window per repetition: the median of 5 first opens.
BENCHMARK(BM_OpenWithFirstPage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchmarkRuns::times(1))
    ->Repetitions(BenchmarkRuns::times(5))
    ->ReportAggregatesOnly(true);

// The first show of one page, the window already open with its first page.
void firstShow(benchmark::State &state, const QString &key)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = openEditor();
        state.ResumeTiming();
        editor->showPage(key);
        QCoreApplication::processEvents();
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}

// One edit on each page, then the save; the edits alternate between two
// values so that every save writes.
void BM_SaveAfterOneEditPerPage(benchmark::State &state)
{
    auto editor = openEditor();
    const QStringList keys = pageKeys();
    for (const QString &key : keys)
        editor->showPage(key);
    if (keys.isEmpty())
        state.SkipWithError("no pages");
    const struct {
        const char *key;
        const char *property;
        int low;
    } edits[] = { { "PartitionAlarms", "SirenTimeOut", 10 },
        { "PartitionReporting", "PanicAlarmReportDelay", 20 },
        { "PartitionArming", "StandardEntryDelay", 30 }, { "PartitionSensors", "SensorTestTimeOut", 40 } };
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        if (ProgrammingPage *customer = editor->page(QStringLiteral("customer")))
            customer->setFieldValue(QStringLiteral("City"), QStringLiteral("City %1").arg(round % 2));
        if (ProgrammingPage *general = editor->page(QStringLiteral("PartGeneralInfo")))
            general->setFieldValue(QStringLiteral("RedirectTime"), 5 + round % 2);
        for (const auto &e : edits) {
            if (ProgrammingPage *page = editor->page(QString::fromLatin1(e.key)))
                page->setFieldValue(QString::fromLatin1(e.property), e.low + round % 2);
        }
        state.ResumeTiming();
        if (editor->applyChanges() != frmKorvelAccountEdit::Saved)
            state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_SaveAfterOneEditPerPage)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchmarkRuns::times(1))
    ->Repetitions(BenchmarkRuns::times(5))
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QApplication app(argc, argv);
    KorvelV1::registerClasses();
    // One benchmark per page that is there.
    for (const QString &key : pageKeys()) {
        benchmark::RegisterBenchmark(("BM_FirstShow/" + key).toStdString().c_str(),
            [key](benchmark::State &state) { firstShow(state, key); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(BenchmarkRuns::times(1))
            ->Repetitions(BenchmarkRuns::times(5))
            ->ReportAggregatesOnly(true);
    }
    return runDatabaseBenchmarks(argc, argv, theFixture);
}
