/*
 * Owns a row of panel simulators and addresses them by port number from 1, matching the server's
 * com names. Ports are started together, then given an identity and, if wanted, programming. fill
 * and snapshot both work on copies of a panel's memory at one fixed revision, so their results can
 * be compared across panels.
 */
#include "PanelFarm.h"

#include "server/link/FrameCapture.h"
#include "tools/panelsim/SimGroup.h"
#include "tools/panelsim/SimRecordGroup.h"

PanelFarm::PanelFarm(int count)
{
    for (int i = 0; i < count; ++i)
        m_sims.push_back(std::make_unique<PanelSimulator>());
}

PanelFarm::~PanelFarm()
{
    // Index 0 is logged as com1, the same numbering that panel() uses.
    for (size_t i = 0; i < m_sims.size(); ++i)
        FrameCapture::log(*m_sims[i], QStringLiteral("com%1").arg(i + 1));
}

bool PanelFarm::start()
{
    // Stops at the first failure and keeps its message; simulators started before it stay running.
    for (auto &sim : m_sims) {
        if (!sim->start()) {
            m_error = sim->errorString();
            return false;
        }
    }
    return true;
}

QStringList PanelFarm::devices() const
{
    QStringList list;
    for (const auto &sim : m_sims)
        list << sim->devicePath();
    return list;
}

void PanelFarm::setPanel(int port, const Panel &p)
{
    PanelSimulator &sim = panel(port);
    SimPanel::Identity identity;
    identity.panelType = p.panelType;
    identity.panelRevision = p.panelRevision;
    identity.accountNumber = p.accountNumber;
    sim.setIdentity(identity);
    sim.setAcceptedCodes({ p.accessCode });
    sim.setLineSpeed(p.lineSpeed);
}

namespace
{
constexpr int kRevision = 6;
}

void PanelFarm::fill(int port, int seed)
{
    // This is a copy: nothing reaches the panel until setMemory at the end.
    PanelMemory memory = panel(port).memory();
    for (const SimGroup &group : SimGroup::all())
        group.fill(memory, kRevision, seed);
    for (const SimRecordGroup &group : SimRecordGroup::all())
        group.fill(memory, kRevision, seed);
    // No dealer code: the panel lets any dealer's server in.
    memory.remove(PanelMemory::kSystemItems, 107);
    panel(port).setMemory(memory);
}

QMap<PanelMemory::Key, QByteArray> PanelFarm::snapshot(int port, const QStringList &groups)
{
    const PanelMemory memory = panel(port).memory();
    QMap<PanelMemory::Key, QByteArray> all;
    for (const QString &name : groups) {
        // Item groups are searched first, then record groups.
        if (const SimGroup *group = SimGroup::find(name))
            all.insert(group->snapshot(memory, kRevision));
        else
            all.insert(SimRecordGroup::find(name)->snapshot(memory, kRevision));
    }
    return all;
}
