#include "OutputGroup.h"

#include "BatchBuilder.h"
#include "KeyWalk.h"
#include "RowValues.h"
#include "platform/db/RecordSet.h"

namespace
{
const QString kStatements = QStringLiteral("tblOutputStatement");
const QString kConditionsTable = QStringLiteral("tblOutputConditions");
const QString kNumber = QStringLiteral("OutputStatementNumber");
const QString kCondition = QStringLiteral("ConditionNumber");
const QString kMapping = QStringLiteral("OutputMappingByte%1");
const QString kConditionByte = QStringLiteral("ConditionByte%1");

QByteArray head(int number)
{
    return QByteArray()
        .append(char(0x2F))
        .append(char(0x07))
        .append(char(0))
        .append(char(number & 0xFF))
        .append(char((number >> 8) & 0xFF));
}
} // namespace

bool OutputGroup::BuildUploadRequests(BatchList &batches)
{
    if (!connection().isOpen()) {
        Log(QStringLiteral("Error in Opening tblOutputStatement Table in Database"));
        return false;
    }
    if (!m_statementNotes.load(connection(), kStatements, { kNumber }, accountId())
        || !m_conditionNotes.load(connection(), kConditionsTable, { kNumber, kCondition }, accountId())) {
        Log(QStringLiteral("Error in Opening tblOutputStatement or tblOutputCondition Table in Database"));
        return false;
    }
    queue(SqlStatements::deleteAccountRows(kStatements, accountId()));
    queue(SqlStatements::deleteAccountRows(kConditionsTable, accountId()));
    BatchBuilder builder(batches, BatchBuilder::Reads, replyLimit(), requestLimit());
    const int statements = limit(PanelLimits::OutputStatements);
    for (int n = 1; n <= statements; ++n)
        builder.add(head(n), ReplyLength(0x2F, 7));
    builder.finish();
    return true;
}

bool OutputGroup::ParseReplies(const UploadRecord *records, int count)
{
    for (int k = 0; k < count; ++k) {
        const UploadRecord &r = records[k];
        if (r.length == 0)
            continue;
        if (r.length < kRecordLength) {
            Log(QStringLiteral("Panel returned incorrect data length for Output Group."));
            return false;
        }
        const int n = r.index16();
        const uint8_t response = r.data[1];
        SqlStatements::Assignments statement { { QStringLiteral("AccountId"), qint64(accountId()) },
            { kNumber, n }, { QStringLiteral("Operator"), int(r.data[0]) },
            { QStringLiteral("Response"), response & 0x3F },
            { QStringLiteral("Delayed"), (response >> 7) & 1 },
            { QStringLiteral("Toggle"), (response >> 6) & 1 } };
        for (int i = 0; i < 5; ++i)
            statement.append({ kMapping.arg(i + 1), int(r.data[size_t(66 + i)]) });
        const QString notes = m_statementNotes.find({ n });
        if (!notes.isEmpty())
            statement.append({ QStringLiteral("Notes"), notes });
        queue(SqlStatements::insert(kStatements, statement));

        for (int c = 1; c <= kConditions; ++c) {
            const size_t at = size_t(2 + 8 * (c - 1));
            const uint8_t header = r.data[at];
            // A header of 255 is a condition never programmed: type 127, not inverted.
            SqlStatements::Assignments condition { { QStringLiteral("AccountId"), qint64(accountId()) },
                { kNumber, n }, { kCondition, c },
                { QStringLiteral("Inverted"), header == 0xFF ? 0 : header >> 7 },
                { QStringLiteral("ConditionType"), header & 0x7F } };
            for (int b = 2; b <= 8; ++b)
                condition.append({ kConditionByte.arg(b), int(r.data[at + size_t(b - 1)]) });
            const QString conditionNotes = m_conditionNotes.find({ n, c });
            if (!conditionNotes.isEmpty())
                condition.append({ QStringLiteral("Notes"), conditionNotes });
            queue(SqlStatements::insert(kConditionsTable, condition));
        }
    }
    return true;
}

bool OutputGroup::BuildDownload(BatchList &batches)
{
    auto statements
        = openAccountRows(kStatements, EmptyRows::Allowed, { QStringLiteral("AccountId"), kNumber });
    if (!statements)
        return false;
    auto conditions = openAccountRows(
        kConditionsTable, EmptyRows::Allowed, { QStringLiteral("AccountId"), kNumber, kCondition });
    if (!conditions)
        return false;
    KeyWalk walk(*statements, { kNumber });
    BatchBuilder builder(batches, BatchBuilder::Writes, replyLimit(), requestLimit());
    const int count = limit(PanelLimits::OutputStatements);
    for (int n = 1; n <= count; ++n) {
        QByteArray item = head(n);
        if (!walk.seek({ n })) {
            builder.add(item.append(char(0)));
            continue;
        }
        int response = RowValues::number(*statements, QStringLiteral("Response")) & 0x3F;
        response |= RowValues::flag(*statements, QStringLiteral("Delayed")) ? 0x80 : 0;
        response |= RowValues::flag(*statements, QStringLiteral("Toggle")) ? 0x40 : 0;
        item.append(char(kRecordLength))
            .append(char(RowValues::flag(*statements, QStringLiteral("Operator")) ? 1 : 0))
            .append(char(response));
        // The conditions of statements no slot has are passed over; the
        // statement's own must be exactly its eight, in order.
        while (!conditions->isEOF() && RowValues::number(*conditions, kNumber) < n)
            conditions->moveNext();
        for (int c = 1; c <= kConditions; ++c) {
            if (conditions->isEOF() || RowValues::number(*conditions, kNumber) != n
                || RowValues::number(*conditions, kCondition) != c)
                return false;
            const int type = RowValues::number(*conditions, QStringLiteral("ConditionType")) & 0x7F;
            item.append(char(type | (RowValues::flag(*conditions, QStringLiteral("Inverted")) ? 0x80 : 0)));
            for (int b = 2; b <= 8; ++b)
                item.append(char(RowValues::byte(*conditions, kConditionByte.arg(b))));
            conditions->moveNext();
        }
        for (int i = 1; i <= 5; ++i)
            item.append(char(RowValues::byte(*statements, kMapping.arg(i))));
        builder.add(item);
        walk.next();
    }
    builder.finish();
    return true;
}

QString OutputGroup::GetUploadTitle() const
{
    return QStringLiteral("Uploading Output Groups From Panel");
}

QString OutputGroup::GetDownloadTitle() const
{
    return QStringLiteral("Downloading Output Data To Panel");
}
