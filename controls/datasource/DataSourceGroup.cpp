/*
 * Describes the data groups of an account in one fixed table and answers lookups on it. The table
 * is built on the first call that needs it and is indexed by group id, while the name functions
 * walk it and leave out groups closed to bindings. The copy order is a separate list of ids with
 * its own sequence and message wording. References and pointers handed out lead into static
 * storage, so callers may keep them while the program runs.
 */
#include "DataSourceGroup.h"

#include <array>

namespace
{

using S = DataSourceGroup::Source;

// The table name doubles as the record-set key, so two groups built here must not share a table.
DataSourceGroup table(
    DataSourceGroup::Id id, const char *name, const char *table, const char *sort, bool member = true)
{
    return DataSourceGroup { id, QString::fromLatin1(name), S::Table, QString::fromLatin1(table),
        QString::fromLatin1(table), QString::fromLatin1(sort), member, {}, {} };
}

// Takes the key apart from the table because two groups can read one table: BusModules and
// Docketts both read tblAccessoryModules but are held as tblBusModules and tblDocketts. The
// condition enters the SQL unchanged, so its column names must be spelled as the table spells them
// where the server is case-sensitive.
DataSourceGroup selection(DataSourceGroup::Id id, const char *name, const char *table, const char *key,
    const char *sort, QStringList columns, const char *condition)
{
    return DataSourceGroup { id, QString::fromLatin1(name), S::Selection, QString::fromLatin1(table),
        QString::fromLatin1(key), QString::fromLatin1(sort), true, std::move(columns),
        QString::fromLatin1(condition) };
}

// Case does not matter in these lists: openSelection replaces each name by the table's own
// spelling before it quotes it.
const QStringList busModuleColumns = { QStringLiteral("AccountId"), QStringLiteral("FamilyType"),
    QStringLiteral("UnitNumber"), QStringLiteral("BusNumber"), QStringLiteral("DeviceId"),
    QStringLiteral("Partition"), QStringLiteral("CapabilityByte1"), QStringLiteral("CapabilityByte2"),
    QStringLiteral("CapabilityByte3"), QStringLiteral("CapabilityByte4"), QStringLiteral("NumberInputs"),
    QStringLiteral("NumberRelayOutputs"), QStringLiteral("TouchPadBrightness") };

const QStringList dockettColumns = { QStringLiteral("AccountId"), QStringLiteral("FamilyType"),
    QStringLiteral("UnitNumber"), QStringLiteral("DockettType") };

const QStringList phoneColumns = { QStringLiteral("AccountId"), QStringLiteral("ID"), QStringLiteral("Type"),
    QStringLiteral("Enabled"), QStringLiteral("Digits"), QStringLiteral("NumberOfAttempts"),
    QStringLiteral("Format"), QStringLiteral("Notes"), QStringLiteral("SpecialPanicReport") };

using D = DataSourceGroup;

const std::array<DataSourceGroup, DataSourceGroup::Count> &groups()
{
    // Each entry must stand at the position of its id, since group() uses the id as the index:
    // AccessCode is 0 and System is 23, the last of 24. One entry too many fails to compile, but
    // one too few compiles, shifts the entries after the gap and leaves an empty group at the end.
    static const std::array<DataSourceGroup, DataSourceGroup::Count> all = {
        table(D::AccessCode, "AccessCode", "tblAccess", "Id ASC"),
        table(D::Action, "Action", "tblAction", "PartitionNumber ASC, ObjectType ASC, ObjectNumber ASC"),
        table(D::Buddy, "Buddy", "tblBuddy", "SensorNumber ASC"),
        table(D::LED, "LED", "tblLED", "LEDindex ASC", false),
        selection(D::BusModules, "BusModules", "tblAccessoryModules", "tblBusModules",
            "UnitNumber ASC, BusNumber ASC", busModuleColumns, "\"FamilyType\" = 2"),
        table(D::BusModuleText, "BusModuleText", "tblBusModuleText", "Index ASC"),
        DataSourceGroup { D::Customer, QStringLiteral("Customer"), S::CustomerRow,
            QStringLiteral("tblCustomer"), QStringLiteral("tblCustomer"), {}, true, {}, {} },
        table(D::EventAlarmPriorityMask, "EventAlarmPriorityMask", "tblEventAlarmPriority",
            "PartitionNumber ASC, SpecificType ASC"),
        table(D::EventReportingMask, "EventReportingMask", "tblEventReportingMask",
            "PartitionNumber ASC, GeneralType ASC, SpecificType ASC"),
        table(D::FixedOutputs, "FixedOutputs", "tblFixedOutputs", "PartitionNumber ASC, OutputType ASC"),
        table(D::HistoryBuffer, "HistoryBuffer", "tblHistoryBuffer", "EventNumber ASC"),
        table(D::Holiday, "Holiday", "tblHoliday", "PartitionNumber ASC, ListNumber ASC, HolidayNumber ASC"),
        table(D::MenuOutputControl, "MenuOutputControl", "tblMenuOutputControl",
            "PartitionNumber ASC, OutputNumber ASC"),
        table(D::OutputCondition, "OutputCondition", "tblOutputConditions", "ConditionNumber ASC"),
        table(D::OutputStatement, "OutputStatement", "tblOutputStatement", "OutputStatementNumber ASC"),
        table(D::Partition, "Partition", "tblPartition", "PartitionNumber ASC"),
        selection(
            D::Phone, "Phone", "tblPhone", "tblPhone", "Type ASC, ID ASC", phoneColumns, "\"Type\" <> 2"),
        selection(D::PhonePager, "PhonePager", "tblPhone", "tblPhonePager", "ID ASC", {}, "\"Type\" = 2"),
        table(D::ProgrammableAuthorityLevel, "ProgrammableAuthorityLevel", "tblAuthorityLevels",
            "PartitionNumber ASC, AuthorityLevel ASC"),
        table(D::ProgrammableGroup, "ProgrammableGroup", "tblProgrammableGroup", ""),
        table(D::Schedule, "Schedule", "tblSchedule", "PartitionNumber ASC, ScheduleNumber ASC"),
        table(D::Sensor, "Sensor", "tblSensor", "SensorNumber ASC"),
        selection(D::Docketts, "Docketts", "tblAccessoryModules", "tblDocketts", "UnitNumber ASC",
            dockettColumns, "\"FamilyType\" = 1"),
        table(D::System, "System", "tblSystem", ""),
    };
    return all;
}

} // namespace

