/*
 * Sets a transfer factory that gives each object it makes the caller's retry pause.
 * Groups::install() runs first, so this factory is the one set last.
 */
#include "QuickRetryTransfers.h"

#include "server/groups/GroupsSetup.h"
#include "server/groups/PanelGroupTransfer13.h"
#include "server/groups/PanelGroupTransfer16.h"

namespace QuickRetryTransfers
{
void install(int retryPauseMs)
{
    Groups::install();
    GroupTransfer::setFactory([retryPauseMs](int type, int revision) -> std::unique_ptr<GroupTransfer> {
        std::unique_ptr<PanelGroupTransfer> transfer;
        // Revisions 3 to 6 decide regardless of type; otherwise type 0 yields null.
        if (revision >= 3 && revision <= 5)
            transfer = std::make_unique<PanelGroupTransfer13>();
        else if (revision == 6)
            transfer = std::make_unique<PanelGroupTransfer16>();
        else if (type != 0)
            transfer = std::make_unique<PanelGroupTransfer>();
        if (transfer)
            transfer->setRetryPause(retryPauseMs);
        return transfer;
    });
}
} // namespace QuickRetryTransfers
