// Writes arbitrary text to Comm_Ports.Comm_Port_Settings, as any client on
// the bus may: ports are added, changed or deleted, and the document that
// results still saves and loads to the same bytes. The string functions read
// the same text on their own.
#include "FuzzServerCore.h"
#include "server/core/ArchiveError.h"
#include "server/core/CDoc.h"
#include "server/core/OKorvelServerTag.h"
#include "server/core/PortSettings.h"
#include "server/core/TagValueLock.h"

#include <QStringList>

using FuzzServerCore::check;

namespace
{
const QByteArray &startDocument()
{
    static const QByteArray bytes
        = FuzzServerCore::documentWithPorts({ QStringLiteral("com1"), QStringLiteral("com2") });
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray &start = startDocument();
    // Latin-1 and UTF-8 readings both reach the parser as a client's text.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = (size > 0 && data[0] & 1) ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);

    static const QStringList keys = { QStringLiteral("Communications port"),
        QStringLiteral("Incoming Phone Number"), QStringLiteral("Initialization String"),
        QStringLiteral("Dial Prefix"), QStringLiteral("Dial Suffix"), QStringLiteral("Answer String"),
        QStringLiteral("DTE to DCE baud rate"), QStringLiteral("Data Bits"), QStringLiteral("Parity"),
        QStringLiteral("Stop Bits") };
    for (const QString &key : keys)
        PortSettings::keyValue(text, key);
    const std::optional<QString> port = PortSettings::portName(text);
    if (port)
        check(port->contains(QLatin1String("com")), "a port name holds \"com\"");
    PortSettings::asksDelete(text);
    PortSettings settings;
    settings.apply(text);
    settings.format();

    CDoc &doc = FuzzServerCore::document();
    try {
        doc.load(start);
    } catch (const ArchiveError &) {
        check(false, "the start document loads");
    }
    auto tag = std::dynamic_pointer_cast<OKorvelServerTag>(
        doc.findItem(QStringLiteral("Comm_Ports.Comm_Port_Settings")));
    check(tag != nullptr, "the settings item exists");
    {
        TagValueLock lock;
        tag->setValue(text);
    }
    tag->onClientWrite();
    const QByteArray saved = doc.serialize();
    try {
        doc.load(saved);
    } catch (const ArchiveError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        check(false, "the document after the write loads");
    }
    check(doc.serialize() == saved, "the document after the write saves the same again");
    return 0;
}
