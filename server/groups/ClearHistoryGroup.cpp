/*
 * Adds the clear command to the last request body, or starts a new body when it would pass the
 * request limit.
 */
#include "ClearHistoryGroup.h"

ClearHistoryGroup::ClearHistoryGroup()
    : DataGroup({ QStringLiteral("Uploading Clearing History Buffer(Not Used!)"),
        QStringLiteral("Downloading Clear History Buffer(Not Used!)"),
        QStringLiteral("Clearing History Buffer") })
{
}

bool ClearHistoryGroup::BuildCommands(BatchList &batches)
{
    // The length is given because the command ends in a zero byte.
    const QByteArray command("\x32\x01\x00", 3);
    QByteArray body;
    if (!batches.isEmpty()) {
        body = batches.takeLast();
        if (body.size() + command.size() > requestLimit()) {
            batches.append(body);
            body.clear();
        }
    }
    batches.append(body + command);
    return true;
}
