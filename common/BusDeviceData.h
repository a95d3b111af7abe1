#pragma once

#include <QString>
#include <array>

class RecordSet;

// Names a bus module by its capability bytes, and looks one module up in the
// caller's record set of the account's bus modules (tblAccessoryModules rows).
// Every lookup moves that record set's current row. A module that is not
// there is no error: the not-found values tell it.
class BusDeviceData
{
public:
    // The module's type name, or "Unknown device". Needs no record set.
    static QString getDeviceName(
        int capabilityByte1, int capabilityByte2, int capabilityByte3, int capabilityByte4, int numberInputs);

    // The record set searched; not owned. Set it before a lookup.
    RecordSet *recordSet() const { return m_recordSet; }
    void setRecordSet(RecordSet *recordSet) { m_recordSet = recordSet; }
    // Kept and returned; no operation uses it.
    QString filter() const { return m_filter; }
    void setFilter(const QString &filter) { m_filter = filter; }

    // The DeviceID of the module at the bus (index mod 10) and unit
    // ((index - bus) / 10), or three characters of code 0. Removes the record
    // set's filter afterwards.
    QString getDeviceID(int index) const;
    // NumberInputs / NumberRelayOutputs of the module with the device id, or
    // 255 when it is not found.
    int getInputs(qint32 deviceId) const;
    int getOutputs(qint32 deviceId) const;
    // CapabilityByte1 to 4, or four zeros when the module is not found.
    std::array<quint8, 4> getType(qint32 deviceId) const;

    // The DeviceID text an id is matched against: six upper-case hexadecimal
    // digits, the last six of a longer number (4660 gives "001234").
    static QString deviceIdKey(qint32 deviceId);

    static constexpr int NotFound = 255;

private:
    RecordSet &records() const;
    bool findDevice(qint32 deviceId) const;

    RecordSet *m_recordSet = nullptr;
    QString m_filter;
};
