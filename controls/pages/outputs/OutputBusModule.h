#pragma once

#include <QList>
#include <QString>
#include <array>

// One of the account's bus modules as the output editors and reports need it:
// plain values taken from its tblAccessoryModules row, so that the rules
// built on them need no database.
struct OutputBusModule {
    qint32 deviceId = 0; // the DeviceID column read as hexadecimal
    int numberRelayOutputs = 0;
    int numberInputs = 0;
    std::array<quint8, 4> capabilityBytes {}; // CapabilityByte1 to CapabilityByte4
    QString name; // the type name of the capability bytes

    // A module with its type name from the capability bytes.
    static OutputBusModule make(
        qint32 deviceId, int numberRelayOutputs, int numberInputs, std::array<quint8, 4> capabilityBytes);

    // An analog loop module: its outputs are addressable heads, not relays.
    bool isAnalog() const { return capabilityBytes[0] & AnalogBit; }
    // A module with keys (touchpads): CapabilityByte3 has one of the top three bits.
    bool isKeypad() const { return capabilityBytes[2] & KeypadBits; }

    // "00000300 - " and the name: the id as 8 decimal digits.
    QString listText() const;
    // An id as shown in the lists: 8 decimal digits.
    static QString idText(qint32 deviceId);

    // The first module with that id, or none.
    static const OutputBusModule *find(const QList<OutputBusModule> &modules, qint32 deviceId);

    // A device the account does not list is taken as a relay device of 255
    // outputs without capabilities.
    static constexpr int UnlistedRelayOutputs = 255;
    static constexpr quint8 AnalogBit = 32;
    static constexpr quint8 KeypadBits = 224;
};
