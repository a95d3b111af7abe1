/*
 * Composes the display strings of a history event from its raw numbers. eventText prepares the
 * source and user parts, then tests for the few event kinds that unpack misc or show a number of
 * their own; the first match returns, and the rest get source plus user. The helpers return an
 * empty part when its number is 65535, so the parts can be joined without further checks.
 */
#include "HistoryText.h"

namespace
{

// Bits 6 and 7 of the status flags tell what the source number counts.
enum SourceKind { UnitSource = 0, PhoneSource = 64, ZoneSource = 128, NoSource = 192 };
constexpr int SourceMask = 192;

// General and specific types of the events whose text carries more than
// their source and user.
constexpr int PartitionEvent = 13;
constexpr int ScheduleOn = 0;
constexpr int ScheduleOff = 1;
constexpr int ArmingLevelChange = 6;
constexpr int PartitionTest = 14;
constexpr int ZoneTestTrip = 14;
constexpr int SystemEvent = 18;
constexpr int OutputEvent = 2;

} // namespace

QString HistoryText::partitionText(int partitionNumber)
{
    // Tested before the shift by one, or 255 would read "256".
    if (partitionNumber == SystemPartition)
        return QStringLiteral("System");
    return QString::number(partitionNumber + 1);
}

QString HistoryText::sourceText(int statusFlags, qint64 sensorOrUnitNumber)
{
    if (sensorOrUnitNumber == NoNumber)
        return {};
    // The mask drops the other flag bits: 130 & 192 is 128, a zone.
    switch (statusFlags & SourceMask) {
    case UnitSource:
        return QStringLiteral("Unit #%1 ").arg(sensorOrUnitNumber);
    case PhoneSource:
        return QStringLiteral("Phone ");
    case ZoneSource:
        return QStringLiteral("Zone #%1 ").arg(sensorOrUnitNumber);
    default:
        return {};
    }
}

QString HistoryText::userText(qint64 userId)
{
    if (userId == NoNumber)
        return {};
    return QStringLiteral("User %1").arg(userId);
}

QString HistoryText::eventText(const Event &event)
{
    const QString source = sourceText(event.statusFlags, event.sensorOrUnitNumber);
    const QString user = userText(event.userId);
    if (event.generalType == PartitionEvent
        && (event.specificType == ScheduleOn || event.specificType == ScheduleOff))
        return QStringLiteral("Schedule #%1").arg((event.misc & 255) + 1);
    // misc packs two levels of four bits each: 53 gives (53 & 240) / 16 = 3 and 53 & 15 = 5, so
    // "From 3 to 5 ".
    if (event.generalType == PartitionEvent && event.specificType == ArmingLevelChange)
        return QStringLiteral("From %1 to %2 ").arg((event.misc & 240) / 16).arg(event.misc & 15) + source
            + user;
    if (event.generalType == PartitionTest && event.specificType == ZoneTestTrip)
        return source + QStringLiteral(" Signal Strength = %1").arg(event.misc & 255);
    if (event.generalType == SystemEvent && event.specificType == OutputEvent)
        return QStringLiteral("Output #%1").arg(event.sensorOrUnitNumber);
    return source + user;
}
