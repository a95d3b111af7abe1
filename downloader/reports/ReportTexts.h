#pragma once

#include <QString>
#include <QTime>
#include <QVariant>

// The code-to-text decoders of the account reports that need nothing but
// their arguments. Each says what it prints for a code its table lacks.
namespace ReportTexts
{

// System report.
QString cadenceName(int cadence); // "Unknown" outside 1 to 6
QString scaledResponseTime(const QVariant &stored); // x 0.016 and "(n)"
QString scaledBatteryVoltage(const QVariant &stored); // x 0.05889, one decimal, halves to even, "(n)"
QString hourMinute(const QVariant &stored); // 9:05

// Partition report.
QString keyfobKeyName(int code); // empty outside 3 to 16
QString timeOfDay(const QVariant &stored); // "Not Set" for no value

// Access codes and authority levels.
QString accessCodeDescription(const QVariant &id, int partitionCount);
QString limitTypeName(int limitingType);

// Phones, pagers and menu outputs.
QVariant phoneTypeText(int type); // no value for a type other than 0 and 1
QVariant phoneFormatText(int format);
QVariant pagerFormatText(int format);
QVariant pagerCharacterFormatText(int format);
QString pagerReporting(bool system, const QList<bool> &partitions);
QString menuOutputTypeText(int type);

// Zones, modules and cards.
QString rfDeviceTypeText(int deviceType, int zoneFunction);
QVariant floorText(const QVariant &floor, int panelRevision);
QString dockettTypeText(int dockettType);
QString eightDigitId(const QString &hexId); // "0003E8" -> "00001000"
QString buddyTransmitId(const QVariant &stored);

// Alarm priorities and history.
QString reportingDelayName(int code);
QString alarmPriorityName(int code);
// The event mask and history reports' specific type: the shared event
// table's text, or "Error - general type g/specific type s type not
// recognized." for a pair it lacks; empty outside general types 1 to 19.
QString specificTypeText(int generalType, int specificType);

// Fixed outputs, LEDs, schedules, actions and holidays.
QString fixedOutputTypeText(int outputType);
QString dockettOutputText(int b5);
QString bitNumberList(int b);
QString longRangeRadioText(int b5);
QString ledFunctionText(int function);
QString ledDataText(int function, int data1, int data2);
QString twelveHourTime(const QVariant &stored); // "hh:mm AM/PM", empty for no value
QVariant durationText(int duration);
QVariant armingTypeText(int armingType);
QVariant daylightText(const QVariant &stored);
QString holidayListText(int listNumber);
QString holidayDate(int month, int day);
QString scheduleList(const QList<bool> &flags); // "1, 5, 12"

} // namespace ReportTexts
