#pragma once

#include "platform/db/DbConnection.h"

#include <QList>
#include <QString>

// The reference accounts of a new database: one account in the folder
// "Factory Default" for each supported panel type and each panel revision
// that accounts are created, transferred or upgraded at. New accounts are
// copies of them, and an upgrade takes the target revision's event
// reporting masks from them.
//
// They hold what a panel holds before anyone programs it: the system row
// with the panel's capacities, the partition rows, an event reporting mask
// row for every event the revision knows (nothing reported), and on
// revision 1.6 the global access code.
namespace FactoryDefaults
{

inline constexpr auto FolderName = "Factory Default";

// The panel types and revisions that get a reference account.
QList<int> panelTypes();
QList<int> panelRevisions();

// The reference account's number: "9999", the type and the revision, each
// as two digits ("99991306" for type 13, revision 6).
QString accountNumber(int panelType, int panelRevision);

// The number of specific types of each general event type (0 to 19) that a
// panel of this revision reports; the event reporting masks have one row
// per partition, general and specific type.
int specificTypeCount(int panelRevision, int generalType);

// Partitions of a reference account; system events stand under partition 0.
inline constexpr int PartitionCount = 8;
// The Authority of the global access code of a revision 1.6 panel.
inline constexpr int GlobalCodeAuthority = 253;

// The code digits of a global access code that the system creates: the
// setting "DefaultGlobalAccessCode" of QSettings("Orv", "KorvelDL"), 4
// decimal digits, shipped as "6817". A setting that is not 4 decimal digits
// is ignored (with a warning) in favour of the shipped value.
QString defaultGlobalAccessCode();

// Writes every reference account. Throws DbError.
void seed(DbConnection &connection);

} // namespace FactoryDefaults
