/*
 * Builds the registered programming pages one after another and compares what they declare with a
 * table kept by hand in this test. initTestCase() collects the ids of the pages,
 * everyRegisteredPage_data() turns each id into two rows, and everyRegisteredPage() shows the page
 * in a host, compares its bindings, binds it to the host's records and inspects controls and
 * mnemonics. A page joins the test by being registered, and fails until the table has an entry
 * under its class name. The second half works the other way round: it runs faulty declarations and
 * expects an exception with an exact text.
 */
#include "FormTestPage.h"
#include "PageHost.h"
#include "controls/KorvelV1.h"
#include "controls/inputs/NumToTextCombo.h"
#include "controls/inputs/OptionFrame.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QtTest>
#include <stdexcept>

namespace
{

// One expected binding. The pointers refer to string literals, so the static table can keep them
// without owning anything.
struct HostBinding {
    // Compared without regard to case, as both sides are lowered first.
    const char *property;
    // Customer, Partition or System. One page may mix them: KorvelPartitionAlarms takes NonUL864
    // from System and its other values from Partition.
    const char *member;
    // Compared letter by letter, so the spelling has to be the column's own, GeneralIo1Ouput
    // included.
    const char *column;
};

// The bindings the account editor adds for each page, in its order, at
// panel revision 6 (the phones page binds its pager id by revision).
const QHash<QString, QList<HostBinding>> &hostBindings()
{
    // Built on the first call and then shared by the rows. The hash has no order of its own, which
    // does not matter for a lookup by class name; the order that counts is that of the list inside
    // an entry. An empty list is a statement too: such a page is known to the editor and must bind
    // nothing, whereas a class without an entry fails the test. Whoever adds, removes or moves a
    // binding on a page has to make the same change here.
    static const QHash<QString, QList<HostBinding>> table {
        { QStringLiteral("CustomerData"),
            {
                { "DownloaderAccountNumber", "Customer", "DownloaderAccountNumber" },
                { "PanelRevision", "Customer", "PanelRevision" },
                { "BusinessName", "Customer", "BusinessName" },
                { "Address1", "Customer", "StreetAddressLine1" },
                { "Address2", "Customer", "StreetAddressLine2" },
                { "City", "Customer", "City" },
                { "State", "Customer", "State" },
                { "Zip", "Customer", "ZipCode" },
                { "ContactLastName", "Customer", "ContactsLastName" },
                { "ContactFirstName", "Customer", "ContactsFirstName" },
                { "ContactPhone", "Customer", "ContactsPhoneNumber" },
                { "ContactPager", "Customer", "ContactsPagerNumber" },
                { "ContactFax", "Customer", "ContactsFaxNumber" },
                { "PanelPhone1", "Customer", "PanelPhoneNumberLine1" },
                { "PanelPhone2", "Customer", "PanelPhoneNumberLine2" },
                { "InstallDate", "Customer", "InstallationDate" },
                { "UserField1", "Customer", "UserField1" },
                { "UserField2", "Customer", "UserField2" },
                { "Notes", "Customer", "Notes" },
                { "Folder", "Customer", "Folder" },
            } },
        { QStringLiteral("KorvelPhones"),
            {
                { "DTMFLine1", "System", "Line1DtmfEnabled" },
                { "DTMFLine2", "System", "Line2DtmfEnabled" },
                { "PhoneTestInterval", "System", "PhoneTestFrequency" },
                { "SystemAccountNumber1", "System", "SystemAccountNumber1" },
                { "SystemAccountNumber2", "System", "SystemAccountNumber2" },
                { "FailToCommunicateDialCount", "System", "FTCAttempts" },
                { "Line1Prefix", "System", "Line1DialPrefix" },
                { "Line2Prefix", "System", "Line2DialPrefix" },
                { "NoPhone", "System", "PhoneAttached" },
                { "NonUL864", "System", "NonUL864System" },
                { "SystemPagerIDText", "System", "PagerId" },
            } },
        { QStringLiteral("KorvelPhoneAccess"),
            {
                { "LocalPhone", "System", "LocalPhoneAccessEnabled" },
                { "RemotePhone", "System", "RemotePhoneAccessEnabled" },
                { "LocalPhoneConnectTime", "System", "LocalPhoneConnectTime" },
                { "LocalPhoneConnectSequence", "System", "LocalPhoneLineSeizeSeq" },
                { "LocalPhoneOverrideSequence", "System", "PhoneDeviceOverRideSeq" },
                { "LocalPhonePoliceAlarm", "System", "PhonePolicePanicEnabled" },
                { "LocalPhoneAuxAlarm", "System", "PhoneAuxPanicEnabled" },
                { "MaxLocalPhonePanicDelay", "System", "LocalPhonePanicTime" },
                { "LocalPhoneFireAlarm", "System", "PhoneFirePanicEnabled" },
                { "RemotePhoneOverride", "System", "RemotePhoneOverRideEnabled" },
                { "RemotePhoneRingCount", "System", "RemotePhoneRingCountEnabled" },
                { "RemotePhoneTollSaver", "System", "TollSaverEnabled" },
                { "RemotePhoneRingCountAnswer", "System", "RingCountPickUp" },
                { "RemotePhoneSensorTest", "System", "AllowRemotePhoneSensorTest" },
                { "RingHangRingCancelCount", "System", "RingPauseRingRingCount" },
                { "RingHangRing", "System", "RemotePhoneRingPauseRingEnabled" },
                { "RingHangRingTimeMin", "System", "MinRingPauseRingSilentTime" },
                { "RingHangRingTimeMax", "System", "MaxRingPauseRingSilentTime" },
                { "LocalPhoneAnswerTime", "System", "LocalPhoneAnswerTime" },
                { "HangupTime", "System", "HangupTime" },
            } },
        { QStringLiteral("KorvelSensors"),
            {
                { "ZoneAlarmDelay", "System", "SensorTrip2AlarmDelay" },
                { "AnalogResetTime", "System", "SmokeResetTime" },
                { "SensorMax", "System", "SensorCount" },
                { "PartitionMax", "System", "PartitionCount" },
                { "GroupMax", "System", "ProgrammableOutputStatementCount" },
            } },
        { QStringLiteral("KorvelInOut"),
            {
                { "GIO1ResponseTime", "System", "GeneralInput1ResponseTime" },
                { "GIO2ResponseTime", "System", "GeneralInput2ResponseTime" },
                { "GIO3ResponseTime", "System", "GeneralInput3ResponseTime" },
                { "GIO4ResponseTime", "System", "GeneralInput4ResponseTime" },
                { "GIO5ResponseTime", "System", "GeneralInput5ResponseTime" },
                { "GIO6ResponseTime", "System", "GeneralInput6ResponseTime" },
                { "GIO7ResponseTime", "System", "GeneralInput7ResponseTime" },
                { "ExpansionInput1ResponseTime", "System", "ExpansionInput1ResponseTime" },
                { "ExpansionInput2ResponseTime", "System", "ExpansionInput2ResponseTime" },
                { "ExpansionInput3ResponseTime", "System", "ExpansionInput3ResponseTime" },
                { "ExpansionInput4ResponseTime", "System", "ExpansionInput4ResponseTime" },
                { "ExpansionInput5ResponseTime", "System", "ExpansionInput5ResponseTime" },
                { "ExpansionInput6ResponseTime", "System", "ExpansionInput6ResponseTime" },
                { "ExpansionInput7ResponseTime", "System", "ExpansionInput7ResponseTime" },
                { "ExpansionInput8ResponseTime", "System", "ExpansionInput8ResponseTime" },
                { "GIO1Direction", "System", "GeneralIo1Ouput" },
                { "GIO2Direction", "System", "GeneralIo2Ouput" },
                { "GIO3Direction", "System", "GeneralIo3Ouput" },
                { "GIO4Direction", "System", "GeneralIo4Ouput" },
                { "GIO5Direction", "System", "GeneralIo5Ouput" },
                { "GIO6Direction", "System", "GeneralIo6Ouput" },
                { "IntervalATime", "System", "OutputOneShotTimeA" },
                { "IntervalBTime", "System", "OutputOneShotTimeB" },
                { "IntervalCTime", "System", "OutputOneShotTimeC" },
                { "IntervalDTime", "System", "OutputOneShotTimeD" },
                { "OutputDelay", "System", "OutputActivationDelay" },
            } },
        { QStringLiteral("KorvelAlarms"),
            {
                { "EvacuationMessageCount", "System", "EvacMessageCount" },
                { "PlayFireEvacuationMessage", "System", "PlayEvacMessageDuringFire" },
                { "SecondDisarmCancelsAlarm", "System", "FirstCodeFireSilence" },
                { "SoundFireInAllPartitions", "System", "GlobalFire" },
                { "PlayVoiceAlarmsAtHighVolume", "System", "PlayVoiceAlarmsAtHighVolume" },
                { "MedicalCadence", "System", "MedicalAlarmCadence" },
                { "PoliceCadence", "System", "PoliceAlarmCadence" },
                { "AuxilaryCadence", "System", "AuxAlarmCadence" },
                { "Unsilence", "System", "FireUnsilence" },
                { "FireAlarmDelay", "System", "FireAlarmSirenSilenceTime" },
                { "CadenceByte1", "System", "ProgCadenceByte1" },
                { "CadenceByte2", "System", "ProgCadenceByte2" },
                { "CadenceByte3", "System", "ProgCadenceByte3" },
                { "CadenceByte4", "System", "ProgCadenceByte4" },
                { "StrobeType", "System", "StrobeSyncType" },
                { "NonUL864", "System", "NonUL864System" },
                { "EarliestFireAlarmFirst", "System", "EarliestFireAlarmFirst" },
            } },
        { QStringLiteral("KorvelSystemSettings"),
            {
                { "HistoryBufferPercent", "System", "HistoryBufferFullThreshold" },
                { "ReportBufferPercent", "System", "ReportBufferFullThreshold" },
                { "ReportSystemEvent", "System", "ReportSystemEventsEnabled" },
                { "RFJamDetect", "System", "RfJamDetectEnabled" },
                { "LongRangeRadio", "System", "LongRangeRadioEnabled" },
                { "OffHookIsActivity", "System", "PhoneOffHookIsActivity" },
                { "DayLightsSavings", "System", "DayLightSavingsEnabled" },
                { "TimeOffset", "System", "TimeOffset" },
                { "SReportTime", "System", "STime" },
                { "NonUL864", "System", "NonUL864System" },
                { "SupervisoryTime1", "System", "SupervisoryTime1" },
                { "SupervisoryTime2", "System", "SupervisoryTime2" },
                { "StatusVolume", "System", "StatusVoiceVolume" },
                { "PhoneVolume", "System", "PhoneVoiceVolume" },
                { "MicrophoneVolume", "System", "MicVolume" },
                { "PrintSystemEvents", "System", "SystemPrintingEnables" },
                { "PrintLineFeed", "System", "LineFeedCarriageReturn" },
                { "ReceiverFailureDetect", "System", "DetectReceiverFailure" },
                { "Callback", "System", "PanelRetDLJobCall" },
                { "HighRise", "System", "AllowSensorFloorAttributes" },
                { "Installiation", "System", "ResidentialOption" },
                { "EpsonProtocol", "System", "PrinterEpsonEscP" },
                { "PartitionTextSpeak", "System", "PartitionTextDisplayedSpoken" },
                { "ACFailDelay", "System", "AcReportDelay" },
                { "BatteryLowVoltage", "System", "BatteryThresholdLow" },
                { "BatteryOKVoltage", "System", "BatteryThresholdOk" },
                { "BatteryShutdownVoltage", "System", "BatteryThresholdShutDown" },
                { "BatteryShutdownCancleVoltage", "System", "BatteryThresholdShutDownCancel" },
                { "ACLostTime", "System", "AcLostTime" },
                { "BatteryTestInterval", "System", "BatteryTestInterval4Hour" },
                { "ACFrequency", "System", "ACFreq" },
                { "Display24HourTime", "System", "24HourTime" },
                { "JTechPID1", "System", "JTechPID1" },
                { "JTechPID2", "System", "JTechPID2" },
                { "PanelLatitude", "System", "Latitude" },
            } },
        { QStringLiteral("KorvelPartitionGeneral"),
            {
                { "RedirectTime", "System", "KeypadRedirectTime" },
                { "GlobalAccountNumbers", "System", "GlobalAccount" },
                { "AreaORPartition", "System", "PartitionArea" },
            } },
        { QStringLiteral("KorvelPartitionAlarms"),
            {
                { "PartitionNumber", "Partition", "PartitionNumber" },
                { "SirenTimeOut", "Partition", "SirenTimeOut" },
                { "ExteriorSirenDelay", "Partition", "InstantExteriorSiren" },
                { "LTimeEnabled", "Partition", "LTimeAnnunciationEnabled" },
                { "LReportTime", "Partition", "LTime" },
                { "SecondGroupTrip", "Partition", "2TripGroup1stTripLocal" },
                { "SensorTamper24Hour", "Partition", "24HourSensorTamper" },
                { "AgentRelease1", "Partition", "AgentReleaseZone1" },
                { "AgentRelease2", "Partition", "AgentReleaseZone2" },
                { "NoActivityTime", "Partition", "NoActivityThreshold" },
                { "NoActivityDelay", "Partition", "NoActivityPreAlarmDelay" },
                { "ManualAgentReleaseDelay", "Partition", "AgentManReleaseDelayTime" },
                { "AutomaticAgentReleaseDelay", "Partition", "AgentAutoReleaseDelayTime" },
                { "KeystrokeViolationAlarm", "Partition", "KeystrokeViolationEnabled" },
                { "AlarmSuspicionGroupTrip", "Partition", "SuspicionAlarmDelayed" },
                { "SuspicionGroupDelay", "Partition", "SuspicionDelayTime" },
                { "DisableFireTimeout", "Partition", "FireSirenTimeoutDisabled" },
                { "FireTamperIsAlarm", "Partition", "FireZoneTamperIsAlarm" },
                { "NonUL864", "System", "NonUL864System" },
            } },
        { QStringLiteral("KorvelPartitionMisc"),
            {
                { "PartitionNumber", "Partition", "PartitionNumber" },
                { "NonX10Output1", "Partition", "MenuItem33OutputMap" },
                { "NonX10Output2", "Partition", "MenuItem34OutputMap" },
                { "NonX10Output3", "Partition", "MenuItem35OutputMap" },
                { "NonX10Output4", "Partition", "MenuItem36OutputMap" },
                { "NonX10Output5", "Partition", "MenuItem37OutputMap" },
                { "NonX10Output6", "Partition", "MenuItem38OutputMap" },
                { "NonX10Output7", "Partition", "MenuItem39OutputMap" },
                { "NonX10Output8", "Partition", "MenuItem40OutputMap" },
                { "X10HouseCode1", "Partition", "X10HouseCode1" },
                { "X10HouseCode2", "Partition", "X10HouseCode2" },
            } },
        { QStringLiteral("KorvelPartitionReporting"),
            {
                { "PartitionNumber", "Partition", "PartitionNumber" },
                { "LatchKeyTime", "Partition", "LatchKeyTime" },
                { "AccessCodeForLights", "Partition", "AccessCodeRequired4LightControl" },
                { "AccessCodeForDevice", "Partition", "AccessCodeRequired4DeviceControl" },
                { "AccessCodeForLatchkey", "Partition", "AccessCodeRequired4Latchkey" },
                { "ReportPartitionToCentralStation", "Partition", "PartitionEventReportingEnabled" },
                { "CancelEventCancelsReport", "Partition", "CancelEventAbortsReport" },
                { "RestoralReportsForReportingGroups", "Partition", "RestoralReports4AllGroups" },
                { "SecondIntrusionCausesReport", "Partition", "Intrusion1stTripLocal" },
                { "SecondFireAlarmEndsReportDelay", "Partition", "2ndFireAlarmEndsReportingDelay" },
                { "FireAlarmReportDelay", "Partition", "FireAlarm2CommDelay" },
                { "StandardAlarmReportDelay", "Partition", "StandardAlarm2CommDelay" },
                { "PanicAlarmReportDelay", "Partition", "PanicAlarm2CommDelay" },
                { "PrintPartitionEvents", "Partition", "PrintingPartitionEventsEnabled" },
                { "VerifyReportsLocal", "Partition", "LocalVerificationClosingReport" },
            } },
        { QStringLiteral("KorvelPartitionArming"),
            {
                { "PartitionNumber", "Partition", "PartitionNumber" },
                { "EnableScheduleArming", "Partition", "ScheduledArmingEnabled" },
                { "EnableArmingLevel2", "Partition", "ArmingLevel2Enabled" },
                { "EnableArmingLevel3", "Partition", "ArmingLevel3Enabled" },
                { "EnableArmingLevel4", "Partition", "ArmingLevel4Enabled" },
                { "EnableArmingLevel5", "Partition", "ArmingLevel5Enabled" },
                { "LevelChangesThres1", "Partition", "SamThreshold1" },
                { "LevelChangesThres2", "Partition", "SamThreshold2" },
                { "LevelChangesThres3", "Partition", "SamThreshold3" },
                { "ScheduledArmDelay", "Partition", "ScheduledArmingPeriod" },
                { "RequestedExtentionTime", "Partition", "ExtendedPeriod" },
                { "MaxSensorBypass", "Partition", "SensorBypassLimit" },
                { "SwingerBypass", "Partition", "SwingerBypassEnabled" },
                { "SwingCount", "Partition", "SwingCountB4Bypass" },
                { "AutoForceArming", "Partition", "AutoForceArmEnable" },
                { "QuickArming", "Partition", "QuickArmingEnabled" },
                { "AutomaticUnbypass", "Partition", "AutomaticUnbypassEnabled" },
                { "FastBeepDuration", "Partition", "FastBeepTime" },
                { "StandardEntryDelay", "Partition", "StandardEntryDelay" },
                { "StandardExitDelay", "Partition", "StandardExitDelay" },
                { "ExtendedDelay", "Partition", "ExtendedDelay" },
                { "EarlyTerminationAllowed", "Partition", "EarlyTermStdExitDelayEnabled" },
                { "OneTimeReset", "Partition", "ResetStdExitDelayEnabled" },
                { "KeyFOBAutoArmLevel", "Partition", "KeyfobCloseLevel" },
                { "KeyArmLevel", "Partition", "KeyswitchCloseLevel" },
                { "ExteriorArmingVerification", "Partition", "ExteriorSirenArmingVerificationEnabled" },
                { "ExitFastBeeps", "Partition", "ExitBeepsDelayEndOnly" },
                { "StdEntryFastBeepsOnly", "Partition", "BeepsStdEntryDelayOnly" },
                { "Chime", "Partition", "Chime" },
            } },
        { QStringLiteral("KorvelPartitionSensors"),
            {
                { "PartitionNumber", "Partition", "PartitionNumber" },
                { "KeyfobDisarmKey", "Partition", "KeyfobDisarmKeyAssign" },
                { "KeyfobArmKey", "Partition", "KeyfobArmKeyAssign" },
                { "KeyfobLightsKey", "Partition", "KeyfobLightsKeyAssign" },
                { "KeyfobStarKey", "Partition", "KeyfobStarKeyAssign" },
                { "KeyfobDisarm_LightsKey", "Partition", "KeyfobDisarmLightsAssign" },
                { "KeyfobArm_StarKey", "Partition", "KeyfobArmStarAssign" },
                { "KeyfobLights_StarKey", "Partition", "KeyfobLightStarAssign" },
                { "KeyfobArmLevel2Key", "Partition", "KeyfobDirArmLevel2Assign" },
                { "KeyfobArmLevel3Key", "Partition", "KeyfobDirArmLevel3Assign" },
                { "AnnounceSensorWithChime", "Partition", "AnnounceSensorTextOnChime" },
                { "ChimeOnSensorRestoral", "Partition", "ChimeOnSensorRestoral" },
                { "InstantRFLowBatteryAnnounce", "Partition", "InstantAnnunciationRFLowBattery" },
                { "TouchPadAux_MedicalKeys", "Partition", "TouchPadAuxPanicEnabled" },
                { "TouchPadPoliceKeys", "Partition", "TouchPadPolicePanicEnabled" },
                { "TouchPadFireKeys", "Partition", "TouchPadFirePanicEnabled" },
                { "TouchPadAux_MedicalAssignment", "Partition", "AuxMedPanicAssignIsAux" },
                { "SensorTestTimeOut", "Partition", "SensorTestTimeOut" },
                { "CodeForFireKeys", "Partition", "CodeRequiredSpecialFireTPKeys" },
                { "NonUL864", "System", "NonUL864System" },
            } },
        { QStringLiteral("KorvelAccessCode"),
            {
                { "DealerCode", "System", "DealerAccessCode" },
                { "DownLoaderCode", "System", "DownLoaderAccessCode" },
                { "AccessCodeLength", "System", "AccessCodeLength" },
                { "UserCodeCount", "System", "AccessCodeCount" },
            } },
        { QStringLiteral("KorvelScheduleAction"),
            {
                { "PartitionCountMax", "System", "PartitionCount" },
                { "ScheduleCountMax", "System", "ScheduleCount" },
            } },
        { QStringLiteral("Holiday"),
            {
                { "PartitionCountMax", "System", "PartitionCount" },
                { "ListCountMax", "System", "HolidayListCount" },
                { "HolidayCountMax", "System", "HolidaysPerListCount" },
            } },
        { QStringLiteral("KorvelAccessories"), {} },
        { QStringLiteral("KorvelProgGroup"), {} },
        { QStringLiteral("KorvelEventMask"), {} },
        { QStringLiteral("KorvelHistoryBuffer"), {} },
        { QStringLiteral("KorvelAuthorityLevels"), {} },
        { QStringLiteral("KorvelOutputMain"), {} },
        { QStringLiteral("FixedOutputs"), {} },
        { QStringLiteral("LEDS"), {} },
    };
    // The static table lives until the program ends, so callers may keep the reference.
    return table;
}

// A page without a row in the editor's table: its own declaration is the reference.
const QStringList TestOnlyPages { QStringLiteral("FormTestPage") };

} // namespace

