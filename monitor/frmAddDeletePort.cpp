/*
 * Moves port names between an in-use and an available list as the operator adds or deletes ports
 * on the server. The server must be set before load, which fills both lists from a browse. Each
 * button click goes through runCommand: it writes one command text with sendPortCommand, then asks
 * portExists, and moves the name only if that answer fits the request. applyAddRule then permits
 * adding only while no port is in use.
 */
#include "frmAddDeletePort.h"

#include "KolvatErrors.h"
#include "KolvatServer.h"
#include "ServerBusyWait.h"
#include "common/General.h"
#include "platform/opc/OPCGroup.h"
#include "platform/opc/OPCGroups.h"
#include "platform/opc/OPCItems.h"
#include "platform/opc/OPCServer.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcAddDelete, "korvel.monitor.ports")

namespace
{
const QString GroupName = QStringLiteral("AddDelete");
const QString BusyMessage = QStringLiteral("Server is busy adding ports please wait.");
constexpr int HighestPort = 9;
} // namespace

// The command is a list of settings separated by semicolons, with the port first; all but the port
// name is the same for every port.
QString frmAddDeletePort::addCommand(const QString &port)
{
    return QStringLiteral("Communications port = ") + port
        + QStringLiteral(";Initialization String=&F&D2S7=150S0=0%C0;Dial Suffix=,@#999");
}

// For com3 the text is "Communications port = com3;Delete".
QString frmAddDeletePort::deleteCommand(const QString &port)
{
    return QStringLiteral("Communications port = ") + port + QStringLiteral(";Delete");
}

// Only the title is asked for among the window hints, so the title bar offers no close button, in
// keeping with reject ignoring Esc.
frmAddDeletePort::frmAddDeletePort(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmAddDeletePort"));
    setWindowTitle(title());
    auto *inUseLabel = new QLabel(tr("Ports in Use"), this);
    inUseLabel->setObjectName(QStringLiteral("Label1"));
    auto *availableLabel = new QLabel(tr("Available Ports"), this);
    availableLabel->setObjectName(QStringLiteral("Label2"));
    auto list = [this](const QString &name) {
        auto *l = new QListWidget(this);
        l->setObjectName(name);
        // Sorting goes by text, which is also number order as long as the port numbers have one
        // digit.
        l->setSortingEnabled(true);
        // 1600 twips wide, and high enough for the nine ports without a
        // scroll bar.
        l->setFixedSize(107, 9 * (l->fontMetrics().height() + 2) + 2 * l->frameWidth() + 4);
        return l;
    };
    m_inUse = list(QStringLiteral("lstInUsePort"));
    m_available = list(QStringLiteral("lstAvailablePort"));
    auto button = [this](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        // Otherwise an add or delete button with the focus would become the default, and Enter
        // would send a port command instead of pressing Ok.
        b->setAutoDefault(false);
        return b;
    };
    m_delete = button(QStringLiteral("cmdDelete"), QStringLiteral(">>"));
    m_add = button(QStringLiteral("cmdAdd"), QStringLiteral("<<"));
    m_delete->setFixedWidth(32);
    m_add->setFixedWidth(32);
    m_ok = button(QStringLiteral("cmdOk"), tr("Ok"));
    m_ok->setDefault(true);
    connect(m_add, &QPushButton::clicked, this, &frmAddDeletePort::addPort);
    connect(m_delete, &QPushButton::clicked, this, &frmAddDeletePort::deletePort);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    inUseLabel->setBuddy(m_inUse);
    availableLabel->setBuddy(m_available);

    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_delete);
    buttons->addWidget(m_add);
    buttons->addStretch();
    auto *grid = new QGridLayout(this);
    grid->addWidget(inUseLabel, 0, 0);
    grid->addWidget(availableLabel, 0, 2);
    grid->addWidget(m_inUse, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(m_available, 1, 2);
    grid->addWidget(m_ok, 2, 0, 1, 3, Qt::AlignHCenter);
    setTabOrder(m_inUse, m_delete);
    setTabOrder(m_delete, m_add);
    setTabOrder(m_add, m_available);
    setTabOrder(m_available, m_ok);
    setFixedSize(sizeHint());
}

frmAddDeletePort::~frmAddDeletePort() = default;

void frmAddDeletePort::load()
{
    // Cleared before the browse, so a failed browse leaves both lists empty instead of showing old
    // names.
    m_inUse->clear();
    m_available->clear();
    QStringList ports;
    try {
        ports = KolvatServer::browsePorts(m_server);
    } catch (const KorvelError &failure) {
        General::showError(KolvatError::BrowserCreate.arg(KolvatServer::numberAndDescription(failure)),
            General::OkOnly, title());
        return;
    }
    // Indexed by port number, so entry 0 stays unused.
    bool used[HighestPort + 1] = {};
    for (const QString &port : std::as_const(ports)) {
        // A name that does not continue with a number after "com" is no
        // port of this dialog, as a port above com9 is not.
        bool isNumber = false;
        // "com4" gives 4 and is listed, "com12" gives 12 and is skipped, and "com" leaves an empty
        // text that toInt refuses.
        const int n = port.mid(3).toInt(&isNumber);
        if (!isNumber || n < 1 || n > HighestPort)
            continue;
        // The server's own spelling is kept, because portExists later compares the name exactly.
        m_inUse->addItem(port);
        used[n] = true;
    }
    for (int n = 1; n <= HighestPort; ++n) {
        if (!used[n])
            m_available->addItem(QStringLiteral("com%1").arg(n));
    }
    applyAddRule();
}

