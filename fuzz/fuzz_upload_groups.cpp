// The upload decoding of every data group from a panel's reply body. The
// first byte picks the step of the group list and the transfer variant, the
// next sixteen the panel's counts; the groups build their requests against a
// real account, then read the rest as the reply body, split into records as
// the transfer splits it. Whatever they queue must be statements a
// database can bind: one value per "?".
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "schema/Schema.h"
#include "server/groups/GroupCatalog.h"
#include "server/groups/ReplySplitter.h"
#include "server/link/PortLog.h"

#include <QDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

// Log rows of the groups are not what is tested.
class QuietLog : public PortLog
{
public:
    void log(quint32, const QString &, const QString &) override { }
    bool flush(int) override { return true; }
};

struct Account {
    DbConnection connection;
    quint32 id = 601;

    Account()
    {
        static QByteArray folder = QDir::tempPath().toLocal8Bit() + "/korvel-fuzz-groups-XXXXXX";
        if (!::mkdtemp(folder.data()))
            std::abort();
        std::atexit([] { QDir(QString::fromLocal8Bit(folder)).removeRecursively(); });
        ConnectionInfo info;
        info.dialect = Dialect::SQLite;
        info.databasePath = QString::fromLocal8Bit(folder) + QStringLiteral("/panels.db");
        connection = DbConnection::open(info);
        Schema::createTables(connection);
        connection.exec(
            QStringLiteral(R"(INSERT INTO "tblCustomer" ("AccountId", "DownloaderAccountNumber", )"
                           R"("PanelType", "PanelRevision") VALUES (601, '00000601', 13, 6))"));
        connection.exec(
            QStringLiteral(R"(INSERT INTO "tblSystem" ("AccountId", "AccessCodeLength") VALUES (601, 4))"));
        static QuietLog log;
        PortLog::setInstance(&log);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Account account;
    static const QList<GroupListStep> steps = GroupCatalog::steps();
    if (size < 17)
        return 0;
    const int pick = data[0];
    const GroupListStep &step = steps.at(pick % steps.size());
    const auto variant = TransferVariant((pick / steps.size()) % 3);
    PanelLimits limits;
    for (size_t i = 0; i < limits.words.size(); ++i)
        limits.words[i] = quint16(data[1 + i] % 24);
    const QByteArray body(reinterpret_cast<const char *>(data + 17), qsizetype(size - 17));

    GroupVector groups = step.make(variant, GroupTransfer::Upload);
    QueuedSqlList queue;
    DataGroupContext context;
    context.connection = account.connection;
    context.accountId = account.id;
    context.limits = &limits;
    context.queuedSql = &queue;
    context.replyLimit = 240;
    context.requestLimit = 240;
    context.portName = QStringLiteral("com1");
    for (const DataGroupPtr &group : groups) {
        group->Attach(context);
        BatchList batches;
        group->BuildUploadRequests(batches);
    }

    std::vector<UploadRecord> records;
    ReplySplitter::split(body, [&](const UploadRecord &record) {
        records.push_back(record);
        return true;
    });
    if (!records.empty()) {
        for (const DataGroupPtr &group : groups)
            group->ParseReplies(records.data(), int(records.size()));
    }
    for (const QueuedStatement &statement : queue)
        check(statement.sql.count(QLatin1Char('?')) == statement.values.size(), "one value per parameter");
    return 0;
}
