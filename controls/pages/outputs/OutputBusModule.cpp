/*
 * Builds the plain bus module value and its texts: make() settles the type name once, from the
 * capability bytes and the input count, and listText() later joins that name to the padded id.
 */
#include "OutputBusModule.h"

#include "common/BusDeviceData.h"

OutputBusModule OutputBusModule::make(
    qint32 deviceId, int numberRelayOutputs, int numberInputs, std::array<quint8, 4> capabilityBytes)
{
    OutputBusModule module;
    module.deviceId = deviceId;
    module.numberRelayOutputs = numberRelayOutputs;
    module.numberInputs = numberInputs;
    module.capabilityBytes = capabilityBytes;
    module.name = BusDeviceData::getDeviceName(
        capabilityBytes[0], capabilityBytes[1], capabilityBytes[2], capabilityBytes[3], numberInputs);
    return module;
}

QString OutputBusModule::listText() const
{
    return idText(deviceId) + QStringLiteral(" - ") + name;
}

QString OutputBusModule::idText(qint32 deviceId)
{
    // Padding never cuts: 768 gives 00000768, and a number of more than 8 digits keeps them all.
    return QString::number(deviceId).rightJustified(8, QLatin1Char('0'));
}

// The result points into the caller's list and is valid only while that list stays unchanged.
const OutputBusModule *OutputBusModule::find(const QList<OutputBusModule> &modules, qint32 deviceId)
{
    for (const OutputBusModule &module : modules) {
        if (module.deviceId == deviceId)
            return &module;
    }
    return nullptr;
}