void frmAddDeletePort::applyAddRule()
{
    // A port in use must be deleted before another can be added.
    m_add->setEnabled(m_inUse->count() == 0);
}

void frmAddDeletePort::addPort()
{
    runCommand(false);
}

void frmAddDeletePort::deletePort()
{
    runCommand(true);
}

void frmAddDeletePort::runCommand(bool deleting)
{
    const Qt::CursorShape previous = General::setHourglass(this);
    // The controls stay disabled until the command is done, so that a second click cannot start
    // another one meanwhile.
    General::disableControls(this);
    {
        // Lives in a block of its own so that the old wait and message are back, and the notice is
        // closed, before the controls are enabled again.
        ServerBusyWait wait(ServerBusyWait::CommandWait, BusyMessage);
        QListWidget *from = deleting ? m_inUse : m_available;
        QListWidget *to = deleting ? m_available : m_inUse;
        QListWidgetItem *selected = from->currentItem();
        // A list can have a current item that is not selected, so both are tested before a port is
        // taken as the operator's choice.
        if (!selected || !selected->isSelected()) {
            if (deleting)
                General::showError(KolvatError::NoPortToDelete, General::OkOnly, title());
            else
                General::showError(KolvatError::NoPortToAdd, General::OkOnly, title());
        } else {
            // Copied, because the item is deleted below while its name is still needed for the
            // other list.
            const QString port = selected->text();
            // The result is not used: a failed write has already shown its error, and the browse
            // decides what happens to the lists.
            sendPortCommand(port, deleting);
            const bool exists = portExists(port);
            // Success means that the port exists after an add (true against false) or is gone
            // after a delete (false against true). Equal values mean that nothing changed.
            if (exists != deleting) {
                // takeItem hands the item over to the caller, so it has to be deleted here.
                delete from->takeItem(from->row(selected));
                // Taking the current entry makes its neighbour current and,
                // in a single-selection list, selected: a second click would
                // then act on a port the operator never chose.
                from->setCurrentItem(nullptr);
                from->clearSelection();
                to->addItem(port);
            } else if (deleting) {
                General::showError(KolvatError::PortDelete.arg(port), General::OkOnly, title());
            } else {
                General::showError(KolvatError::PortAdd.arg(port), General::OkOnly, title());
            }
        }
    }
    General::enableControls(this);
    General::setMousePointer(this, previous);
    // Comes after enableControls so that the rule has the last word on the add button.
    applyAddRule();
}

bool frmAddDeletePort::sendPortCommand(const QString &port, bool deleting)
{
    // The pointer is null before a server is set and again once the server object is destroyed.
    if (!m_server) {
        General::showError(KolvatError::PortCommand, General::OkOnly, title());
        return false;
    }
    OpcClient::OPCGroups *groups = m_server->opcGroups();
    OpcClient::OPCGroup *group = groups->add(GroupName);
    bool written = false;
    if (group) {
        const OpcClient::OPCItems::AddResult item
            = group->opcItems()->addItems({ KolvatServer::PortSettingsItem }, { 1 });
        // The && chain stops before the write unless the item was added and exactly one handle
        // came back. If the group could not be made, written stays false as well.
        written = Opc::succeeded(item.result) && item.serverHandles.size() == 1
            && Opc::succeeded(
                group->syncWrite(item.serverHandles, { deleting ? deleteCommand(port) : addCommand(port) })
                    .result);
    }
    // Logged before the group is removed, as that further call may change the server's last error.
    if (!written)
        qCWarning(lcAddDelete) << "the command for" << port << "failed:" << m_server->lastErrorString();
    // Removed after a failure as well: the server refuses a second group of
    // the same name, so a group left behind would fail every later command.
    if (group)
        groups->remove(GroupName);
    if (!written)
        General::showError(KolvatError::PortCommand, General::OkOnly, title());
    return written;
}

bool frmAddDeletePort::portExists(const QString &port)
{
    try {
        const QStringList ports = KolvatServer::browsePorts(m_server);
        return ports.contains(port, Qt::CaseSensitive);
    } catch (const KorvelError &failure) {
        General::showError(KolvatError::BrowserCreate.arg(KolvatServer::numberAndDescription(failure)),
            General::OkOnly, title());
        General::showError(KolvatError::PortDetect, General::OkOnly, title());
        return false;
    }
}

void frmAddDeletePort::reject()
{
    // Esc does not close it: "Ok" is the way out.
}
