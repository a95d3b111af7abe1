/*
 * Builds the reports on an account's detection hardware from the record sets of its data source.
 * zones() and accessories() only describe their report, and build() then runs the column functions
 * for each source row; buddy() has a single fixed page, so it fills its one-row table and places
 * its cells by hand. The record sets are shared and keep a current row and a filter between uses.
 * A lookup made for one row can therefore disturb another set, which is why values are read before
 * lookups and a leftover filter is cleared before reading. The user text table has to be loaded
 * before rows that need it are decoded.
 */
#include "ZoneReports.h"

#include "ReportContext.h"
#include "ReportDeclaration.h"
#include "ReportTexts.h"
#include "SourceRows.h"
#include "common/BusDeviceData.h"
#include "controls/datasource/KorvelDataSource.h"
#include "platform/db/RecordSet.h"

namespace ZoneReports
{

namespace
{

using SourceRows::intOf;
using SourceRows::valueOf;

using Nullable = ReportTable::Nullable;
namespace Value = ColumnValue;

} // namespace

// The columns are listed in the order they print, while fieldOrder gives the order in the table. A
// new column has to be added to both, because fieldOrder must name every column once.
BuiltReport zones(ReportContext &context)
{
    ReportDeclaration report;
    report.caption = QStringLiteral("Zones");
    report.title = QStringLiteral("ZONES");
    // The thirteen column widths add up to 13450, and twelve default gaps of 60 bring that to
    // 14170 twips, nearly ten inches, too wide for an upright page.
    report.orientation = QPageLayout::Landscape;
    report.columns = {
        ReportColumn::integer(QStringLiteral("SensorNumber"), Value::stored("SensorNumber"))
            .printed(QStringLiteral("Zone"), 550, Qt::AlignHCenter),
        ReportColumn::integer(QStringLiteral("PartitionNumber"), Value::stored("PartitionNumber"))
            .printed(QStringLiteral("Partition"), 850, Qt::AlignHCenter),
        ReportColumn::text(
            QStringLiteral("SensorId"), 60,
            [](const RecordSet &row, ReportContext &c) {
                // The lookup moves BusModules, not the zones; the current
                // zone's values are read before it.
                const int sensorType = qint16(intOf(row, "SensorType"));
                const QString sensorId = valueOf(row, "SensorId").toString();
                // The cast keeps the low 16 bits as a signed number, so a stored 65535 reaches the
                // lookup as -1.
                const int deviceType = qint16(intOf(row, "DeviceType"));
                const int zoneFunction = qint16(intOf(row, "ZoneFunction"));
                return QVariant(c.zoneLocationText(sensorType, sensorId, deviceType, zoneFunction));
            },
            Nullable::Yes)
            .printed(QStringLiteral("Zone ID, Type, Location"), 2700)
            .growing(),
        ReportColumn::text(QStringLiteral("SensorText"), 110, Value::panelText("SensorText"), Nullable::Yes)
            .printed(QStringLiteral("SensorText"), 2400)
            .growing(),
        ReportColumn::integer(QStringLiteral("Group"), Value::stored("Group"))
            .printed(QStringLiteral("Type"), 500, Qt::AlignHCenter),
        ReportColumn::integer(QStringLiteral("FaultThreshold"), Value::stored("FaultThreshold"))
            .printed(QStringLiteral("Fault Threshold"), 900, Qt::AlignHCenter),
        ReportColumn::yesNo(QStringLiteral("NormallyOpen"), Value::stored("NormallyOpen"))
            .printed(QStringLiteral("Normal State"), 750, Qt::AlignHCenter),
        ReportColumn::yesNo(QStringLiteral("CriticalSensor"), Value::stored("CriticalSensor"))
            .printed(QStringLiteral("Critical"), 750, Qt::AlignHCenter),
        ReportColumn::yesNo(QStringLiteral("SupervisoryTimeB"), Value::stored("SupervisoryTimeB"))
            .printed(QStringLiteral("Supervisory"), 1000, Qt::AlignHCenter),
        ReportColumn::yesNo(QStringLiteral("DelayedSensor"), Value::stored("DelayedSensor"))
            .printed(QStringLiteral("Delayed"), 750, Qt::AlignHCenter),
        ReportColumn::text(
            QStringLiteral("Floor"), 10,
            [](const RecordSet &row, ReportContext &c) {
                // A zone without a floor gives a null value here, so the column has to stay
                // nullable.
                return ReportTexts::floorText(valueOf(row, "Floor"), c.panelRevision());
            },
            Nullable::Yes)
            .printed(QStringLiteral("Floor"), 600, Qt::AlignHCenter),
        ReportColumn::integer(QStringLiteral("MessageNumber"), Value::stored("MessageNumber"))
            .printed(QStringLiteral("Message #"), 800, Qt::AlignHCenter),
        ReportColumn::integer(QStringLiteral("ZoneBypassGroup"), Value::stored("ZoneBypassGroup"))
            .printed(QStringLiteral("Zone Bypass Group"), 900, Qt::AlignHCenter),
    };
    // Split on single spaces, so a doubled space would put an empty name in the list. Each name
    // must match a column's name exactly.
    report.fieldOrder = QStringLiteral(
        "PartitionNumber SensorNumber Group SensorId DelayedSensor SupervisoryTimeB CriticalSensor "
        "NormallyOpen FaultThreshold Floor SensorText MessageNumber ZoneBypassGroup")
                            .split(u' ');
    report.rows = { { [](KorvelDataSource &ds) { return ds.Sensor(); },
        [](RecordSet *zones, ReportContext &c) {
            // The hook can be handed a null group, so the pointer is tested before the count. The
            // table is loaded here because the zone texts are decoded with it as the rows are
            // read, and with no zones there is nothing to decode.
            if (zones && zones->recordCount() > 0)
                c.loadUserTextTable(true, 4, 8);
        } } };
    report.detailRuleBelow = true;
    report.detailRuleAbove = true;
    report.detailVerticalRules = true;
    return report.build(context);
}

// Every column has two sources: the first reads a bus module, and the one given to orFrom() reads
// a card. They follow the order of the groups in report.rows, so swapping or adding a group means
// changing all the columns. A card row, for example, has an empty bus, its own unit number,
// "Dockett" in place of an id, and no partition or text.
BuiltReport accessories(ReportContext &context)
{
    // Shared by the id and text columns, which capture it by value so that the stored functions
    // carry their own copy.
    const auto deviceId = [](const RecordSet &row) { return valueOf(row, "DeviceID").toString(); };
    ReportDeclaration report;
    report.caption = QStringLiteral("Accessories ");
    report.title = QStringLiteral("Trannel Modules and Docketts");
    // Bus modules first, then the plug-in cards.
    report.columns = {
        ReportColumn::text(QStringLiteral("BusId"), 20, Value::numberText("BusNumber"))
            .orFrom(Value::empty())
            .printed(QStringLiteral("BUS"), 600, Qt::AlignHCenter),
        ReportColumn::integer(QStringLiteral("UnitNumber"), Value::stored("UnitNumber"))
            .orFrom(Value::stored("UnitNumber"))
            .printed(QStringLiteral("Unit Number"), 900, Qt::AlignHCenter),
        ReportColumn::text(QStringLiteral("DeviceID"), 20,
            [deviceId](const RecordSet &row, ReportContext &) {
                // An id that is empty or can't be read prints as "00000000", not as a blank.
                return QVariant(ReportTexts::eightDigitId(deviceId(row)));
            })
            .orFrom(Value::fixed(QStringLiteral("Dockett")))
            .printed(QStringLiteral("Device ID"), 1200),
        ReportColumn::text(QStringLiteral("Type"), 40,
            [](const RecordSet &row, ReportContext &) {
                // The name comes from the four capability bytes and the input count taken
                // together. intOf() reads a Null as 0, so a missing byte looks the same as a zero
                // one.
                return QVariant(BusDeviceData::getDeviceName(intOf(row, "CapabilityByte1"),
                    intOf(row, "CapabilityByte2"), intOf(row, "CapabilityByte3"),
                    intOf(row, "CapabilityByte4"), intOf(row, "NumberInputs")));
            })
            .orFrom(Value::decoded("DockettType", ReportTexts::dockettTypeText))
            .printed(QStringLiteral("Type"), 2800)
            .growing(),
        ReportColumn::text(QStringLiteral("Partition"), 20, Value::numberText("Partition"))
            .orFrom(Value::empty())
            .printed(QStringLiteral("Partition"), 900, Qt::AlignHCenter),
        ReportColumn::text(QStringLiteral("UserText"), 40,
            [deviceId](const RecordSet &row, ReportContext &c) {
                // The lookup gets the id as stored, not the eight-digit form printed in the id
                // column.
                return QVariant(c.busModuleUserText(deviceId(row)));
            })
            .orFrom(Value::empty())
            .printed(QStringLiteral("Text"), 3900)
            .growing(),
    };
    // The hook of the first group runs before its rows are read, so the filter is gone in time;
    // left in place, it would keep modules out of the report. The cards need no preparation and
    // have no hook.
    report.rows = {
        { [](KorvelDataSource &ds) { return ds.BusModules(); },
            [](RecordSet *modules, ReportContext &c) {
                // Loaded whether or not there are modules; the null test below is only for the
                // filter.
                c.loadUserTextTable(true, 4, 8);
                // The zone report's unit lookup may have left a selection.
                if (modules)
                    modules->clearFilter();
            } },
        { [](KorvelDataSource &ds) { return ds.Docketts(); } },
    };
    return report.build(context);
}

// The table is a single row with three fields for each of four slots and two for the system's
// transmitters. It doesn't depend on any source having rows: with none, the labels still print and
// the fields stay unset.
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
    // The row has to exist before any value is set; everything read below goes into it.
    t.addRow();

