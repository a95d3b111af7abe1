/*
 * Describes the database as a list of TableDef values, each put together by a chained builder. A
 * table function adds its columns in order, names the keys and calls build, which makes the key
 * columns non-null and returns the definition. Tables of panel programming start from
 * accountTable, which puts AccountId first and derives the primary key, and finish in perAccount,
 * which adds a mark. Setters that change a column need that column to be added already, while keys
 * may be named ahead of their columns. buildCatalogTables collects the results.
 */
#include "CatalogTables.h"

namespace
{

using K = ColumnKind;

// Shared so that columns and keys use one spelling, which columnRef matches exactly. This string
// and TransferModeColumns are built at program start, so buildCatalogTables must not be called
// from another source file's static initialiser, which may run earlier.
const QString AccountId = QStringLiteral("AccountId");

// Declares one table column by column; keeps the declarations below close to
// the column lists operators and panels know.
class TableBuilder
{
public:
    explicit TableBuilder(const QString &name) { m_table.name = name; }

    // The other overloads, series, flags, bytes, words and notes all end here, so columns stand in
    // the table in the order of the calls. Names are to be distinct within a table, because
    // columnRef returns the first match.
    TableBuilder &add(const QString &name, ColumnKind kind, int size = 0)
    {
        ColumnDef c;
        c.name = name;
        c.kind = kind;
        c.size = size;
        // A device id has one fixed size, whatever the caller passed, so the tables below give
        // none.
        if (kind == K::DeviceId)
            c.size = 6;
        m_table.columns.append(c);
        return *this;
    }
    // Takes the braced lists of plain literals. The kind and size apply to each name in the list:
    // in tblCustomer, City gets size 25 just as BusinessName does.
    TableBuilder &add(std::initializer_list<const char *> names, ColumnKind kind, int size = 0)
    {
        for (const char *name : names)
            add(QString::fromLatin1(name), kind, size);
        return *this;
    }
    // Serves column lists that are kept as a QStringList and used by more than one table, such as
    // TransferModeColumns.
    TableBuilder &add(const QStringList &names, ColumnKind kind, int size = 0)
    {
        for (const QString &name : names)
            add(name, kind, size);
        return *this;
    }
    // Numbered columns: pattern holds %1, replaced by first..last.
    TableBuilder &series(const char *pattern, int first, int last, ColumnKind kind, int size = 0)
    {
        // Both ends are included: "ArmingLevel%1Enabled" with 2 and 5 gives ArmingLevel2Enabled to
        // ArmingLevel5Enabled, four columns. A last below first adds nothing.
        for (int i = first; i <= last; ++i)
            add(QString::fromLatin1(pattern).arg(i), kind, size);
        return *this;
    }
    TableBuilder &flags(std::initializer_list<const char *> names) { return add(names, K::Flag); }
    TableBuilder &bytes(std::initializer_list<const char *> names) { return add(names, K::Byte); }
    TableBuilder &words(std::initializer_list<const char *> names) { return add(names, K::Word); }
    TableBuilder &notes() { return add(QStringLiteral("Notes"), K::Memo); }

    TableBuilder &autoNumber(const QString &column)
    {
        // Only the name is recorded here. build looks the column up, so a wrong name shows there
        // and not at this call.
        m_table.autoNumberColumn = column;
        return *this;
    }
    TableBuilder &primaryKey(const QStringList &columns)
    {
        // The columns need not exist yet, which accountTable relies on: it names the key before
        // its caller has added the key's columns. build checks them.
        m_table.primaryKey = columns;
        return *this;
    }
    TableBuilder &naturalKey(const QStringList &columns)
    {
        // build does not look these columns up or make them non-null; that happens only to those
        // that are in the primary key too, or are the auto-number column.
        m_table.naturalKey = columns;
        return *this;
    }
    TableBuilder &unique(const QStringList &columns)
    {
        // The index name joins table and columns, for example
        // ux_tblProcessId_ComputerName_ProcessType. It changes when a table or column is renamed
        // or the column order changes.
        m_table.uniqueIndexes.append(
            { QStringLiteral("ux_%1_%2").arg(m_table.name, columns.join(u'_')), columns });
        return *this;
    }
    TableBuilder &defaultValue(const QString &column, const QVariant &value)
    {
        // Looks the column up at once, as caseInsensitive and notNull do, so the add has to come
        // earlier in the chain.
        columnRef(column).defaultValue = value;
        return *this;
    }
    TableBuilder &caseInsensitive(const QString &column)
    {
        columnRef(column).caseInsensitive = true;
        return *this;
    }
    TableBuilder &notNull(const QString &column)
    {
        columnRef(column).nullable = false;
        return *this;
    }
    // The table's AccountId belongs to a tblCustomer row.
    TableBuilder &ownedByAccount()
    {
        // accountTable sets this for the panel programming; tblJob and tblCustomerLock, built
        // without it, set it themselves.
        m_table.deletedWithAccount = true;
        return *this;
    }

