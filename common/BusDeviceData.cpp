/*
 * Names bus modules from their capability bytes and looks modules up in a record set that must be
 * set beforehand. Lookups work by moving the set's current record: findDevice() places it, and the
 * getters then read their fields from there. These methods are const, yet they move that shared
 * position, and getDeviceID() also replaces and clears the set's filter.
 */
#include "BusDeviceData.h"

#include "platform/db/DbError.h"
#include "platform/db/RecordSet.h"

// The first byte picks the family, and only families 0 and 136 look further. Bytes 0, 144 with 80
// inputs give "80z in/16z out", with 1 input "4 Relay Output"; with any other count the switch is
// left for "Unknown device".
QString BusDeviceData::getDeviceName(
    int capabilityByte1, int capabilityByte2, int capabilityByte3, int capabilityByte4, int numberInputs)
{
    // The capability bytes are compared as the signed 16-bit values they
    // arrive as.
    const qint16 b1 = qint16(capabilityByte1);
    const qint16 b2 = qint16(capabilityByte2);
    const qint16 b3 = qint16(capabilityByte3);
    const qint16 b4 = qint16(capabilityByte4);
    const qint16 inputs = qint16(numberInputs);
    switch (b1) {
    case 0:
        switch (b2) {
        case 128:
            if (b4 == 0) {
                switch (b3) {
                case 0:
                    return QStringLiteral("8z input");
                case 2:
                    return QStringLiteral("Premises Paging");
                case 8:
                    return QStringLiteral("2 way paging");
                case 64:
                    return QStringLiteral("2-line touchpad");
                default:
                    break;
                }
            } else if (b4 == 128) {
                return QStringLiteral("LED Module");
            }
            break;
        case 130:
            return QStringLiteral("Printer module");
        case 140:
            return QStringLiteral("RF transceiver");
        case 144:
            if (inputs == 80)
                return QStringLiteral("80z in/16z out");
            if (inputs == 1)
                return QStringLiteral("4 Relay Output");
            break;
        case 192:
            return QStringLiteral("Automation module");
        case 194:
            return QStringLiteral("DES3 Encryption module");
        default:
            break;
        }
        break;
    case 2:
        return QStringLiteral("Dual phone");
    case 4:
        return QStringLiteral("Cellular backup");
    case 16:
        return QStringLiteral("Emergency Paging Module");
    case 32:
        return QStringLiteral("Analog addressable smoke");
    case 64:
        return QStringLiteral("Access control");
    case 136:
        if (b2 == 128)
            return QStringLiteral("3A power supply/Trannel repeater");
        if (b2 == 144)
            return QStringLiteral("80z in/16z out w/24v expander");
        break;
    default:
        break;
    }
    return QStringLiteral("Unknown device");
}

// Gives the six-digit upper-case form that DeviceID is compared with: 6699 becomes "001A2B". The
// unsigned cast avoids a minus sign, and right(6) drops the top byte, so -1 becomes "FFFFFF".
QString BusDeviceData::deviceIdKey(qint32 deviceId)
{
    return QString::number(quint32(deviceId), 16).toUpper().rightJustified(6, QLatin1Char('0')).right(6);
}

// Throws when no set is given, so callers can use the reference without a check of their own.
RecordSet &BusDeviceData::records() const
{
    if (!m_recordSet)
        throw DbError(DbErrorClass::Other, QStringLiteral("No record set of bus modules is set."));
    return *m_recordSet;
}

// The last decimal digit of the index is the bus and the rest the unit: 123 is unit 12 on bus 3.
QString BusDeviceData::getDeviceID(int index) const
{
    RecordSet &set = records();
    const int bus = index % 10; // the remainder takes the index's sign
    const int unit = (index - bus) / 10;
    set.setFilter([bus](const RecordSet::Row &row) {
        // A null would convert to 0 and pass for bus 0, so it is ruled out first; the unit test
        // below does the same.
        const QVariant value = row.value(QStringLiteral("BusNumber"));
        return !value.isNull() && value.toInt() == bus;
    });
    // The answer for a module not found is three NUL characters, so isEmpty() does not detect it.
    QString deviceId(3, QChar(0));
    if (set.recordCount() > 0
        && set.find(
            [unit](const RecordSet::Row &row) {
                const QVariant value = row.value(QStringLiteral("UnitNumber"));
                return !value.isNull() && value.toInt() == unit;
            },
            true)) {
        deviceId = set.value(QStringLiteral("DeviceID")).toString();
    }
    // Without this, later lookups through findDevice() would see this bus alone.
    set.clearFilter();
    return deviceId;
}

// On success the matching record stays current, which the getters below depend on.
bool BusDeviceData::findDevice(qint32 deviceId) const
{
    RecordSet &set = records();
    if (set.recordCount() == 0)
        return false;
    const QString key = deviceIdKey(deviceId);
    return set.find(
        [key](const RecordSet::Row &row) {
            return row.value(QStringLiteral("DeviceID")).toString().compare(key, Qt::CaseInsensitive) == 0;
        },
        true);
}

// NotFound sets an unknown device apart from one with no inputs; a null count reads as 0.
int BusDeviceData::getInputs(qint32 deviceId) const
{
    if (!findDevice(deviceId))
        return NotFound;
    return records().value(QStringLiteral("NumberInputs")).toInt();
}

int BusDeviceData::getOutputs(qint32 deviceId) const
{
    if (!findDevice(deviceId))
        return NotFound;
    return records().value(QStringLiteral("NumberRelayOutputs")).toInt();
}

// An unknown device gives four zeros, not NotFound, and getDeviceName() turns those into "Unknown
// device".
std::array<quint8, 4> BusDeviceData::getType(qint32 deviceId) const
{
    std::array<quint8, 4> type { 0, 0, 0, 0 };
    if (!findDevice(deviceId))
        return type;
    const RecordSet &set = records();
    // Fields are numbered from 1. The cast keeps the low eight bits, so a stored -128 comes out as
    // 128, the form getDeviceName() tests for.
    for (int i = 0; i < 4; ++i)
        type[size_t(i)] = quint8(set.value(QStringLiteral("CapabilityByte%1").arg(i + 1)).toInt());
    return type;
}
