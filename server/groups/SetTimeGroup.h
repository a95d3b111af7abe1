#pragma once

#include "DataGroup.h"

#include <QDateTime>
#include <functional>

// Sets the panel's date, time and day of the week at the end of a download,
// from the computer's clock and the account's TimeOffset (hours).
class SetTimeGroup : public DataGroup
{
public:
    using Clock = std::function<QDateTime()>;

    SetTimeGroup();
    bool BuildDownload(BatchList &batches) override;

    // The local time the group starts from (the computer's clock unless set).
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Items 1, 2 and 3 of the system block for a panel time (19 bytes).
    static QByteArray clockItems(const QDateTime &panelTime);

private:
    Clock m_clock;
};
