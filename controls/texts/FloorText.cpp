/*
 * Words a floor number: with base 200, 201 gives "Sub 1" and 200 stays "200".
 */
#include "FloorText.h"

QString FloorText::text(qint64 floor, int subFloorBase)
{
    if (floor > subFloorBase)
        return QStringLiteral("Sub ") + QString::number(floor - subFloorBase);
    return QString::number(floor);
}
