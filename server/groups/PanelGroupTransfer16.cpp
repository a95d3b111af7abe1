/*
 * Runs the shared PanelGroupTransfer machinery with the variant fixed to TransferVariant::Rev16.
 */
#include "PanelGroupTransfer16.h"

PanelGroupTransfer16::PanelGroupTransfer16()
    : PanelGroupTransfer(TransferVariant::Rev16)
{
}
