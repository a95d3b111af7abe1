/*
 * Converts bus module rows into values by walking a clone of the record set, parsing each id and
 * leaving the type name to OutputBusModule::make(). A missing or closed record set gives an empty
 * list.
 */
#include "OutputBusModules.h"

#include "common/General.h"
#include "common/KorvelError.h"
#include "platform/db/RecordSet.h"

namespace
{
int intOf(const RecordSet &rows, const char *field)
{
    const QVariant value = rows.value(QString::fromLatin1(field));
    return value.isNull() ? 0 : value.toInt();
}
} // namespace

QList<OutputBusModule> OutputBusModules::read(RecordSet *busModules)
{
    QList<OutputBusModule> modules;
    if (!busModules || !busModules->isOpen())
        return modules;
    std::unique_ptr<RecordSet> rows = busModules->clone();
    for (rows->moveFirst(); !rows->isEOF(); rows->moveNext()) {
        qint32 id = 0;
        try {
            // A throw here costs this one row; the loop goes on with the next.
            id = General::hexToLong(rows->value(QStringLiteral("DeviceID")).toString().trimmed());
        } catch (const KorvelError &) {
            continue;
        }
        // Null columns count as 0, and a capability column keeps its low 8 bits, so 288 would
        // become 32.
        modules.append(OutputBusModule::make(id, intOf(*rows, "NumberRelayOutputs"), intOf(*rows, "NumberInputs"),
            { quint8(intOf(*rows, "CapabilityByte1")), quint8(intOf(*rows, "CapabilityByte2")),
                quint8(intOf(*rows, "CapabilityByte3")), quint8(intOf(*rows, "CapabilityByte4")) }));
    }
    return modules;
}
