#include "LoginLoop.h"

#include "General.h"
#include "KorvelError.h"
#include "Operator.h"
#include "frmLogin.h"

namespace LoginLoop
{

bool run(QWidget *parent, const DbConnection &connection, const KorvelError &refusal)
{
    for (;;) {
        // A new dialog each round: nothing typed in a refused round is
        // shown again.
        frmLogin dialog(parent);
        dialog.setConnection(connection);
        dialog.setCancelPrompt(QStringLiteral("Do you wish to abort login process?"));
        dialog.exec();
        const std::shared_ptr<Operator> loggedIn = dialog.loginOperator();
        if (!dialog.loginSucceeded() || !loggedIn)
            return false;
        if (loggedIn->hasAuthority(Operator::ConfigurationAndMaintenance))
            return true;
        General::showError(refusal, General::OkExclamation);
    }
}

} // namespace LoginLoop
