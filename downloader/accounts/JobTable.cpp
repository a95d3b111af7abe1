/*
 * Keeps one ordered table that pairs each category's display name with its transfer-mode column,
 * and derives from it both the full column list and the sets the forms show. A category added to
 * the table therefore reaches both without further changes here.
 */
#include "JobTable.h"

#include "FieldNameSetCollection.h"

#include <QStringList>

namespace JobTable
{

// Built at the first call and kept until the program ends, so references to it stay valid.
const QList<Category> &categories()
{
    static const QList<Category> list = {
        { QStringLiteral("System"), QStringLiteral("PanelTransferMode") },
        { QStringLiteral("Partition"), QStringLiteral("PartitionTransferMode") },
        { QStringLiteral("Event Mask"), QStringLiteral("EventMaskTransferMode") },
        { QStringLiteral("Alarm Priority"), QStringLiteral("AlarmPriorityTransferMode") },
        { QString::fromLatin1(Zones), QStringLiteral("SensorTransferMode") },
        { QStringLiteral("Access Code"), QStringLiteral("AccessCodeTransferMode") },
        { QStringLiteral("Phones"), QStringLiteral("PhoneTransferMode") },
        { QString::fromLatin1(HistoryBuffer), QStringLiteral("HistoryTransferMode") },
        { QString::fromLatin1(AccessoryModules), QStringLiteral("AccessoryTransferMode") },
        { QStringLiteral("Fixed Outputs"), QStringLiteral("FixedOutputsTransferMode") },
        { QStringLiteral("Programmable Outputs"), QStringLiteral("ProgramOutputTransferMode") },
        { QStringLiteral("Programmable Authority Levels"), QStringLiteral("ProgramAuthorityTransferMode") },
        { QStringLiteral("Holiday List"), QStringLiteral("HolidayTransferMode") },
        { QStringLiteral("Menu Outputs"), QStringLiteral("MenuOutputTransferMode") },
        { QStringLiteral("Action"), QStringLiteral("ActionTransferMode") },
        { QStringLiteral("Schedule"), QStringLiteral("ScheduleTransferMode") },
        { QString::fromLatin1(Leds), QStringLiteral("LEDTransferMode") },
    };
    return list;
}

// The 17 categories plus the one column without a category make 18. The LED column is included
// even where a form leaves that category out.
QStringList transferModeColumns()
{
    QStringList columns;
    for (const Category &category : categories())
        columns.append(category.column);
    columns.append(QStringLiteral("ProgramGroupTransferMode"));
    return columns;
}

// Adds to whatever the collection already holds, so pass an empty one. Without LEDs 16 sets are
// added, in unchanged order.
void BuildFieldNameSets(FieldNameSetCollection &collection, bool withLeds)
{
    for (const Category &category : categories()) {
        if (!withLeds && category.displayName == QLatin1String(Leds))
            continue;
        collection.Add({ category.displayName, category.column });
    }
}

} // namespace JobTable
