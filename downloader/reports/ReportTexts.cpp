/*
 * Turns the codes and raw values stored for an account into the words the reports print. Many of
 * the code decoders hand a fixed table to pick(), so the position of an entry in its table is its
 * meaning and entries can't be reordered or removed. Stored times go through timeOf(), whatever
 * type they arrive as. The only state is constant tables built on first use, so the functions can
 * be called in any order. Callers can tell a null result from an empty text, and which of the two
 * a decoder gives for an unknown code is part of its behaviour.
 */
#include "ReportTexts.h"

#include "controls/texts/EventTypeTexts.h"
#include "controls/texts/FloorText.h"
#include "platform/ui/GridColumn.h"

#include <QDateTime>
#include <QStringList>
#include <cstdlib>

namespace ReportTexts
{

namespace
{

// The index is the code less the code of the first entry: code 3 in a table that starts at 1 gives
// index 2, the third name. Without a fallback, a code outside the table gives a null QString,
// which callers can test for with isNull().
QString pick(const QStringList &names, int code, int first, const QString &otherwise = {})
{
    const int index = code - first;
    return index >= 0 && index < names.size() ? names.at(index) : otherwise;
}

// An invalid QTime is the sign that nothing could be read; callers test for it and choose their
// own fallback.
QTime timeOf(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime().time();
    if (stored.typeId() == QMetaType::QTime)
        return stored.toTime();
    // Text is tried as a full date and time first, because the time-only parse can't read text
    // that begins with a date. A plain "09:05:00" fails here and is read by the second parse.
    const QDateTime parsed = QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
    return parsed.isValid() ? parsed.time() : QTime::fromString(stored.toString(), Qt::ISODate);
}

} // namespace

QString cadenceName(int cadence)
{
    static const QStringList names { "Temporal 3", "Modulated", "Alternate Modulated", "Fast Modulated",
        "Steady", "Programable" };
    return pick(names, cadence, 1, QStringLiteral("Unknown"));
}

QString scaledResponseTime(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    const qint64 value = stored.toLongLong();
    // The product is an integer until the division, so 20 gives 320 / 1000.0 and prints "0.32
    // (20)". QString::number() drops trailing zeros and keeps six significant digits.
    return QString::number(value * 16 / 1000.0) + QStringLiteral(" (") + QString::number(value)
        + QLatin1Char(')');
}

// Works in whole numbers so that no binary fraction can tip the rounding. For 217 the product is
// 1277913, which is 127 tenths with a rest of 7913; that rounds up to 128 and prints "12.8 (217)".
QString scaledBatteryVoltage(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    const qint64 value = stored.toLongLong();
    // value x 0.05889 in tenths, exactly: value x 5889 / 10000, halves to even.
    const qint64 scaled = std::llabs(value) * 5889;
    qint64 tenths = scaled / 10000;
    const qint64 rest = scaled % 10000;
    // An exact half moves only an odd count up: 5000 gives 29445000, 2944 tenths with a rest of
    // 5000, and stays at 2944 because that is even.
    if (rest > 5000 || (rest == 5000 && tenths % 2 == 1))
        ++tenths;
    // The tenths were counted on the magnitude, so the sign is put back here: -1 prints "-0.1
    // (-1)".
    const QString sign = value < 0 && tenths > 0 ? QStringLiteral("-") : QString();
    return sign + QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10)
        + QStringLiteral(" (") + QString::number(value) + QLatin1Char(')');
}

QString hourMinute(const QVariant &stored)
{
    if (stored.isNull())
        return {};
    const QTime time = timeOf(stored);
    // With no AM/PM mark in the format, h runs from 0 to 23, so an afternoon time prints as
    // "14:05". A value that can't be read as a time is shown as it is stored.
    return time.isValid() ? time.toString(QStringLiteral("h:mm")) : stored.toString();
}

QString keyfobKeyName(int code)
{
    static const QStringList names { "Auxiliary Panic", "Arm to level 1", "Arm to level 2", "Arm to level 3",
        "Arm to level 4", "Arm to level 5", "Arm to closed level", "Arm to closed level, no delay",
        "Arm to closed level, latchkey", "Incrimental arming. 0>1, 1>2, 2>3", "All lights on",
        "All lights off", "All lights toggle", "Nothing" };
    // The table starts at code 3, so the code isn't the arming level: code 5 is "Arm to level 2".
    return pick(names, code, 3);
}

