#pragma once

#include "platform/db/DbConnection.h"

class KorvelError;
class QWidget;

// The login of the programs whose configuration and maintenance only an
// administrator may do (Kolvat's ports, Kestrum's database work).
namespace LoginLoop
{

// Shows the login dialog over parent, asking "Do you wish to abort login
// process?" on Cancel, until an operator with the configuration and
// maintenance authority logs in (true) or the operator cancels (false). A
// valid login without that authority shows the program's own refusal
// (exclamation icon, OK) and asks again.
bool run(QWidget *parent, const DbConnection &connection, const KorvelError &refusal);

} // namespace LoginLoop
