// Splits arbitrary bytes as a panel reply body, then writes every record back
// as its element and compares the result with the bytes the split consumed:
// a split never reads past the body, never fills a record past its size, and
// loses nothing of what it accepted.
#include "server/groups/ReplySplitter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
void check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray rebuilt;
    const ReplySplitter::Result result = ReplySplitter::split(body, [&](const UploadRecord &r) {
        check(r.length >= 0 && r.length <= UploadRecord::kMaxData);
        const int k = ReplySplitter::indexBytes(r.first, r.id);
        check(k >= 0 && k <= UploadRecord::kMaxIndex);
        const qsizetype at = rebuilt.size();
        rebuilt.append(char(r.first)).append(char(r.id)).append(body.at(at + 2));
        for (int i = 0; i < k; ++i)
            rebuilt.append(char(r.index[size_t(i)]));
        rebuilt.append(char(r.length)).append(r.bytes());
        return true;
    });
    check(rebuilt.size() <= body.size());
    check(body.startsWith(rebuilt));
    if (result.ok)
        check(rebuilt.size() == body.size());
    else
        check(result.errorOffset == rebuilt.size());
    return 0;
}
