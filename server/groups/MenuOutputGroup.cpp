#include "MenuOutputGroup.h"

#include "RowValues.h"

namespace
{
const QString kTable = QStringLiteral("tblMenuOutputControl");
constexpr uint8_t kTextFirst = 0x31;
constexpr uint8_t kTextId = 3;

RecordLayout menuOutputs()
{
    RecordLayout l;
    l.table = kTable;
    l.id = 8;
    l.keyColumns = QStringList { QStringLiteral("PartitionNumber"), QStringLiteral("OutputNumber") };
    l.segments = { { { 1, IndexBound::fixed(1), IndexBound::count(PanelLimits::Partitions) },
        { 1, IndexBound::fixed(1), IndexBound::fixed(MenuOutputGroup::kOutputs) } } };
    l.fields = { RecordField::byte(QStringLiteral("Type")) };
    l.replyLength = 7;
    l.uploadTitle = QStringLiteral("Uploading Menu Output Data From Panel");
    l.downloadTitle = QStringLiteral("Downloading Menu Output Data To Panel");
    return l;
}

// The text element of a slot: the output record's head with the text's
// command bytes.
QByteArray textHead(QByteArray head)
{
    head[0] = char(kTextFirst);
    head[1] = char(kTextId);
    return head;
}
} // namespace

MenuOutputGroup::MenuOutputGroup()
    : RecordGroup(menuOutputs())
{
}

int MenuOutputGroup::ReplyLength(uint8_t first, uint16_t) const
{
    if (first == 0x2F)
        return 7;
    if (first == kTextFirst)
        return 22;
    return 0;
}

bool MenuOutputGroup::BuildUploadRequests(BatchList &batches)
{
    m_outputStored = false;
    return RecordGroup::BuildUploadRequests(batches);
}

QByteArray MenuOutputGroup::readsOf(int segment, const QList<int> &key, int *replyLength) const
{
    const QByteArray head = layout().head(segment, key);
    *replyLength = ReplyLength(0x2F, 8) + ReplyLength(kTextFirst, kTextId);
    return head + textHead(head);
}

bool MenuOutputGroup::writesOf(
    int segment, const QList<int> &key, const RecordSet *row, QList<QByteArray> &pieces)
{
    if (!RecordGroup::writesOf(segment, key, row, pieces))
        return false;
    QByteArray text = textHead(layout().head(segment, key));
    const QString hex = row ? RowValues::text(*row, QStringLiteral("OutputText")) : QString();
    if (!hex.isEmpty() && hex.size() <= 32) {
        const QByteArray bytes = hexBytes(hex, 32);
        text.append(char(bytes.size())).append(bytes);
    } else {
        text.append(char(0));
    }
    pieces.append(text);
    return true;
}

bool MenuOutputGroup::storeRecord(const UploadRecord &r)
{
    const QList<int> key = keyOf(r);
    if (r.first == kTextFirst) {
        if (!m_outputStored)
            return true;
        if (r.length == 1) {
            Log(QStringLiteral("Panel returned incorrect data length for Menu Group."));
            return false;
        }
        const QVariant text = r.length == 0 ? QVariant() : QVariant(hexText(r.data.data(), r.length));
        queue(SqlStatements::update(kTable, { { QStringLiteral("OutputText"), text } },
            { { QStringLiteral("AccountId"), qint64(accountId()) }, { layout().keyColumns.at(0), key.at(0) },
                { layout().keyColumns.at(1), key.at(1) } }));
        return true;
    }
    m_outputStored = r.length != 0;
    if (m_outputStored)
        queue(SqlStatements::insert(kTable, rowOf(r, key)));
    return true;
}
