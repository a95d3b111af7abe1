// Loads arbitrary bytes as KorvelServer.kvs. A document that loads is saved;
// that save, loaded and saved again, gives the same bytes: nothing the reader
// accepts is lost or changed by the writer.
#include "FuzzServerCore.h"
#include "server/core/ArchiveError.h"
#include "server/core/CDoc.h"

using FuzzServerCore::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CDoc &doc = FuzzServerCore::document();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const qsizetype trailing = doc.load(bytes);
        check(trailing >= 0 && trailing <= bytes.size(), "the trailing count lies within the file");
    } catch (const ArchiveError &) {
        check(doc.ports().isEmpty(), "a refused document leaves no ports");
        return 0;
    }
    const QByteArray first = doc.serialize();
    try {
        check(doc.load(first) == 0, "a save has nothing after its end");
    } catch (const ArchiveError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        check(false, "a save loads");
    }
    check(doc.serialize() == first, "a save loaded saves the same bytes");
    return 0;
}
