// The account reports of an account with every tblSystem limit at its
// highest (1,000 zones, 1,000 history events, every event mask row): each
// report built from a fresh data source of the account, paginated and
// written as PDF, one benchmark per printing-form box, and all of them in
// one run (the goal: within 2 s). The programmable-output text file is
// written the same way. The dialect is KORVEL_TEST_DIALECT's.

#include "BenchmarkRuns.h"
#include "DatabaseBenchmarkMain.h"
#include "MaximalAccountDatabase.h"
#include "controls/datasource/AccountFixture.h"
#include "controls/datasource/KorvelDataSource.h"
#include "downloader/reports/PrintForm.h"
#include "downloader/reports/ProgrammableOutputReport.h"
#include "downloader/reports/ReportContext.h"
#include "platform/ui/ReportOutput.h"
#include "platform/ui/ReportPages.h"
#include "support/ScriptedMessageBoxService.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace
{

struct Fixture : MaximalAccountDatabase {
    QTemporaryDir output;
    // A box the reports show is answered with its default button rather
    // than wait for an operator who is not there, and fails the benchmark:
    // it measured a report that did not come out as the operator's would.
    ScriptedMessageBoxService boxes;
};

std::unique_ptr<Fixture> theFixture; // made in main(), under the application object

// The printing form of the account, as the account manager opens it.
std::unique_ptr<PrintForm> openForm(KorvelDataSource &given)
{
    given.setAccountNumber(MaximalAccountDatabase::Number);
    given.setConnection(theFixture->database.connection());
    auto form = std::make_unique<PrintForm>();
    form->setDataSource(&given);
    return form;
}

void failOnBox(benchmark::State &state)
{
    if (theFixture->boxes.texts().isEmpty())
        return;
    qWarning("%s", qPrintable(theFixture->boxes.texts().join(u'\n')));
    state.SkipWithError("a message box was shown");
}

int writeReport(PrintForm &form, int box)
{
    const BuiltReport report = form.buildReport(box);
    const ReportPages pages = ReportPages::paginate(report.layout, report.table);
    const QString error = ReportOutput::writePdf(
        pages, theFixture->output.filePath(QStringLiteral("%1.pdf").arg(box)), report.layout.caption);
    if (!error.isEmpty())
        qFatal("%s", qPrintable(error));
    return pages.pageCount();
}

void BM_Report(benchmark::State &state)
{
    const int box = int(state.range(0));
    int pages = 0;
    for (auto _ : state) {
        KorvelDataSource given;
        auto form = openForm(given);
        pages = writeReport(*form, box);
    }
    state.counters["pages"] = pages;
    failOnBox(state);
}

void BM_ProgrammableOutputText(benchmark::State &state)
{
    const QString path = theFixture->output.filePath(QStringLiteral("ReportTemp.txt"));
    for (auto _ : state) {
        KorvelDataSource given;
        auto form = openForm(given);
        ReportContext context(form->dataSource());
        ProgrammableOutputReport::emptyFile(path);
        if (!ProgrammableOutputReport::write(context, path).isEmpty())
            qFatal("the text report failed");
    }
    failOnBox(state);
}

void BM_AllReports(benchmark::State &state)
{
    int pages = 0;
    for (auto _ : state) {
        KorvelDataSource given;
        auto form = openForm(given);
        pages = 0;
        for (int box = 0; box < PrintForm::BoxCount; ++box) {
            if (box != PrintForm::ProgrammableOutputs)
                pages += writeReport(*form, box);
        }
        ReportContext context(form->dataSource());
        ProgrammableOutputReport::write(
            context, theFixture->output.filePath(QStringLiteral("ReportTemp.txt")));
    }
    state.counters["pages"] = pages;
    failOnBox(state);
}

} // namespace

BENCHMARK(BM_Report)
    ->ArgName("box")
    ->DenseRange(0, 10)
    ->DenseRange(12, 18)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchmarkRuns::times(3));
BENCHMARK(BM_ProgrammableOutputText)->Unit(benchmark::kMillisecond)->Iterations(BenchmarkRuns::times(3));
BENCHMARK(BM_AllReports)->Unit(benchmark::kMillisecond)->Iterations(BenchmarkRuns::times(2));

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runDatabaseBenchmarks(argc, argv, theFixture);
}