QString timeOfDay(const QVariant &stored)
{
    if (stored.isNull() || !stored.isValid())
        return QStringLiteral("Not Set");
    const QTime time = timeOf(stored);
    // The AP mark turns h into a twelve-hour clock: five past midnight prints "12:05:00 AM".
    return time.isValid() ? time.toString(QStringLiteral("h:mm:ss AP")) : stored.toString();
}

// The meaning of an id depends on how many partitions there are. With 8 partitions, 1 to 8 are the
// partition primaries, 9 is "Primary Global" and 10 is "User 10". Zero has to be tested first, or
// it would pass as a partition number.
QString accessCodeDescription(const QVariant &id, int partitionCount)
{
    if (id.isNull() || !id.isValid() || id.toLongLong() == 0)
        return QStringLiteral("Installer");
    const qint64 value = id.toLongLong();
    if (value <= partitionCount)
        return QStringLiteral("Partition ") + QString::number(value) + QStringLiteral(" primary");
    if (value == partitionCount + 1)
        return QStringLiteral("Primary Global");
    return QStringLiteral("User ") + QString::number(value);
}

QString limitTypeName(int limitingType)
{
    if (limitingType == 1)
        return QStringLiteral("Use");
    if (limitingType == 2)
        return QStringLiteral("Day");
    // Every other code, 0 included, counts as permanent.
    return QStringLiteral("Permanent");
}

QVariant phoneTypeText(int type)
{
    if (type == 0)
        return QStringLiteral("Reporting");
    if (type == 1)
        return QStringLiteral("Downloading");
    return {};
}

QVariant phoneFormatText(int format)
{
    static const QStringList names { "Contact ID", "SIA2000 at 1200bps (PSK)", "SIA2000 at 300bps (FSK)" };
    const QString name = pick(names, format, 0);
    // The null name is turned into a null QVariant by hand. In Qt 6 a QVariant holding a null
    // QString isn't itself null, so callers testing isNull() would take it for a value.
    return name.isNull() ? QVariant() : QVariant(name);
}

QVariant pagerFormatText(int format)
{
    static const QStringList names { "TAP at 300pbs (FSK)", "TAP at 1200bps (PSK)" };
    const QString name = pick(names, format, 0);
    return name.isNull() ? QVariant() : QVariant(name);
}

QVariant pagerCharacterFormatText(int format)
{
    static const QStringList names { "8, N, 1", "7, E, 1" };
    const QString name = pick(names, format, 0);
    return name.isNull() ? QVariant() : QVariant(name);
}

// Partitions are numbered from 1 and each number brings its own leading space: the system flag
// with the first and third partitions gives "System 1 3", and without the system flag the text
// starts with a space.
QString pagerReporting(bool system, const QList<bool> &partitions)
{
    QString text = system ? QStringLiteral("System") : QString(QLatin1String(""));
    for (int n = 0; n < partitions.size(); ++n) {
        if (partitions.at(n))
            text += QLatin1Char(' ') + QString::number(n + 1);
    }
    return text;
}

QString menuOutputTypeText(int type)
{
    static const QStringList names { "Lights", "Device", "Both" };
    // Codes start at 1, so 0 falls outside the table and prints "Neither".
    return pick(names, type, 1, QStringLiteral("Neither"));
}

QString rfDeviceTypeText(int deviceType, int zoneFunction)
{
    // Device types 2 and 15 each cover several devices, told apart by the zone function; a
    // function outside their short tables prints empty text. Types 17 and 22 are answered here
    // because the general table ends at 14.
    switch (deviceType) {
    case 2: {
        static const QStringList smoke { "594 Smoke", "539 Smoke", "CO Detector" };
        return pick(smoke, zoneFunction, 0, QString(QLatin1String("")));
    }
    case 15: {
        static const QStringList touchpads { "Handheld touchpad", "Keyfob" };
        return pick(touchpads, zoneFunction, 0, QString(QLatin1String("")));
    }
    case 17:
        return QStringLiteral("Tizavo Smoke");
    case 22:
        return QStringLiteral("Tizavo Single input fire TX");
    default:
        break;
    }
    // The empty third entry holds the place of type 2, already decided above. Without it every
    // later name would move down one code; as it stands, 10 is "Door/window".
    static const QStringList names { "Wallmount Touchpad", "Bill Trap", {}, "Pendant panic", "Motion sensor",
        "Recessed D/W", "Rate of Rise", "Repeater", "System smoke", "Sound sensor", "Door/window",
        "Panic button", "Fire Pull", "Glass guard", "Freeze" };
    return pick(names, deviceType, 0, QStringLiteral("Unknown Type"));
}

