/*
 * Times the server's document and its OPC group layer inside one process: saving, loading, finding
 * an item, parsing port settings and reading items from the cache. The document benchmarks build a
 * Fixture before their loop starts, so home, database and port setup stay out of the figures.
 * Fixture configures each port by writing a settings string to one item and then signalling a
 * client write.
 */
#include "server/core/CDoc.h"
#include "server/core/OpcGroup.h"
#include "server/core/OpcServer.h"
#include "server/core/PortSettings.h"
#include "server/core/TagValueLock.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace
{

// A document with n ports, as a server that has been configured for them.
struct Fixture {
    explicit Fixture(int ports)
        : db(home)
    {
        doc.onNewDocument();
        TagPtr settings = doc.findItem(QStringLiteral("Comm_Ports.Comm_Port_Settings"));
        // The lock is held for setValue() alone; the inner block ends it before onClientWrite()
        // runs.
        for (int i = 1; i <= ports; ++i) {
            {
                TagValueLock lock;
                settings->setValue(
                    QStringLiteral("Communications port = com%1; Initialization String = ATZ").arg(i));
            }
            settings->onClientWrite();
        }
    }
    // The order matters: db is built from home, and doc, declared last, is destroyed first.
    TestHome home;
    TestDatabase db;
    CDoc doc;
};

void BM_SerializeDocument(benchmark::State &state)
{
    Fixture f(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.doc.serialize());
}
BENCHMARK(BM_SerializeDocument)->Arg(1)->Arg(9)->Arg(64);

void BM_LoadDocument(benchmark::State &state)
{
    Fixture f(int(state.range(0)));
    // Serialized once outside the loop, so only load() is timed, each pass loading over the
    // content already there.
    const QByteArray bytes = f.doc.serialize();
    for (auto _ : state)
        f.doc.load(bytes);
}
BENCHMARK(BM_LoadDocument)->Arg(1)->Arg(9)->Arg(64);

void BM_FindItem(benchmark::State &state)
{
    Fixture f(9);
    // Written in a different letter case from the path in Fixture, and naming the last of its nine
    // ports.
    const QString id = QStringLiteral("COMM_PORTS.com9.status");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.doc.findItem(id));
}
BENCHMARK(BM_FindItem);

void BM_PortSettingsApplyFormat(benchmark::State &state)
{
    const QString written
        = QStringLiteral("Communications port = com3;Initialization String=&F&D2S7=150S0=0%C0;"
                         "Dial Suffix=,@#999;DTE to DCE baud rate=115200");
    for (auto _ : state) {
        // A new object each pass, so apply() does not start from the previous pass's values.
        PortSettings s;
        s.apply(written);
        benchmark::DoNotOptimize(s.format());
    }
}
BENCHMARK(BM_PortSettingsApplyFormat);

// A monitor's status window reading its six items from the cache.
void BM_SyncReadSixItems(benchmark::State &state)
{
    Fixture f(1);
    auto server = OpcServer::create();
    auto group
        = server->addGroup(QStringLiteral("com1"), true, 1000, 1, {}, {}, Opc::LocaleSystemDefault).group;
    QList<Opc::ItemDef> defs;
    // The size is taken before the item is appended, so the items are numbered 1 to 6.
    for (const char *item :
        { "Account_Number", "Call_Direction", "Load_Progress", "Status", "Abort_Job", "HangUp_Redial" })
        defs.append(Opc::ItemDef { {}, QStringLiteral("comm_ports.com1.") + QLatin1String(item), true,
            quint32(defs.size() + 1), 0 });
    QList<quint32> handles;
    for (const Opc::ItemResult &r : group->addItems(defs).items)
        handles.append(r.serverHandle);
    for (auto _ : state)
        benchmark::DoNotOptimize(group->read(Opc::SourceCache, handles));
}
BENCHMARK(BM_SyncReadSixItems);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
