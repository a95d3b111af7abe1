// Drives a server object as a client on the bus may: the bytes choose the
// calls, and every text they carry (item ids, access paths, browse names and
// filters, group names, written values) comes from the input. The transport
// checks each call's signature before it reaches the object, so this is what
// an arbitrary client can make of the objects themselves.
#include "FuzzServerCore.h"
#include "server/core/ArchiveError.h"
#include "server/core/CDoc.h"
#include "server/core/OpcGroup.h"
#include "server/core/OpcServer.h"

#include <QStringList>
#include <vector>

using FuzzServerCore::check;
using FuzzServerCore::takeNumber;
using FuzzServerCore::takeText;

namespace
{
// Built on the first call only, because building resets the shared document. The caller must load
// these bytes afterwards, not rely on the state the build leaves behind.
const QByteArray &startDocument()
{
    static const QByteArray bytes
        = FuzzServerCore::documentWithPorts({ QStringLiteral("com1"), QStringLiteral("com2") });
    return bytes;
}

// Gives 0 to 7 numbers of one byte each. The count is fixed before the numbers are read, so
// exhausted input pads with zeros: bytes 03 09 give 9, 0, 0.
QList<quint32> takeNumbers(const uint8_t *&data, size_t &size)
{
    QList<quint32> numbers;
    const uint32_t count = takeNumber(data, size, 1) % 8;
    for (uint32_t i = 0; i < count; ++i)
        numbers.append(takeNumber(data, size, 1));
    return numbers;
}

// One byte modulo 5 picks the type, the remainder 4 giving an invalid QVariant. The integers are
// reinterpreted as signed, so FF FF becomes the qint16 -1. With no input left the result is an
// empty text.
QVariant takeValue(const uint8_t *&data, size_t &size)
{
    switch (takeNumber(data, size, 1) % 5) {
    case 0:
        return QVariant(takeText(data, size));
    case 1:
        return QVariant::fromValue(qint16(takeNumber(data, size, 2)));
    case 2:
        return QVariant(bool(takeNumber(data, size, 1) & 1));
    case 3:
        return QVariant::fromValue(qint32(takeNumber(data, size, 4)));
    default:
        return QVariant();
    }
}

QList<Opc::ItemDef> takeItems(const uint8_t *&data, size_t &size)
{
    // The com1 and com2 ids match the ports of startDocument(), so random bytes need not spell out
    // a full item id to reach them.
    static const QStringList known
        = { QStringLiteral("Comm_Ports.Comm_Port_Settings"), QStringLiteral("Comm_Ports.Server_ID"),
              QStringLiteral("Comm_Ports.com1.Status"), QStringLiteral("Comm_Ports.com2.Abort_Job") };
    QList<Opc::ItemDef> items;
    const uint32_t count = takeNumber(data, size, 1) % 6;
    for (uint32_t i = 0; i < count; ++i) {
        Opc::ItemDef item;
        // One byte decides three things: a value below 4 picks a known id, bit 0x80 asks for an
        // access path and bit 0x40 makes the item active. So 2 is the com1 status item, inactive
        // and without a path, while 0xC5 reads both id and path from the input and is active.
        const uint32_t pick = takeNumber(data, size, 1);
        item.itemId = pick < uint32_t(known.size()) ? known.at(qsizetype(pick)) : takeText(data, size);
        item.accessPath = (pick & 0x80) ? takeText(data, size) : QString();
        item.active = pick & 0x40;
        item.clientHandle = takeNumber(data, size, 1);
        item.requestedType = quint16(takeNumber(data, size, 1));
        items.append(item);
    }
    return items;
}
} // namespace

