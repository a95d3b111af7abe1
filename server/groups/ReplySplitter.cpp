/*
 * Cuts a reply body into records in one forward pass and hands each to the sink as soon as it is
 * complete. The index byte count from indexBytes tells split where the length byte sits, so a
 * wrong count would misplace every later element. Records handed over before a bad element stay
 * delivered; the error result carries their count and the bad element's start.
 */
#include "ReplySplitter.h"

int ReplySplitter::indexBytes(uint8_t first, uint8_t id)
{
    if (first == 0x2F) {
        switch (id) {
        case 9:
        case 14:
        case 16:
        case 20:
        case 25:
        case 26:
            return 1;
        case 1:
        case 2:
        case 4:
        case 5:
        case 7:
        case 8:
        case 11:
        case 13:
        case 15:
        case 21:
        case 27:
            return 2;
        case 10:
        case 12:
            return 3;
        case 6:
            return 4;
        default:
            return 0;
        }
    }
    if (first == 0x31)
        return (id == 1 || id == 3 || id == 6) ? 2 : 1;
    return 0;
}

ReplySplitter::Result ReplySplitter::split(
    const QByteArray &body, const std::function<bool(const UploadRecord &)> &sink)
{
    Result result;
    const auto *bytes = reinterpret_cast<const uint8_t *>(body.constData());
    const qsizetype size = body.size();
    qsizetype pos = 0;
    const auto fail = [&](qsizetype at, const QString &why) {
        result.ok = false;
        result.errorOffset = int(at);
        result.errorString = why;
        return result;
    };
    while (pos < size) {
        const qsizetype start = pos;
        if (size - pos < 3)
            return fail(start, QStringLiteral("element header runs past the reply"));
        UploadRecord record;
        record.first = bytes[pos];
        record.id = bytes[pos + 1];
        pos += 3; // the id's high byte is not kept
        const int k = indexBytes(record.first, record.id);
        // The extra 1 is the length byte, so reading it below needs no check of its own. For 0x2F
        // with id 5, k is 2 and nine data bytes make an element of 3 + 2 + 1 + 9 = 15 bytes.
        if (size - pos < k + 1)
            return fail(start, QStringLiteral("element index runs past the reply"));
        for (int i = 0; i < k; ++i)
            record.index[size_t(i)] = bytes[pos + i];
        pos += k;
        const int n = bytes[pos++];
        if (n > UploadRecord::kMaxData)
            return fail(start, QStringLiteral("element of %1 data bytes is longer than a record").arg(n));
        if (size - pos < n)
            return fail(start, QStringLiteral("element data runs past the reply"));
        for (int i = 0; i < n; ++i)
            record.data[size_t(i)] = bytes[pos + i];
        record.length = n;
        pos += n;
        // Counted before the sink runs, so a record that the sink turns down is included.
        ++result.records;
        if (!sink(record))
            break;
    }
    return result;
}