// Every page that KorvelV1 registers, created and bound the way the account
// editor does it with a fixture account's limits: its declaration holds
// (columns, ranges, lists, binding order) and its bindings are the editor's.
class tst_PageDeclarations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once, ahead of the data functions, which is why they can already use
    // m_pages.
    void initTestCase();
    // Paired with the test function by its _data suffix; the rows it makes are run one by one.
    void everyRegisteredPage_data();
    void everyRegisteredPage();
    void declarationErrors_data();
    void declarationErrors();

private:
    // Ids of the pages to test, written by initTestCase() and just read afterwards. Pages that
    // could not be created are in it as well.
    QStringList m_pages;
};

void tst_PageDeclarations::initTestCase()
{
    KORVEL_REQUIRE_TEST_DATABASE();
    // Has to come before progIds() is read, otherwise the pages of KorvelV1 would be missing from
    // the list.
    KorvelV1::registerClasses();
    // TestOnlyPages holds the same name as text. If the class were renamed, everyRegisteredPage()
    // would look for it in the editor's table and fail there.
    QCOMPARE(FormTestPage::staticMetaObject.className(), "FormTestPage");
    // Declared outside the loop so that it outlives the objects made with it. An object deleted
    // first takes itself off its parent, so nothing is deleted twice.
    QWidget parent;
    // The registry can hold other classes besides pages, and the id does not tell which is which,
    // so an object of each is made to find out.
    for (const QString &progId : ObjectRegistry::instance().progIds()) {
        // Frees the object at the end of the turn: it is needed just for the type check, and the
        // test itself makes a new one.
        std::unique_ptr<QObject> object;
        // An exception that left this function would end the run before a single page was tested.
        try {
            object.reset(ObjectRegistry::instance().create(progId, &parent));
        } catch (const std::exception &error) {
            // A page whose declaration is wrong fails below, with the reason.
            m_pages << progId;
            // There is no object to ask for its type. The id has been added already, so creating
            // the page again in its own row shows the error under the page's name.
            continue;
        }
        // Gives null for classes that are not programming pages, and those are dropped.
        if (qobject_cast<ProgrammingPage *>(object.get()))
            m_pages << progId;
    }
    // An empty list would produce no rows, and the page test would have nothing to check without
    // anyone noticing. A single page is not enough either.
    QVERIFY(m_pages.size() >= 2);
}