// Each run reloads the start document, makes up to 32 calls on a new server and its groups, lets
// the workers finish and then checks that the document survives a save and load. Results of the
// calls are not judged, only used to collect groups.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray &start = startDocument();
    CDoc &doc = FuzzServerCore::document();
    try {
        // The document outlives a run, so reloading it keeps one input's writes from changing what
        // the next input does.
        doc.load(start);
    } catch (const ArchiveError &) {
        check(false, "the start document loads");
    }
    {
        std::shared_ptr<OpcServer> server = OpcServer::create();
        std::vector<std::shared_ptr<OpcGroupInterface>> groups;
        // Takes a byte only when there is a group to choose from: with 3 groups, byte 7 picks
        // index 1. With none it returns null, and the calling case then reads no arguments either.
        const auto group = [&]() -> std::shared_ptr<OpcGroupInterface> {
            if (groups.empty())
                return nullptr;
            return groups.at(takeNumber(data, size, 1) % groups.size());
        };
        // Every step uses at least its choice byte, so short input ends the loop before 32 steps.
        for (int step = 0; step < 32 && size > 0; ++step) {
            // Choices 0 to 9 go to the server, 10 to 19 to a group; byte 27 means case 7. Group
            // choices do nothing until case 7 or 8 has supplied a group.
            switch (takeNumber(data, size, 1) % 20) {
            case 0:
                server->queryAvailableProperties(takeText(data, size));
                break;
            case 1: {
                // Taken before the call because C++ leaves the evaluation order of arguments open,
                // and the same input must always be cut the same way.
                const QString id = takeText(data, size);
                server->itemProperties(id, takeNumbers(data, size));
                break;
            }
            case 2: {
                const QString id = takeText(data, size);
                server->lookupItemIds(id, takeNumbers(data, size));
                break;
            }
            case 3: {
                const uint32_t direction = takeNumber(data, size, 1);
                server->changeBrowsePosition(direction, takeText(data, size));
                break;
            }
            case 4: {
                const uint32_t type = takeNumber(data, size, 1);
                const QString filter = takeText(data, size);
                const uint32_t vt = takeNumber(data, size, 1);
                server->browseItemIds(type, filter, quint16(vt), takeNumber(data, size, 1));
                break;
            }
            case 5:
                server->itemId(takeText(data, size));
                break;
            case 6:
                server->browseAccessPaths(takeText(data, size));
                break;
            case 7: {
                const QString name = takeText(data, size);
                const uint32_t flags = takeNumber(data, size, 1);
                const auto r = server->addGroup(
                    name, flags & 1, takeNumber(data, size, 2), 0, std::nullopt, std::nullopt, 0);
                // Only a call that hands back a group extends the list, so group() returns null
                // only while the list is empty.
                if (r.group)
                    groups.push_back(r.group);
                break;
            }
            case 8: {
                const auto r = server->groupByName(takeText(data, size));
                if (r.group)
                    groups.push_back(r.group);
                break;
            }
            case 9:
                // The handle is any byte, whether or not a group has it. The groups list is left
                // alone, so later steps can still call a group that was removed here.
                server->removeGroup(takeNumber(data, size, 1), takeNumber(data, size, 1) & 1);
                break;
            case 10:
                if (auto g = group())
                    g->addItems(takeItems(data, size));
                break;
            case 11:
                if (auto g = group())
                    g->validateItems(takeItems(data, size));
                break;
            case 12:
                if (auto g = group())
                    g->removeItems(takeNumbers(data, size));
                break;
            case 13:
                if (auto g = group())
                    g->setActiveState(takeNumbers(data, size), takeNumber(data, size, 1) & 1);
                break;
            case 14:
                if (auto g = group()) {
                    const QList<quint32> handles = takeNumbers(data, size);
                    // The second list has its own count, so the two may differ in length, as in
                    // the next case.
                    g->setClientHandles(handles, takeNumbers(data, size));
                }
                break;
            case 15:
                if (auto g = group()) {
                    const QList<quint32> handles = takeNumbers(data, size);
                    QList<quint16> types;
                    for (quint32 t : takeNumbers(data, size))
                        types.append(quint16(t));
                    g->setDatatypes(handles, types);
                }
                break;
            case 16:
                // The first argument is 1 or 2, never another value.
                if (auto g = group())
                    g->read(1 + takeNumber(data, size, 1) % 2, takeNumbers(data, size));
                break;
            case 17:
                if (auto g = group()) {
                    const QList<quint32> handles = takeNumbers(data, size);
                    QVariantList values;
                    // One value per handle, so here the two lists always match in length.
                    for (qsizetype i = 0; i < handles.size(); ++i)
                        values.append(takeValue(data, size));
                    g->write(handles, values);
                }
                break;
            case 18:
                if (auto g = group())
                    g->setName(takeText(data, size));
                break;
            default:
                if (auto g = group()) {
                    const auto r = g->cloneGroup(takeText(data, size));
                    // A clone joins the list, so later steps can call it or clone it again.
                    if (r.group)
                        groups.push_back(r.group);
                }
                break;
            }
        }
        // Drops the harness's group references while the server still exists; the server's own
        // reference goes at the end of the block.
        groups.clear();
    }
    // Work still running on the pool must end before the save, or it could change the document
    // between the two serialize() calls that are compared.
    doc.opcWorkers().waitForDone();
    // Whatever the calls did, the document still saves and loads the same.
    const QByteArray saved = doc.serialize();
    try {
        doc.load(saved);
    } catch (const ArchiveError &error) {
        // Printed first because check() aborts and names only the property, not the reason the
        // load was refused.
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        check(false, "the document after the calls loads");
    }
    check(doc.serialize() == saved, "the document after the calls saves the same again");
    return 0;
}
