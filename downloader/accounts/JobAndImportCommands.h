#pragma once

#include <QString>

class frmAccountManager;

// The account manager's commands that belong to jobs and to the import:
// New, Edit and View job open the job form; Import copies accounts in from
// another database file of this system.
namespace JobAndImportCommands
{

// Hands both to the window's commands (enabling them).
void install(frmAccountManager *window);

// The job form, modal, on the window's connection; mode 0 new, 1 edit,
// 2 view. The form reports its own failures.
void openJobForm(frmAccountManager *window, const QString &accountNumber, int panelVersion, int mode);

// Asks for the file, opens it for sole use and imports from it with the
// window's controls disabled. A file that cannot be opened or read as a
// database is error 118; the importer's own failures (a cancel, a table that
// could not be copied) are shown with their numbers.
void ImportAccounts(frmAccountManager *window);

} // namespace JobAndImportCommands
