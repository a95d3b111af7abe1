/*
 * Builds the customer, system and partitions reports directly as a table plus a layout. Each one
 * declares the table's fields, copies values from a record set of the data source, converting many
 * of them to display text, and then places label and field cells that refer to the table by field
 * name. The system and partitions reports take their fields from the record set itself and their
 * printed lines from two static item lists, so a value cell is added only when the table has that
 * field. The fields must therefore be appended before the layout is built. Without a record set
 * these two reports still print their labels.
 */
#include "CustomerSystemReports.h"

#include "ReportContext.h"
#include "ReportTexts.h"
#include "common/General.h"
#include "common/Operator.h"
#include "controls/datasource/KorvelDataSource.h"
#include "platform/db/RecordSet.h"
#include "schema/TableCatalog.h"

#include <QDateTime>
#include <cmath>

namespace CustomerSystemReports
{

namespace
{

using Nullable = ReportTable::Nullable;

// One line of a menu-item listing: the menu number, the bound field (or
// none) and the description; fixedText stands where a value would.
struct MenuItem {
    // Printed in front of the description, as it stands in the system report and padded to three
    // digits in the partitions report. It is only a label and plays no part in finding the value.
    int number;
    // Must equal the column name in the record set, since the value cell is bound by that name. A
    // name the table does not have raises no error; the line is just printed without a value.
    const char *field;
    const char *description;
    // Takes precedence over field in system(); partitions() does not read it.
    const char *fixedText = nullptr;
};

// The list is built on the first call and shared afterwards. Its order is the print order, and the
// numbers are written out because they have a gap: 17108 is followed by 17110. An entry without a
// field, such as 17005, keeps its line but shows no value.
const QList<MenuItem> &systemItems()
{
    static const QList<MenuItem> items {
        { 17001, nullptr, "System Date", "Not Dowloaded" },
        { 17002, nullptr, "System Time", "Not Dowloaded" },
        { 17003, nullptr, "System day of the week", "Not Dowloaded" },
        { 17004, "STime", "time when automatic phone test to the central station is performed" },
        { 17005, nullptr, "Not used" },
        { 17006, "GeneralInput1ResponseTime", "General Input Response Time 1" },
        { 17007, "GeneralInput2ResponseTime", "General Input Response Time 2" },
        { 17008, "GeneralInput3ResponseTime", "General Input Response Time 3" },
        { 17009, "GeneralInput4ResponseTime", "General Input Response Time 4" },
        { 17010, "GeneralInput5ResponseTime", "General Input Response Time 5" },
        { 17011, "GeneralInput6ResponseTime", "General Input Response Time 6" },
        { 17012, "ExpansionInput1ResponseTime", "Expansion Input Response Time 1" },
        { 17013, "ExpansionInput2ResponseTime", "Expansion Input Response Time 2" },
        { 17014, "ExpansionInput3ResponseTime", "Expansion Input Response Time 3" },
        { 17015, "ExpansionInput4ResponseTime", "Expansion Input Response Time 4" },
        { 17016, "ExpansionInput5ResponseTime", "Expansion Input Response Time 5" },
        { 17017, "ExpansionInput6ResponseTime", "Expansion Input Response Time 6" },
        { 17018, "MaximumDingTime", "Maximum Ring Cycle Time. In miliseconds" },
        { 17019, "MinRingletTime", "Minimum Ring Burst Duration. In miliseconds" },
        { 17020, "MaxRingletTime", "Maximum Ring Burst Duration. In miliseconds" },
        { 17021, "MinRingletPause", "Minimum Duration Between Ring Bursts. In miliseconds" },
        { 17022, "MaxRingletPause", "Maximum Duration Between Ring Bursts. In miliseconds" },
        { 17023, "MinRingPause", "Minimum Time Between Rings. In miliseconds" },
        { 17024, "MaxRingPause", "Maximum Time Between Rings. In miliseconds" },
        { 17025, "MinRingPauseRingSilentTime", "Min Time Between Ring-Pause-Ring Calls. In seconds" },
        { 17026, "MaxRingPauseRingSilentTime", "Maximum Time Between Rings. In seconds" },
        { 17027, "HangupTime", "On Hook Hang Up Time. In seconds" },
        { 17028, "LocalPhoneConnectTime", "Local Phone Connect Time. In seconds" },
        { 17029, "LocalPhoneAnswerTime", "Local Phone Answer Time. In seconds" },
        { 17030, "LocalPhonePanicTime", "Time Between Phone Panic Keystrokes. In seconds" },
        { 17031, "DtmfOnTime", "Minimum Tone Duration. In miliseconds" },
        { 17032, "DtmfOffTime", "Minimum Duration Between Tones. In miliseconds" },
        { 17033, nullptr, "Not used" },
        { 17034, "PhoneTestFrequency", "Interval Between Automatic Phone Test. In days" },
        { 17035, "KeypadRedirectTime", "Touchpad Return Time. In seconds" },
        { 17036, "AcLostTime", "AC Stable Time. In seconds" },
        { 17037, "BatteryThresholdLow", "Low Battery Voltage" },
        { 17038, "BatteryThresholdOk", "Battery Restored Voltage" },
        { 17039, "BatteryThresholdShutDown", "Start Shutdown Battery Voltage" },
        { 17040, "BatteryThresholdShutDownCancel", "Cancel Shutdown Battery Voltage" },
        { 17041, "AcReportDelay", "AC Report Delay. In minutes" },
        { 17042, nullptr, "Not used" },
        { 17043, "HistoryBufferFullThreshold", "Percent Full History Buffer Reports" },
        { 17044, "ReportBufferFullThreshold", "Percent Full Report Buffer Reports" },
        { 17045, nullptr, "Not used" },
        { 17046, "MedicalAlarmCadence", "Medical Alarm Sound Rhythm" },
        { 17047, "PoliceAlarmCadence", "Police Siren Cadence" },
        { 17048, "AuxAlarmCadence", "Auxiliary Alarm Sound Rhythm" },
        { 17049, "SupervisoryTime1", "RF Supervisory Time A. In hours" },
        { 17050, "SupervisoryTime2", "RF Supervisory Time B. In hours" },
        { 17051, "SmokeResetTime", "Smoke reset time. In Seconds" },
        { 17052, "RingCountPickUp", "Answer Phone after XX Rings" },
        { 17053, "RingPauseRingRingCount", "Cancel Ring Pause Ring After XX Rings" },
        { 17054, "MinDingsInARing", "Minimum Valid Ring Cycles" },
        { 17055, "RingletCount", "Valid Ring Bursts" },
        { 17056, "LocalPhoneLineSeizeSeq", "Local Phone Control Sequence" },
        { 17057, "PhoneDeviceOverRideSeq", "Phone Device Override Sequence" },
        { 17058, "PagerId", "Pager ID" },
        { 17059, nullptr, "Not used" },
        { 17060, "JTechPID1", "On Premises Pager ID 1" },
        { 17061, "JTechPID2", "On Premises Pager ID 2" },
        { 17062, "StrobeSyncType", "Strob light type  (1=Amseco, 2=Wheelock, 3=System Sensor, 4 = Gentex)" },
        { 17063, "GeneralIo1Ouput", "General Purpose I/O 1 Direction. (0=In, 1=Out)" },
        { 17064, "GeneralIo2Ouput", "General Purpose I/O 2 Direction. (0=In, 1=Out)" },
        { 17065, "GeneralIo3Ouput", "General Purpose I/O 3 Direction. (0=In, 1=Out)" },
        { 17066, "GeneralIo4Ouput", "General Purpose I/O 4 Direction. (0=In, 1=Out)" },
        { 17067, "GeneralIo5Ouput", "General Purpose I/O 5 Direction. (0=In, 1=Out)" },
        { 17068, "GeneralIo6Ouput", "General Purpose I/O 6 Direction. (0=In, 1=Out)" },
        { 17069, "PhoneAttached", "No Phone Line. (0=No, 1=Yes)" },
        { 17070, "DayLightSavingsEnabled", "Enable Daylight Savings Time Adjust. (0=No, 1=Yes)" },
        { 17071, nullptr, "Not used" },
        { 17072, "RfJamDetectEnabled", "Enable RF Jam Detect. (0=No, 1=Yes)" },
        { 17073, "BatteryTestInterval4Hour", "Automatic Battery Test Interval. (0=24 hours, 1=4 hours)" },
        { 17074, "AllowSensorFloorAttributes", "High Rise Installation. (0=No, 1=Yes)" },
        { 17075, "LongRangeRadioEnabled", "Long Range Radio enabled. (0=No, 1=Yes)" },
        { 17076, "ResidentialOption", "Commercial/Residential Option. (0=Residential, 1=Commercial)" },
        { 17077, "GlobalFire", "Global fire alarm. (0=No, 1=Yes)" },
        { 17078, "DetectReceiverFailure", "Detect Receiver Failure. (0=No, 1=Yes)" },
        { 17079, "PlayVoiceAlarmsAtHighVolume", "Alarm Messages Played at High Volume. (0=No, 1=Yes)" },
        { 17080, "PhonePolicePanicEnabled", "Phone Police Panic Enable. (0=No, 1=Yes)" },
        { 17081, "PhoneAuxPanicEnabled", "Phone Aux/Med Panic Enable. (0=No, 1=Yes)" },
        { 17082, "PhoneFirePanicEnabled", "Phone Fire Panic Enable. (0=No, 1=Yes)" },
        { 17083, "PlayEvacMessageDuringFire", "Evacuation Messages. (0=Off, 1=On)" },
        { 17084, "FirstCodeFireSilence", "First Fire Alarm Disarm/Silence. (0=Off, 1=On)" },
        { 17085, "LocalPhoneAccessEnabled", "Enable Local Phone Access in Partition/Area 1. (0=No, 1=Yes)" },
        { 17086, "RemotePhoneAccessEnabled", "Enable Remote Phone Access. (0=No, 1=Yes)" },
        { 17087, "RemotePhoneRingCountEnabled", "Enable Remote Phone Ring Count. (0=No, 1=Yes)" },
        { 17088, "RemotePhoneRingPauseRingEnabled", "Enable Remote Phone Ring-Pause-Ring. (0=No, 1=Yes)" },
        { 17089, "RemotePhoneOverRideEnabled", "Enable Remote Phone Override. (0=No, 1=Yes)" },
        { 17090, "TollSaverEnabled", "Enable Toll Saver. (0=No, 1=Yes)" },
        { 17091, "RingValidBeginningOfCycle", "Valid Ring at Beginning or End of Ring Burst. (0=No, 1=Yes)" },
        { 17092, "PhoneOffHookIsActivity", "Phone Off-Hook is Activity. (0=Off, 1=On)" },
        { 17093, "GlobalAccount", "Global Account Reporting. (0=No, 1=Yes)" },
        { 17094, "Line1DtmfEnabled", "Enable Phone Line 1 DTMF Dialing. (0=No, 1=Yes)" },
        { 17095, "Line2DtmfEnabled", "Enable Phone Line 2 DTMF Dialing. (0=No, 1=Yes)" },
        { 17096, "ReportSystemEventsEnabled", "Report System Events. (0=No, 1=Yes)" },
        { 17097, "LineFeedCarriageReturn", "Print Line Feed after Carriage Return. (0=No, 1=Yes)" },
        { 17098, "AllowRemotePhoneSensorTest", "Allow Remote Phone Zone Test. (0=No, 1=Yes)" },
        { 17099, "SystemPrintingEnables", "Print System Events. (0=No, 1=Yes)" },
        { 17100, "24HourTime", "Time Format. (0=No, 1=Yes)" },
        { 17101, "FTCAttempts", "Buddy Dial Attempts" },
        { 17102, "SystemAccountNumber1", "System Account Number 1" },
        { 17103, "SystemAccountNumber2", "System Account Number 2" },
        { 17104, "EvacMessageCount", "Evacuation Message Count" },
        { 17105, "Line1DialPrefix", "Line 1 dial prefix" },
        { 17106, "Line2DialPrefix", "Line 2 dial prefix" },
        { 17107, "DealerAccessCode", "Dealer Access Code" },
        { 17108, "DownLoaderAccessCode", "Downloader Access Code" },
        { 17110, "Latitude", "Latitude Adjustment" },
        { 17111, "FireAlarmSirenSilenceTime", "Time Fire Alarm is Silenced" },
        { 17112, "OutputActivationDelay", "Output Delay Time" },
        { 17113, "OutputOneShotTimeA", "Activation Interval One-Shot Time A" },
        { 17114, "OutputOneShotTimeB", "Activation Interval One-Shot Time B" },
        { 17115, "OutputOneShotTimeC", "Activation Interval One-Shot Time C" },
        { 17116, "OutputOneShotTimeD", "Activation Interval One-Shot Time D" },
        { 17117, "SensorTrip2AlarmDelay", "Zone Delay Time" },
        { 17118, "GeneralInput7ResponseTime", "General Input Response Time 7" },
        { 17119, "ExpansionInput7ResponseTime", "Expansion Input Response Time 7" },
        { 17120, "ExpansionInput8ResponseTime", "Expansion Input Response Time 8" },
        { 17121, nullptr, "Not used" },
        { 17122, "PanelRetDLJobCall", "Downloader Callback. (0=No, 1=Yes)" },
        { 17123, "ACFreq", "AC Frequency. (0=60Hz, 1=50 Hz)" },
        { 17124, "PrinterEpsonEscP", "Printer Supports Epson ESC/P Protocol. (0=No, 1=Yes)" },
        { 17125, "PartitionTextDisplayedSpoken", "Partition/Area Text Speech. (0=No, 1=Yes)" },
        { 17126, "FireUnsilence", "Unsilence Alarm. (0=No, 1=Yes)" },
        { 17127, "PartitionArea", "Areas. (0=No, 1=Yes)" },
        { 17128, "EarliestFireAlarmFirst", "Annunciate Earliest Fire Alarm. (0=No, 1=Yes)" },
        { 17129, "NonUL864System", "Non UL864 system. (0=No, 1=Yes)" },
    };
    return items;
}

// The numbers skip in several places, for example from 15 to 17 and from 28 to 49, so they cannot
// be derived from the position in the list. Unlike in systemItems(), each entry here names a
// field.
const QList<MenuItem> &partitionItems()
{
    static const QList<MenuItem> items {
        { 1, "LTime", "Time when partion troubles are announced" },
        { 2, "SirenTimeOut", "Siren time out (minutes)" },
        { 3, "StandardEntryDelay", "Standard entry delay (seconds)" },
        { 4, "StandardExitDelay", "Standard exit delay (seconds)" },
        { 5, "ExtendedDelay", "Extended delay time (seconds)" },
        { 6, "FastBeepTime", "Fast beep duration (seconds)" },
        { 7, "ScheduledArmingPeriod", "Scheduled arming period (minutes)" },
        { 8, "ExtendedPeriod", "Requested extension time (minutes)" },
        { 9, "NoActivityThreshold", "No activity pre-alarm time (hours)" },
        { 10, "NoActivityPreAlarmDelay", "Time between no activity pre-alarm and alarm (minutes)" },
        { 11, "SensorTestTimeOut", "Zone test timeout (minutes)" },
        { 12, "PanicAlarm2CommDelay", "Time between panic alarm trigger and report (seconds)" },
        { 13, "StandardAlarm2CommDelay", "Time between non-panic ararm trigger and report (seconds)" },
        { 14, "FireAlarm2CommDelay", "Time between fire alarm trigger and report (minutes)" },
        { 15, "SuspicionDelayTime", "Time between suspicious zone trigger and alarm (minutes)" },
        { 17, "SensorBypassLimit", "Numer of zones whic can be bypassed" },
        { 18, "SamThreshold1", "Activity fault threshold 1" },
        { 19, "SamThreshold2", "Activity fault threshold 2" },
        { 20, "SamThreshold3", "Activity fault threshold 3" },
        { 21, "SwingCountB4Bypass", "Swing count" },
        { 22, "X10HouseCode1", "X-10 house code 1" },
        { 23, "X10HouseCode2", "X-10 house code 2" },
        { 25, "ArmingLevel2Enabled", "Arming level 2 enabled" },
        { 26, "ArmingLevel3Enabled", "Arming level 3 enabled" },
        { 27, "ArmingLevel4Enabled", "Arming level 4 enabled" },
        { 28, "ArmingLevel5Enabled", "Arming level 5 enabled" },
        { 49, "MenuItem33OutputMap", "Output number for menu output #33" },
        { 50, "MenuItem34OutputMap", "Output number for menu output #34" },
        { 51, "MenuItem35OutputMap", "Output number for menu output #35" },
        { 52, "MenuItem36OutputMap", "Output number for menu output #36" },
        { 53, "MenuItem37OutputMap", "Output number for menu output #37" },
        { 54, "MenuItem38OutputMap", "Output number for menu output #38" },
        { 55, "MenuItem39OutputMap", "Output number for menu output #39" },
        { 56, "MenuItem40OutputMap", "Output number for menu output #40" },
        { 57, "KeyfobDisarmKeyAssign", "Key assignment for Keyfob Disarm" },
        { 58, "KeyfobArmKeyAssign", "Key assignment for Keyfob Arm" },
        { 59, "KeyfobLightsKeyAssign", "Key assignment for Keyfob Lights" },
        { 60, "KeyfobStarKeyAssign", "Key assignment for Keyfob Star" },
        { 61, "KeyfobLightStarAssign", "Key assignment for Keyfob Lights/Star" },
        { 63, "KeyfobDirArmLevel3Assign", "Key assignment for Direct arm level 3" },
        { 64, "KeyfobDirArmLevel2Assign", "Key assignment for Direct arm level 2" },
        { 65, "KeyfobArmStarAssign", "Key assignment for Keyfob Arm/Star" },
        { 66, "KeyfobDisarmLightsAssign", "Key assignment for Keyfob Disarm/Lights" },
        { 68, "PartitionEnabled", "Partiton Enabled" },
        { 69, "AccessCodeRequired4LightControl", "Access code needed to control lights" },
        { 70, "AccessCodeRequired4DeviceControl", "Access code needed to control devices" },
        { 71, "AccessCodeRequired4Latchkey", "Access code needed to access latchkey" },
        { 76, "KeystrokeViolationEnabled", "keystroke violation alarm" },
        { 77, "Intrusion1stTripLocal", "Second intrusion causes report" },
        { 78, "SuspicionAlarmDelayed", "Generate alarm for suspicios zone tips" },
        { 79, "24HourSensorTamper", "Zone tamper alarm" },
        { 80, "2TripGroup1stTripLocal", "First trip local, second trip report" },
        { 81, "FireSirenTimeoutDisabled", "No siren timout" },
        { 82, "CodeRequiredSpecialFireTPKeys", "Keyswitch or code needed for special fire touchpad keys" },
        { 83, "FireZoneTamperIsAlarm", "Fire zone tamper" },
        { 84, "AuxMedPanicAssignIsAux", "Auxiliary/Medical assignment " },
        { 85, "TouchPadPolicePanicEnabled", "Touchpad police panics enabled" },
        { 86, "TouchPadAuxPanicEnabled", "Touchpad auxiliary/medical panics enabled" },
        { 87, "TouchPadFirePanicEnabled", "Touchpad fire panics enabled" },
        { 88, "PartitionEventReportingEnabled", "Report partition/area events to central station" },
        { 89, "CancelEventAbortsReport", "Canceling event aborts reporting of event" },
        { 90, "2ndFireAlarmEndsReportingDelay", "Second fire alarm ends reporting delay" },
        { 91, "PrintingPartitionEventsEnabled", "Print partiton/area events" },
        { 92, "AutoForceArmEnable", "Auto force arming enabled" },
        { 93, "QuickArmingEnabled", "Quick arming enabled" },
        { 94, "ScheduledArmingEnabled", "Arm/disarm by schedule enabled" },
        { 95, "SwingerBypassEnabled", "Swinger bypass enabled" },
        { 96, "AutomaticUnbypassEnabled", "Automatic unbypass enabled" },
        { 97, "ExteriorSirenArmingVerificationEnabled", "Arming verification on Exterior sirens" },
        { 98, "LocalVerificationClosingReport", "Enable local verification of closing reports" },
        { 100, "ExitBeepsDelayEndOnly", "Exit beeps at the end of exit delay only" },
        { 101, "EarlyTermStdExitDelayEnabled", "Early termination of standard exit delay" },
        { 102, "ResetStdExitDelayEnabled", "One-time reset of standard exit delay" },
        { 103, "BeepsStdEntryDelayOnly", "Only standard entry delay has entry beeps" },
        { 108, "LTimeAnnunciationEnabled", "Announce local trouble at L-Time" },
        { 110, "AnnounceSensorTextOnChime", "Announce zone text with chime" },
        { 111, "ChimeOnSensorRestoral", "Sound chime on zone resoral" },
        { 112, "RestoralReports4AllGroups", "Report all zone restorals" },
        { 113, "InstantExteriorSiren", "Exterior siren delayed" },
        { 114, "InstantAnnunciationRFLowBattery", "Announce low battery trouble without delay" },
        { 116, "PartitionAccountNumber1", "Partition account number #1" },
        { 117, "PartitionAccountNumber2", "Partition account number #2" },
        { 118, "KeyfobCloseLevel", "Default closing level for Keyfob and auto close" },
        { 120, "KeyswitchCloseLevel", "Default closing level for keyswitch close" },
        { 122, "AgentReleaseZone1", "Agent release zone #1" },
        { 123, "AgentReleaseZone2", "Agent release zone #2" },
        { 124, "AgentAutoReleaseDelayTime", "Automatic agent release delay time" },
        { 125, "AgentManReleaseDelayTime", "Manual agent release delay time" },
    };
    return items;
}

// A number as a 16-bit signed whole number, halves to even; a value outside
// that range (an AccountId) is shown whole rather than wrapped.
QString wholeNumber(const QVariant &stored)
{
    // Tested first so that a missing value is shown as blank and not as a number.
    if (stored.isNull() || !stored.isValid())
        return {};
    // A date and time does not convert to double, so without this case it would reach the
    // toString() fallback and appear in Qt's ISO form with seconds.
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    bool ok = false;
    const double value = stored.toDouble(&ok);
    // Text that is not a number is passed through unchanged.
    if (!ok)
        return stored.toString();
    // nearbyint() follows the current rounding mode, by default ties to even: 2.5 gives 2, 3.5
    // gives 4 and 2.6 gives 3. The 64-bit cast keeps 40000 as 40000 and also turns a rounded -0.4
    // into a plain 0.
    return QString::number(qint64(std::nearbyint(value)));
}

// The schema is asked first because the stored value alone may not tell: a null in a text column
// carries no text type. The answer matters for text made of digits, where "007" must stay as it is
// and not be rounded to 7.
bool columnIsText(const QString &table, const QString &column, const QVariant &stored)
{
    if (const TableDef *def = TableCatalog::table(table)) {
        if (const ColumnDef *col = def->column(column))
            return col->isText();
    }
    // Reached when the catalog knows neither the table nor the column; then the type of the value
    // itself decides.
    return stored.typeId() == QMetaType::QString;
}

} // namespace

// Picks the conversion by column name first and by type last, so a column named in one of the
// lists gets its special format whatever isText says. The names are compared with case. A column
// that fits no list is returned as text or passed to wholeNumber().
QString systemValueText(const QString &column, const QVariant &stored, bool isText)
{
    // Gives fifteen names, GeneralInput1ResponseTime to GeneralInput7ResponseTime and
    // ExpansionInput1ResponseTime to ExpansionInput8ResponseTime. Built once, like the lists
    // below.
    static const QStringList responseTimes = [] {
        QStringList names;
        for (int i = 1; i <= 7; ++i)
            names << QStringLiteral("GeneralInput%1ResponseTime").arg(i);
        for (int i = 1; i <= 8; ++i)
            names << QStringLiteral("ExpansionInput%1ResponseTime").arg(i);
        return names;
    }();
    static const QStringList ringTimes { "MinRingletTime", "MaxRingletTime", "MinRingletPause",
        "MaxRingletPause", "MinRingPause", "MaxRingPause" };
    static const QStringList batteries { "BatteryThresholdLow", "BatteryThresholdOk",
        "BatteryThresholdShutDown", "BatteryThresholdShutDownCancel" };
    static const QStringList cadences { "MedicalAlarmCadence", "PoliceAlarmCadence", "AuxAlarmCadence" };

    if (column == QLatin1String("STime"))
        return ReportTexts::hourMinute(stored);
    if (responseTimes.contains(column))
        return ReportTexts::scaledResponseTime(stored);
    // The item descriptions promise milliseconds and the stored numbers count tens of them, so 12
    // is shown as 120. Null is tested before the multiplication because toLongLong() would turn it
    // into 0 and print a value that was never set.
    if (ringTimes.contains(column))
        return stored.isNull() ? QString() : QString::number(stored.toLongLong() * 10);
    if (batteries.contains(column))
        return ReportTexts::scaledBatteryVoltage(stored);
    // Shows the name with the stored number behind it, so a 2 reads as its name followed by "
    // (2)". The name is looked up with the value cut to 8 bits, while the brackets hold the full
    // number. Null returns early because it would otherwise be named as cadence 0.
    if (cadences.contains(column)) {
        if (stored.isNull())
            return {};
        return ReportTexts::cadenceName(quint8(stored.toInt())) + QStringLiteral(" (") + stored.toString()
            + QLatin1Char(')');
    }
    // Returned untouched, so an account number or dial prefix kept as text retains its leading
    // zeros: "0042" stays "0042", where wholeNumber() would give 42.
    if (isText)
        return stored.toString();
    return wholeNumber(stored);
}

// Unlike the other two reports, this one has a fixed set of fields, so the layout can bind them
// without checking that they exist. It prints a single customer, the record the source currently
// stands on. When there is none, the table keeps its fields but gets no row.
BuiltReport customer(ReportContext &context)
{
    BuiltReport report;
    ReportTable &t = report.table;
    // These four are filled one by one further down. The account number has another name in the
    // source, DownloaderAccountNumber, and the panel type and revision are stored as numbers but
    // shown as text.
    t.appendText(QStringLiteral("AccountNumber"), 8);
    t.appendText(QStringLiteral("Folder"), 25, Nullable::Yes);
    t.appendText(QStringLiteral("PanelType"), 25);
    t.appendText(QStringLiteral("PanelRevision"), 10);
    // Used twice, to declare the fields and to copy the values, so each name must be both the
    // source column and the report field. Adding a name here fills the table only; to be printed
    // it also needs a pair in the lines list below.
    static const QStringList copied { "BusinessName", "StreetAddressLine1", "StreetAddressLine2", "City",
        "State", "ZipCode", "InstallationDate", "ContactsLastName", "ContactsFirstName",
        "ContactsPhoneNumber", "ContactsPagerNumber", "ContactsFaxNumber", "PanelPhoneNumberLine1",
        "PanelPhoneNumberLine2", "UserField1", "UserField2", "Notes" };
    for (const QString &name : copied)
        t.appendText(name,
            name == QLatin1String("ZipCode")     ? 15
                : name == QLatin1String("Notes") ? 1132
                                                 : 25,
            Nullable::Yes);

    RecordSet *source = context.dataSource()->Customer();
    // No move is made before reading, so the source must already stand on a record. Besides the
    // count, both end positions are therefore tested, because a set with records can still be
    // positioned before the first or after the last one.
    if (source && source->recordCount() > 0 && !source->isEOF() && !source->isBOF()) {
        t.addRow();
        // Type and revision are cut to 8 bits and a null reads as 0. The revision text is looked
        // up with the type, so both are needed before either revision field is set.
        const int type = quint8(source->value(QStringLiteral("PanelType")).toInt());
        const int revision = quint8(source->value(QStringLiteral("PanelRevision")).toInt());
        t.setValue(QStringLiteral("AccountNumber"), source->value(QStringLiteral("DownloaderAccountNumber")));
        t.setValue(QStringLiteral("Folder"), source->value(QStringLiteral("Folder")));
        t.setValue(QStringLiteral("PanelType"), General::panelTypeName(type));
        t.setValue(QStringLiteral("PanelRevision"), General::panelRevisionText(type, revision));
        for (const QString &name : copied) {
            QVariant value = source->value(name);
            // Only a date-time value is reduced to its date, written month first and without
            // leading zeros. A value of another type is copied as it stands.
            if (name == QLatin1String("InstallationDate") && value.typeId() == QMetaType::QDateTime)
                value = value.toDateTime().date().toString(QStringLiteral("M/d/yyyy"));
            t.setValue(name, value);
        }
    }

    ReportLayout &l = report.layout;
    l.caption = context.caption(QStringLiteral("Customer"));
    l.title = QStringLiteral("Customer Information");
    // Label and value pairs by line: (label, field) at two or three places.
    struct Pair {
        const char *label;
        const char *field;
    };
    // Each inner list is one printed line, and the number of pairs in it sets the spacing. The
    // second string must be a field name appended to the table above.
    const QList<QList<Pair>> lines {
        { { "Account Number: ", "AccountNumber" }, { "Folder:", "Folder" },
            { "Installation Date:", "InstallationDate" } },
        { { "Panel Type:", "PanelType" }, { "Panel Revision:", "PanelRevision" } },
        { { "Business Name:", "BusinessName" }, { "Contacts Last Name:", "ContactsLastName" } },
        { { "Street Address 1:", "StreetAddressLine1" }, { "Contacts First Name:", "ContactsFirstName" } },
        { { "Street Address 2:", "StreetAddressLine2" }, { "Contacts Phone:", "ContactsPhoneNumber" } },
        { { "City:", "City" }, { "Contacts Pager:", "ContactsPagerNumber" } },
        { { "State:", "State" }, { "Zip:", "ZipCode" }, { "Contacts Fax:", "ContactsFaxNumber" } },
        { { "Panel Phone 1:", "PanelPhoneNumberLine1" }, { "Panel Phone 2:", "PanelPhoneNumberLine2" } },
        { { "User Field 1:", "UserField1" } },
        { { "User Field 2:", "UserField2" } },
    };
    int top = 0;
    for (const QList<Pair> &line : lines) {
        // Three pairs share the width in steps of 3600, shorter lines use steps of 5400. In both
        // cases the last field ends at 10700: the third pair starts at 7200 with its field from
        // 9200 and 1500 wide, and the second of two starts at 5400 with its field from 7400 and
        // 3300 wide.
        const int step = line.size() == 3 ? 3600 : 5400;
        for (int i = 0; i < line.size(); ++i) {
            const int left = i * step;
            // Wide enough for the longest label, "Contacts First Name:", in bold.
            l.detail.append(
                ReportCell::label(QString::fromLatin1(line.at(i).label), left, top, 1950).inBold());
            // The field begins 50 after the end of its label and stops 100 short of the next pair,
            // which is where the 2100 comes from: 2000 for the offset and 100 for the gap.
            l.detail.append(
                ReportCell::field(QString::fromLatin1(line.at(i).field), left + 2000, top, step - 2100));
        }
        top += 360;
    }
    // After ten lines of 360, top is 3600 here. The notes come last because their field may grow,
    // and nothing is placed below it.
    l.detail.append(ReportCell::label(QStringLiteral("Notes:"), 0, top, 1950).inBold());
    l.detail.append(ReportCell::field(QStringLiteral("Notes"), 2000, top, 8650).growing());
    return report;
}

// Prints one record as a long list of numbered settings. The table takes on each column of the
// source, listed or not, as nullable text, because the values are converted to text before they
// are stored. The layout then picks out the listed ones by name.
BuiltReport system(ReportContext &context)
{
    BuiltReport report;
    ReportTable &t = report.table;
    RecordSet *source = context.dataSource()->System();
    // The fields are declared even when the set holds no records, so the value cells are still
    // bound and merely stay empty. With a null source there are no fields at all, and only labels
    // and fixed texts are printed.
    if (source) {
        for (int i = 0; i < source->fieldCount(); ++i)
            t.appendText(source->fieldName(i), 25, Nullable::Yes);
    }
    // Only the first record is used, and moveFirst() makes this independent of where the set stood
    // before.
    if (source && source->recordCount() > 0) {
        source->moveFirst();
        t.addRow();
        for (int i = 0; i < source->fieldCount(); ++i) {
            const QString name = source->fieldName(i);
            const QVariant stored = source->value(i);
            QString text;
            // The two access codes are shown only to an operator who holds the authority for that
            // particular code. The check is made before the value enters the table, so a refused
            // code is absent from the report data and not just hidden in the layout. With no
            // current operator the code is refused too.
            if (name == QLatin1String("DealerAccessCode") || name == QLatin1String("DownLoaderAccessCode")) {
                const int kind = name == QLatin1String("DealerAccessCode") ? Operator::DealerAccessCode
                                                                           : Operator::DownloaderAccessCode;
                Operator *op = context.currentOperator();
                text = op && op->hasAuthority(kind) ? stored.toString()
                                                    : QStringLiteral("Inadequate authority");
            } else {
                // The type lookup uses the schema of tblSystem, so the table name must stay in
                // step with the source read above.
                text = systemValueText(name, stored, columnIsText(QStringLiteral("tblSystem"), name, stored));
            }
            // A null stays null only if no text was made for it. A null access code that the
            // operator may not see still shows "Inadequate authority", and a stored empty string
            // remains an empty string.
            t.setValue(name, stored.isNull() && text.isEmpty() ? QVariant() : QVariant(text));
        }
    }

    ReportLayout &l = report.layout;
    l.caption = context.caption(QStringLiteral("System"));
    l.title = QStringLiteral("SYSTEM");
    int top = 0;
    // Lines are 285 apart, with the label from 0 to 7400 and the value from 7500 to 10700. The
    // description may grow when it is too long for its width.
    for (const MenuItem &item : systemItems()) {
        l.detail.append(ReportCell::label(
            QString::number(item.number) + QStringLiteral(" - ") + QString::fromLatin1(item.description), 0,
            top, 7400)
                            .growing());
        // Fixed text wins over a field, and a field is bound only if the table has it, since a
        // negative index means it is unknown. Item 17001 thus shows its fixed text, 17004 the
        // STime value and 17005 only its label.
        if (item.fixedText)
            l.detail.append(ReportCell::label(QString::fromLatin1(item.fixedText), 7500, top, 3200));
        else if (item.field && t.fieldIndex(QString::fromLatin1(item.field)) >= 0)
            l.detail.append(ReportCell::field(QString::fromLatin1(item.field), 7500, top, 3200));
        top += 285;
    }
    return report;
}

// Adds one table row for each partition record, while the layout is described once and reads the
// values of a row through the field names. The conversion is chosen by column name first and by
// column type last, as in systemValueText(), but with the partition table's own special columns.
BuiltReport partitions(ReportContext &context)
{
    BuiltReport report;
    ReportTable &t = report.table;
    RecordSet *source = context.dataSource()->Partition();
    if (source) {
        for (int i = 0; i < source->fieldCount(); ++i)
            t.appendText(source->fieldName(i), 150, Nullable::Yes);
    }
    // These columns hold key numbers that are shown as names. A column missing from this list
    // would fall through to the general cases and print its bare number.
    static const QStringList keyfobKeys { "KeyfobDisarmKeyAssign", "KeyfobArmKeyAssign",
        "KeyfobLightsKeyAssign", "KeyfobStarKeyAssign", "KeyfobLightStarAssign", "KeyfobDirArmLevel3Assign",
        "KeyfobDirArmLevel2Assign", "KeyfobArmStarAssign", "KeyfobDisarmLightsAssign" };
    if (source && source->recordCount() > 0) {
        // Goes through the whole set from the first record and leaves it at the end, so a later
        // reader has to position it again.
        for (source->moveFirst(); !source->isEOF(); source->moveNext()) {
            t.addRow();
            for (int i = 0; i < source->fieldCount(); ++i) {
                const QString name = source->fieldName(i);
                const QVariant stored = source->value(i);
                QVariant shown;
                // Partition text and static text are stored against different text tables, and
                // decode() is not told which one to use. Each branch must load its own table
                // immediately before decoding, for every row, since the other column may have
                // loaded the other table in between.
                if (name == QLatin1String("PartitionText")) {
                    // Only a null gets the placeholder; a stored empty text goes through the
                    // decoder.
                    if (stored.isNull()) {
                        shown = QStringLiteral("No Partition Idle text");
                    } else {
                        context.loadUserTextTable(true, 4, 8);
                        shown = context.decode(stored);
                    }
                } else if (name == QLatin1String("StaticText")) {
                    if (stored.isNull()) {
                        shown = QStringLiteral("No Partition Static text");
                    } else {
                        context.loadUserTextTable(false, 2, 20);
                        shown = context.decode(stored);
                    }
                } else if (keyfobKeys.contains(name)) {
                    // A null reads as 0 here, so it is shown under the name of key 0 and not left
                    // blank.
                    shown = ReportTexts::keyfobKeyName(qint16(stored.toInt()));
                } else if (name == QLatin1String("FireZoneTamperIsAlarm")) {
                    // Null counts as 0 here as well, and any nonzero value selects the second
                    // text. The same holds for the medical or auxiliary choice below.
                    shown = stored.toInt() == 0 ? QStringLiteral("Fire trouble")
                                                : QStringLiteral("Police alarm and trouble");
                } else if (name == QLatin1String("AuxMedPanicAssignIsAux")) {
                    shown = stored.toInt() == 0 ? QStringLiteral("Medical") : QStringLiteral("Auxiliary");
                } else if (name == QLatin1String("LTime") || name == QLatin1String("LatchKeyTime")) {
                    // Has to come before the general cases, which would show the stored value in
                    // its raw form or as a date with a time.
                    shown = ReportTexts::timeOfDay(stored);
                } else if (columnIsText(QStringLiteral("tblPartition"), name, stored)) {
                    // Text is kept as it is, including a null, which stays null in the table.
                    shown = stored;
                } else if (!stored.isNull()) {
                    // A null number skips this branch and leaves shown as an invalid variant, so
                    // the table receives no value; wholeNumber() would have returned an empty
                    // string.
                    shown = wholeNumber(stored);
                }
                t.setValue(name, shown);
            }
        }
    }

    ReportLayout &l = report.layout;
    l.caption = context.caption(QStringLiteral("Partitions"));
    // Returns the field name if the table has that field and an empty string otherwise. The code
    // below uses it only as a test for presence, so it must run after the fields have been
    // appended. It captures the table by reference.
    const auto bind = [&t](const char *field) {
        return t.fieldIndex(QString::fromLatin1(field)) >= 0 ? QString::fromLatin1(field) : QString();
    };
    l.detail.append(ReportCell::label(QStringLiteral("Partition"), 0, 0, 1100).inBold());
    if (!bind("PartitionNumber").isEmpty())
        l.detail.append(ReportCell::field(QStringLiteral("PartitionNumber"), 1150, 0, 800).inBold());
    int top = 360;
    const QList<std::pair<const char *, const char *>> texts { { "Partition text: ", "PartitionText" },
        { "Partition Idle text: ", "StaticText" }, { "Notes:", "Notes" } };
    // Label and value share a line, with the value from 1950 to 10650 and free to grow. The label
    // is printed even if the source lacks the column, and top moves on either way, so the lines
    // below keep their places.
    for (const auto &[label, field] : texts) {
        l.detail.append(ReportCell::label(QString::fromLatin1(label), 0, top, 1900));
        if (!bind(field).isEmpty())
            l.detail.append(ReportCell::field(QString::fromLatin1(field), 1950, top, 8700).growing());
        top += 300;
    }
    // The three text lines take top from 360 to 1260, and this gap makes the numbered items start
    // at 1380.
    top += 120;
    // The partition number is repeated in front of each item, so a line can be read without going
    // back to the heading.
    for (const MenuItem &item : partitionItems()) {
        if (!bind("PartitionNumber").isEmpty())
            l.detail.append(ReportCell::field(QStringLiteral("PartitionNumber"), 0, top, 500));
        // The number is padded to three digits, so item 1 reads "001 - " and item 125 reads "125 -
        // ". The description is appended after arg() has run and so takes no part in the
        // placeholder replacement.
        l.detail.append(ReportCell::label(QStringLiteral("%1 - ").arg(item.number, 3, 10, QLatin1Char('0'))
                + QString::fromLatin1(item.description),
            550, top, 6900)
                            .growing());
        // The label ends at 7450, just before this value cell at 7500. An item whose column the
        // source lacks keeps its line without a value.
        if (!bind(item.field).isEmpty())
            l.detail.append(ReportCell::field(QString::fromLatin1(item.field), 7500, top, 3200));
        top += 285;
    }
    l.detailRuleBelow = true;
    return report;
}

} // namespace CustomerSystemReports