    // Completes the definition: primary key and auto-number columns become non-null here, so the
    // tables need no notNull for them. A key that names a missing column stops the program at this
    // point.
    TableDef build()
    {
        for (const QString &key : std::as_const(m_table.primaryKey))
            columnRef(key).nullable = false;
        if (!m_table.autoNumberColumn.isEmpty())
            columnRef(m_table.autoNumberColumn).nullable = false;
        return m_table;
    }

private:
    // Compares names exactly, case included, unlike the field search of ReportTable. The reference
    // points into the column list and is good only until the next add, so callers use it at once.
    ColumnDef &columnRef(const QString &name)
    {
        for (ColumnDef &c : m_table.columns) {
            if (c.name == name)
                return c;
        }
        // qFatal ends the program, so a misspelt name in a table shows the first time the catalog
        // is built.
        qFatal("Table catalog: %s has no column %s", qPrintable(m_table.name), qPrintable(name));
    }

    TableDef m_table;
};

// A table of one account's panel programming: AccountId first, then the
// natural key; the key of the table is both together, so two rows of one
// account never share a natural key.
TableBuilder accountTable(const QString &name, const QStringList &naturalKey)
{
    // For tblPhone the natural key Type, ID gives the primary key AccountId, Type, ID. An empty
    // natural key leaves AccountId alone, which allows one row per account. Only the AccountId
    // column is added here; the caller adds the natural key's columns, or build stops.
    TableBuilder b(name);
    b.add(AccountId, K::Long)
        .ownedByAccount()
        .naturalKey(naturalKey)
        .primaryKey(QStringList { AccountId } + naturalKey);
    return b;
}

// Works on a copy of the builder and sets the mark on the finished definition, as the builder has
// no setter for it. Tables that return build() directly, such as tblCustomer and tblJob, do not
// get the mark.
TableDef perAccount(TableBuilder builder)
{
    TableDef t = builder.build();
    t.isPerAccount = true;
    return t;
}

// The column name contains a space, so SQL that uses it has to quote it.
TableDef tblVersion()
{
    // One row; KorvelDL refuses a database whose version is not its own.
    return TableBuilder(QStringLiteral("tblVersion"))
        .add(QStringLiteral("Downloader Version"), K::Long)
        .build();
}

// LoginName serves as both keys and carries the case-insensitive mark, so an operator is
// identified by name and there is no separate number. Renaming an operator therefore changes the
// row's key.
TableDef tblOperator()
{
    TableBuilder b(QStringLiteral("tblOperator"));
    b.add(QStringLiteral("LoginName"), K::Text, 25)
        .add(QStringLiteral("Password"), K::Text, 255)
        .add(QStringLiteral("UserName"), K::Text, 50)
        .add(QStringLiteral("Authority"), K::Integer)
        .caseInsensitive(QStringLiteral("LoginName"))
        .primaryKey({ QStringLiteral("LoginName") })
        .naturalKey({ QStringLiteral("LoginName") });
    return b.build();
}

// Gives each pair of computer and process type one generated number. The pair is unique, so a
// process that starts again on the same computer can find its row by the pair.
TableDef tblProcessId()
{
    // The two notNull calls matter for the unique index: SQL by default treats Nulls as different
    // from each other, so a Null in either column would let a pair repeat. build covers only id,
    // the primary key.
    TableBuilder b(QStringLiteral("tblProcessId"));
    // Linux host names run to 64 characters.
    b.add(QStringLiteral("id"), K::Long)
        .add(QStringLiteral("ComputerName"), K::Text, 64)
        .add(QStringLiteral("ProcessType"), K::Integer)
        .autoNumber(QStringLiteral("id"))
        .primaryKey({ QStringLiteral("id") })
        .naturalKey({ QStringLiteral("ComputerName"), QStringLiteral("ProcessType") })
        .unique({ QStringLiteral("ComputerName"), QStringLiteral("ProcessType") })
        .notNull(QStringLiteral("ComputerName"))
        .notNull(QStringLiteral("ProcessType"));
    return b.build();
}

// No natural key is declared, as entries may share a type and number; Id alone tells them apart.
TableDef tblText()
{
    // Id keeps the vocabulary's stored order, which the text conversions
    // rely on ("first entry in stored order wins").
    TableBuilder b(QStringLiteral("tblText"));
    b.add(QStringLiteral("Id"), K::Long)
        .add({ "PanelType", "PanelRevision", "Type", "Number" }, K::Integer)
        .add(QStringLiteral("Text"), K::Text, 50)
        .add({ "TrailingSpace", "SpecialToken" }, K::Flag)
        .autoNumber(QStringLiteral("Id"))
        .primaryKey({ QStringLiteral("Id") });
    return b.build();
}

// An account has two identities: the generated AccountId, which the account tables repeat as their
// first column, and the account number, which is the natural key and unique. The number can thus
// change without touching the rows of other tables.
TableDef tblCustomer()
{
    TableBuilder b(QStringLiteral("tblCustomer"));
    // The account number is outside the primary key, so build would leave it nullable; hence the
    // explicit notNull. ownedByAccount is not called, because this is the row that the marked
    // tables belong to.
    b.add(AccountId, K::Long)
        .add(QStringLiteral("DownloaderAccountNumber"), K::Digits, 8)
        .add(QStringLiteral("Folder"), K::Text, 25)
        .add({ "PanelType", "PanelRevision" }, K::Integer)
        .add({ "BusinessName", "StreetAddressLine1", "StreetAddressLine2", "City" }, K::Text, 25)
        .add(QStringLiteral("State"), K::Text, 2)
        .add(QStringLiteral("ZipCode"), K::Text, 9)
        .add({ "ContactsLastName", "ContactsFirstName" }, K::Text, 25)
        .add({ "ContactsPhoneNumber", "ContactsPagerNumber", "ContactsFaxNumber", "PanelPhoneNumberLine1",
                 "PanelPhoneNumberLine2" },
            K::Text, 24)
        .add(QStringLiteral("InstallationDate"), K::Date)
        .add({ "UserField1", "UserField2" }, K::Text, 25)
        .notes()
        .autoNumber(AccountId)
        .primaryKey({ AccountId })
        .naturalKey({ QStringLiteral("DownloaderAccountNumber") })
        .unique({ QStringLiteral("DownloaderAccountNumber") })
        .notNull(QStringLiteral("DownloaderAccountNumber"));
    return b.build();
}

// The natural key is empty, so the primary key is AccountId alone and an account has one row here,
// with each panel-wide setting in its own column.
TableDef tblSystem()
{
    TableBuilder b = accountTable(QStringLiteral("tblSystem"), {});
    // The names identify the columns, so spellings such as GeneralIo1Ouput or
    // SystemPrintingEnables are kept as they are; a reader of the column must use the same one.
    // 24HourTime starts with a digit and needs quoting in SQL.
    b.words(
         { "AccessCodeCount", "SensorCount", "TrannelModuleCount", "EventCount", "PartitionCount",
             "ScheduleCount", "ProgrammableOutputStatementCount", "HolidayListCount", "HolidaysPerListCount",
             "TrannelTextIdCount", "TrannelPortCount", "DockettCount", "BuddyCount", "LEDCount" })
        .bytes({ "AccessCodeLength" })
        .add(QStringLiteral("DealerAccessCode"), K::Digits, 6)
        .add(QStringLiteral("DownLoaderAccessCode"), K::Digits, 5)
        .add(QStringLiteral("DLCodeLastLoad"), K::Digits, 5)
        .add(QStringLiteral("DealerCodeLastLoad"), K::Digits, 6)
        .series("ProgCadenceByte%1", 1, 4, K::Byte)
        .add({ "BusTransmitDeviceId", "BuddyTransmitId" }, K::DeviceId)
        .bytes({ "PhoneVoiceVolume", "StatusVoiceVolume" })
        .add(QStringLiteral("TimeOffset"), K::Integer)
        .series("GeneralIo%1Ouput", 1, 6, K::Flag)
        .flags({ "PhoneAttached", "DayLightSavingsEnabled", "RfJamDetectEnabled", "BatteryTestInterval4Hour",
            "AllowSensorFloorAttributes", "LongRangeRadioEnabled", "ResidentialOption", "GlobalFire",
            "DetectReceiverFailure", "PlayVoiceAlarmsAtHighVolume", "PhonePolicePanicEnabled",
            "PhoneAuxPanicEnabled", "PhoneFirePanicEnabled", "PlayEvacMessageDuringFire",
            "FirstCodeFireSilence", "LocalPhoneAccessEnabled", "RemotePhoneAccessEnabled",
            "RemotePhoneRingCountEnabled", "RemotePhoneRingPauseRingEnabled", "RemotePhoneOverRideEnabled",
            "TollSaverEnabled", "RingValidBeginningOfCycle", "PhoneOffHookIsActivity", "Line1DtmfEnabled",
            "Line2DtmfEnabled", "ReportSystemEventsEnabled", "LineFeedCarriageReturn",
            "AllowRemotePhoneSensorTest", "SystemPrintingEnables", "PanelRetDLJobCall", "ACFreq",
            "PrinterEpsonEscP", "PartitionTextDisplayedSpoken", "FireUnsilence", "NonUL864System",
            "EarliestFireAlarmFirst", "GlobalAccount", "24HourTime", "PartitionArea" })
        .series("GeneralInput%1ResponseTime", 1, 7, K::Byte)
        .series("ExpansionInput%1ResponseTime", 1, 8, K::Byte)
        .bytes({ "MaximumDingTime", "MinRingPauseRingSilentTime", "MaxRingPauseRingSilentTime", "HangupTime",
            "LocalPhoneConnectTime", "LocalPhoneAnswerTime", "LocalPhonePanicTime", "PhoneTestFrequency",
            "AcLostTime", "BatteryThresholdLow", "BatteryThresholdOk", "BatteryThresholdShutDown",
            "BatteryThresholdShutDownCancel", "AcReportDelay", "HistoryBufferFullThreshold",
            "ReportBufferFullThreshold", "MedicalAlarmCadence", "PoliceAlarmCadence", "AuxAlarmCadence",
            "SupervisoryTime1", "SupervisoryTime2", "SmokeResetTime", "RingCountPickUp",
            "RingPauseRingRingCount", "MinDingsInARing", "RingletCount", "MicVolume", "StrobeSyncType",
            "FTCAttempts", "EvacMessageCount", "SensorTrip2AlarmDelay", "KeypadRedirectTime", "Latitude" })
        .words({ "MinRingletTime", "MaxRingletTime", "MinRingletPause", "MaxRingletPause", "MinRingPause",
            "MaxRingPause", "DtmfOnTime", "DtmfOffTime", "FireAlarmSirenSilenceTime", "OutputActivationDelay",
            "OutputOneShotTimeA", "OutputOneShotTimeB", "OutputOneShotTimeC", "OutputOneShotTimeD" })
        .add(QStringLiteral("STime"), K::Time)
        .add({ "LocalPhoneLineSeizeSeq", "PhoneDeviceOverRideSeq", "Line1DialPrefix", "Line2DialPrefix" },
            K::Digits, 4)
        .add({ "SystemAccountNumber1", "SystemAccountNumber2" }, K::Digits, 8)
        .add({ "JTechPID1", "JTechPID2" }, K::Digits, 7)
        // A number 0..255 before revision 6, a digit text of up to 5 from it on.
        .add(QStringLiteral("PagerId"), K::Digits, 5);
    return perAccount(b);
}

// One row per partition number within an account: partition 1 of two accounts gives two rows, told
// apart by AccountId.
TableDef tblPartition()
{
    TableBuilder b = accountTable(QStringLiteral("tblPartition"), { QStringLiteral("PartitionNumber") });
    // The series numbers are part of the names and need not start at 1: the arming levels run from
    // 2 to 5, and MenuItem33OutputMap to MenuItem40OutputMap make eight columns. Code that builds
    // such a name must use the same bounds.
    b.bytes({ "PartitionNumber" })
        .add(QStringLiteral("PartitionText"), K::PanelText, 32)
        .add(QStringLiteral("StaticText"), K::PanelText, 160)
        .bytes({ "Chime" })
        .add(QStringLiteral("LatchKeyTime"), K::Time)
        .series("ArmingLevel%1Enabled", 2, 5, K::Flag)
        .flags({ "PartitionEnabled", "AccessCodeRequired4LightControl", "AccessCodeRequired4DeviceControl",
            "AccessCodeRequired4Latchkey", "KeystrokeViolationEnabled", "Intrusion1stTripLocal",
            "SuspicionAlarmDelayed", "24HourSensorTamper", "2TripGroup1stTripLocal",
            "FireSirenTimeoutDisabled", "CodeRequiredSpecialFireTPKeys", "FireZoneTamperIsAlarm",
            "AuxMedPanicAssignIsAux", "TouchPadPolicePanicEnabled", "TouchPadAuxPanicEnabled",
            "TouchPadFirePanicEnabled", "PartitionEventReportingEnabled", "CancelEventAbortsReport",
            "2ndFireAlarmEndsReportingDelay", "PrintingPartitionEventsEnabled", "AutoForceArmEnable",
            "QuickArmingEnabled", "ScheduledArmingEnabled", "SwingerBypassEnabled",
            "AutomaticUnbypassEnabled", "ExteriorSirenArmingVerificationEnabled",
            "LocalVerificationClosingReport", "ExitBeepsDelayEndOnly", "EarlyTermStdExitDelayEnabled",
            "ResetStdExitDelayEnabled", "BeepsStdEntryDelayOnly", "LTimeAnnunciationEnabled",
            "AnnounceSensorTextOnChime", "ChimeOnSensorRestoral", "RestoralReports4AllGroups",
            "InstantExteriorSiren", "InstantAnnunciationRFLowBattery" })
        .bytes({ "StandardEntryDelay", "StandardExitDelay", "FastBeepTime", "ScheduledArmingPeriod",
            "ExtendedPeriod", "SensorTestTimeOut", "SamThreshold1", "SamThreshold2", "SamThreshold3",
            "SwingCountB4Bypass", "X10HouseCode1", "X10HouseCode2", "KeyfobDisarmKeyAssign",
            "KeyfobArmKeyAssign", "KeyfobLightsKeyAssign", "KeyfobStarKeyAssign", "KeyfobLightStarAssign",
            "KeyfobDirArmLevel2Assign", "KeyfobDirArmLevel3Assign", "KeyfobArmStarAssign",
            "KeyfobDisarmLightsAssign", "KeyfobCloseLevel", "KeyswitchCloseLevel",
            "AgentAutoReleaseDelayTime", "AgentManReleaseDelayTime" })
        .words({ "SirenTimeOut", "ExtendedDelay", "NoActivityThreshold", "NoActivityPreAlarmDelay",
            "PanicAlarm2CommDelay", "StandardAlarm2CommDelay", "FireAlarm2CommDelay", "SuspicionDelayTime",
            "SensorBypassLimit" })
        .series("MenuItem%1OutputMap", 33, 40, K::Word)
        .words({ "AgentReleaseZone1", "AgentReleaseZone2" })
        .add(QStringLiteral("LTime"), K::Time)
        .add({ "PartitionAccountNumber1", "PartitionAccountNumber2" }, K::Digits, 8)
        .notes();
    return perAccount(b);
}

// The ID counts within a Type, so ID 1 may occur once for each type of the same account.
TableDef tblPhone()
{
    TableBuilder b
        = accountTable(QStringLiteral("tblPhone"), { QStringLiteral("Type"), QStringLiteral("ID") });
    // Only the %1 in a pattern is replaced: "Partition%1Reports2Pager" gives
    // Partition3Reports2Pager for 3, and the other 2 stays.
    b.bytes({ "Type", "ID" })
        .flags({ "Enabled" })
        .add(QStringLiteral("Digits"), K::Digits, 24)
        .bytes({ "NumberOfAttempts", "Format", "SpecialPanicReport", "CharacterFormat" })
        .flags({ "SystemReports2Pager" })
        .series("Partition%1Reports2Pager", 1, 8, K::Flag)
        .add(QStringLiteral("PagerPinNumber"), K::Digits, 15)
        .bytes({ "MaxMessageLength" })
        .notes();
    return perAccount(b);
}

// PartitionNumber is an ordinary column and not part of the key, so an Id occurs once in the whole
// account and not once per partition.
TableDef tblAccess()
{
    TableBuilder b = accountTable(QStringLiteral("tblAccess"), { QStringLiteral("Id") });
    b.words({ "Id" })
        .bytes({ "PartitionNumber" })
        .add(QStringLiteral("CodeDigits"), K::Digits, 6)
        .bytes({ "Authority", "LimitingType", "Limit" })
        .add(QStringLiteral("UserText"), K::PanelText, 40)
        .notes();
    return perAccount(b);
}

// As in tblAccess, the partition is outside the key: a sensor can be assigned to another partition
// without its key changing.
TableDef tblSensor()
{
    TableBuilder b = accountTable(QStringLiteral("tblSensor"), { QStringLiteral("SensorNumber") });
    // SensorNumber is declared a word here but a byte in tblBuddy, so code that handles both
    // columns should go by each table's own kind. SensorId gets its size of 6 from the builder.
    b.words({ "SensorNumber" })
        .bytes({ "PartitionNumber", "Group", "SensorType" })
        .add(QStringLiteral("SensorId"), K::DeviceId)
        .bytes({ "DeviceType" })
        .flags({ "AnalogSmokeLEDDisable", "HardwireSmokeVerify", "DelayedSensor", "SupervisoryTimeB",
            "CriticalSensor", "NormallyOpen" })
        .bytes({ "FaultThreshold", "AnalogSmokeSensitivity", "Floor", "ZoneFunction", "AnalogSmokeGroup",
            "AnalogBusDeviceUnitNum", "AnalogSensorAddress", "MessageNumber", "ZoneBypassGroup" })
        .add(QStringLiteral("SensorText"), K::PanelText, 32);
    return perAccount(b);
}

// Keyed by its own SensorNumber within the account. The definition declares no link to the rows of
// tblSensor, although the column has the same name.
TableDef tblBuddy()
{
    TableBuilder b = accountTable(QStringLiteral("tblBuddy"), { QStringLiteral("SensorNumber") });
    b.bytes({ "SensorNumber", "PartitionNumber" }).add(QStringLiteral("SensorId"), K::DeviceId);
    return perAccount(b);
}

// A unit is identified by family and number together: unit 3 of family 1 and unit 3 of family 2
// are separate rows.
TableDef tblAccessoryModules()
{
    TableBuilder b = accountTable(QStringLiteral("tblAccessoryModules"),
        { QStringLiteral("FamilyType"), QStringLiteral("UnitNumber") });
    // The column is DeviceID here and DeviceId in tblBusModuleText. The builder's lookup
    // distinguishes the two, so copy the spelling from the table in question.
    b.bytes({ "FamilyType", "UnitNumber", "DockettType", "BusNumber" })
        .add(QStringLiteral("DeviceID"), K::DeviceId)
        .bytes({ "Partition" })
        .series("CapabilityByte%1", 1, 4, K::Byte)
        .bytes({ "NumberInputs", "ResetSmokePower", "NumberRelayOutputs", "ReceiverNumber",
            "TouchPadBrightness" });
    return perAccount(b);
}

// Index is a reserved word in several SQL dialects, so statements on this table should quote the
// column.
TableDef tblBusModuleText()
{
    TableBuilder b = accountTable(QStringLiteral("tblBusModuleText"), { QStringLiteral("Index") });
    b.bytes({ "Index" })
        .add(QStringLiteral("DeviceId"), K::DeviceId)
        .add(QStringLiteral("Text"), K::PanelText, 32);
    return perAccount(b);
}

// EventNumber is the key and the date and time are not, so two events of the same moment can both
// be stored. Date and time are separate columns here, where tblLog has a single DateTime.
TableDef tblHistoryBuffer()
{
    TableBuilder b = accountTable(QStringLiteral("tblHistoryBuffer"), { QStringLiteral("EventNumber") });
    b.words({ "EventNumber" })
        .add(QStringLiteral("Date"), K::Date)
        .add(QStringLiteral("Time"), K::Time)
        .bytes({ "PartitionNumber", "GeneralType", "SpecificType" })
        .words({ "SensorOrUnitNumber", "UserId", "Misc" })
        .bytes({ "StatusFlags" })
        .flags({ "IsValid" });
    return perAccount(b);
}

// The primary key has four columns: AccountId, PartitionNumber, GeneralType and SpecificType. For
// one event type in one partition there is thus a single row, whose flags say where the event
// goes.
TableDef tblEventReportingMask()
{
    TableBuilder b = accountTable(QStringLiteral("tblEventReportingMask"),
        { QStringLiteral("PartitionNumber"), QStringLiteral("GeneralType"), QStringLiteral("SpecificType") });
    b.bytes({ "PartitionNumber", "GeneralType", "SpecificType" })
        .flags({ "Report2Phone1", "Report2Phone2", "Print", "StoreInHistoryBuffer", "Report2Pager",
            "Report2Buddy", "HighPriority" })
        .notes();
    return perAccount(b);
}

// Unlike tblEventReportingMask, the key leaves out GeneralType, so matching a row of that table to
// one here uses the account, partition and specific type only.
TableDef tblEventAlarmPriority()
{
    TableBuilder b = accountTable(QStringLiteral("tblEventAlarmPriority"),
        { QStringLiteral("PartitionNumber"), QStringLiteral("SpecificType") });
    b.bytes({ "PartitionNumber", "SpecificType" })
        .flags({ "NotAbortable" })
        .bytes({ "ReportingDelay", "Priority" })
        .notes();
    return perAccount(b);
}

// The authority level is a key value that selects a row, while the number in Level1Arming to
// Level5Arming belongs to a column name. A further authority level is a new row; a further arming
// level would be a new column.
TableDef tblAuthorityLevels()
{
    TableBuilder b = accountTable(QStringLiteral("tblAuthorityLevels"),
        { QStringLiteral("PartitionNumber"), QStringLiteral("AuthorityLevel") });
    b.bytes({ "PartitionNumber", "AuthorityLevel" })
        .series("Level%1Arming", 1, 5, K::Flag)
        .flags({ "RemoteAccess", "StandardSensorBypass", "CriticalSensorBypass", "SensorTest", "PhoneTest",
            "ScheduleMenuAccess" })
        .notes();
    return perAccount(b);
}

// Keyed by group number within the account; there is no partition column, so a group's row applies
// to the account as a whole.
TableDef tblProgrammableGroup()
{
    TableBuilder b = accountTable(QStringLiteral("tblProgrammableGroup"), { QStringLiteral("GroupNumber") });
    b.bytes({ "GroupNumber" })
        .flags({ "TwoTrip", "BypassAllowed", "RestoreRequired", "Supervised", "ResetsActivityTimer" })
        .series("Level%1BehaviorA", 1, 5, K::Flag);
    // Adds the same seven columns twice, first with the prefix A and then with B: ASirenAlarmType,
    // five flags and ADelay, followed by BSirenAlarmType and so on. A column added inside the loop
    // appears in both sets.
    for (const char *behaviour : { "A", "B" }) {
        const QString p = QString::fromLatin1(behaviour);
        b.add(p + QStringLiteral("SirenAlarmType"), K::Byte);
        for (const char *flag : { "SirenSilencedKissOff", "SirenSilencedRestoral", "ReportAlarm",
                 "ReportAlarmRestoral", "ReportAlarmCancel" })
            b.add(p + QString::fromLatin1(flag), K::Flag);
        b.add(p + QStringLiteral("Delay"), K::Byte);
    }
    // Called after the loop so that Notes remains the last column.
    b.notes();
    return perAccount(b);
}

// Its conditions are in tblOutputConditions, which repeats AccountId and OutputStatementNumber;
// those two columns join them, and the number is a word in both tables.
TableDef tblOutputStatement()
{
    TableBuilder b
        = accountTable(QStringLiteral("tblOutputStatement"), { QStringLiteral("OutputStatementNumber") });
    b.words({ "OutputStatementNumber" })
        .bytes({ "Operator", "Response" })
        .flags({ "Delayed", "Toggle" })
        .series("OutputMappingByte%1", 1, 5, K::Byte)
        .notes();
    return perAccount(b);
}

// ConditionNumber counts within a statement, so a statement can have several conditions, each with
// its own row.
TableDef tblOutputConditions()
{
    TableBuilder b = accountTable(QStringLiteral("tblOutputConditions"),
        { QStringLiteral("OutputStatementNumber"), QStringLiteral("ConditionNumber") });
    // The condition bytes are numbered from 2 to 8, which makes seven columns; there is no
    // ConditionByte1, and a loop over them has to start at 2.
    b.words({ "OutputStatementNumber" })
        .bytes({ "ConditionNumber" })
        .flags({ "Inverted" })
        .bytes({ "ConditionType" })
        .series("ConditionByte%1", 2, 8, K::Byte)
        .notes();
    return perAccount(b);
}

// OutputMappingByte1 to OutputMappingByte5 have the same names in tblOutputStatement, so a query
// over both tables must qualify them.
TableDef tblFixedOutputs()
{
    TableBuilder b = accountTable(QStringLiteral("tblFixedOutputs"),
        { QStringLiteral("PartitionNumber"), QStringLiteral("OutputType") });
    b.bytes({ "PartitionNumber", "OutputType" }).series("OutputMappingByte%1", 1, 5, K::Byte);
    return perAccount(b);
}

// OutputNumber counts within a partition: output 1 of partitions 1 and 2 are two rows with their
// own texts. Type describes the row and is not in the key.
TableDef tblMenuOutputControl()
{
    TableBuilder b = accountTable(QStringLiteral("tblMenuOutputControl"),
        { QStringLiteral("PartitionNumber"), QStringLiteral("OutputNumber") });
    b.bytes({ "PartitionNumber", "OutputNumber", "Type" })
        .add(QStringLiteral("OutputText"), K::PanelText, 32)
        .notes();
    return perAccount(b);
}

// The schedule number counts within its partition, so a schedule is only identified by both
// numbers together with the account.
TableDef tblSchedule()
{
    TableBuilder b = accountTable(QStringLiteral("tblSchedule"),
        { QStringLiteral("PartitionNumber"), QStringLiteral("ScheduleNumber") });
    // The day flags run from Monday to Sunday, the order of QDate::dayOfWeek, where Monday is 1
    // and Sunday 7.
    b.bytes({ "PartitionNumber", "ScheduleNumber" })
        .flags({ "ActiveMonday", "ActiveTuesday", "ActiveWednesday", "ActiveThursday", "ActiveFriday",
            "ActiveSaturday", "ActiveSunday" })
        .add({ "OnTime", "OffTime" }, K::Time)
        .bytes({ "Duration" })
        .flags({ "NormalSchedule", "HolidayASchedule", "HolidayBSchedule", "TemporarySchedule" })
        .bytes({ "ArmingType", "OpenCloseSchedule", "DaylightSchedule" })
        .notes();
    return perAccount(b);
}

TableDef tblAction()
{
    // Schedule1..Schedule32 are the fifth to the thirty-sixth column: the
    // action report reads them by position. Notes comes last, after them:
    // the server keeps an action's notes across an upload as it does for
    // every other table with operators' text.
    TableBuilder b = accountTable(QStringLiteral("tblAction"),
        { QStringLiteral("PartitionNumber"), QStringLiteral("ObjectType"), QStringLiteral("ObjectNumber") });
    // AccountId, PartitionNumber, ObjectType and ObjectNumber fill the first four places, so
    // schedule n is column n + 4, or index n + 3 counted from zero. A column inserted before the
    // series would shift each of them.
    b.bytes({ "PartitionNumber", "ObjectType" })
        .words({ "ObjectNumber" })
        .series("Schedule%1", 1, 32, K::Flag)
        .notes();
    return perAccount(b);
}

// Holidays are numbered within a list, and lists within a partition. Month and Day are ordinary
// columns, so a holiday can be moved to another date under the same key; no year is stored.
TableDef tblHoliday()
{
    TableBuilder b = accountTable(QStringLiteral("tblHoliday"),
        { QStringLiteral("PartitionNumber"), QStringLiteral("ListNumber"), QStringLiteral("HolidayNumber") });
    b.bytes({ "PartitionNumber", "ListNumber", "HolidayNumber", "Month", "Day" }).notes();
    return perAccount(b);
}

// The key is LEDindex, not the module with its LED number, so the definition does not stop two
// rows from naming the same LED of a module.
TableDef tblLED()
{
    TableBuilder b = accountTable(QStringLiteral("tblLED"), { QStringLiteral("LEDindex") });
    b.words({ "LEDindex" })
        .add(QStringLiteral("LEDModuleID"), K::DeviceId)
        .bytes({ "LEDNumber", "LEDFunction" })
        .series("LEDData%1", 1, 4, K::Byte)
        .notes();
    return perAccount(b);
}

// Built without accountTable, whose empty natural key would not name AccountId; here it is the
// natural key as well as the primary key. perAccount is not used either, so the lock is not marked
// as panel programming.
TableDef tblCustomerLock()
{
    // One row per account is the lock itself: the key refuses a second one.
    TableBuilder b(QStringLiteral("tblCustomerLock"));
    // Every holder names itself: a lock of nobody could never be released.
    b.add(AccountId, K::Long)
        .add(QStringLiteral("LockedBy"), K::Integer)
        .notNull(QStringLiteral("LockedBy"))
        .ownedByAccount()
        .primaryKey({ AccountId })
        .naturalKey({ AccountId });
    return b.build();
}

// The job columns that choose what a call moves, one per data group.
const QStringList TransferModeColumns
    = { "PanelTransferMode", "PartitionTransferMode", "EventMaskTransferMode", "AlarmPriorityTransferMode",
          "SensorTransferMode", "AccessCodeTransferMode", "PhoneTransferMode", "HistoryTransferMode",
          "AccessoryTransferMode", "FixedOutputsTransferMode", "ProgramOutputTransferMode",
          "ProgramAuthorityTransferMode", "HolidayTransferMode", "MenuOutputTransferMode",
          "ActionTransferMode", "ScheduleTransferMode", "LEDTransferMode", "ProgramGroupTransferMode" };

// AccountId is the whole key, so an account has at most one job, and a new job has to replace the
// old one. The transfer modes come from the list shared with tblJobDefaults; a name added to that
// list appears in both tables.
TableDef tblJob()
{
    TableBuilder b(QStringLiteral("tblJob"));
    // The default is set after PermaJobLoadType has been added, as defaultValue looks the column
    // up at once.
    b.add(AccountId, K::Long)
        .add({ "StartTime", "StopTime" }, K::DateTime)
        .add({ "ConnectionType", "LoadType" }, K::Integer)
        .flags({ "AllowEarlyCallin" })
        .add(QStringLiteral("PermaJobLoadType"), K::Integer)
        .flags({ "ClearEventBuffer" })
        .add(TransferModeColumns, K::Integer)
        // A job that the server makes for a calling panel leaves it unset:
        // such a job is a one-time job.
        .defaultValue(QStringLiteral("PermaJobLoadType"), 0)
        .ownedByAccount()
        .primaryKey({ AccountId })
        .naturalKey({ AccountId });
    return b.build();
}

// One row of defaults per panel type, with no AccountId and no ownership mark, so these rows do
// not belong to any account. A job's StopTime has no column here; StopTimeUnits and DaysTilStop
// stand in its place.
TableDef tblJobDefaults()
{
    TableBuilder b(QStringLiteral("tblJobDefaults"));
    b.add({ "PanelType", "ConnectionType", "LoadType", "PermaJobLoadType" }, K::Integer)
        .flags({ "AllowEarlyCallin", "ClearEventBuffer" })
        .add({ "StopTimeUnits", "DaysTilStop" }, K::Integer)
        .add(TransferModeColumns, K::Integer)
        .primaryKey({ QStringLiteral("PanelType") })
        .naturalKey({ QStringLiteral("PanelType") });
    return b.build();
}

// One row per server number. The names are matched letter by letter, so LoadConfictPreference is
// to be written as it is here.
TableDef tblLoadingSysDefaults()
{
    TableBuilder b(QStringLiteral("tblLoadingSysDefaults"));
    b.add({ "ServerId", "DefaultLoadType", "LoadConfictPreference" }, K::Integer)
        .flags({ "AllowAutoAccountCreation" })
        .primaryKey({ QStringLiteral("ServerId") })
        .naturalKey({ QStringLiteral("ServerId") });
    return b.build();
}

// A log row names its account by the account number as text, not by AccountId, and the table has
// no ownership mark, so log rows are not tied to the account's row.
TableDef tblLog()
{
    // Id names a row for the log viewer's deletions.
    TableBuilder b(QStringLiteral("tblLog"));
    b.add(QStringLiteral("Id"), K::Long)
        .add(QStringLiteral("DownloaderAccountNumber"), K::Text, 8)
        .add(QStringLiteral("DateTime"), K::DateTime)
        .add(QStringLiteral("ProcessId"), K::Integer)
        .add(QStringLiteral("Description"), K::Memo)
        .autoNumber(QStringLiteral("Id"))
        .primaryKey({ QStringLiteral("Id") });
    return b.build();
}

} // namespace

// Builds all definitions afresh on each call, so a caller that needs them often should keep the
// list. A new table function takes effect only once it is listed here. tblCustomer comes before
// the tables marked as owned by an account, so code that creates tables in this order has the
// account table first.
QList<TableDef> buildCatalogTables()
{
    return {
        tblVersion(),
        tblOperator(),
        tblProcessId(),
        tblText(),
        tblCustomer(),
        tblSystem(),
        tblPartition(),
        tblPhone(),
        tblAccess(),
        tblSensor(),
        tblBuddy(),
        tblAccessoryModules(),
        tblBusModuleText(),
        tblHistoryBuffer(),
        tblEventReportingMask(),
        tblEventAlarmPriority(),
        tblAuthorityLevels(),
        tblProgrammableGroup(),
        tblOutputStatement(),
        tblOutputConditions(),
        tblFixedOutputs(),
        tblMenuOutputControl(),
        tblSchedule(),
        tblAction(),
        tblHoliday(),
        tblLED(),
        tblCustomerLock(),
        tblJob(),
        tblJobDefaults(),
        tblLoadingSysDefaults(),
        tblLog(),
    };
}
