/*
 * Runs the shared PanelGroupTransfer machinery with the variant fixed to TransferVariant::Rev13.
 */
#include "PanelGroupTransfer13.h"

PanelGroupTransfer13::PanelGroupTransfer13()
    : PanelGroupTransfer(TransferVariant::Rev13)
{
}
