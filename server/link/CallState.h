#pragma once

#include "GroupTransfer.h"

#include <QString>
#include <QVariant>

// What the steps of the call under way learnt of the panel, the loading
// defaults they read, and the statements queued for the call's database
// update. The port thread's only; both the call-out and the call-in fill it.
struct CallState {
    int panelType = 0;
    int panelRevision = 0;
    int siteLoadRequest = 0;
    bool allowAutoAccountCreation = false;
    int defaultLoadType = 0;
    int loadConflictPreference = 0;
    int bufferSizeA = 0;
    int bufferSizeB = 0;
    PanelLimits limits;
    QueuedSqlList queuedSql;
    QString accountNumberText;
    QVariant lastCodeSent;
};
