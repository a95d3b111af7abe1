#include "LedGroup.h"

#include "BatchBuilder.h"
#include "KeyWalk.h"
#include "RowValues.h"
#include "platform/db/RecordSet.h"

namespace
{
const QString kTable = QStringLiteral("tblLED");
const QString kIndex = QStringLiteral("LEDindex");
const char *const kBytes[] = { "LEDNumber", "LEDFunction", "LEDData1", "LEDData2", "LEDData3", "LEDData4" };

QByteArray head(int index)
{
    return QByteArray()
        .append(char(0x2F))
        .append(char(0x1B))
        .append(char(0))
        .append(char(index & 0xFF))
        .append(char((index >> 8) & 0xFF));
}
} // namespace

QByteArray LedGroup::moduleIdBytes(const QString &text)
{
    const auto hexValue = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        return -1;
    };
    QByteArray bytes;
    qsizetype pos = 0;
    bool stopped = false;
    for (int pair = 0; pair < 3; ++pair) {
        int value = 0;
        for (int digit = 0; digit < 2 && !stopped; ++digit) {
            const int v = pos < text.size() ? hexValue(text.at(pos)) : -1;
            if (v < 0) {
                stopped = true;
                break;
            }
            value = value * 16 + v;
            ++pos;
        }
        bytes.append(char(value));
    }
    return bytes;
}

bool LedGroup::BuildUploadRequests(BatchList &batches)
{
    if (!keepNotesAndClearRows(m_notes, kTable, { kIndex }))
        return false;
    BatchBuilder builder(batches, BatchBuilder::Reads, replyLimit(), requestLimit());
    const int leds = limit(PanelLimits::Leds);
    for (int i = 1; i <= leds; ++i)
        builder.add(head(i), ReplyLength(0x2F, 0x1B));
    builder.finish();
    return true;
}

bool LedGroup::ParseReplies(const UploadRecord *records, int count)
{
    for (int k = 0; k < count; ++k) {
        const UploadRecord &r = records[k];
        if (r.length == 0)
            continue;
        if (r.length != 9) {
            Log(QStringLiteral("Panel returned incorrect data length for LED Group."));
            return false;
        }
        const int index = r.index16();
        SqlStatements::Assignments row { { QStringLiteral("AccountId"), qint64(accountId()) },
            { kIndex, index }, { QStringLiteral("LEDModuleID"), hexText(r.data.data(), 3) } };
        for (int i = 0; i < 6; ++i)
            row.append({ QString::fromLatin1(kBytes[i]), int(r.data[size_t(3 + i)]) });
        m_notes.appendTo(row, { index });
        queue(SqlStatements::insert(kTable, row));
    }
    return true;
}

bool LedGroup::BuildDownload(BatchList &batches)
{
    auto rows = openAccountRows(kTable, EmptyRows::Allowed, { QStringLiteral("AccountId"), kIndex });
    if (!rows)
        return false;
    KeyWalk walk(*rows, { kIndex });
    BatchBuilder builder(batches, BatchBuilder::Writes, replyLimit(), requestLimit());
    const int leds = limit(PanelLimits::Leds);
    for (int i = 1; i <= leds; ++i) {
        QByteArray item = head(i);
        if (walk.seek({ i })) {
            item.append(char(9)).append(moduleIdBytes(RowValues::text(*rows, QStringLiteral("LEDModuleID"))));
            for (const char *column : kBytes)
                item.append(char(RowValues::byte(*rows, QString::fromLatin1(column))));
            walk.next();
        } else {
            item.append(char(0));
        }
        builder.add(item);
    }
    builder.finish();
    return true;
}

QString LedGroup::GetUploadTitle() const
{
    return QStringLiteral("Uploading LED Data From Panel");
}

QString LedGroup::GetDownloadTitle() const
{
    return QStringLiteral("Downloading LED Data To Panel");
}