    if (RecordSet *buddies = context.dataSource()->Buddy(); buddies && buddies->recordCount() > 0) {
        for (buddies->moveFirst(); !buddies->isEOF(); buddies->moveNext()) {
            // The sensor number picks the fields, not the position of the row, so sensor 3 fills
            // the third line even when it is read first. If two rows share a number, the later one
            // overwrites the earlier.
            const int slot = intOf(*buddies, "SensorNumber");
            // Only slots 1 to 4 have fields. A Null number reads as 0 and is skipped here too.
            if (slot < 1 || slot > 4)
                continue;
            t.setValue(
                QStringLiteral("SensorNumber%1").arg(slot), valueOf(*buddies, "SensorNumber").toString());
            // numberText() keeps a Null partition as Null, where a plain toString() would make it
            // empty text.
            t.setValue(QStringLiteral("PartitionNumber%1").arg(slot),
                SourceRows::numberText(*buddies, "PartitionNumber"));
            t.setValue(QStringLiteral("SensorId%1").arg(slot), valueOf(*buddies, "SensorId"));
        }
    }
    // Only the first system row is used.
    if (RecordSet *system = context.dataSource()->System(); system && system->recordCount() > 0) {
        system->moveFirst();
        const QVariant transmit = valueOf(*system, "BuddyTransmitId");
        // A Null id leaves the field unset, which differs from a stored id outside the accepted
        // range: that one prints "Not Set".
        if (!transmit.isNull())
            t.setValue(QStringLiteral("TransmitId"), ReportTexts::buddyTransmitId(transmit));
        const QVariant busDevice = valueOf(*system, "BusTransmitDeviceId");
        if (!busDevice.isNull()) {
            bool ok = false;
            // The id is hexadecimal text, and values from 256 to 16777214 count as a device.
            // "0003E8" prints as 1000, two spaces and the device's text; the lookup itself is
            // given the stored hexadecimal form.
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
    // Left, top and width are given in twips, and a label shares its top with the field beside it.
    // The lefts 0, 1000 and 2000 of the headings are used again for the fields below, so a column
    // has to be moved in both places.
    l.detail.append(ReportCell::label(QStringLiteral("System TX ID :"), 0, 0, 1500).inBold());
    l.detail.append(ReportCell::field(QStringLiteral("TransmitId"), 1550, 0, 3000));
    l.detail.append(ReportCell::label(QStringLiteral("System TX Device :"), 0, 360, 1500).inBold());
    l.detail.append(ReportCell::field(QStringLiteral("BusTXDevice"), 1550, 360, 6000).growing());
    l.detail.append(ReportCell::label(QStringLiteral("Sensor"), 0, 900, 900).inBold());
    l.detail.append(ReportCell::label(QStringLiteral("Partition"), 1000, 900, 900).inBold());
    l.detail.append(ReportCell::label(QStringLiteral("Sensor ID"), 2000, 900, 1600).centred().inBold());
    l.detail.append(ReportCell::rule(0, 1200, 3600));
    for (int k = 1; k <= 4; ++k) {
        // The lines stand 285 apart at 1285, 1570, 1855 and 2140, which starts them just under the
        // rule at 1200.
        const int top = 1000 + 285 * k;
        l.detail.append(ReportCell::field(QStringLiteral("SensorNumber%1").arg(k), 0, top, 900));
        l.detail.append(ReportCell::field(QStringLiteral("PartitionNumber%1").arg(k), 1000, top, 900));
        l.detail.append(ReportCell::field(QStringLiteral("SensorId%1").arg(k), 2000, top, 1600).centred());
    }
    return report;
}

} // namespace ZoneReports
