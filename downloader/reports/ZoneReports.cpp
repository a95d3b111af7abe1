#include "ZoneReports.h"

#include "ReportContext.h"
#include "ReportTexts.h"
#include "SourceRows.h"
#include "common/BusDeviceData.h"
#include "controls/datasource/KorvelDataSource.h"
#include "platform/db/RecordSet.h"

namespace ZoneReports
{

namespace
{

using SourceRows::decoded;
using SourceRows::intOf;
using SourceRows::numberText;
using SourceRows::valueOf;

using Kind = ReportTable::Kind;
using Nullable = ReportTable::Nullable;

} // namespace

BuiltReport zones(ReportContext &context)
{
    BuiltReport report;
    ReportTable &t = report.table;
    t.appendField(QStringLiteral("PartitionNumber"), Kind::Integer);
    t.appendField(QStringLiteral("SensorNumber"), Kind::Integer);
    t.appendField(QStringLiteral("Group"), Kind::Integer);
    t.appendText(QStringLiteral("SensorId"), 60, Nullable::Yes);
    t.appendField(QStringLiteral("DelayedSensor"), Kind::YesNo);
    t.appendField(QStringLiteral("SupervisoryTimeB"), Kind::YesNo);
    t.appendField(QStringLiteral("CriticalSensor"), Kind::YesNo);
    t.appendField(QStringLiteral("NormallyOpen"), Kind::YesNo);
    t.appendField(QStringLiteral("FaultThreshold"), Kind::Integer);
    t.appendText(QStringLiteral("Floor"), 10, Nullable::Yes);
    t.appendText(QStringLiteral("SensorText"), 110, Nullable::Yes);
    t.appendField(QStringLiteral("MessageNumber"), Kind::Integer);
    t.appendField(QStringLiteral("ZoneBypassGroup"), Kind::Integer);

    RecordSet *source = context.dataSource()->Sensor();
    if (source && source->recordCount() > 0) {
        context.loadUserTextTable(true, 4, 8);
        for (source->moveFirst(); !source->isEOF(); source->moveNext()) {
            t.addRow();
            for (const char *field :
                { "PartitionNumber", "SensorNumber", "Group", "DelayedSensor", "SupervisoryTimeB",
                    "CriticalSensor", "NormallyOpen", "FaultThreshold", "MessageNumber", "ZoneBypassGroup" })
                t.setValue(QString::fromLatin1(field), valueOf(*source, field));
            // The lookup moves BusModules, not the zones; the current zone's
            // values are read before it.
            const int sensorType = qint16(intOf(*source, "SensorType"));
            const QString sensorId = valueOf(*source, "SensorId").toString();
            const int deviceType = qint16(intOf(*source, "DeviceType"));
            const int zoneFunction = qint16(intOf(*source, "ZoneFunction"));
            t.setValue(QStringLiteral("SensorId"),
                context.zoneLocationText(sensorType, sensorId, deviceType, zoneFunction));
            t.setValue(QStringLiteral("Floor"),
                ReportTexts::floorText(valueOf(*source, "Floor"), context.panelRevision()));
            t.setValue(QStringLiteral("SensorText"), context.decode(valueOf(*source, "SensorText")));
        }
    }

    report.layout = ReportLayout::table(context.caption(QStringLiteral("Zones")), QStringLiteral("ZONES"),
        { { "Zone", "SensorNumber", 550, Qt::AlignHCenter },
            { "Partition", "PartitionNumber", 850, Qt::AlignHCenter },
            { "Zone ID, Type, Location", "SensorId", 2700, Qt::AlignLeft, true },
            { "SensorText", "SensorText", 2400, Qt::AlignLeft, true },
            { "Type", "Group", 500, Qt::AlignHCenter },
            { "Fault Threshold", "FaultThreshold", 900, Qt::AlignHCenter },
            { "Normal State", "NormallyOpen", 750, Qt::AlignHCenter },
            { "Critical", "CriticalSensor", 750, Qt::AlignHCenter },
            { "Supervisory", "SupervisoryTimeB", 1000, Qt::AlignHCenter },
            { "Delayed", "DelayedSensor", 750, Qt::AlignHCenter },
            { "Floor", "Floor", 600, Qt::AlignHCenter },
            { "Message #", "MessageNumber", 800, Qt::AlignHCenter },
            { "Zone Bypass Group", "ZoneBypassGroup", 900, Qt::AlignHCenter } });
    report.layout.orientation = QPageLayout::Landscape;
    report.layout.detailRuleBelow = true;
    report.layout.detailRuleAbove = true;
    report.layout.detailVerticalRules = true;
    return report;
}

BuiltReport accessories(ReportContext &context)
{
    BuiltReport report;
    ReportTable &t = report.table;
    t.appendText(QStringLiteral("BusId"), 20);
    t.appendField(QStringLiteral("UnitNumber"), Kind::Integer);
    t.appendText(QStringLiteral("DeviceID"), 20);
    t.appendText(QStringLiteral("Type"), 40);
    t.appendText(QStringLiteral("Partition"), 20);
    t.appendText(QStringLiteral("UserText"), 40);

    context.loadUserTextTable(true, 4, 8);
    const QString empty(QLatin1String(""));
    if (RecordSet *modules = context.dataSource()->BusModules()) {
        // The zone report's unit lookup may have left a selection.
        modules->clearFilter();
        if (modules->recordCount() > 0) {
            for (modules->moveFirst(); !modules->isEOF(); modules->moveNext()) {
                t.addRow();
                const QString deviceId = valueOf(*modules, "DeviceID").toString();
                t.setValue(QStringLiteral("BusId"), numberText(*modules, "BusNumber"));
                t.setValue(QStringLiteral("UnitNumber"), valueOf(*modules, "UnitNumber"));
                t.setValue(QStringLiteral("DeviceID"), ReportTexts::eightDigitId(deviceId));
                t.setValue(QStringLiteral("Type"),
                    BusDeviceData::getDeviceName(intOf(*modules, "CapabilityByte1"),
                        intOf(*modules, "CapabilityByte2"), intOf(*modules, "CapabilityByte3"),
                        intOf(*modules, "CapabilityByte4"), intOf(*modules, "NumberInputs")));
                t.setValue(QStringLiteral("Partition"), numberText(*modules, "Partition"));
                t.setValue(QStringLiteral("UserText"), context.busModuleUserText(deviceId));
            }
        }
    }
    if (RecordSet *cards = context.dataSource()->Docketts(); cards && cards->recordCount() > 0) {
        for (cards->moveFirst(); !cards->isEOF(); cards->moveNext()) {
            t.addRow();
            t.setValue(QStringLiteral("BusId"), empty);
            t.setValue(QStringLiteral("UnitNumber"), valueOf(*cards, "UnitNumber"));
            t.setValue(QStringLiteral("DeviceID"), QStringLiteral("Dockett"));
            t.setValue(QStringLiteral("Type"), decoded(*cards, "DockettType", ReportTexts::dockettTypeText));
            t.setValue(QStringLiteral("Partition"), empty);
            t.setValue(QStringLiteral("UserText"), empty);
        }
    }
    report.layout = ReportLayout::table(context.caption(QStringLiteral("Accessories ")),
        QStringLiteral("Trannel Modules and Docketts"),
        { { "BUS", "BusId", 600, Qt::AlignHCenter }, { "Unit Number", "UnitNumber", 900, Qt::AlignHCenter },
            { "Device ID", "DeviceID", 1200 }, { "Type", "Type", 2800, Qt::AlignLeft, true },
            { "Partition", "Partition", 900, Qt::AlignHCenter },
            { "Text", "UserText", 3900, Qt::AlignLeft, true } });
    return report;
}

BuiltReport buddy(ReportContext &context)
{
    BuiltReport report;
    ReportTable &t = report.table;
    for (int k = 1; k <= 4; ++k) {
        t.appendText(QStringLiteral("SensorNumber%1").arg(k), 4);
        t.appendText(QStringLiteral("PartitionNumber%1").arg(k), 4);
        t.appendText(QStringLiteral("SensorId%1").arg(k), 20, Nullable::Yes);
    }
    t.appendText(QStringLiteral("TransmitId"), 40, Nullable::Yes);
    t.appendText(QStringLiteral("BusTXDevice"), 40, Nullable::Yes);
    t.addRow();

    if (RecordSet *buddies = context.dataSource()->Buddy(); buddies && buddies->recordCount() > 0) {
        for (buddies->moveFirst(); !buddies->isEOF(); buddies->moveNext()) {
            const int slot = intOf(*buddies, "SensorNumber");
            if (slot < 1 || slot > 4)
                continue;
            t.setValue(
                QStringLiteral("SensorNumber%1").arg(slot), valueOf(*buddies, "SensorNumber").toString());
            t.setValue(
                QStringLiteral("PartitionNumber%1").arg(slot), numberText(*buddies, "PartitionNumber"));
            t.setValue(QStringLiteral("SensorId%1").arg(slot), valueOf(*buddies, "SensorId"));
        }
    }
    if (RecordSet *system = context.dataSource()->System(); system && system->recordCount() > 0) {
        system->moveFirst();
        const QVariant transmit = valueOf(*system, "BuddyTransmitId");
        if (!transmit.isNull())
            t.setValue(QStringLiteral("TransmitId"), ReportTexts::buddyTransmitId(transmit));
        const QVariant busDevice = valueOf(*system, "BusTransmitDeviceId");
        if (!busDevice.isNull()) {
            bool ok = false;
            const qint64 value = busDevice.toString().toLongLong(&ok, 16);
            t.setValue(QStringLiteral("BusTXDevice"),
                ok && value >= 256 && value < 16777215 ? QString::number(value) + QStringLiteral("  ")
                        + context.busDeviceText(busDevice.toString())
                                                       : QStringLiteral("Not Set"));
        }
    }

    ReportLayout &l = report.layout;
    l.caption = context.caption(QStringLiteral("Buddy"));
    l.title = QStringLiteral("Buddy");
    l.detail.append(ReportCell::label(QStringLiteral("System TX ID :"), 0, 0, 1500).inBold());
    l.detail.append(ReportCell::field(QStringLiteral("TransmitId"), 1550, 0, 3000));
    l.detail.append(ReportCell::label(QStringLiteral("System TX Device :"), 0, 360, 1500).inBold());
    l.detail.append(ReportCell::field(QStringLiteral("BusTXDevice"), 1550, 360, 6000).growing());
    l.detail.append(ReportCell::label(QStringLiteral("Sensor"), 0, 900, 900).inBold());
    l.detail.append(ReportCell::label(QStringLiteral("Partition"), 1000, 900, 900).inBold());
    l.detail.append(ReportCell::label(QStringLiteral("Sensor ID"), 2000, 900, 1600).centred().inBold());
    l.detail.append(ReportCell::rule(0, 1200, 3600));
    for (int k = 1; k <= 4; ++k) {
        const int top = 1000 + 285 * k;
        l.detail.append(ReportCell::field(QStringLiteral("SensorNumber%1").arg(k), 0, top, 900));
        l.detail.append(ReportCell::field(QStringLiteral("PartitionNumber%1").arg(k), 1000, top, 900));
        l.detail.append(ReportCell::field(QStringLiteral("SensorId%1").arg(k), 2000, top, 1600).centred());
    }
    return report;
}

} // namespace ZoneReports
