// Group work per panel call without the line: splitting reply bodies into
// records, turning a full zone upload into statements, and building the zone
// writes of the largest panel.
#include "server/groups/ReplySplitter.h"
#include "server/groups/SensorGroup16.h"
#include "server/groups/SystemGroup16.h"

#include <benchmark/benchmark.h>

namespace
{
// Zone records and texts of zones first..last as the panel answers them.
QByteArray zoneReplies(int first, int last)
{
    QByteArray body;
    for (int n = first; n <= last; ++n) {
        // The explicit length 3 is needed because the literal ends in a zero byte, which a plain C
        // string constructor would drop. The zone number follows low byte first, so zone 300
        // becomes 0x2C 0x01, then the count of the data bytes.
        body += QByteArray("\x2F\x01\x00", 3) + char(n & 0xFF) + char(n >> 8) + char(17);
        for (int i = 0; i < 17; ++i)
            body += char(n + i);
        body
            += QByteArray("\x31\x01\x00", 3) + char(n & 0xFF) + char(n >> 8) + char(16) + QByteArray(16, 'A');
    }
    return body;
}
} // namespace

// Each zone gives two records, of 23 and 22 bytes, so argument 10 splits 450 bytes into 20 records
// and argument 200 splits 9,000 bytes into 400.
static void BM_SplitReplyBody(benchmark::State &state)
{
    const QByteArray body = zoneReplies(1, int(state.range(0)));
    for (auto _ : state) {
        int records = 0;
        ReplySplitter::split(body, [&](const UploadRecord &) {
            ++records;
            return true;
        });
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_SplitReplyBody)->Arg(10)->Arg(200);

static void BM_ParseZoneUpload(benchmark::State &state)
{
    const QByteArray body = zoneReplies(1, 1000);
    std::vector<UploadRecord> records;
    // Splitting happens once, before the loop, so that only parsing is timed.
    ReplySplitter::split(body, [&](const UploadRecord &r) {
        records.push_back(r);
        return true;
    });
    for (auto _ : state) {
        // A new queue each round keeps statements from piling up. It is declared before the group,
        // so it is destroyed after the group that was given its address.
        QueuedSqlList queue;
        SensorGroup16 group;
        DataGroupContext context;
        context.accountId = 1;
        context.queuedSql = &queue;
        group.Attach(context);
        group.ParseReplies(records.data(), int(records.size()));
        benchmark::DoNotOptimize(queue.size());
    }
    // Counts zones, not records: the 1,000 zones arrive as 2,000 records.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ParseZoneUpload);

static void BM_BuildSystemUploadRequests(benchmark::State &state)
{
    for (auto _ : state) {
        QueuedSqlList queue;
        SystemGroup16 group;
        DataGroupContext context;
        context.queuedSql = &queue;
        // Both limits get the same argument, so the two runs compare small and large batches.
        context.replyLimit = int(state.range(0));
        context.requestLimit = int(state.range(0));
        group.Attach(context);
        BatchList batches;
        group.BuildUploadRequests(batches);
        benchmark::DoNotOptimize(batches.size());
    }
}
BENCHMARK(BM_BuildSystemUploadRequests)->Arg(64)->Arg(8192);

BENCHMARK_MAIN();