QVariant floorText(const QVariant &floor, int panelRevision)
{
    // Returning early keeps a missing floor empty; toLongLong() would read it as floor 0.
    if (floor.isNull() || !floor.isValid())
        return {};
    return FloorText::text(floor.toLongLong(), panelRevision >= 5 ? 90 : 20);
}

QString dockettTypeText(int dockettType)
{
    // "Unknown" is the entry for codes 1, 7 and 9, while a code beyond the table prints nothing.
    static const QStringList names { "None", "Unknown", "NAC Supervised Output", "Input", "Output",
        "4 Zone Smoke Loop", "24V Smoke Loop", "Unknown", "Combo Input/Output", "Unknown", "Trouble" };
    return pick(names, dockettType, 0, QString(QLatin1String("")));
}

QString eightDigitId(const QString &hexId)
{
    // The grids' device id codec; an empty or unreadable id reads as 0.
    const QString shown = DeviceId::displayFromHex(hexId.trimmed());
    bool ok = false;
    shown.toLongLong(&ok);
    // Both tests count: eight characters need not be a number, and a number need not be eight
    // digits wide.
    return ok && shown.size() == 8 ? shown : QStringLiteral("00000000");
}

QString buddyTransmitId(const QVariant &stored)
{
    bool ok = false;
    const qint64 value = stored.toString().toLongLong(&ok, 16);
    // Values under 256 and 16777215, which is FFFFFF, stand for no transmitter. So "0000FF" (255)
    // prints "Not Set", while "0003E8" (1000) goes on to be formatted from its stored text.
    if (ok && value >= 256 && value != 16777215)
        return eightDigitId(stored.toString());
    return QStringLiteral("Not Set");
}

QString reportingDelayName(int code)
{
    static const QStringList names { "Immediate", "Fire Delay", "Panic Delay", "Standard Delay" };
    return pick(names, code, 0, QStringLiteral("Unknown"));
}

QString alarmPriorityName(int code)
{
    static const QStringList names { "Fire Alarm", "Holdup Alarm", "Panic Alarm", "Burg Alarm", "Other Alarm",
        "Fire Supervisory", "Burg Supervisory", "Other Supervisory", "Fire Trouble", "Other Trouble" };
    // Unlike the reporting delays, which start at 0, priorities start at 1: code 4 is "Burg
    // Alarm".
    return pick(names, code, 1, QStringLiteral("Unknown"));
}

QString specificTypeText(int generalType, int specificType)
{
    const auto missing = [](int general, int specific) {
        return QStringLiteral("Error - general type ") + QString::number(general)
            + QStringLiteral("/specific type ") + QString::number(specific)
            + QStringLiteral(" type not recognized.");
    };
    return EventTypeTexts::specificTypeText(generalType, specificType, missing);
}

QString fixedOutputTypeText(int outputType)
{
    static const QStringList names { "Interior", "Exterior", "Strobe" };
    return pick(names, outputType, 0, QStringLiteral("Unknown"));
}

// Bits 0 to 3 are outputs 1 to 4 of card 1, bits 4 to 7 the same outputs of card 2. For 19, bits
// 0, 1 and 4, the text is "Dockett: Card 1 Output(s) 1 ,2 Card 2 Output(s) 1".
QString dockettOutputText(int b5)
{
    QString text = QStringLiteral("Dockett:");
    bool card1 = false;
    bool card2 = false;
    for (int k = 0; k < 8; ++k) {
        if (!(b5 & (1 << k)))
            continue;
        if (k < 4) {
            // The flag records that the card's heading is written, so later outputs add only a
            // separator.
            text += card1 ? QStringLiteral(" ,") : QStringLiteral(" Card 1 Output(s) ");
            text += QString::number(k + 1);
            card1 = true;
        } else {
            text += card2 ? QStringLiteral(" ,") : QStringLiteral(" Card 2 Output(s) ");
            text += QString::number(k - 3);
            card2 = true;
        }
    }
    return text;
}

// Bit 0 is number 1, so 5 gives " 1 3" with a leading space; 0 gives a null string.
QString bitNumberList(int b)
{
    QString text;
    for (int k = 0; k < 8; ++k) {
        if (b & (1 << k))
            text += QLatin1Char(' ') + QString::number(k + 1);
    }
    return text;
}