// Two rows for a page, one with each fixture account: three ids would give six rows. The limits
// differ between the accounts, and a declaration has to hold with both.
void tst_PageDeclarations::everyRegisteredPage_data()
{
    QTest::addColumn<QString>("progId");
    QTest::addColumn<bool>("maximal");
    // as_const keeps the loop from detaching the shared list and copying it.
    for (const QString &progId : std::as_const(m_pages)) {
        // The temporary string behind qPrintable lives to the end of the statement, and newRow()
        // copies the tag, so no dangling name is left.
        QTest::newRow(qPrintable(progId + QStringLiteral(" typical"))) << progId << false;
        QTest::newRow(qPrintable(progId + QStringLiteral(" maximal"))) << progId << true;
    }
}

// The checks build on one another: the page must be created, then its bindings must match the
// table, then they must bind to real records, and after that the controls are looked at. The first
// failure ends the row, and the other rows still run.
void tst_PageDeclarations::everyRegisteredPage()
{
    QFETCH(QString, progId);
    QFETCH(bool, maximal);
    // A new host for each row, so a page never meets records or controls left by another one.
    PageHost host(maximal ? AccountFixture::maximal() : AccountFixture::typical());
    // Declared outside the try block because the rest of the function works with it.
    ProgrammingPage *page = nullptr;
    // Turns a faulty declaration into a failed row that carries the reason. This is where ids
    // whose creation threw in initTestCase() are reported.
    try {
        page = host.show(progId, false);
    } catch (const std::exception &error) {
        QFAIL(qPrintable(QStringLiteral("declaration error: %1").arg(QString::fromStdString(error.what()))));
    }
    QVERIFY(page);
    // The table is keyed by the C++ class name. The id serves to create the page and to name the
    // row, and need not be the same text.
    const QString className = QString::fromLatin1(page->metaObject()->className());

    // The host's bindings, in order.
    QList<ProgrammingPage::Binding> bindings;
    // Bindings can throw on their own, for example when the binding order does not fit the fields,
    // so this call has its own try block.
    try {
        // Must stay the revision that the table was written for, since a page may bind differently
        // at another one.
        bindings = page->bindings(6);
    } catch (const std::exception &error) {
        QFAIL(error.what());
    }
    // The test page skips the comparison with the table but goes through the checks that follow.
    if (!TestOnlyPages.contains(className)) {
        // Asked separately because value() gives an empty list for an unknown key. A page that
        // binds nothing would then match and pass without having an entry.
        QVERIFY2(hostBindings().contains(className),
            qPrintable(className + QStringLiteral(" is not an editor page")));
        // Both sides become lines such as "zip <- Customer.ZipCode". Comparing the two lists finds
        // a missing, an extra and a misplaced binding alike, and the failure message can be read
        // as it stands.
        QStringList expected, actual;
        // value() returns a copy of the list, which the loop keeps alive until it is done.
        for (const HostBinding &b : hostBindings().value(className))
            expected << QStringLiteral("%1 <- %2.%3")
                            .arg(QString::fromLatin1(b.property).toLower(), QString::fromLatin1(b.member),
                                QString::fromLatin1(b.column));
        for (const ProgrammingPage::Binding &b : std::as_const(bindings))
            actual << QStringLiteral("%1 <- %2.%3").arg(b.property.toLower(), b.member, b.column);
        // The order is part of the comparison: the same bindings in another sequence fail, and the
        // message names the first index that differs.
        QCOMPARE(actual, expected);
    }

    // Every binding finds its property and its column.
    QCOMPARE(page->bindPage(&host.customer, &host.partition, &host.system), int(bindings.size()));

    // Goes through what the page declared, not through the widgets found on it, so a field that
    // never got a control is noticed.
    for (const PageField &field : page->fields()) {
        // Comes first because the casts below give null for a missing control. They would then
        // skip the field as if it were of some other type.
        QVERIFY2(field.control, qPrintable(field.property));
        // Lists have entries with the account's limits.
        if (auto *list = qobject_cast<NumToTextCombo *>(field.control.data()))
            QVERIFY2(list->count() > 0, qPrintable(field.property + QStringLiteral(": an empty list")));
        // Casts that do not fit give null, so a field that is neither a list nor an option frame
        // has passed with the control check alone.
        if (auto *frame = qobject_cast<OptionFrame *>(field.control.data()))
            QVERIFY2(
                !frame->options().isEmpty(), qPrintable(field.property + QStringLiteral(": no options")));
    }

    // Mnemonics are unique on the page, and every label with one has its field.
    QStringList mnemonics;
    // Adds the letter after the first ampersand: "&Zone" gives z. "A && B" adds nothing, since a
    // doubled ampersand is a printed one, and neither does an ampersand at the very end, where
    // there is no letter to read. The size is tested before at(), which must not be called past
    // the end.
    const auto collect = [&mnemonics](const QString &text) {
        const int at = text.indexOf(QLatin1Char('&'));
        if (at >= 0 && at + 1 < text.size() && text.at(at + 1) != QLatin1Char('&'))
            mnemonics << text.at(at + 1).toLower();
    };
    // findChildren() searches all levels, so labels inside group boxes and frames are included.
    for (const QLabel *label : page->findChildren<QLabel *>()) {
        collect(label->text());
        // A label cannot take the input itself; Qt passes its shortcut on to the buddy. Without
        // one the underlined letter would do nothing.
        if (label->text().contains(QLatin1Char('&')))
            QVERIFY2(label->buddy(), qPrintable(label->text()));
    }
    // The base class covers push buttons, check boxes and radio buttons at once. They answer their
    // own shortcut, so no buddy is asked for.
    for (const QAbstractButton *button : page->findChildren<QAbstractButton *>())
        collect(button->text());
    // Titles of group boxes can carry a mnemonic too and share the same letters with labels and
    // buttons.
    for (const QGroupBox *box : page->findChildren<QGroupBox *>())
        collect(box->title());
    // A copy, because removeDuplicates() works in place and the full list is still needed for the
    // message. With z, a, z the sizes are 2 and 3: the row fails and prints "z a z", where the
    // repeated letter can be seen. In Qt a letter shared by two controls is ambiguous and no
    // longer triggers either of them directly.
    QStringList unique = mnemonics;
    unique.removeDuplicates();
    QVERIFY2(unique.size() == mnemonics.size(), qPrintable(mnemonics.join(QLatin1Char(' '))));
}

