#include "ReportsTestSupport.h"
#include "downloader/reports/ReportCatalog.h"

#include <QSet>
#include <QtTest>
#include <stdexcept>

// The table of reports: one report for every box of the printing form but
// the programmable outputs' text file.
class tst_ReportCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyBoxButTheTextFile();
    void theTextFileBoxHasNoReport();
    void historyTakesTheFilter();
};

void tst_ReportCatalog::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
}

void tst_ReportCatalog::everyBoxButTheTextFile()
{
    QSet<int> boxes;
    QSet<QString> names;
    for (const ReportCatalog::Entry &entry : ReportCatalog::entries()) {
        QVERIFY2(!boxes.contains(entry.box), entry.name);
        boxes.insert(entry.box);
        names.insert(QString::fromLatin1(entry.name));
        QVERIFY(entry.build);
        QCOMPARE(ReportCatalog::find(entry.box), &entry);
    }
    QCOMPARE(names.size(), boxes.size());
    for (int box = 0; box < PrintForm::BoxCount; ++box)
        QCOMPARE(boxes.contains(box), box != PrintForm::ProgrammableOutputs);
    QVERIFY(!ReportCatalog::find(PrintForm::BoxCount));
}

void tst_ReportCatalog::theTextFileBoxHasNoReport()
{
    ReportAccountDatabase db;
    auto ds = db.openDataSource();
    ReportContext context(ds.get());
    QVERIFY_THROWS_EXCEPTION(
        std::invalid_argument, ReportCatalog::build(PrintForm::ProgrammableOutputs, context));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ReportCatalog::build(-1, context));
}

void tst_ReportCatalog::historyTakesTheFilter()
{
    ReportAccountDatabase db;
    auto ds = db.openDataSource();
    ReportContext context(ds.get());
    ReportOptions open;
    open.history.start = QDate(1999, 1, 1);
    open.history.end = QDate(9999, 12, 31);
    const int all = ReportCatalog::build(PrintForm::HistoryBuffer, context, open).table.rowCount();
    QVERIFY(all > 0);
    ReportOptions none = open;
    none.history.end = open.history.start.addDays(1); // strictly between: no day at all
    QCOMPARE(ReportCatalog::build(PrintForm::HistoryBuffer, context, none).table.rowCount(), 0);
}

QTEST_MAIN(tst_ReportCatalog)
#include "tst_ReportCatalog.moc"
