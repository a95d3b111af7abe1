/*
 * Supplies the shared number dialog with the caption, field name and refusal text for output
 * statements, and keeps Escape from closing it without a number.
 */
#include "frmNewOutput.h"

#include "platform/db/RecordSet.h"

frmNewOutput::frmNewOutput(QWidget *parent)
    : NewNumberDialog({ QStringLiteral(" New Output Number"), QStringLiteral("ntrOutputNumber"),
                          QStringLiteral("&User Number:"), QStringLiteral("OutputStatementNumber"),
                          QStringLiteral("Output number %1 has already been assigned.") },
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint, parent)
{
}

void frmNewOutput::reject()
{
    // No cancel: Escape leaves the dialog open.
}