// A row holds a function and the text of the error it must cause. Nothing is declared while the
// rows are made; the function runs later, inside the try block of declarationErrors().
void tst_PageDeclarations::declarationErrors_data()
{
    // QFETCH has to ask for exactly this type. The lambdas below are wrapped in std::function for
    // the same reason, as a bare lambda would have a type of its own that does not match the
    // column.
    QTest::addColumn<std::function<void()>>("declare");
    QTest::addColumn<QString>("message");
    // No page is involved: naming the table and column is enough to be refused, so a typing error
    // shows up where the field is declared.
    QTest::newRow("unknown table") << std::function<void()>([] {
        PageField::grid(QStringLiteral("tblNothing"), QStringLiteral("Id"));
    }) << "unknown table tblNothing (column Id)";
    // Here the caller names no table. The message adds tblSystem, so the reader can see where the
    // column was looked for.
    QTest::newRow("unknown column") << std::function<void()>([] {
        PageField::system(QStringLiteral("Delay"), QStringLiteral("NoSuchDelay"));
    }) << "unknown column tblSystem.NoSuchDelay";
    // The column exists, so the range is what fails. Its type holds 0 to 255, and the upper end of
    // 300 could never be stored. The message gives both the range asked for and the one allowed.
    QTest::newRow("range outside a byte") << std::function<void()>([] {
        PageField::system(QStringLiteral("Delay"), QStringLiteral("SupervisoryTime1")).range(0, 300);
    }) << "range 0..300 of tblSystem.SupervisoryTime1 is outside its type (0..255)";
    // The function both builds the page and asks for its bindings, so the error is caught
    // whichever of the two steps raises it.
    QTest::newRow("binding order names an unknown property") << std::function<void()>([] {
        // A class local to the lambda, so the rows below can each have their own Page without a
        // clash of names.
        struct Page : ProgrammingPage {
            Page()
            {
                declare().field(
                    PageField::system(QStringLiteral("Delay"), QStringLiteral("SupervisoryTime1")));
                // Delay is declared and Other is not, so the message must pick out Other alone.
                setBindingOrder({ QStringLiteral("Delay"), QStringLiteral("Other") });
            }
        } page;
        page.bindings(6);
    }) << "the binding order names Other, which the page does not bind";
    // The reverse case: both names are known, but the order is incomplete. It has to list the
    // fields in full, or a binding could be dropped without notice.
    QTest::newRow("binding order leaves a field out") << std::function<void()>([] {
        struct Page : ProgrammingPage {
            Page()
            {
                // Two different columns, so nothing but the binding order is wrong with this page.
                declare()
                    .field(PageField::system(QStringLiteral("Delay"), QStringLiteral("SupervisoryTime1")))
                    .field(PageField::system(QStringLiteral("Other"), QStringLiteral("SupervisoryTime2")));
                // Other is placed and Delay is not, so the message must name Delay.
                setBindingOrder({ QStringLiteral("Other") });
            }
        } page;
        page.bindings(6);
    }) << "the binding order leaves out Delay";
    // "Delay" and "delay" count as one name, in line with the comparison that ignores case in
    // everyRegisteredPage(). The message has the second spelling, the one that was refused. The
    // columns differ, which shows that the property name is what clashes.
    QTest::newRow("a field declared twice") << std::function<void()>([] {
        // The constructor alone must throw: no bindings are requested, so a repeated field is
        // refused before the page can be used.
        struct Page : ProgrammingPage {
            Page()
            {
                declare()
                    .field(PageField::system(QStringLiteral("Delay"), QStringLiteral("SupervisoryTime1")))
                    .field(PageField::system(QStringLiteral("delay"), QStringLiteral("SupervisoryTime2")));
            }
        } page;
    }) << "field delay is declared twice";
}

// The whole text is compared, not just the type of the exception, because the message is what
// tells the author of a page which field or column to correct. A change of wording therefore has
// to be made in the rows as well.
void tst_PageDeclarations::declarationErrors()
{
    QFETCH(std::function<void()>, declare);
    QFETCH(QString, message);
    try {
        declare();
        // Reached only when the faulty declaration was accepted; without it such a row would pass.
        QFAIL("no error");
    } catch (const std::invalid_argument &error) {
        // Only std::invalid_argument and types derived from it arrive here. Another kind of
        // exception is not taken for the expected error, even if its text were the same.
        QCOMPARE(QString::fromStdString(error.what()), message);
    }
}

// Creates the QApplication that widgets need before the first page is built. The moc output is
// included below because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_MAIN(tst_PageDeclarations)
#include "tst_PageDeclarations.moc"
