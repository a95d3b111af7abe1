/*
 * Installs a factory that first filters by panel type and then picks the transfer by revision. A
 * type that is not listed, such as 14, gives a null pointer whatever its revision.
 */
#include "GroupsSetup.h"

#include "PanelGroupTransfer13.h"
#include "PanelGroupTransfer16.h"

namespace Groups
{
void install()
{
    GroupTransfer::setFactory([](int panelType, int panelRevision) -> std::unique_ptr<GroupTransfer> {
        switch (panelType) {
        case 13:
        case 15:
        case 16:
        case 17:
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
            break;
        default:
            return nullptr;
        }
        if (panelRevision >= 3 && panelRevision <= 5)
            return std::make_unique<PanelGroupTransfer13>();
        if (panelRevision == 6)
            return std::make_unique<PanelGroupTransfer16>();
        // Revisions outside 3 to 6, such as 2 or 7, get the base transfer.
        return std::make_unique<PanelGroupTransfer>();
    });
}
} // namespace Groups