const DataSourceGroup &DataSourceGroup::group(Id id)
{
    // The range is checked: Count, or any other value past System, throws std::out_of_range.
    return groups().at(id);
}

const DataSourceGroup *DataSourceGroup::dataMember(const QString &name)
{
    for (const DataSourceGroup &g : groups()) {
        // Whole names are compared, so "phone" finds Phone and not PhonePager. For "LED" the name
        // matches but the flag is false, and the search ends in nullptr.
        if (g.isDataMember && g.name.compare(name, Qt::CaseInsensitive) == 0)
            return &g;
    }
    return nullptr;
}

QStringList DataSourceGroup::dataMemberNames()
{
    // Names come out in table order, so moving a table entry also changes the announced order.
    QStringList names;
    for (const DataSourceGroup &g : groups()) {
        if (g.isDataMember)
            names.append(g.name);
    }
    return names;
}

const QList<DataSourceGroup::CopyStep> &DataSourceGroup::copyOrder()
{
    // A new group has to be entered here by hand, or Copy passes over it. The order differs from
    // the ids: LED has id 3 but is copied last.
    static const QList<CopyStep> order = {
        { AccessCode, QStringLiteral("Access Code") },
        { Action, QStringLiteral("Action") },
        { Buddy, QStringLiteral("Buddy") },
        { BusModules, QStringLiteral("Bus Module") },
        { BusModuleText, QStringLiteral("Bus Module Text") },
        { EventAlarmPriorityMask, QStringLiteral("Event Alarm Priority Mask") },
        { EventReportingMask, QStringLiteral("Event Reporting Mask") },
        { FixedOutputs, QStringLiteral("Fixed Outputs") },
        { Holiday, QStringLiteral("Holiday") },
        { MenuOutputControl, QStringLiteral("Menu Output Control") },
        { OutputCondition, QStringLiteral("Output Conditions") },
        { OutputStatement, QStringLiteral("Output Statements") },
        { Partition, QStringLiteral("Partition") },
        { Phone, QStringLiteral("Phone") },
        { PhonePager, QStringLiteral("Pager") },
        { ProgrammableAuthorityLevel, QStringLiteral("Programmable Authority Levels") },
        { ProgrammableGroup, QStringLiteral("Programmable Group") },
        { Schedule, QStringLiteral("Schedule") },
        { Sensor, QStringLiteral("Sensor") },
        { Docketts, QStringLiteral("Docketts") },
        { System, QStringLiteral("System") },
        { LED, QStringLiteral("LED") },
    };
    return order;
}