// Each channel name carries its own spaces, so neighbours are parted by two. Bits from 6 up are
// ignored.
QString longRangeRadioText(int b5)
{
    static const QStringList channels { " Silent ", " Trouble ", " Audible alarm ", " Fire Supervisory ",
        " Fire ", " Open/Close " };
    QString text = QStringLiteral("Long Range Radio:");
    for (int k = 0; k < channels.size(); ++k) {
        if (b5 & (1 << k))
            text += channels.at(k);
    }
    return text;
}

QString ledFunctionText(int function)
{
    static const QStringList names { "Zone Status 1", "Zone Status 2", "Zone Status 3", "Output Status 1",
        "Output Status 2", "Partition Status 1", "Partition Status 2", "System Trouble", "Main AC Trouble",
        "Dockett AC Trouble", "Module AC Trouble", "Auxiliary Power Trouble", "Main Battery Trouble",
        "Dockett Battery Trouble", "Module Battery Trouble" };
    return pick(names, function, 1, QStringLiteral("Disabled"));
}

QString ledDataText(int function, int data1, int data2)
{
    // The number is split over two bytes, data2 being the high one: 44 and 1 make 300, printed as
    // "Zone 300" for functions 1 to 3.
    const int subject = data2 * 256 + data1;
    const bool none = data1 == 0 && data2 == 0;
    QString prefix;
    if (function >= 1 && function <= 3)
        prefix = QStringLiteral("Zone ");
    else if (function == 4 || function == 5)
        prefix = QStringLiteral("Output ");
    else if (function == 6 || function == 7)
        prefix = QStringLiteral("Partition ");
    // Functions outside 1 to 7 have no prefix and so no subject, whatever the data bytes hold.
    if (prefix.isEmpty() || none)
        return QStringLiteral("None");
    return prefix + QString::number(subject);
}

QString twelveHourTime(const QVariant &stored)
{
    if (stored.isNull() || !stored.isValid())
        return {};
    const QTime time = timeOf(stored);
    if (!time.isValid())
        return {};
    // Hours 0 and 12 both show as 12, so 0:05 is "12:05 AM" and 13:05 is "01:05 PM".
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QVariant durationText(int duration)
{
    if (duration == 0)
        return QStringLiteral("One time");
    if (duration == 1)
        return QStringLiteral("Weekly");
    return QString(QLatin1String(""));
}

QVariant armingTypeText(int armingType)
{
    static const QStringList names { "None/None", "Disarm/Arm", "Arm/Disarm", "Arm/none", "Disarm/none",
        "none/Arm", "none/Disarm", "None/None" };
    const QString name = pick(names, armingType, 0);
    // Unlike the phone formats, an unknown code gives empty text here, not a null value.
    return name.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(name);
}

// The lowest bit is the hemisphere, odd for South, and half of the rest picks the pair. 5 becomes
// 4, pair 2, and prints "South Sunrise/Sunset".
QVariant daylightText(const QVariant &stored)
{
    if (stored.isNull() || !stored.isValid())
        return {};
    qint64 value = stored.toLongLong();
    QString hemisphere = QStringLiteral("North ");
    if (value % 2 != 0) {
        hemisphere = QStringLiteral("South ");
        value -= 1;
    }
    static const QStringList pairs { "None/None", "Sunset/Sunrise", "Sunrise/Sunset", "Sunset/None",
        "Sunrise/None", "None/Sunrise", "None/Sunset", "Sunset/Sunset", "Sunrise/Sunrise" };
    // Tested after the odd bit is gone, so 17 still passes as 16, the ninth and last pair.
    if (value < 0 || value > 16)
        return QStringLiteral("Unknown");
    return hemisphere + pairs.at(int(value / 2));
}

QString holidayListText(int listNumber)
{
    return listNumber == 1 ? QStringLiteral("A") : QStringLiteral("B");
}

QString holidayDate(int month, int day)
{
    return QStringLiteral("%1/%2").arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
}

// Flags count from 0 and schedules from 1; with no flag set the result is empty text.
QString scheduleList(const QList<bool> &flags)
{
    QStringList numbers;
    for (int n = 0; n < flags.size(); ++n) {
        if (flags.at(n))
            numbers.append(QString::number(n + 1));
    }
    return numbers.join(QStringLiteral(", "));
}

} // namespace ReportTexts
