#pragma once

#include "DataGroup.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The group transfers differ in the layouts they create.
enum class TransferVariant { Base, Rev13, Rev16 };

using DataGroupPtr = std::unique_ptr<DataGroup>;
using GroupVector = std::vector<DataGroupPtr>;

// One step of a call's group list: the job column that selects it and the
// groups it adds for a transfer variant and direction (none when the step
// does not apply to them). A new data group is one such row.
struct GroupListStep {
    enum class Selection {
        TransferMode, // the job's transfer mode under the selection rule
        Flag // a Yes/No column of the job; commands only
    };

    int order = 0;
    QString jobColumn;
    std::function<GroupVector(TransferVariant variant, int direction)> make;
    Selection selection = Selection::TransferMode;
    // The step's last group may hand over further request bodies once
    // every other group is done (uploads only).
    bool continuesUpload = false;
};

class GroupCatalog
{
public:
    // Every step, in list order.
    static QList<GroupListStep> steps();
};
