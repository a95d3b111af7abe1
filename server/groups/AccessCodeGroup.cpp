#include "AccessCodeGroup.h"

#include "platform/db/RecordSet.h"

namespace
{
const QString kTable = QStringLiteral("tblAccess");

QByteArray head(uint8_t first, uint8_t id, int slot)
{
    return QByteArray().append(char(first)).append(char(id)).append(char(0)).append(char(slot & 0xFF)).append(char((slot >> 8) & 0xFF));
}
} // namespace

int AccessCodeGroup::ReplyLength(uint8_t first, uint16_t) const
{
    if (first == 0x2F)
        return 16;
    if (first == 0x31)
        return 26;
    return 0;
}

bool AccessCodeGroup::BuildUploadRequests(BatchList &batches)
{
    if (!keepNotesAndClearRows(m_notes, kTable, { QStringLiteral("Id") }))
        return false;
    m_codeStored = false;
    const int codes = limit(PanelLimits::AccessCodes);
    const int a = ReplyLength(0x2F, 2) + ReplyLength(0x31, 6);
    QByteArray pending;
    int pendingTotal = 0;
    for (int i = 0; i < codes; ++i) {
        const QByteArray pair = head(0x2F, 2, i) + head(0x31, 6, i);
        if (pendingTotal + a + 16 > replyLimit()) {
            batches.append(pending);
            pending = pair;
            pendingTotal = a;
        } else if (pending.size() + pair.size() + 16 > requestLimit()) {
            if (pending.size() > 1)
                batches.append(pending);
            pending = pair;
            pendingTotal = a;
        } else {
            pending += pair;
            pendingTotal += a;
        }
    }
    if (pending.size() > 1)
        batches.append(pending);
    return true;
}

bool AccessCodeGroup::ParseReplies(const UploadRecord *records, int count)
{
    for (int k = 0; k < count; ++k) {
        const UploadRecord &r = records[k];
        const int slot = r.index16();
        if (r.first == 0x31) {
            if (!m_codeStored)
                continue;
            const QVariant text = r.length == 0 ? QVariant() : QVariant(hexText(r.data.data(), r.length));
            queue(SqlStatements::update(kTable, { { QStringLiteral("UserText"), text } },
                                        { { QStringLiteral("AccountId"), qint64(accountId()) },
                                          { QStringLiteral("Id"), slot } }));
            continue;
        }
        if (r.length == 0) {
            m_codeStored = false;
            continue;
        }
        if (r.length < 8) {
            Log(QStringLiteral("Panel returned incorrect data length for Access Group."));
            return false;
        }
        SqlStatements::Assignments row { { QStringLiteral("AccountId"), qint64(accountId()) },
                                         { QStringLiteral("Id"), slot },
                                         { QStringLiteral("PartitionNumber"), int(r.data[0]) },
                                         { QStringLiteral("CodeDigits"), QString::fromLatin1(r.bytes().mid(4)) },
                                         { QStringLiteral("Authority"), int(r.data[3]) },
                                         { QStringLiteral("LimitingType"), int(r.data[1]) },
                                         { QStringLiteral("Limit"), int(r.data[2]) } };
        m_notes.appendTo(row, { slot });
        queue(SqlStatements::insert(kTable, row));
        m_codeStored = true;
    }
    return true;
}

bool AccessCodeGroup::BuildDownload(BatchList &batches)
{
    auto rows
        = openAccountRows(kTable, EmptyRows::Allowed, { QStringLiteral("AccountId"), QStringLiteral("Id") });
    if (!rows)
        return false;
    const int codes = limit(PanelLimits::AccessCodes);
    QByteArray pending;
    QByteArray item;
    const auto merge = [&](const QByteArray &next) {
        if (pending.size() + next.size() + 16 > requestLimit()) {
            if (pending.size() > 1)
                batches.append(pending);
            pending = next;
        } else {
            pending += next;
        }
    };
    const auto byteOf = [&](const char *column) -> char {
        const QVariant v = rows->value(QString::fromLatin1(column));
        if (v.isNull())
            throw DbError(DbErrorClass::Other, QStringLiteral("%1 of an access code is null").arg(QLatin1String(column)));
        return char(v.toInt() & 0xFF);
    };
    rows->moveFirst();
    for (int i = 0; i < codes; ++i) {
        merge(item);
        QByteArray code = head(0x2F, 2, i);
        bool wrote = false;
        int rowId = -1;
        if (!rows->isEOF()) {
            const QVariant id = rows->value(QStringLiteral("Id"));
            if (id.isNull())
                return false;
            rowId = id.toInt() & 0xFFFF;
        }
        if (rowId == i) {
            const QVariant digits = rows->value(QStringLiteral("CodeDigits"));
            const QByteArray text = digits.isNull() ? QByteArray() : digits.toString().toLatin1();
            if (text.size() >= 4 && text.size() <= 6) {
                code += char(4 + text.size());
                code += byteOf("PartitionNumber");
                code += byteOf("LimitingType");
                code += byteOf("Limit");
                code += byteOf("Authority");
                code += text;
                wrote = true;
            }
        }
        if (!wrote)
            code += char(0);
        merge(code);
        item = head(0x31, 6, i);
        const QVariant userText = wrote ? rows->value(QStringLiteral("UserText")) : QVariant();
        const QString hex = userText.isNull() ? QString() : userText.toString();
        if (wrote && !hex.isEmpty() && hex.size() <= 40) {
            const QByteArray bytes = hexBytes(hex, 40);
            item += char(bytes.size()) + bytes;
        } else {
            item += char(0);
        }
        if (rowId >= 0 && rowId <= i)
            rows->moveNext();
    }
    if (pending.size() > 1) {
        if (pending.size() + item.size() + 16 > requestLimit()) {
            batches.append(pending);
            if (item.size() > 1)
                batches.append(item);
        } else {
            batches.append(pending + item);
        }
    } else if (item.size() > 1) {
        batches.append(item);
    }
    return true;
}

QString AccessCodeGroup::GetUploadTitle() const
{
    return QStringLiteral("Uploading Access Code Data From Panel");
}

QString AccessCodeGroup::GetDownloadTitle() const
{
    return QStringLiteral("Downloading Access Code Data To Panel");
}
