#include "ClearHistoryGroup.h"

bool ClearHistoryGroup::BuildCommands(BatchList &batches)
{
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

QString ClearHistoryGroup::GetUploadTitle() const
{
    return QStringLiteral("Uploading Clearing History Buffer(Not Used!)");
}

QString ClearHistoryGroup::GetDownloadTitle() const
{
    return QStringLiteral("Downloading Clear History Buffer(Not Used!)");
}

QString ClearHistoryGroup::GetCommandTitle() const
{
    return QStringLiteral("Clearing History Buffer");
}
