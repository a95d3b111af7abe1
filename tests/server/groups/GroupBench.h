#pragma once

#include "GroupTestAccount.h"
#include "PanelCall.h"
#include "TestBytes.h"
#include "server/groups/DataGroup.h"
#include "support/TestDatabase.h"
#include "support/TestHome.h"

// One data group on its own against a real database: the context a group
// transfer would attach, reply records made from bytes, and the queued
// statements run as the database step runs them.
class GroupBench
{
public:
    GroupBench()
        : m_db(m_home, TestDatabase::Content::Schema)
    {
    }

    DbConnection &db() { return m_db.connection(); }
    PanelLimits limits;
    QueuedSqlList queue;
    CapturedLog log;

    void attach(DataGroup &group, qint32 accountId, int bufferSize = 8192)
    {
        DataGroupContext context;
        context.connection = m_db.connection();
        context.accountId = quint32(accountId);
        context.limits = &limits;
        context.queuedSql = &queue;
        context.replyLimit = bufferSize;
        context.requestLimit = bufferSize;
        context.portName = QStringLiteral("com1");
        group.Attach(context);
    }

    // A reply element as the splitter hands it to the group.
    static UploadRecord record(uint8_t first, uint8_t id, const QByteArray &index, const QByteArray &data)
    {
        UploadRecord r;
        r.first = first;
        r.id = id;
        for (qsizetype i = 0; i < index.size() && i < UploadRecord::kMaxIndex; ++i)
            r.index[size_t(i)] = uint8_t(index.at(i));
        for (qsizetype i = 0; i < data.size() && i < UploadRecord::kMaxData; ++i)
            r.data[size_t(i)] = uint8_t(data.at(i));
        r.length = int(data.size());
        return r;
    }

    // Runs the queued statements in one transaction and empties the queue.
    void write()
    {
        DbTransaction transaction(db());
        for (const QueuedStatement &s : std::as_const(queue))
            db().exec(s.sql, s.values);
        transaction.commit();
        queue.clear();
    }

    // The items of every body, each from its head to the next head.
    static QByteArray joined(const BatchList &batches)
    {
        QByteArray all;
        for (const QByteArray &b : batches)
            all += b;
        return all;
    }

private:
    TestHome m_home;
    TestDatabase m_db;
};
